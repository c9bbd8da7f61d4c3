#include "clisession.h"

#include "clicommand.h"
#include "clioutput.h"

#include "app/session.h"
#include "datasource.h"
#include "db/driverconnection.h"
#include "db/odbcerror.h"
#include "db/odbcstatement.h"

#include <QCommandLineParser>
#include <QFileInfo>

void AddConnectionOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        {QStringLiteral("dsn"), QStringLiteral("ODBC data source of the database."), QStringLiteral("NAME")},
        {QStringLiteral("sqlite"), QStringLiteral("SQLite database file, opened without a data source."),
         QStringLiteral("FILE")},
        {QStringLiteral("uid"),
         QStringLiteral("User id for the data source; the password is read from the environment variable %1.")
             .arg(QLatin1String(kPasswordVariable)),
         QStringLiteral("USER")},
    });
}

namespace {

QString SqliteSession(const QString &file, TCliDatabase use)
{
    const QFileInfo info(file);
    if (!info.exists())
        throw ECliFailure(QStringLiteral("the database file \"%1\" does not exist").arg(file));
    if (!info.isFile())
        throw ECliFailure(QStringLiteral("\"%1\" is not a database file").arg(file));
    if (!info.isReadable())
        throw ECliFailure(QStringLiteral("the database file \"%1\" cannot be read").arg(file));
    CliInputs().addDatabase(file);
    const QString text = use == TCliDatabase::Reads ? SqliteReadingConnectionString(file)
                                                        : SqliteConnectionString(file);
    UseSessionConnectionString(text);
    return text;
}

QString DataSourceSession(const QString &name, const QString &user)
{
    if (DriverOfDataSource(name).isNull())
        throw ECliFailure(QStringLiteral("there is no ODBC data source named \"%1\"").arg(name));
    TLogonChoice logon;
    logon.DataSource = name;
    logon.UserId = user;
    logon.Password = QString::fromLocal8Bit(qgetenv(kPasswordVariable));
    return ConnectSession(logon);
}

// The file of a SQLite database as SQLite itself opened it, also when a
// data source names it: no output may overwrite it.
void protectSqliteFile(TODBCConnection &connection)
{
    if (connection.Dialect().kind() != TDialect::SQLite)
        return;
    TODBCStatement statement;
    statement.setODBCConnection(&connection);
    statement.setSQLText(QStringLiteral("PRAGMA database_list"));
    statement.Open();
    for (statement.First(); !statement.Eof(); statement.Next()) {
        const QString file = statement.FieldByName(QStringLiteral("file"))->AsString();
        if (!file.isEmpty())
            CliInputs().addDatabase(file);
    }
    statement.Close();
}

} // namespace

void OpenCliSession(const QCommandLineParser &parser, TCliDatabase use)
{
    const bool dsn = parser.isSet(QStringLiteral("dsn"));
    if (dsn == parser.isSet(QStringLiteral("sqlite")))
        throw ECliUsage(QStringLiteral("give exactly one of --dsn NAME and --sqlite FILE; see --help"));
    const QString text = dsn ? DataSourceSession(parser.value(QStringLiteral("dsn")), parser.value(QStringLiteral("uid")))
                             : SqliteSession(parser.value(QStringLiteral("sqlite")), use);

    TDriverConnection probe(text);
    try {
        probe->Connect();
        protectSqliteFile(*probe.get());
    } catch (const EODBCException &error) {
        throw ECliFailure(QStringLiteral("cannot connect to the database:%1").arg(error.message()));
    }
}
