#include "benchconnection.h"

#include "db/odbcconnection.h"
#include "db/odbcenvironment.h"
#include "db/odbcstatement.h"

#include <QRegularExpression>

std::unique_ptr<TODBCConnection> BenchConnect(TODBCEnvironment &environment, const QString &connectionString)
{
    auto connection = std::make_unique<TODBCConnection>();
    connection->setODBCEnvironment(&environment);
    connection->setConnectionMethod(cmDriverConnect);
    connection->setConnectionString(connectionString);
    connection->Connect();
    return connection;
}

void BenchExecute(const QString &connectionString, const QString &sql)
{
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
    static const QRegularExpression database(QStringLiteral("(?i)(^|;)\\s*Database\\s*=[^;]*"));
    connectionString.replace(database, QStringLiteral("\\1Database=") + name);
    return connectionString;
}
