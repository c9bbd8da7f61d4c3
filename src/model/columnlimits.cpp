/*
 * Raises an error for text longer than its database column. CheckTextFits gets the limit from
 * TextColumnLimit, which reads the catalogue through readLimits on the first request for a table
 * and answers later ones from a map shared by all callers. One read covers all text columns of the
 * table.
 */
#include "columnlimits.h"

#include "db/odbcstatement.h"

#include <QHash>

#include <map>
#include <mutex>
#include <utility>

namespace {

using TLimits = QHash<QString, int>; // lower-case column name -> characters

bool isTextType(int type)
{
    switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR: return true;
    default: return false;
    }
}

TLimits readLimits(TODBCConnection &connection, const QString &table)
{
    TLimits limits;
    TODBCStatement columns;
    columns.setODBCConnection(&connection);
    // PostgreSQL keeps unquoted table names in lower case.
    for (const QString &name : {table, table.toLower()}) {
        columns.Columns(QString(), QString(), name, QString());
        for (columns.First(); !columns.Eof(); columns.Next()) {
            const int type = columns.FieldByName(QStringLiteral("DATA_TYPE"))->AsInteger();
            const int size = columns.FieldByName(QStringLiteral("COLUMN_SIZE"))->AsInteger();
            if (isTextType(type) && size > 0)
                limits.insert(columns.FieldByName(QStringLiteral("COLUMN_NAME"))->AsString().toLower(), size);
        }
        columns.Close();
        // A name already in lower case is looked up once, since the second pass would only repeat
        // it.
        if (!limits.isEmpty() || name == table.toLower())
            break;
    }
    return limits;
}

} // namespace

int TextColumnLimit(TODBCConnection &connection, const QString &table, const QString &column)
{
    static std::mutex lock;
    static std::map<std::pair<QString, QString>, TLimits> known;
    // The connection string is part of the key, so tables of the same name in two databases keep
    // separate limits.
    const std::pair<QString, QString> key{connection.ConnectionString(), table.toLower()};
    {
        std::lock_guard guard(lock);
        const auto found = known.find(key);
        if (found != known.end())
            return found->second.value(column.toLower());
    }
    // The catalogue is read outside the lock, so other callers are not held up; two threads may
    // both read the same table, and the later result is stored.
    const TLimits limits = readLimits(connection, table);
    std::lock_guard guard(lock);
    known[key] = limits;
    return limits.value(column.toLower());
}

void CheckTextFits(TODBCConnection &connection, const QString &table, const QString &column, const QString &text)
{
    if (text.isEmpty())
        return;
    const int limit = TextColumnLimit(connection, table, column);
    // A limit of 0 means unknown and lets the text pass. With a limit of 50, 50 characters pass
    // and 51 raise.
    if (limit > 0 && text.size() > limit)
        throw EValueTooLarge(QStringLiteral("Текст поля %1 длиннее допустимых %2 символов (в нём %3). "
                                            "Изменения не записаны.")
                                 .arg(column)
                                 .arg(limit)
                                 .arg(text.size())
                                 .toStdString());
}
