/*
 * Describes the item cards in one table and carries out a card's work on its record. A
 * TItemCardInfo supplies the aliases and decides the tool bar commands; TItemCardLogic compares
 * the alias it was opened under to tell changing from adding. MakeRecord() has to run before
 * Load(), Signer() and the three commands, since they use m_record without a null check.
 */
#include "itemcardlogic.h"

namespace {

TItemCardInfo card(const char *className, TItemKind kind, const char *newAlias, const char *changeAlias, bool full,
                   bool nameBox)
{
    // The aliases are Cyrillic literals and need UTF-8; the class names are plain ASCII.
    return {QString::fromLatin1(className), kind, QString::fromUtf8(newAlias), QString::fromUtf8(changeAlias), full,
            nameBox};
}

} // namespace

const QList<TItemCardInfo> &ItemCards()
{
    using K = TItemKind;
    // Built once and kept for the whole run: TItemCardLogic holds a reference to its entry, which
    // a temporary list would leave dangling. Leading blanks in the aliases count, as the change
    // alias is compared exactly.
    static const QList<TItemCardInfo> cards = {
        card("TFCardIzdelie", K::Izdelie, "Новое изделие", "Изменить изделие", true, false),
        card("TFCardCE", K::CE, " Новая сборочная единица", " Изменить сборочную единицу", true, false),
        card("TFCardDetail", K::Detailes, " Новая деталь", " Изменить деталь", true, false),
        card("TFCardStandart", K::Standartes, " Новая стандартная деталь", " Изменить стандартную деталь", false,
             false),
        card("TFCardMaterial", K::Materiales, " Новый материал", " Изменить материал", false, false),
        card("TFCardSh", K::Shoping, " Новое покупное изделие", " Изменить покупное изделие", false, true),
        card("TFCardDo", K::Documents, " Новая документация", " Изменить документацию", false, true),
    };
    return cards;
}

const TItemCardInfo &ItemCard(TItemKind kind)
{
    for (const TItemCardInfo &card : ItemCards())
        if (card.Kind == kind)
            return card;
    // A kind without an entry gets the product card.
    return ItemCards().constFirst();
}

QString ItemCardAliases(const TItemCardInfo &card)
{
    return card.NewAlias + u';' + card.ChangeAlias;
}

// A short card gets 4 commands, a full one 7, and the detail card 8, with ChangeBloom just before
// the exit.
QList<TCardCommandInfo> ItemCardCommands(const TItemCardInfo &card)
{
    using C = TCardCommand;
    QList<TCardCommandInfo> commands = {{C::AddNew, "cardAddNew", QStringLiteral("Добавить")},
                                        {C::Update, "cardUpdate", QStringLiteral("Изменить")},
                                        {C::Delete, "cardDelite", QStringLiteral("Удалить")}};
    if (card.Full) {
        const bool ce = card.Kind == TItemKind::CE;
        commands.append({C::LookPicture, "LookThroutPicture",
                         ce ? QStringLiteral("Просмотр чертеха") : QStringLiteral("Просмотр чертежа")});
        commands.append({C::ChoosePeople, "ChoosePeople", QStringLiteral("Выбор персоны")});
        commands.append({C::ChooseFileName, "ChooseFileName",
                         ce ? QStringLiteral("Выберите файл") : QStringLiteral("Вберите файл")});
    }
    if (card.Kind == TItemKind::Detailes)
        commands.append({C::ChangeBloom, "ChangeBloom", QStringLiteral("Тип заготовки")});
    commands.append({C::Exit, "cardExit", QStringLiteral("Выход")});
    return commands;
}

TItemCardLogic::TItemCardLogic(const TItemCardInfo &card, const QString &alias)
    : m_card(card), m_changeMode(alias == card.ChangeAlias)
{
}

void TItemCardLogic::MakeRecord(const QString &connectionString)
{
    m_record = MakeItemOne(m_card.Kind, connectionString);
}

void TItemCardLogic::Load(int idItem)
{
    if (!m_changeMode)
        return;
    // The id is set even when nothing is loaded: -1 stays other than 0, so Update() still goes to
    // the record.
    m_record->id.SetValue(idItem);
    if (idItem <= 0)
        return;
    m_record->Load();
    TakeSignerNames(*m_record);
}

TKVOInteger &TItemCardLogic::Signer(int tag)
{
    return SignerField(*m_record, tag);
}

void TItemCardLogic::AddNew()
{
    InsertAsNew(*m_record);
}

void TItemCardLogic::Update()
{
    if (m_record->id.Value() == 0)
        return;
    m_record->Update();
}

void TItemCardLogic::Delete()
{
    // The id is cleared after the deletion, which needs it; a later Update() then finds 0 and does
    // nothing.
    if (m_record->id.Value() != 0)
        m_record->Delete();
    m_record->id.SetValue(0);
}
