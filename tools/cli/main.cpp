// tavrel-cli: the program's work without windows. One program with
// subcommands (tavrel-cli COMMAND [options]); every command lives in a
// cmd_*.cpp file of its own and uses the same code as the windows.

#include "clicommand.h"
#include "clisession.h"

#include "db/connectionpool.h"
#include "db/odbcerror.h"
#include "model/qtrussian.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr char kProgram[] = "tavrel-cli";

void printLine(FILE *to, const QString &text)
{
    std::fprintf(to, "%s\n", text.toUtf8().constData());
}

// One line on standard error: line breaks of driver messages are joined.
int fail(int status, const QString &reason)
{
    QString line = reason.simplified();
    printLine(stderr, QStringLiteral("%1: %2").arg(QLatin1String(kProgram), line));
    return status;
}

QString programHelp()
{
    QString text = QStringLiteral(
        "Использование: %1 КОМАНДА [параметры]\n"
        "Работа Tavrel без окон с базой данных, которую называет --dsn ИМЯ или --sqlite ФАЙЛ.\n"
        "Пароль источника данных берётся из переменной окружения %2 (или, для PostgreSQL, PGPASSWORD), "
        "никогда из командной строки.\n\n"
        "Команды:\n")
                       .arg(QLatin1String(kProgram), QLatin1String(kPasswordVariable));
    for (const TCliCommand &command : CliCommands())
        text += QStringLiteral("  %1  %2\n").arg(command.name.leftJustified(12), command.summary);
    text += QStringLiteral("\n«%1 КОМАНДА --help» описывает параметры команды.\n\n"
                           "Код выхода: 0 — успех, 1 — отказ (с одной строкой о причине в стандартном потоке "
                           "ошибок), 2 — неверная командная строка.")
                .arg(QLatin1String(kProgram));
    return text;
}

const TCliCommand *findCommand(const QString &name)
{
    for (const TCliCommand &command : CliCommands())
        if (command.name == name)
            return &command;
    return nullptr;
}

int runCommand(const TCliCommand &command, QStringList arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(command.summary
                                     + (command.description.isEmpty() ? QString() : u'\n' + command.description));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Показывает эту справку."));
    parser.addOption(help);
    if (command.database != TCliDatabase::None)
        AddConnectionOptions(parser);
    if (command.declare)
        command.declare(parser);

    // The parser reads the first argument as the program name.
    arguments[0] = QStringLiteral("%1 %2").arg(QLatin1String(kProgram), command.name);
    if (!parser.parse(arguments))
        return fail(2, WithoutFullStop(parser.errorText()) + QStringLiteral("; см. --help"));
    if (parser.isSet(help)) {
        // The parser's usage line names the program by the path it was started
        // with; the line names the program and the command instead.
        QString text = parser.helpText().trimmed();
        const auto usage = [](const QString &program) {
            return QCoreApplication::translate("QCommandLineParser", "Usage: %1").arg(program);
        };
        const QString started = usage(QCoreApplication::arguments().constFirst());
        if (text.startsWith(started))
            text.replace(0, started.size(), usage(arguments.constFirst()));
        printLine(stdout, text);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(2, QStringLiteral("лишний аргумент «%1»; см. --help").arg(parser.positionalArguments().first()));

    try {
        if (command.database != TCliDatabase::None)
            OpenCliSession(parser, command.database);
        TCliRun run(parser);
        const int status = command.run(run);
        run.out().flush();
        return status;
    } catch (const ECliUsage &error) {
        return fail(2, error.message());
    } catch (const ECliFailure &error) {
        return fail(1, error.message());
    } catch (const EODBCException &error) {
        return fail(1, error.message());
    } catch (const std::exception &error) {
        return fail(1, QString::fromUtf8(error.what()));
    }
}

// Standard error carries the one line of a failure; Qt's own notes
// (a missing runtime folder, font fallbacks) stay out of it unless asked for.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg || qEnvironmentVariableIsSet("TAVREL_CLI_DEBUG"))
        printLine(stderr, message);
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(quietMessages);
    // Drawing pages needs a platform, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QLatin1String(kProgram));
    InstallQtRussianTranslation(app);

    QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2)
        return fail(2, QStringLiteral("не указана команда; см. %1 --help").arg(QLatin1String(kProgram)));
    const QString name = arguments.at(1);
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        printLine(stdout, programHelp());
        return 0;
    }
    const TCliCommand *command = findCommand(name);
    if (!command)
        return fail(2, QStringLiteral("неизвестная команда «%1»; см. %2 --help").arg(name, QLatin1String(kProgram)));

    arguments.removeAt(1);
    const int status = runCommand(*command, arguments);
    FreeConnectionPool();
    return status;
}
