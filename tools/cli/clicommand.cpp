/*
 * Holds the sorted list of subcommands, which registration objects fill and CliCommands hands out,
 * and the helpers with which a running command reads a required option and writes its results.
 */
#include "clicommand.h"

#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

// The list is built on first use, so static registrations in other source files can run in any
// order.
QList<TCliCommand> &registry()
{
    static QList<TCliCommand> commands;
    return commands;
}

} // namespace

QString TCliRun::required(const QString &option) const
{
    const QString text = m_parser.value(option);
    // An option given with an empty value counts as missing too.
    if (!m_parser.isSet(option) || text.isEmpty())
        throw ECliUsage(QStringLiteral("нужен параметр --%1; см. --help").arg(option));
    return text;
}

QTextStream &TCliRun::out() const
{
    static QTextStream stream(stdout);
    stream.setEncoding(QStringConverter::Utf8);
    return stream;
}

const QList<TCliCommand> &CliCommands()
{
    return registry();
}

TCliCommandRegistration::TCliCommandRegistration(TCliCommand command)
{
    QList<TCliCommand> &commands = registry();
    // Inserting at the lower bound keeps the list sorted by name after each registration, whatever
    // order they come in.
    const auto at = std::lower_bound(commands.begin(), commands.end(), command.name,
                                     [](const TCliCommand &c, const QString &name) { return c.name < name; });
    commands.insert(at, std::move(command));
}
