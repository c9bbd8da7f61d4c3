/*
 * Shared helpers for the item cards: command captions, checks of typed text, parameters for
 * chooser windows and the reading of their results, and the texts of questions, status lines and
 * errors. The two text checks and CheckItemNamed throw EValueRefused with a message saying that
 * nothing was written, so a card has to call them before its first write. A chosen person travels
 * from the result list through PersonFromResults and ApplyPersonChoice into an id field and a
 * shown name. The database is queried here only to count rows, in ItemUseCount and
 * SameCipherQuestion.
 */
#include "cardcommon.h"

#include "listoflistdata.h"

#include "db/odbcerror.h"
#include "db/sqlliteral.h"
#include "model/dependent.h"
#include "model/itemkinds.h"
#include "model/kindmessages.h"
#include "model/peoples.h"
#include "model/queryroutines.h"

#include <QDir>
#include <QFileInfo>

// Looks the command up by its value, so the rows need not follow the order of the enum. The table
// is static, which keeps the returned reference valid after the call.
const TCardCommandInfo &CardCommand(TCardCommand command)
{
    using C = TCardCommand;
    static const TCardCommandInfo commands[] = {
        {C::AddNew, "cardAddNew", QStringLiteral("Добавить")},
        {C::Update, "cardUpdate", QStringLiteral("Изменить")},
        {C::Delete, "cardDelite", QStringLiteral("Удалить")},
        {C::LookPicture, "LookThroutPicture", QStringLiteral("Просмотр чертежа")},
        {C::Exit, "cardExit", QStringLiteral("Выход")},
        {C::ChoosePeople, "ChoosePeople", QStringLiteral("Выбор персоны")},
        {C::ChooseFileName, "ChooseFileName", QStringLiteral("Выберите файл")},
        {C::ChangeBloom, "ChangeBloom", QStringLiteral("Тип заготовки")},
    };
    for (const TCardCommandInfo &info : commands)
        if (info.Command == command)
            return info;
    // A command without a row gets the AddNew row, so a new command needs its own row in the
    // table.
    return commands[0];
}

QList<TCardCommandInfo> CardCommands(std::initializer_list<TCardCommand> commands)
{
    QList<TCardCommandInfo> out;
    for (TCardCommand command : commands)
        out.append(CardCommand(command));
    return out;
}

// Tags 0 to 3 mean the same signer here and in SignerBoxName; another tag gives a null string in
// both.
QString SignerCaption(int tag)
{
    switch (tag) {
    case 0: return QStringLiteral("Разработчик");
    case 1: return QStringLiteral("Проверил");
    case 2: return QStringLiteral("Н. контроль");
    case 3: return QStringLiteral("Утвердил");
    default: return {};
    }
}

QString SignerBoxName(int tag)
{
    switch (tag) {
    case 0: return QStringLiteral("edAuthor");
    case 1: return QStringLiteral("edAuditor");
    case 2: return QStringLiteral("edChecker");
    case 3: return QStringLiteral("edSupervisor");
    default: return {};
    }
}

// Blanks around the number are accepted, but an empty box is refused, since it does not parse as a
// number.
void CheckPagesText(const QString &text)
{
    bool ok = false;
    const int pages = text.trimmed().toInt(&ok);
    // The parse flag has to be tested as well as the range: toInt gives 0 for "abc" or a number
    // too big for int, and 0 is an allowed count. The typed text is the last argument put into the
    // message, so a "%1" inside it stays as typed.
    if (!ok || pages < 0 || pages > kPagesMax)
        throw EValueRefused(QStringLiteral("«Листов» должно быть целым числом от 0 до %1; «%2» не подходит. "
                                           "Ничего не записано.")
                                .arg(kPagesMax)
                                .arg(text)
                                .toStdString());
}

// The caller decides validity and the text only serves the message, so an empty date passes only
// when the caller hands in true for it.
void CheckDateText(const QString &text, bool valid)
{
    if (!valid)
        throw EValueRefused(QStringLiteral("«Дата выпуска»: «%1» — не дата. Введите дату в виде дд.мм.гггг "
                                           "(например, 31.12.2026) или оставьте поле пустым. Ничего не записано.")
                                .arg(text.trimmed())
                                .toStdString());
}

TFormParams PeopleChooserParams(int currentId)
{
    return {NamedParam(QStringLiteral("Id"), currentId), NamedParam(QStringLiteral("TableName"), QStringLiteral("Peoples"))};
}

TFormParams BlankTypeParams()
{
    return {NamedParam(QStringLiteral("TableName"), QStringLiteral("Type_blank")),
            NamedParam(QStringLiteral("FieldName"), QStringLiteral("named")),
            NamedParam(QStringLiteral("IdFieldName"), QStringLiteral("id"))};
}

// Expects the name first and the id second; a shorter list counts as no choice.
std::optional<TPersonChoice> PersonFromResults(const QStringList &results)
{
    if (results.size() < 2)
        return std::nullopt;
    bool ok = false;
    const int id = results.at(1).trimmed().toInt(&ok);
    // An id that does not parse becomes 1 while the name is kept: " 7 " gives 7, "x" gives 1.
    return TPersonChoice{results.at(0), ok ? id : 1};
}

// When the list holds no person, false is returned and both the field and the name keep their old
// values.
bool ApplyPersonChoice(const QStringList &results, TKVOInteger &field, QString &name)
{
    const std::optional<TPersonChoice> person = PersonFromResults(results);
    if (!person)
        return false;
    name = ShownPersonName(person->Name);
    field.SetValue(person->Id);
    return true;
}

// An empty optional means no result came back, which differs from a first result that is an empty
// string.
std::optional<QString> FirstResult(const QStringList &results)
{
    if (results.isEmpty())
        return std::nullopt;
    return results.constFirst();
}

// The path in the box wins and also preselects its file name; next comes the folder of the editor
// setting, then the home folder. Both paths are taken as file paths, so the last part is cut off:
// "/a/b.txt" starts in "/a".
TFileDialogStart DrawingDialogStart(const QString &boxPath, const QString &editorSetting)
{
    if (!boxPath.isEmpty()) {
        const QFileInfo info(boxPath);
        return {info.absolutePath(), info.fileName()};
    }
    if (!editorSetting.isEmpty())
        return {QFileInfo(editorSetting).absolutePath(), QString()};
    return {QDir::homePath(), QString()};
}

// Looks only at the text; whether the file exists is not checked here.
bool CanViewDrawing(const QString &boxPath)
{
    return !boxPath.trimmed().isEmpty();
}

namespace {

QString itemText(const QString &cipher, const QString &named)
{
    // The outer trim removes the joining blank when one of the two parts is empty.
    return (cipher.trimmed() + u' ' + named.trimmed()).trimmed();
}

// "изделие", "деталь", ...: what the status bar names.
QString kindNoun(TItemKind kind)
{
    switch (kind) {
    case TItemKind::Izdelie: return QStringLiteral("изделие");
    case TItemKind::CE: return QStringLiteral("сборочная единица");
    case TItemKind::Detailes: return QStringLiteral("деталь");
    case TItemKind::Standartes: return QStringLiteral("стандартная деталь");
    case TItemKind::Materiales: return QStringLiteral("материал");
    case TItemKind::Shoping: return QStringLiteral("покупное изделие");
    case TItemKind::Documents: return QStringLiteral("документация");
    }
    return {};
}

} // namespace

// An empty cipherCaption stands for a card without that field: then the name alone must be filled,
// even if cipher holds text. Otherwise either of the two is enough.
void CheckItemNamed(const QString &cipher, const QString &named, const QString &cipherCaption,
                    const QString &namedCaption)
{
    if (!named.trimmed().isEmpty() || (!cipherCaption.isEmpty() && !cipher.trimmed().isEmpty()))
        return;
    const QString fields = cipherCaption.isEmpty()
                               ? QStringLiteral("«%1»").arg(namedCaption.trimmed())
                               : QStringLiteral("«%1» или «%2»").arg(cipherCaption.trimmed(), namedCaption.trimmed());
    throw EValueRefused(QStringLiteral("Заполните %1: без них ДСЕ не найти. Ничего не записано.")
                            .arg(fields)
                            .toStdString());
}

int ItemUseCount(TItemKind kind, int id)
{
    int uses = 0;
    // Only links with the item on the child side are uses; links where it is the parent are
    // skipped. Link rows are counted, not distinct parents: 2 rows in one table and 3 in another
    // give 5.
    for (const auto &[table, side] : LinkCascade(kind))
        if (side == TLinkSide::Child)
            uses += QueryFirstValue(QStringLiteral("SELECT COUNT(*) FROM ") + table
                                    + QStringLiteral(" WHERE id_child = ") + QString::number(id))
                        .toInt();
    return uses;
}

QString ItemDeleteQuestion(const QString &cipher, const QString &named, int uses)
{
    const int lastTwo = uses % 100;
    // The singular form goes with numbers ending in 1 but not in 11: 1, 21 and 101 take it, while
    // 11 and 111 take the plural.
    const QString places = uses % 10 == 1 && lastTwo != 11 ? QStringLiteral("месте") : QStringLiteral("местах");
    const QString where = uses > 0 ? QStringLiteral("Применяется в %1 %2; эти связи тоже будут удалены.")
                                         .arg(uses)
                                         .arg(places)
                                   : QStringLiteral("Нигде не применяется.");
    return QStringLiteral("Удалить ") + itemText(cipher, named) + QStringLiteral(" ?") + u'\n' + where;
}

QString ItemDeleteCaption(TItemKind kind)
{
    const int tab = ListOfListTabIndex(kind);
    // A kind without a tab has a negative index, which must not reach at().
    return tab < 0 ? QStringLiteral("Удаление изделия") : ListOfListTabs().at(tab).DeleteCaption;
}

// Standard parts and materials are compared by name, the other kinds by cipher. A blank key asks
// nothing and runs no query. The count leaves out no row, so an item already stored would find
// itself; the question suits adding, not updating.
std::optional<TCardQuestionText> SameCipherQuestion(TItemKind kind, const QString &cipher, const QString &named)
{
    const bool marking = kind == TItemKind::Standartes || kind == TItemKind::Materiales;
    const QString key = marking ? named : cipher;
    if (key.trimmed().isEmpty())
        return std::nullopt;
    const QString column = marking ? QStringLiteral(" WHERE named = ") : QStringLiteral(" WHERE cipher = ");
    if (QueryFirstValue(QStringLiteral("SELECT COUNT(*) FROM ") + Schema::TableName(kind) + column + SqlQuoted(key))
            .toInt()
        == 0)
        return std::nullopt;
    const QString label = TDependent::KindLabel(Schema::KindCode(kind));
    return TCardQuestionText{label + key + QStringLiteral(" уже существует.") + u'\n'
                                 + QStringLiteral("Добавить еще одно с тем же обозначением?"),
                             QStringLiteral("Дубликат (") + label + u')'};
}

QString ItemSavedStatus(TItemKind kind, TCardCommand command, const QString &cipher, const QString &named)
{
    const QString what = kindNoun(kind) + QStringLiteral(" «") + itemText(cipher, named) + QStringLiteral("»");
    switch (command) {
    case TCardCommand::AddNew: return QStringLiteral("Добавлено: ") + what;
    case TCardCommand::Delete: return QStringLiteral("Удалено: ") + what;
    default: return QStringLiteral("Записано: ") + what;
    }
}

QString CardErrorText(const std::exception &error)
{
    // The ODBC type is tested first because it carries its own message text. Other exceptions are
    // read as UTF-8, which matches the toStdString used for the refusals above.
    if (const auto *odbc = dynamic_cast<const EODBCException *>(&error))
        return odbc->message();
    return QString::fromUtf8(error.what());
}

bool TCardSigners::ApplyPerson(int tag, const QStringList &results)
{
    // The range is checked before the tag becomes an array index, as a negative one would turn
    // into a huge size_t.
    if (!HasSigners() || tag < 0 || tag >= kSignerCount)
        return false;
    return ApplyPersonChoice(results, Signer(tag), m_names[size_t(tag)]);
}

bool DeletedInOtherSession(quint32 number, quintptr wParam, qintptr lParam, const QString &table, qint64 shownId)
{
    const std::optional<TItemKind> kind = Schema::KindFromTableName(table);
    // The kind is tested first because it is dereferenced further on. Requiring a positive id
    // keeps a card showing id 0 from matching a message whose lParam is 0. With id 12 shown, only
    // a deletion of 12 of the same kind, marked as coming from another session, gives true.
    return kind && shownId > 0 && wParam == Msg::FromOtherSession && number == Msg::ItemDeleted(*kind)
           && lParam == shownId;
}

TCardQuestionText DeletedInOtherSessionQuestion(const QString &caption)
{
    return {QStringLiteral("Эту запись удалили в другом сеансе: ее больше нет в базе данных, и изменения этой "
                           "карточки записать нельзя. Закрыть карточку?"),
            caption};
}
