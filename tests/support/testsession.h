#pragma once

#include "db/odbcconnection.h"
#include "db/odbcenvironment.h"
#include "db/odbcstatement.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// One open connection (auto-commit) with short helpers for checking what a
// database holds. Errors come out as EODBCError.
class TTestSession
{
public:
    explicit TTestSession(const QString &connectionString);

    void exec(const QString &sql);
    // First column of the first row as text; empty when there is no row.
    QString value(const QString &sql);
    int intValue(const QString &sql) { return value(sql).toInt(); }
    // Every row, every column as text (NULL as a null QString).
    QList<QStringList> rows(const QString &sql);
    // The result's columns: names and SQL types.
    QList<std::pair<QString, int>> columns(const QString &sql);
    QStringList columnNames(const QString &sql);
    QList<int> columnTypes(const QString &sql);

    TODBCConnection &connection() { return m_connection; }
    TODBCStatement &statement() { return m_statement; }

private:
    TODBCEnvironment m_environment;
    TODBCConnection m_connection;
    TODBCStatement m_statement;
};
