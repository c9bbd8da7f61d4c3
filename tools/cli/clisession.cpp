/*
 * Turns the connection options into a session and proves that it works before a command relies on
 * it. The SQLite and the data source branch each set up the session and return its connection
 * string, which a separate probe connection then uses. Database files are entered in CliInputs()
 * on the way, so output checks made after this step protect them.
 */
#include "clisession.h"

#include "clicommand.h"
#include "clioutput.h"

#include "app/session.h"
#include "schema/datasource.h"
#include "db/driverconnection.h"
#include "db/odbcerror.h"

#include <QCommandLineParser>
#include <QFileInfo>

void AddConnectionOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        {QStringLiteral("dsn"), QStringLiteral("Источник данных ODBC базы данных."), QStringLiteral("ИМЯ")},
        {QStringLiteral("sqlite"), QStringLiteral("Файл базы данных SQLite, открываемый без источника данных."),
         QStringLiteral("ФАЙЛ")},
        {QStringLiteral("uid"),
         QStringLiteral("Пользователь источника данных; пароль берётся из переменной окружения %1.")
             .arg(QLatin1String(kPasswordVariable)),
         QStringLiteral("ПОЛЬЗОВАТЕЛЬ")},
    });
}

namespace {

// Checks the file first, so that a mistyped name gives a clear failure before any connection is
// tried.
QString SqliteSession(const QString &file, TCliDatabase use)
{
    const QFileInfo info(file);
    if (!info.exists())
        throw ECliFailure(QStringLiteral("файла базы данных «%1» нет").arg(file));
    if (!info.isFile())
        throw ECliFailure(QStringLiteral("«%1» — не файл базы данных").arg(file));
    if (!info.isReadable())
        throw ECliFailure(QStringLiteral("файл базы данных «%1» нельзя прочитать").arg(file));
    CliInputs().addDatabase(file);
    // Only Reads selects the reading string; Writes and None both get the ordinary one.
    const QString text = use == TCliDatabase::Reads ? SqliteReadingConnectionString(file)
                                                        : SqliteConnectionString(file);
    UseSessionConnectionString(text);
    return text;
}

QString DataSourceSession(const QString &name, const QString &user)
{
    // A null driver means the name is unknown; an empty but non-null one passes.
    if (DriverOfDataSource(name).isNull())
        throw ECliFailure(QStringLiteral("источника данных ODBC «%1» нет").arg(name));
    TLogonChoice logon;
    logon.DataSource = name;
    logon.UserId = user;
    // An unset variable gives an empty password.
    logon.Password = QString::fromLocal8Bit(qgetenv(kPasswordVariable));
    return ConnectSession(logon);
}

} // namespace

void OpenCliSession(const QCommandLineParser &parser, TCliDatabase use)
{
    const bool dsn = parser.isSet(QStringLiteral("dsn"));
    // Equal flags mean that both options or neither were given, and both cases are usage errors.
    if (dsn == parser.isSet(QStringLiteral("sqlite")))
        throw ECliUsage(QStringLiteral("укажите одно из двух: --dsn ИМЯ или --sqlite ФАЙЛ; см. --help"));
    const QString text = dsn ? DataSourceSession(parser.value(QStringLiteral("dsn")), parser.value(QStringLiteral("uid")))
                             : SqliteSession(parser.value(QStringLiteral("sqlite")), use);

    // Lives only to the end of this function; commands make their own connections.
    TDriverConnection probe(text);
    try {
        probe->Connect();
        // The file of a SQLite database as SQLite itself opened it, also
        // when a data source names it: no output may overwrite it.
        CliInputs().addDatabasesOf(*probe.get());
    } catch (const EODBCException &error) {
        throw ECliFailure(QStringLiteral("нет подключения к базе данных:%1").arg(error.message()));
    }
}
