#pragma once

#include <QString>
#include <QStringList>

class TODBCStatement;

// Runs one INSERT on the statement and returns the key that the database
// generated for the row it wrote, read on the same connection: RETURNING on
// PostgreSQL, last_insert_rowid() on SQLite. An insert that wrote no row
// gives 0. Another user's rows never count, unlike the largest key of the
// table. Only on other databases, which offer neither, the largest key is
// taken. The statement is switched to direct execution and a forward-only
// cursor.
int ExecInsertReadKey(TODBCStatement &statement, const QStringList &insertLines, const QString &table,
                      const QString &keyColumn);
