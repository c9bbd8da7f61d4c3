/*
 * Turns an UPDATE that finds its row changed by another session into a conflict the user can
 * resolve. ExecConditionalUpdate extends the WHERE with the values the descriptors read and throws
 * ERowConflict when no row matches or the database refuses for a concurrent transaction.
 * CompleteConflict then rereads the row and the journal, and TakeTheirs or WriteMineOverTheirs
 * puts the result into the descriptors, whose saved values form the conditions of the next update.
 * The remaining functions turn a TRowConflict into the Russian text for the user. A conflict only
 * points at the record's descriptors, so the record has to outlive its use.
 */
#include "rowconflict.h"

#include "fieldvalue.h"
#include "kvotype.h"

#include "db/odbcconnection.h"
#include "db/odbcerror.h"
#include "db/odbcstatement.h"
#include "db/sqlliteral.h"

#include <QDateTime>
#include <QHash>

namespace {

QString headlineFor(const TRowConflict &c);

std::string conflictMessage(const TRowConflict &c)
{
    return headlineFor(c).toStdString();
}

// The saved value of the descriptor as SQL text.
QString savedLiteral(TKVOType &field)
{
    // Each supported descriptor type gets its own literal form; any other type yields an empty
    // text.
    if (auto *text = dynamic_cast<TKVOString *>(&field))
        return SqlQuoted(text->SavedValue());
    if (auto *number = dynamic_cast<TKVOInteger *>(&field))
        return QString::number(number->SavedValue());
    if (auto *date = dynamic_cast<TKVODateTime *>(&field))
        return SqlDateLiteral(date->SavedValue());
    return {};
}

// What a descriptor of the kind reads from the field, in the journal's form.
QJsonValue currentValue(const TODBCField &field, quint8 kind)
{
    switch (kind) {
    case TKVOType::kvoInteger: return FieldInteger(field);
    case TKVOType::kvoDate: {
        const TDateTime date = FieldDate(field);
        // A date of 0 stands for no date, so it becomes JSON null instead of the text of some
        // calendar day.
        if (date == 0)
            return QJsonValue::Null;
        return DateTimeToQDate(date).toString(Qt::ISODate);
    }
    default: return FieldText(field);
    }
}

// The way back from currentValue: JSON null reads as an empty text, which is no valid date, and so
// gives 0 again.
TDateTime dateOf(const QJsonValue &value)
{
    const QDate date = QDate::fromString(value.toString(), Qt::ISODate);
    return date.isValid() ? QDateTimeToDateTime(date.startOfDay()) : 0;
}

// The descriptor holds `value` as read; its current value stays unless `take`.
void assignRead(TKVOType &field, const QJsonValue &value, bool take)
{
    // Assign replaces the current value along with the saved one, so the user's value is copied
    // first and set again afterwards. With 3 read, 5 typed and 4 in the row, `take` leaves 4 as
    // both values; without it the saved value is 4 and the current one stays 5.
    const auto apply = [&](auto &descriptor, const auto &read) {
        const auto mine = descriptor.Value();
        descriptor.Assign(read);
        if (!take)
            descriptor.SetValue(mine);
    };
    if (auto *text = dynamic_cast<TKVOString *>(&field))
        apply(*text, value.toString());
    else if (auto *number = dynamic_cast<TKVOInteger *>(&field))
        apply(*number, qint32(value.toInteger()));
    else if (auto *date = dynamic_cast<TKVODateTime *>(&field))
        apply(*date, dateOf(value));
}

QString who(const TJournalEntry &last)
{
    QString text = QStringLiteral("пользователь ") + (last.User.isEmpty() ? QStringLiteral("?") : last.User);
    if (!last.Computer.isEmpty())
        text += QStringLiteral(" (компьютер ") + last.Computer + u')';
    return text + u' ' + ShownJournalTime(last.Time);
}

// The order of the tests matters: a deleted row is reported as deleted whatever else is set, and a
// refusal is reported before any journal entry, because the newest entry need not belong to the
// session that is holding the row.
QString headlineFor(const TRowConflict &c)
{
    const QString nothing = QStringLiteral(" Ничего не записано.");
    if (c.Deleted) {
        // The user is named only when the newest entry is itself a deletion; otherwise the author
        // of an earlier edit would be blamed for deleting the row.
        if (c.Last.Seq > 0 && c.Last.Action == Journal::Delete)
            return QStringLiteral("Пока вы редактировали, эту запись удалил ") + who(c.Last) + u'.' + nothing;
        return QStringLiteral("Пока вы редактировали, эту запись удалили в другом сеансе.") + nothing;
    }
    if (c.Refused)
        return QStringLiteral("База данных не приняла изменение: эту запись в то же время изменяет другой сеанс.")
               + nothing;
    if (c.Last.Seq > 0)
        return QStringLiteral("Пока вы редактировали, эту запись изменил ") + who(c.Last) + u'.' + nothing;
    return QStringLiteral("Пока вы редактировали, эту запись изменили в другом сеансе.") + nothing;
}

} // namespace

// The base class is initialised before m_conflict, so the message is built before the conflict is
// moved away. The message reflects the conflict as it is at that moment.
ERowConflict::ERowConflict(TRowConflict conflict)
    : ERecordNotFound(conflictMessage(conflict)), m_conflict(std::move(conflict))
{
}

// A saved 7 in pages gives "pages = 7", a saved 0 gives "(pages IS NULL OR pages = 0)". A date
// returns early, since date 0 has no literal worth comparing and needs only IS NULL.
QString HeldCondition(TKVOType &field)
{
    const QString &column = field.ColumnName();
    const QString literal = savedLiteral(field);
    bool empty = false;
    if (auto *text = dynamic_cast<TKVOString *>(&field))
        empty = text->SavedValue().isEmpty();
    else if (auto *number = dynamic_cast<TKVOInteger *>(&field))
        empty = number->SavedValue() == 0;
    else if (auto *date = dynamic_cast<TKVODateTime *>(&field))
        return date->SavedValue() == 0 ? column + QStringLiteral(" IS NULL") : column + QStringLiteral(" = ") + literal;
    const QString equal = column + QStringLiteral(" = ") + literal;
    // The parentheses are required: the condition is joined with AND, which binds tighter than OR,
    // and without them the OR branch would match rows other than the one the key names.
    return empty ? u'(' + column + QStringLiteral(" IS NULL OR ") + equal + u')' : equal;
}

QList<TKVOType *> WrittenFields(const QList<TKVOType *> &fields, const QString &table)
{
    QList<TKVOType *> written;
    for (TKVOType *field : fields)
        if (!field->IsKey() && field->TableName() == table && field->Changed())
            written.append(field);
    return written;
}

// Every condition starts with " AND ", so the result can only follow a WHERE that already has a
// condition; it is empty when no descriptor was loaded.
QString HeldConditions(const QList<TKVOType *> &written)
{
    QString out;
    for (TKVOType *field : written)
        if (field->Loaded())
            out += QStringLiteral(" AND ") + HeldCondition(*field);
    return out;
}

bool IsConcurrencyFailure(const EODBCException &error)
{
    if (const auto *info = dynamic_cast<const EODBCInfo *>(&error)) {
        // Native codes 5 and 6 are SQLite's busy and locked results. Other drivers may use the
        // same numbers for something else, so the error text must mention a lock as well.
        for (const TODBCDetail &d : info->Details()) {
            if (d.SQLState == u"40001" || d.SQLState == u"40P01")
                return true;
            // The SQLite3 driver reports every error as HY000 with SQLite's
            // own code and message.
            if ((d.NativeError == 5 || d.NativeError == 6) && d.ErrorText.contains(u"locked"))
                return true;
        }
    }
    // Reached by exceptions without detail records and by those whose details matched nothing
    // above.
    return error.message().contains(u"database is locked");
}

TRowConflict ConflictOver(const QString &table, const QString &keyColumn, qint64 rowId,
                          const QList<TKVOType *> &written)
{
    TRowConflict conflict;
    conflict.Table = table;
    conflict.KeyColumn = keyColumn;
    conflict.RowId = rowId;
    for (TKVOType *field : written)
        conflict.Columns.append(
            {field->ColumnName(), JournalValue(*field, true), JournalValue(*field, false), QJsonValue(), field});
    return conflict;
}

void CompleteConflict(TODBCConnection &connection, TRowConflict &conflict)
{
    try {
        // The failed write may have left the connection closed, and the row can't be read without
        // one.
        if (!connection.Connected())
            connection.Connect();
        // The columns are selected in the order of conflict.Columns, so index i addresses the same
        // column in both below.
        QStringList columns;
        for (const TColumnConflict &c : conflict.Columns)
            columns.append(c.Column);
        TODBCStatement row;
        // Without columns the key is selected, which keeps the SELECT valid and still shows
        // whether the row exists.
        row.OpenQuery(QStringLiteral("SELECT ")
                          + (columns.isEmpty() ? conflict.KeyColumn : columns.join(QStringLiteral(", ")))
                          + QStringLiteral(" FROM ") + conflict.Table + QStringLiteral(" WHERE ") + conflict.KeyColumn
                          + QStringLiteral(" = ") + QString::number(conflict.RowId),
                      &connection);
        conflict.Deleted = !row.FetchRow();
        if (!conflict.Deleted) {
            QList<TColumnConflict> changed;
            for (qsizetype i = 0; i < conflict.Columns.size(); ++i) {
                // A reference, so Theirs is also filled in for columns that turn out equal; they
                // are still shown when the full list is kept.
                TColumnConflict &c = conflict.Columns[i];
                const quint8 kind = c.Field ? c.Field->Kind() : quint8(TKVOType::kvoText);
                c.Theirs = currentValue(*row.Fields(int(i)), kind);
                // Compared with the value read, not with the user's: if "A" was read, "B" typed
                // and the row still holds "A", the column is not in conflict and is dropped once
                // another one differs.
                if (c.Theirs != c.Read)
                    changed.append(c);
            }
            if (!changed.isEmpty())
                conflict.Columns = changed;
        }
        row.Close();
        if (JournalPresent(connection))
            conflict.Last = LastJournalEntry(connection, conflict.Table, conflict.RowId);
    } catch (const EODBCException &) {
        // The refusal stands; what could not be read is not shown.
    }
}

// `lines` is taken by value, so the conditions are added to a copy and the caller's text stays as
// it was.
void ExecConditionalUpdate(TODBCStatement &statement, QStringList lines, const QString &table,
                           const QString &keyColumn, qint64 rowId, const QList<TKVOType *> &written)
{
    const auto conflict = [&](bool refused) {
        TRowConflict c = ConflictOver(table, keyColumn, rowId, written);
        c.Refused = refused;
        return ERowConflict(std::move(c));
    };
    // The conditions go to the end of the last line, so nothing such as ORDER BY or a semicolon
    // may follow the WHERE there.
    if (!lines.isEmpty())
        lines.last() += HeldConditions(written);
    statement.Close();
    statement.setSQL(lines);
    try {
        statement.ExecSQL();
    } catch (const EODBCException &error) {
        if (IsConcurrencyFailure(error))
            throw conflict(true);
        // A bare throw passes on the original exception with its full type; throwing `error` would
        // cut it down to EODBCException.
        throw;
    }
    // If "A" was read from named and another session has stored "C", the condition on "A" matches
    // no row and the count is 0. A deleted row gives 0 too; CompleteConflict tells the two apart.
    if (statement.RowCount() == 0)
        throw conflict(false);
}

namespace {

// Every conflicting column of a descriptor takes the other session's value
// as read; `take`: as its current value too.
void assignTheirs(const TRowConflict &conflict, bool take)
{
    // A deleted row has no values to take over, so the descriptors stay untouched.
    if (conflict.Deleted)
        return;
    for (const TColumnConflict &c : conflict.Columns)
        if (c.Field && !c.Theirs.isUndefined())
            assignRead(*c.Field, c.Theirs, take);
}

} // namespace

void TakeTheirs(const TRowConflict &conflict)
{
    assignTheirs(conflict, true);
}

// With 3 read, 5 typed and 4 in the row, the next update sets 5 on the condition that the column
// still holds 4.
void WriteMineOverTheirs(const TRowConflict &conflict)
{
    assignTheirs(conflict, false);
}

QList<TConflictChoice> ConflictChoices(const TRowConflict &conflict)
{
    // With the row gone there is nothing to take and nothing to write over.
    if (conflict.Deleted)
        return {TConflictChoice::BackToEditing};
    return {TConflictChoice::TakeTheirs, TConflictChoice::WriteMine, TConflictChoice::BackToEditing};
}

QString ConflictChoiceCaption(TConflictChoice choice)
{
    switch (choice) {
    case TConflictChoice::TakeTheirs: return QStringLiteral("Взять их значения");
    case TConflictChoice::WriteMine: return QStringLiteral("Записать мои поверх");
    default: return QStringLiteral("Вернуться к редактированию");
    }
}

QString ConflictTitle(const TRowConflict &conflict)
{
    return conflict.Deleted ? QStringLiteral("Запись удалена в другом сеансе")
                            : QStringLiteral("Запись изменена в другом сеансе");
}

QString ColumnCaption(const QString &column)
{
    // Keys must be in lower case because the lookup lowers the column name: "FileName" is found as
    // "filename". An unknown column comes back in its original spelling.
    static const QHash<QString, QString> captions = {
        {QStringLiteral("cipher"), QStringLiteral("Шифр (обозначение)")},
        {QStringLiteral("named"), QStringLiteral("Наименование")},
        {QStringLiteral("description"), QStringLiteral("Примечание")},
        {QStringLiteral("format"), QStringLiteral("Формат")},
        {QStringLiteral("pages"), QStringLiteral("Листов")},
        {QStringLiteral("fdate"), QStringLiteral("Дата выпуска")},
        {QStringLiteral("filename"), QStringLiteral("Путь к файлу с чертежем")},
        {QStringLiteral("author"), QStringLiteral("Разработчик")},
        {QStringLiteral("auditor"), QStringLiteral("Проверил")},
        {QStringLiteral("checker"), QStringLiteral("Н. контроль")},
        {QStringLiteral("supervisor"), QStringLiteral("Утвердил")},
        {QStringLiteral("num"), QStringLiteral("Количество")},
        {QStringLiteral("zone"), QStringLiteral("Зона")},
        {QStringLiteral("position"), QStringLiteral("Позиция")},
        {QStringLiteral("f_name"), QStringLiteral("Фамилия")},
        {QStringLiteral("l_name"), QStringLiteral("Имя")},
        {QStringLiteral("s_name"), QStringLiteral("Отчество")},
        {QStringLiteral("logname"), QStringLiteral("Идентификатор")},
    };
    return captions.value(column.toLower(), column);
}

QString ShownValue(const QJsonValue &value)
{
    // Only null, undefined and the empty text count as empty; the number 0 is shown as 0.
    if (value.isNull() || value.isUndefined() || (value.isString() && value.toString().isEmpty()))
        return QStringLiteral("пусто");
    if (value.isDouble())
        return QString::number(value.toInteger());
    const QString text = value.toString();
    const QDate date = QDate::fromString(text, Qt::ISODate);
    // The length test keeps a longer text that merely begins with a date whole. "2024-05-17" is
    // shown as 17.05.2024.
    if (text.size() == 10 && date.isValid())
        return date.toString(QStringLiteral("dd.MM.yyyy"));
    return QStringLiteral("«") + text + QStringLiteral("»");
}

QString ShownJournalTime(const QString &utc)
{
    QDateTime time = QDateTime::fromString(utc, Qt::ISODateWithMs);
    if (!time.isValid())
        return utc;
    // The conversion relies on the zone mark in the text, such as a trailing Z; Qt takes a text
    // without one as local time. The quotes in the format keep " в " literal.
    return time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy' в 'HH:mm:ss"));
}

QString ConflictHeadline(const TRowConflict &conflict)
{
    return headlineFor(conflict);
}

QStringList ConflictLines(const TRowConflict &conflict)
{
    QStringList lines;
    for (const TColumnConflict &c : conflict.Columns) {
        QString line = ColumnCaption(c.Column) + QStringLiteral(": было ") + ShownValue(c.Read)
                       + QStringLiteral(", у вас ") + ShownValue(c.Mine);
        // For a deleted row the current value is left out. Otherwise a line reads "Листов: было 3,
        // у вас 5, теперь 4".
        if (!conflict.Deleted)
            line += QStringLiteral(", теперь ") + ShownValue(c.Theirs);
        lines.append(line);
    }
    return lines;
}
