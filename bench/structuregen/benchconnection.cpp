/*
 * Opens ODBC connections for the benchmarks, with BenchExecute using BenchConnect for a
 * short-lived one, and prepares the connection string and options that lead to them.
 */
#include "benchconnection.h"

#include "db/odbcconnection.h"
#include "db/odbcenvironment.h"
#include "db/odbcstatement.h"

#include <QRegularExpression>

#include <cstdlib>
#include <cstring>

std::unique_ptr<TODBCConnection> BenchConnect(TODBCEnvironment &environment, const QString &connectionString)
{
    auto connection = std::make_unique<TODBCConnection>();
    // The connection is given the environment's address, so the environment must outlive the
    // returned connection.
    connection->setODBCEnvironment(&environment);
    connection->setConnectionMethod(cmDriverConnect);
    connection->setConnectionString(connectionString);
    connection->Connect();
    return connection;
}

void BenchExecute(const QString &connectionString, const QString &sql)
{
    // Declared in this order so that the statement is destroyed first and the environment last.
    TODBCEnvironment environment;
    const std::unique_ptr<TODBCConnection> connection = BenchConnect(environment, connectionString);
    TODBCStatement statement;
    statement.setODBCConnection(connection.get());
    statement.setExecuteMethod(emExecDirect);
    statement.setSQLText(sql);
    statement.ExecSQL();
}

QString BenchWithDatabase(QString connectionString, const QString &name)
{
    // The group keeps the separator: with the name b, "Driver=X;database = a;UID=u" becomes
    // "Driver=X;Database=b;UID=u". A string with no Database key comes back unchanged.
    static const QRegularExpression database(QStringLiteral("(?i)(^|;)\\s*Database\\s*=[^;]*"));
    connectionString.replace(database, QStringLiteral("\\1Database=") + name);
    return connectionString;
}

TBenchOptions BenchOptions(int argc, char **argv)
{
    TBenchOptions options;
    options.pg = qEnvironmentVariable("TAVREL_TEST_PG");
    // rest keeps argv's own pointers, so argv must outlive the options.
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--pg=", 5) == 0)
            options.pg = QString::fromLocal8Bit(argv[i] + 5);
        else if (std::strncmp(argv[i], "--items=", 8) == 0)
            options.shape.Items = std::atoi(argv[i] + 8);
        else if (std::strncmp(argv[i], "--links=", 8) == 0)
            options.shape.Links = std::atoi(argv[i] + 8);
        else
            options.rest.push_back(argv[i]);
    }
    return options;
}
