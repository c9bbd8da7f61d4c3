/*
 * Runs SQL over one connection with a single statement object that the helpers share. The
 * constructor links environment, connection and statement and connects; a query then sets its
 * text, opens, reads and closes. Results are copied into lists before the close, so they stay
 * valid when the next call reuses the statement.
 */
#include "testsession.h"

TTestSession::TTestSession(const QString &connectionString)
{
    m_connection.setODBCEnvironment(&m_environment);
    m_connection.setConnectionMethod(cmDriverConnect);
    m_connection.setConnectionString(connectionString);
    m_connection.Connect();
    m_statement.setODBCConnection(&m_connection);
}

void TTestSession::exec(const QString &sql)
{
    m_statement.setSQLText(sql);
    m_statement.ExecSQL();
}

QString TTestSession::value(const QString &sql)
{
    // Reads the whole result although one field is returned, so a large query costs its full size.
    // A NULL in that field and a result without rows both give a null string.
    const QList<QStringList> all = rows(sql);
    return all.isEmpty() || all.first().isEmpty() ? QString() : all.first().first();
}

QList<QStringList> TTestSession::rows(const QString &sql)
{
    QList<QStringList> out;
    m_statement.setSQLText(sql);
    m_statement.Open();
    for (m_statement.First(); !m_statement.Eof(); m_statement.Next()) {
        QStringList row;
        for (int i = 0; i < m_statement.FieldCount(); ++i) {
            const TODBCField *field = m_statement.Fields(i);
            row.append(field->IsNull() ? QString() : field->AsString());
        }
        out.append(row);
    }
    m_statement.Close();
    return out;
}

QList<std::pair<QString, int>> TTestSession::columns(const QString &sql)
{
    QList<std::pair<QString, int>> out;
    m_statement.setSQLText(sql);
    m_statement.Open();
    // No First() or Next() here: the columns are described without stepping through rows.
    for (int i = 0; i < m_statement.FieldCount(); ++i)
        out.append({m_statement.Fields(i)->Name(), m_statement.Fields(i)->SqlType()});
    m_statement.Close();
    return out;
}

QStringList TTestSession::columnNames(const QString &sql)
{
    QStringList out;
    // Opens the query anew; calling columnTypes() as well runs it a second time, which columns()
    // avoids.
    for (const auto &[name, type] : columns(sql))
        out.append(name);
    return out;
}

QList<int> TTestSession::columnTypes(const QString &sql)
{
    QList<int> out;
    for (const auto &[name, type] : columns(sql))
        out.append(type);
    return out;
}
