#pragma once

#include "clisession.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class QTextStream;

// The subcommands of tavrel-cli. Each lives in a file of its own
// (cmd_<name>.cpp) and enters itself into the list with a static
// TCliCommandRegistration; main() finds it by name, parses its options and
// runs it. A command reports a failure by raising ECliFailure (exit status
// 1) or a wrong use by raising ECliUsage (exit status 2); errors of the
// ODBC layer are failures as well. A command file looks like this:
//
//     namespace {
//     int runSpec(TCliRun &run)
//     {
//         const TCliItemRef item = ParseItemRef(u"item"_s, run.required(u"item"_s), {...});
//         TCliOutputFile pdf(run.required(u"pdf"_s));
//         ... write pdf.temporaryPath() ...
//         pdf.commit();
//         return 0;
//     }
//     const TCliCommandRegistration registration({
//         u"spec"_s, u"Записывает спецификацию изделия или сборочной единицы в файл PDF."_s, {},
//         [](QCommandLineParser &p) { p.addOption({u"item"_s, u"..."_s, u"KIND:ID"_s}); ... },
//         runSpec});
//     } // namespace

// A failure: unknown item, database unreachable, unwritable file. The
// message is one line for standard error.
class ECliFailure : public std::runtime_error
{
public:
    explicit ECliFailure(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A wrong use of the command line.
class ECliUsage : public ECliFailure
{
public:
    using ECliFailure::ECliFailure;
};

// What a running command has at hand: its parsed options and the session,
// which is open (the connection pool and the session connection string are
// set) before `run` is called for a command that needs the database.
class TCliRun
{
public:
    explicit TCliRun(const QCommandLineParser &parser) : m_parser(parser) {}

    const QCommandLineParser &options() const { return m_parser; }
    QString value(const QString &option) const { return m_parser.value(option); }
    bool isSet(const QString &option) const { return m_parser.isSet(option); }

    // The value of a required option; ECliUsage when it is missing.
    QString required(const QString &option) const;

    // Standard output for results (UTF-8).
    QTextStream &out() const;

private:
    const QCommandLineParser &m_parser;
};

struct TCliCommand
{
    QString name;    // "spec"
    QString summary; // one line for the program's --help
    // Lines after "Использование: tavrel-cli NAME [параметры]" in the command's --help.
    QString description;
    // Adds the command's own options; the connection options and --help are
    // added for it.
    std::function<void(QCommandLineParser &)> declare;
    // Does the work; returns the exit status (0 on success).
    std::function<int(TCliRun &)> run;
    TCliDatabase database = TCliDatabase::Writes;
};

// Every registered command, sorted by name.
const QList<TCliCommand> &CliCommands();

struct TCliCommandRegistration
{
    explicit TCliCommandRegistration(TCliCommand command);
};
