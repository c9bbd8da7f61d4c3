#include "newkey.h"

#include "fieldvalue.h"

#include "db/odbcstatement.h"

namespace {

int firstInteger(TODBCStatement &statement)
{
    statement.Open();
    statement.First();
    const int value = statement.Eof() || statement.FieldCount() == 0 ? 0 : FieldInteger(*statement.Fields(0));
    statement.Close();
    return value;
}

} // namespace

int ExecInsertReadKey(TODBCStatement &statement, const QStringList &insertLines, const QString &table,
                      const QString &keyColumn)
{
    statement.Close();
    // psqlODBC runs INSERT ... RETURNING only on a forward-only cursor.
    statement.setExecuteMethod(emExecDirect);
    statement.setUniDirectional(true);
    statement.setCursorType(ctFORWARD_ONLY);
    TODBCConnection *connection = statement.ODBCConnection();
    // The dialect is known once the connection is open.
    if (connection && !connection->Connected())
        connection->Connect();
    const TDialect::Kind kind = connection ? connection->Dialect().kind() : TDialect::Generic;
    if (kind == TDialect::PostgreSQL) {
        statement.setSQL(insertLines + QStringList{QStringLiteral("RETURNING ") + keyColumn});
        return firstInteger(statement);
    }
    statement.setSQL(insertLines);
    statement.ExecSQL();
    if (kind == TDialect::SQLite) {
        // changes() tells whether this very insert wrote a row; otherwise
        // last_insert_rowid() would still name an earlier one.
        statement.setSQLText(QStringLiteral("SELECT CASE WHEN changes() > 0 THEN last_insert_rowid() ELSE 0 END"));
    } else {
        statement.setSQLText(QStringLiteral("SELECT Max(") + keyColumn + QStringLiteral(") from ") + table);
    }
    return firstInteger(statement);
}
