/*
 * Finds how many characters a text column takes and refuses longer text before it is written.
 * CheckTextFits asks TextColumnLimit, which reads a table's limits from the catalogue on first use
 * and then answers from a map shared by all callers under a mutex.
 */
#include "columnlimits.h"

#include "db/cataloguecolumns.h"
#include "db/storabletext.h"

#include <sqlext.h>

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

// The record layer names its tables unquoted, which PostgreSQL folds to
// lower case; a dictionary names them as the catalogue spells them.
TLimits readLimits(TODBCConnection &connection, const QString &table)
{
    TLimits limits;
    // With a table named "Detail" the catalogue is asked for "Detail" and, if that gives no text
    // column, for "detail". A name already in lower case is asked for once.
    for (const QString &name : {table, table.toLower()}) {
        for (const TCatalogueColumn &column : CatalogueColumns(connection, name)) {
            // Columns without a positive size are left out, so they later read as 0, no limit.
            if (isTextType(column.DataType) && column.Size > 0)
                limits.insert(column.Name.toLower(), column.Size);
        }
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
    // The key holds the table name as given, so two spellings are cached apart.
    const std::pair<QString, QString> key{connection.ConnectionString(), table};
    {
        std::lock_guard guard(lock);
        const auto found = known.find(key);
        if (found != known.end())
            return found->second.value(column.toLower());
    }
    // Read without holding the lock, so a slow catalogue does not block other callers. Two threads
    // may read the same table at once; the later result replaces the earlier. An empty result is
    // kept too.
    const TLimits limits = readLimits(connection, table);
    std::lock_guard guard(lock);
    known[key] = limits;
    return limits.value(column.toLower());
}

void CheckTextFits(TODBCConnection &connection, const QString &table, const QString &column, const QString &text)
{
    CheckStorableText(text, column);
    if (text.isEmpty())
        return;
    const int limit = TextColumnLimit(connection, table, column);
    // With a limit of 10, a text of 10 passes and one of 11 throws; size() counts UTF-16 units.
    if (limit > 0 && text.size() > limit)
        throw EValueTooLarge(QStringLiteral("Текст поля %1 длиннее допустимых %2 символов (в нём %3). "
                                            "Изменения не записаны.")
                                 .arg(column)
                                 .arg(limit)
                                 .arg(text.size())
                                 .toStdString());
}
