#include "referencelogic.h"

#include "db/cataloguecolumns.h"
#include "linkcardlogic.h"

#include "db/connectionpool.h"
#include "db/odbcconnection.h"
#include "db/odbcenvironment.h"
#include "db/odbcfield.h"
#include "db/odbcstatement.h"
#include "model/busycursor.h"
#include "model/columnlimits.h"
#include "model/journal.h"
#include "model/rowconflict.h"

#include <QLocale>

// Dates and times appear under both their ODBC 2 and ODBC 3 codes, as a driver may report either.
// A type not listed is treated as a number by ReferenceValue.
bool BindsAsText(int odbcType)
{
    switch (odbcType) {
    case 1:   // CHAR
    case 12:  // VARCHAR
    case -1:  // LONGVARCHAR
    case -8:  // WCHAR
    case -9:  // WVARCHAR
    case -10: // WLONGVARCHAR
    case 9:   // DATE (ODBC 2)
    case 10:  // TIME
    case 11:  // TIMESTAMP
    case 91:  // TYPE_DATE
    case 92:  // TYPE_TIME
    case 93:  // TYPE_TIMESTAMP
        return true;
    default:
        return false;
    }
}

QVariant ReferenceValue(const QString &text, int odbcType)
{
    if (BindsAsText(odbcType))
        return text;
    // Whole numbers are tried first, because a double cannot hold every 64-bit integer exactly.
    // For a numeric column " 42 " gives 42, "3.5" fails here and becomes a fraction below, and
    // "abc" is refused. The C locale fixes the decimal point whatever the system settings are.
    bool ok = false;
    const qlonglong whole = QLocale::c().toLongLong(text.trimmed(), &ok);
    if (ok)
        return whole;
    const double fraction = QLocale::c().toDouble(text.trimmed(), &ok);
    if (ok)
        return fraction;
    throw EValueRefused(QStringLiteral("«%1» не число, а в этом справочнике хранятся числа. Ничего не записано.")
                            .arg(text)
                            .toStdString());
}

QString QuotedIdentifier(const QString &name)
{
    QString inner = name;
    // Doubling keeps an inner quote from ending the identifier: a"b becomes "a""b".
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

namespace {

QString field(const TReferenceTable &t)
{
    return QuotedIdentifier(t.Field);
}

QString key(const TReferenceTable &t)
{
    return QuotedIdentifier(t.IdField);
}

QString table(const TReferenceTable &t)
{
    return QuotedIdentifier(t.Table);
}

// The pointer is still owned by the pooled connection, which must outlive its use.
TODBCConnection *pooled(const TPooledConnection &connection)
{
    if (!connection)
        throw EValueRefused(QStringLiteral("Нет соединения с базой данных").toStdString());
    return connection.get();
}

} // namespace

QString ReferenceSelect(const TReferenceTable &t)
{
    // The text comes first and the key second; read relies on these positions, and ORDER BY 1
    // sorts by the text.
    return QStringLiteral("SELECT ") + field(t) + QStringLiteral(", ") + key(t) + QStringLiteral(" FROM ") + table(t)
           + QStringLiteral(" ORDER BY 1");
}

QString ReferenceSelectValue(const TReferenceTable &t)
{
    return QStringLiteral("SELECT ") + field(t) + QStringLiteral(", ") + key(t) + QStringLiteral(" FROM ") + table(t)
           + QStringLiteral(" WHERE ") + field(t) + QStringLiteral(" = ?");
}

QString ReferenceInsert(const TReferenceTable &t)
{
    return QStringLiteral("INSERT INTO ") + table(t) + QStringLiteral(" (") + field(t) + QStringLiteral(") VALUES (?)");
}

QString ReferenceUpdate(const TReferenceTable &t, qint64 keyValue)
{
    return QStringLiteral("UPDATE ") + table(t) + QStringLiteral(" SET ") + field(t) + QStringLiteral(" = ? WHERE ")
           + key(t) + QStringLiteral(" = ") + QString::number(keyValue);
}

QStringList ReferenceResults(const TReferenceRow &row)
{
    QStringList results{row.Text};
    if (row.Key != 0)
        results.append(QString::number(row.Key));
    return results;
}

TReferenceLogic::TReferenceLogic(QString connectionString) : m_connectionString(std::move(connectionString)) {}

void TReferenceLogic::Open(const TReferenceParams &params)
{
    m_params = params;
    // Cleared before the checks, so a failed Open leaves the dictionary closed even if another
    // table was open before.
    m_open = false;
    if (!params.Complete())
        throw EValueRefused(
            QStringLiteral("Справочнику не названы таблица, столбец значений и столбец ключа.").toStdString());
    // Declared before the connection, so that it is destroyed after it.
    TODBCEnvironment environment;
    TODBCConnection connection;
    connection.setODBCEnvironment(&environment);
    connection.setConnectionMethod(cmDriverConnect);
    connection.setConnectionString(m_connectionString);
    const std::optional<QString> tableName = CatalogueTableName(connection, params.Table);
    if (!tableName)
        throw EValueRefused(QStringLiteral("Таблицы «%1» нет в базе данных.").arg(params.Table).toStdString());
    const QList<TCatalogueColumn> columns = CatalogueColumns(connection, *tableName);
    connection.Disconnect();
    const std::optional<TCatalogueColumn> text = FindCatalogueColumn(columns, params.Field);
    const std::optional<TCatalogueColumn> id = FindCatalogueColumn(columns, params.IdField);
    for (const auto &[found, name] : {std::pair{text.has_value(), params.Field}, {id.has_value(), params.IdField}})
        if (!found)
            throw EValueRefused(
                QStringLiteral("В таблице «%1» нет столбца «%2».").arg(*tableName, name).toStdString());
    // Takes the catalogue's spelling, not the parameters', because quoted identifiers can be
    // case-sensitive.
    m_table = {*tableName, text->Name, id->Name, text->DataType};
    m_open = true;
}

QList<TReferenceRow> TReferenceLogic::read(const QString &sql, const QVariantList &values) const
{
    TBusyCursor busy;
    // Declared before the statement, so the statement is destroyed first, while its connection is
    // still held.
    TPooledConnection connection;
    TODBCStatement statement;
    statement.OpenQuery(sql, pooled(connection), values);
    QList<TReferenceRow> rows;
    while (statement.FetchRow()) {
        const TODBCField *text = statement.Fields(0);
        // A NULL text is shown as empty. A key that does not convert to an integer becomes 0,
        // which CanEdit rejects.
        rows.append({text->IsNull() ? QString() : text->AsString(), statement.Fields(1)->AsString().toLongLong()});
    }
    return rows;
}

QList<TReferenceRow> TReferenceLogic::ReadAll() const
{
    return m_open ? read(ReferenceSelect(m_table), {}) : QList<TReferenceRow>();
}

QVariant TReferenceLogic::write(const QString &sql, const QString &text, qint64 keyValue,
                                const std::optional<QString> &read) const
{
    const QVariant value = ReferenceValue(text, m_table.FieldType);
    QVariantList values{value};
    QString condition;
    if (read) {
        // Written only while the row holds the text read; an empty text may
        // have been read from NULL.
        const QString isNull = field(m_table) + QStringLiteral(" IS NULL");
        const QString equal = field(m_table) + QStringLiteral(" = ?");
        bool bind = true;
        if (!read->isEmpty()) {
            condition = equal;
        } else if (BindsAsText(m_table.FieldType)) {
            condition = u'(' + isNull + QStringLiteral(" OR ") + equal + u')';
        } else {
            condition = isNull;
            bind = false;
        }
        if (bind)
            values.append(ReferenceValue(*read, m_table.FieldType));
        condition.prepend(QStringLiteral(" AND "));
    }
    TBusyCursor busy;
    TPooledConnection connection;
    TODBCConnection &db = *pooled(connection);
    CheckTextFits(db, m_table.Table, m_table.Field, text);
    TJournalChange change{m_table.Table, keyValue, 0, 0, Journal::Insert.toString(), 0, {}, {}};
    TRowConflict conflict;
    if (keyValue != 0) {
        change.Action = Journal::Update.toString();
        TODBCStatement old;
        old.OpenQuery(QStringLiteral("SELECT ") + m_table.Field + QStringLiteral(" FROM ") + m_table.Table
                          + QStringLiteral(" WHERE ") + m_table.IdField + QStringLiteral(" = ")
                          + QString::number(keyValue),
                      &db);
        // A key without a row: the update below changes nothing.
        if (old.FetchRow())
            change.Before.insert(m_table.Field, old.Fields(0)->AsString());
        else
            change.Table.clear();
        old.Close();
        conflict.Table = m_table.Table;
        conflict.KeyColumn = m_table.IdField;
        conflict.RowId = keyValue;
        conflict.Columns = {{m_table.Field, read.value_or(QString()), text, QJsonValue(), nullptr}};
    }
    change.After.insert(m_table.Field, text);
    try {
        JournalledTransaction(db, [&] {
            TODBCStatement statement;
            statement.setODBCConnection(&db);
            statement.setSQLText(sql + condition);
            try {
                statement.ExecSQLParams(values);
            } catch (const EODBCException &error) {
                conflict.Refused = IsConcurrencyFailure(error);
                if (read && conflict.Refused)
                    throw ERowConflict(conflict);
                throw;
            }
            if (read && statement.RowCount() == 0)
                throw ERowConflict(conflict);
            if (keyValue == 0)
                change.RowId = LastInsertedKey(db, m_table.Table, m_table.IdField);
            return change.Table.isEmpty() ? QList<TJournalChange>() : QList<TJournalChange>{change};
        });
    } catch (const ERowConflict &) {
        CompleteConflict(db, conflict);
        throw ERowConflict(conflict);
    }
    return value;
}

QList<TReferenceRow> TReferenceLogic::Add(const QString &text) const
{
    if (!m_open || !m_params.Complete())
        return {};
    const QVariant value = write(ReferenceInsert(m_table), text);
    // Reads back by the value as it was bound, which brings the key of the new row. Rows that
    // already held an equal text are returned as well, so the result can have more than one row.
    return read(ReferenceSelectValue(m_table), {value});
}

void TReferenceLogic::Rename(qint64 keyValue, const QString &read, const QString &text) const
{
    if (m_open && CanEdit(keyValue))
        write(ReferenceUpdate(m_table, keyValue), text, keyValue, read);
}
