// tavrel-cli watch: the change journal's entries as JSON lines, as they are
// committed.

#include "clicommand.h"

#include "db/driverconnection.h"
#include "db/odbcerror.h"
#include "db/sessionconnection.h"
#include "model/journal.h"

#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QTextStream>
#include <QThread>

#include <optional>

namespace {

// How often the journal is looked at while nothing comes.
constexpr int kPollMs = 200;

// The lower bound belongs to the caller: 0 is accepted for --since and --timeout, while --count
// starts at 1. Text that is empty, not a number or too large for 64 bits clears ok and is quoted
// back in the usage error.
qint64 number(const TCliRun &run, const QString &option, qint64 least)
{
    bool ok = false;
    const qint64 value = run.value(option).toLongLong(&ok);
    if (!ok || value < least)
        throw ECliUsage(QStringLiteral("--%1: нужно целое число не меньше %2, а не «%3»")
                            .arg(option)
                            .arg(least)
                            .arg(run.value(option)));
    return value;
}

// Reads the journal in batches, each starting after the last entry printed, until the count or the
// deadline ends it. With neither option the loop has no end of its own, and only an error or an
// interruption stops it.
int runWatch(TCliRun &run)
{
    // An optional is needed because 0 is a valid starting point, after which all positive numbers
    // follow, and so cannot stand for an absent option.
    const std::optional<qint64> since =
        run.isSet(QStringLiteral("since")) ? std::optional(number(run, QStringLiteral("since"), 0)) : std::nullopt;
    // Here 0 means no limit; it cannot clash with user input, since number() refuses anything
    // below 1.
    const qint64 count = run.isSet(QStringLiteral("count")) ? number(run, QStringLiteral("count"), 1) : 0;
    // In seconds; -1 without --timeout (GCC 12 takes an optional here for
    // one that may be read uninitialized).
    const qint64 timeout = run.isSet(QStringLiteral("timeout")) ? number(run, QStringLiteral("timeout"), 0) : -1;
    TDriverConnection connection(SessionConnectionString());
    connection->Connect();
    if (!JournalPresent(*connection.get()))
        throw ECliFailure(QStringLiteral("в базе данных нет журнала изменений; его добавляет tavrel-initdb --upgrade"));
    // The clock starts after connecting, so a slow connection does not use up the time. With
    // --timeout 0 the deadline has passed at once, yet the loop still reads and prints before it
    // looks at it.
    const QDeadlineTimer deadline =
        timeout >= 0 ? QDeadlineTimer(std::chrono::seconds(timeout)) : QDeadlineTimer(QDeadlineTimer::Forever);
    // Without --since the start is the highest number at this moment, so older entries are not
    // printed.
    qint64 last = since ? *since : JournalHighest(*connection.get());
    qint64 printed = 0;
    QTextStream &out = run.out();
    for (;;) {
        // A batch holds at most 1000 entries and the last one only what is still owed: --count
        // 2500 asks for 1000, 1000 and then 500. The limit cannot fall to 0, because the loop
        // returns as soon as the count is reached.
        const int limit = count > 0 ? int(std::min<qint64>(count - printed, 1000)) : 1000;
        const QList<TJournalEntry> entries = ReadJournal(*connection.get(), last, limit);
        for (const TJournalEntry &entry : entries) {
            out << QString::fromUtf8(QJsonDocument(entry.ToJson()).toJson(QJsonDocument::Compact)) << '\n';
            // The next read continues from here, so entries have to be handled in rising order of
            // Seq; otherwise some would be repeated.
            last = entry.Seq;
            ++printed;
        }
        // Flushed after each batch and before either return, so a program reading the pipe gets
        // the entries without waiting for a buffer to fill.
        out.flush();
        if (count > 0 && printed >= count)
            return 0;
        // A full batch skips the deadline as well as the pause, so a backlog is printed to its end
        // even when the time has run out.
        if (entries.size() == limit)
            continue; // more are waiting
        if (deadline.hasExpired())
            return 0;
        QThread::msleep(std::min<qint64>(kPollMs, std::max<qint64>(deadline.remainingTime(), 1)));
    }
}

const TCliCommandRegistration registration({
    QStringLiteral("watch"),
    QStringLiteral("Печатает записи журнала изменений строками JSON, по одной на изменённую строку, по мере "
                   "фиксации."),
    QStringLiteral("В каждой строке seq, time (UTC), user, computer, session, table, id (parent и child для строки "
                   "связи), action (insert, update, delete), message (сообщение окнам, которое она объявляет) и поля "
                   "до и после. Без --since наблюдение начинается с самой новой записи; оно кончается после "
                   "--count записей или --timeout секунд, иначе когда его прервут."),
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("since"), QStringLiteral("Начать после записи с этим номером."),
                          QStringLiteral("N")});
        parser.addOption({QStringLiteral("count"), QStringLiteral("Кончить после N записей."), QStringLiteral("N")});
        parser.addOption({QStringLiteral("timeout"), QStringLiteral("Кончить через столько секунд."),
                          QStringLiteral("СЕКУНДЫ")});
    },
    runWatch});

} // namespace
