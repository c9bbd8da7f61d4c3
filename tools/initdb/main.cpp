// tavrel-initdb: creates the Tavrel schema in a new SQLite file or an
// existing PostgreSQL database, loads the demo structure and registers a
// user data source.

#include "datasource.h"
#include "initdb.h"
#include "model/qtrussian.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

int fail(const QString &reason)
{
    std::fprintf(stderr, "tavrel-initdb: %s\n", reason.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrel-initdb"));
    InstallQtRussianTranslation(app);
    RemoveNewDatabaseOnInterrupt();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates the Tavrel tables in a new SQLite file or in an existing PostgreSQL database.\n"
        "  tavrel-initdb --sqlite FILE [--demo] [--dsn NAME] [--force]\n"
        "  tavrel-initdb --odbc \"CONNECTION STRING\" [--demo] [--dsn NAME] [--force]\n"
        "  tavrel-initdb (--sqlite FILE | --odbc \"CONNECTION STRING\") --upgrade\n"
        "The password of the database is read from the environment variable %1.")
                                         .arg(QLatin1String(kPasswordVariable)));
    const QCommandLineOption sqlite(QStringLiteral("sqlite"), QStringLiteral("SQLite database file (created when missing)."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption odbc(QStringLiteral("odbc"),
                                  QStringLiteral("ODBC connection string of an existing database, e.g. "
                                                 "\"DRIVER={PostgreSQL Unicode};Servername=HOST;Port=5432;"
                                                 "Database=tavrel;Username=USER\"."),
                                  QStringLiteral("CONNECTION STRING"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Load the demo structure."));
    const QCommandLineOption dsn(QStringLiteral("dsn"),
                                 QStringLiteral("Register a user data source of this name for the database."),
                                 QStringLiteral("NAME"));
    const QCommandLineOption force(QStringLiteral("force"),
                                   QStringLiteral("Drop the Tavrel tables the database already holds and create them anew."));
    const QCommandLineOption upgrade(
        QStringLiteral("upgrade"),
        QStringLiteral("Add the side tables of working together (the change journal) to an existing Tavrel database, "
                       "in one transaction; running it again changes nothing."));
    parser.addOptions({sqlite, odbc, demo, dsn, force, upgrade});
    parser.addHelpOption();

    if (!parser.parse(QCoreApplication::arguments()))
        return fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument \"%1\"; see --help").arg(parser.positionalArguments().first()));
    if (parser.isSet(sqlite) == parser.isSet(odbc))
        return fail(QStringLiteral("give exactly one of --sqlite FILE and --odbc \"CONNECTION STRING\""));

    TInitDbOptions options;
    options.sqliteFile = parser.value(sqlite);
    options.connectionString = WithPasswordFromEnvironment(parser.value(odbc));
    options.demo = parser.isSet(demo);
    options.force = parser.isSet(force);
    options.dsnName = parser.value(dsn);
    options.upgrade = parser.isSet(upgrade);
    if (parser.isSet(sqlite) && options.sqliteFile.isEmpty())
        return fail(QStringLiteral("--sqlite needs a file name"));
    if (parser.isSet(odbc) && parser.value(odbc).isEmpty())
        return fail(QStringLiteral("--odbc needs a connection string"));
    if (parser.isSet(dsn) && options.dsnName.isEmpty())
        return fail(QStringLiteral("--dsn needs a name"));

    try {
        const TInitDbResult result = InitDatabase(options);
        std::printf("%s\n", result.summary().toLocal8Bit().constData());
    } catch (const EInitDbError &error) {
        return fail(error.message());
    }
    return 0;
}
