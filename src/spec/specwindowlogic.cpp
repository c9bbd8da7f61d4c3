/*
 * Holds the section texts and the command table of the specification window, and turns
 * notification numbers into changes of its lists. Texts are picked by section index, and an index
 * out of range gives empty strings. SetOwner belongs first, because Receive and NamesOwner compare
 * with the owner's kind and id. Receive either returns a change to carry out at once or leaves it
 * in m_pending, a single slot where a later change replaces an earlier one. PathChanged hands that
 * slot over when a path names the owner.
 */
#include "specwindowlogic.h"

#include "model/kindmessages.h"

namespace {

struct TSectionTexts
{
    QString add, change, remove;
};

const TSectionTexts &sectionTexts(int section)
{
    // The section index is used directly as the row number, so the rows must stay in the order of
    // the section indexes.
    static const TSectionTexts texts[kSpecSectionCount] = {
        {QStringLiteral("Новая документация"), QStringLiteral("Изменить документацию"),
         QStringLiteral("Удаление документации")},
        {QStringLiteral("Новая сборочная единица"), QStringLiteral("Изменить сборочную единицу"),
         QStringLiteral("Удаление сборочной единицы")},
        {QStringLiteral("Новая деталь"), QStringLiteral("Изменить деталь"), QStringLiteral("Удаление детали")},
        {QStringLiteral("Новая стандартная деталь"), QStringLiteral("Изменить стандартную деталь"),
         QStringLiteral("Удаление стандартной детали")},
        {QStringLiteral("Новый материал"), QStringLiteral("Изменить материал"), QStringLiteral("Удаление материала")},
        {QStringLiteral("Новое покупное изделие"), QStringLiteral("Изменить покупное изделие"),
         QStringLiteral("Удаление покупного изделия")},
    };
    static const TSectionTexts none;
    return section >= 0 && section < kSpecSectionCount ? texts[section] : none;
}

int sectionOf(TItemKind kind)
{
    return SpecSectionIndex(kind);
}

} // namespace

const QList<TSpecCommandInfo> &SpecCommands()
{
    static const QList<TSpecCommandInfo> commands = {
        {TSpecCommand::RefreshCards, "RefreshCards", QStringLiteral("Перечитать спецификацию")},
        {TSpecCommand::cardAddNew, "cardAddNew", QStringLiteral("Добавить")},
        {TSpecCommand::cardUpdate, "cardUpdate", QStringLiteral("Изменить")},
        {TSpecCommand::cardDelite, "cardDelite", QStringLiteral("Удалить")},
        {TSpecCommand::PrintPreView, "PrintPreView", QStringLiteral("Просмотр и печать")},
        {TSpecCommand::GetSpecification, "GetSpecification", QStringLiteral("Спецификация")},
        {TSpecCommand::cardExit, "cardExit", QStringLiteral("Выход")},
    };
    return commands;
}

const TSpecCommandInfo &SpecCommandInfo(TSpecCommand command)
{
    // The enum value is the position in the list: cardUpdate has the value 2 and is the third
    // entry. A command added to one must be added at the same place in the other.
    return SpecCommands().at(int(command));
}

bool SpecCommandEnabled(TSpecCommand command, int activeSection, bool reading)
{
    if (command == TSpecCommand::cardExit)
        return true;
    if (reading)
        return false;
    if (command == TSpecCommand::GetSpecification)
        return activeSection == SpecSectionIndex(TItemKind::CE);
    return true;
}

QString SpecAddAlias(int section)
{
    return sectionTexts(section).add;
}

QString SpecChangeAlias(int section)
{
    return sectionTexts(section).change;
}

QString SpecDeleteCaption(int section)
{
    return sectionTexts(section).remove;
}

QString SpecDeleteQuestion(const TSpecListRow &row)
{
    return QStringLiteral("Удалить ") + row.Item.Cipher + u' ' + row.Item.Named + QStringLiteral(" ?");
}

QString SpecCaption(TItemKind ownerKind, const QString &cipher, const QString &name)
{
    const QString head = ownerKind == TItemKind::Izdelie ? QStringLiteral("Спецификация изделия ")
                                                         : QStringLiteral("Спецификация сборочной единицы ");
    return head + cipher + u' ' + name;
}

void TSpecNotifications::SetOwner(TItemKind kind, int id)
{
    m_ownerKind = kind;
    m_ownerId = id;
    // A change recorded for the former owner must not be carried out on the lists of the new one.
    m_pending = {};
}

std::optional<TSpecPending> TSpecNotifications::Receive(quint32 number, TLParam lParam)
{
    const int item = int(lParam);
    if (number == Msg::IzdelieInserted) {
        // This still overwrites the slot: a path notification that follows yields Nothing, not an
        // older change.
        m_pending = {TSpecChange::Nothing, -1, item};
        return std::nullopt;
    }
    if (number == Msg::IzdelieDeleted) {
        // Only the deletion of this window's own product closes it.
        if (m_ownerKind == TItemKind::Izdelie && item == m_ownerId)
            m_pending = {TSpecChange::Close, -1, item};
        // The deletion of another product leaves the slot as it was, so a change recorded earlier
        // survives it.
        return std::nullopt;
    }
    // Must stand before the section loop. For an assembly unit as owner the number is the same as
    // for an updated row of the assembly section, and the loop would only record a refresh.
    if (number == Msg::ItemUpdated(m_ownerKind) && item == m_ownerId) {
        m_pending = {};
        return TSpecPending{TSpecChange::Reinitialise, -1, item};
    }
    if (number == Msg::IzdelieUpdated || number == Msg::IzdelieLinkUpdated) {
        m_pending = {TSpecChange::Reinitialise, -1, item};
        return std::nullopt;
    }
    for (const TSpecSection &section : SpecSections()) {
        const int index = sectionOf(section.Kind);
        if (number == Msg::ItemDeleted(section.Kind)) {
            m_pending = {};
            return TSpecPending{TSpecChange::Remove, index, item};
        }
        if (number == Msg::ItemInserted(section.Kind) || number == Msg::ItemUpdated(section.Kind)
            || number == Msg::LinkUpdated(section.Kind)) {
            m_pending = {TSpecChange::Refresh, index, item};
            return std::nullopt;
        }
        for (TItemKind parent : {TItemKind::Izdelie, TItemKind::CE}) {
            // Each parent kind has its own link table and so its own number. A result of 0 is
            // never taken as a match.
            const quint32 removed = Msg::LinksRemoved(Schema::LinkTableName(parent, section.Kind), TLinkSide::Child);
            if (removed != 0 && number == removed) {
                m_pending = {TSpecChange::Refresh, index, item};
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

bool TSpecNotifications::NamesOwner(const TPathList *path) const
{
    if (!path)
        return false;
    const QString table = Schema::TableName(m_ownerKind);
    // Table and id must agree in the same entry; the id alone could belong to an item of another
    // table.
    for (const TPathEntry &entry : *path) {
        if (entry.first == table && entry.second == m_ownerId)
            return true;
    }
    return false;
}

std::optional<TSpecPending> TSpecNotifications::PathChanged(const TPathList *path)
{
    if (!NamesOwner(path))
        return std::nullopt;
    // Copied before the slot is emptied. With nothing recorded the caller gets a change of kind
    // None, not an empty optional.
    const TSpecPending pending = m_pending;
    m_pending = {};
    return pending;
}
