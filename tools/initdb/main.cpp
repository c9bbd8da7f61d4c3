// tavrel-initdb: creates the Tavrel schema in a new SQLite file or an
// existing PostgreSQL database, loads the demo structure and registers a
// user data source.

#include "schema/datasource.h"
#include "schema/initdb.h"
#include "model/qtrussian.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

// Returns 1, the exit code the help text promises for a refusal, so main can report and leave in
// one step with "return fail(...)". The reason goes to stderr, which keeps stdout for the help and
// the summary.
int fail(const QString &reason)
{
    std::fprintf(stderr, "tavrel-initdb: %s\n", reason.toUtf8().constData());
    return 1;
}

// The three ways of calling the program, for the head of --help (help2man
// makes the synopsis of the manual page from them).
const char kUsage[] = "Использование: tavrel-initdb --sqlite ФАЙЛ [--demo] [--dsn ИМЯ] [--force]\n"
                      "   или: tavrel-initdb --odbc \"СТРОКА ПОДКЛЮЧЕНИЯ\" [--demo] [--dsn ИМЯ] [--force]\n"
                      "   или: tavrel-initdb (--sqlite ФАЙЛ | --odbc \"СТРОКА ПОДКЛЮЧЕНИЯ\") --upgrade\n";

QString helpText(const QCommandLineParser &parser)
{
    // The parser's own usage line names the program by the path it was
    // started with and shows no form: the forms stand in its place.
    QString text = parser.helpText().trimmed();
    // Everything up to the first line break is dropped and kUsage, which ends in a line break of
    // its own, takes its place. With "Usage: x [options]\nText" indexOf() gives 18 and mid(19)
    // starts at "Text". Without a line break indexOf() gives -1, so mid(0) keeps the whole text.
    text = QString::fromUtf8(kUsage) + text.mid(text.indexOf(u'\n') + 1);
    // arg() binds to the literal alone, so a percent sign in the parser's part is left as it is.
    // trimmed() has removed the trailing line break, so the two here make exactly one blank line.
    return text
        + QStringLiteral("\n\nПримеры:\n"
                         "  tavrel-initdb --sqlite ~/.local/share/Tavrel/demo.db --demo --dsn \"Tavrel Demo\"\n"
                         "\nОкружение:\n"
                         "  %1  Пароль базы данных для --odbc; его никогда не пишут в командной строке. Без него "
                         "драйвер PostgreSQL берёт пароль из PGPASSWORD или ~/.pgpass.\n\n"
                         "Код выхода: 0 — успех, 1 — отказ (с одной строкой о причине в стандартном потоке ошибок).\n")
              .arg(QLatin1String(kPasswordVariable));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrel-initdb"));
    // Must come before parse() and helpText(): Qt looks up its translated texts when they are
    // called, not when they are shown.
    InstallQtRussianTranslation(app);
    RemoveNewDatabaseOnInterrupt();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Создаёт таблицы Tavrel в новом файле SQLite или в существующей базе данных PostgreSQL, загружает "
        "демонстрационный состав и записывает источник данных пользователя; --upgrade добавляет журнал изменений "
        "в базу данных, созданную раньше него."));
    const QCommandLineOption sqlite(QStringLiteral("sqlite"),
                                    QStringLiteral("Файл базы данных SQLite (создаётся, если его нет)."),
                                    QStringLiteral("ФАЙЛ"));
    const QCommandLineOption odbc(QStringLiteral("odbc"),
                                  QStringLiteral("Строка подключения ODBC к существующей базе данных, для "
                                                 "PostgreSQL с ключами DRIVER={PostgreSQL Unicode}, Servername, "
                                                 "Port, Database и Username."),
                                  QStringLiteral("СТРОКА ПОДКЛЮЧЕНИЯ"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Загрузить демонстрационный состав."));
    const QCommandLineOption dsn(QStringLiteral("dsn"),
                                 QStringLiteral("Записать для базы данных источник данных пользователя с этим именем "
                                                "(в ~/.odbc.ini)."),
                                 QStringLiteral("ИМЯ"));
    const QCommandLineOption force(QStringLiteral("force"),
                                   QStringLiteral("Удалить таблицы Tavrel, которые уже есть в базе данных, и создать "
                                                  "их заново."));
    const QCommandLineOption upgrade(
        QStringLiteral("upgrade"),
        QStringLiteral("Добавить в существующую базу данных Tavrel дополнительные таблицы совместной работы (журнал "
                       "изменений) одной транзакцией; повторный запуск ничего не меняет."));
    // Declared by hand because main calls parse(), not process(), and so has to test for help
    // itself.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Показывает эту справку."));
    parser.addOptions({sqlite, odbc, demo, dsn, force, upgrade, help});

    // parse() only reports an error, where process() would print its own message and exit. It runs
    // before the help test, so an unknown option is refused even next to --help.
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(WithoutFullStop(parser.errorText()) + QStringLiteral("; см. --help"));
    // Stands before the checks below so that --help works without naming a database.
    if (parser.isSet(help)) {
        std::printf("%s", helpText(parser).toUtf8().constData());
        return 0;
    }
    // Also catches a connection string left without quotes: from --odbc DRIVER={PostgreSQL
    // Unicode} the shell makes two arguments, and "Unicode}" ends up here.
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("лишний аргумент «%1»; см. --help").arg(parser.positionalArguments().first()));
    // Equal means both or neither was given; either way there is no single target database.
    if (parser.isSet(sqlite) == parser.isSet(odbc))
        return fail(QStringLiteral("укажите одно из двух: --sqlite ФАЙЛ или --odbc \"СТРОКА ПОДКЛЮЧЕНИЯ\""));

    TInitDbOptions options;
    // value() is empty for an option that was not given, so of the two sources only the chosen one
    // is filled from the command line.
    options.sqliteFile = parser.value(sqlite);
    options.connectionString = WithPasswordFromEnvironment(parser.value(odbc));
    options.demo = parser.isSet(demo);
    options.force = parser.isSet(force);
    options.dsnName = parser.value(dsn);
    options.upgrade = parser.isSet(upgrade);
    if (parser.isSet(sqlite) && options.sqliteFile.isEmpty())
        return fail(QStringLiteral("--sqlite: нужно имя файла"));
    // Tests the value as typed, since options.connectionString has already been through
    // WithPasswordFromEnvironment() and need not be empty any more.
    if (parser.isSet(odbc) && parser.value(odbc).isEmpty())
        return fail(QStringLiteral("--odbc: нужна строка подключения"));
    // An empty dsnName is also what a missing --dsn gives, so --dsn "" has to be refused here,
    // while the two can still be told apart.
    if (parser.isSet(dsn) && options.dsnName.isEmpty())
        return fail(QStringLiteral("--dsn: нужно имя"));

    try {
        // The summary is printed only once InitDatabase() has returned; an EInitDbError skips it,
        // and the reason goes to stderr with exit code 1.
        const TInitDbResult result = InitDatabase(options);
        std::printf("%s\n", result.summary().toUtf8().constData());
    } catch (const EInitDbError &error) {
        return fail(error.message());
    }
    return 0;
}
