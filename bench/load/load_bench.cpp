// Many users on one PostgreSQL database at once. Each simulated user is a
// thread with connections of its own (its reads, its detail record, its
// link writer and its journal follower, as one program would hold them)
// that opens nodes, reads and saves detail cards, adds and removes links
// and counts entries, with a short pause between two operations; some of
// the saves and links go to a few items on purpose, so that users meet on
// them. Afterwards the users stay connected and idle while the server's
// CPU is measured.
//
//   load_bench --odbc "CONNECTION STRING" [--users 50] [--seconds 10] [--think-ms 50]
//              [--idle-seconds 10] [--items 3000] [--links 9000]
//
// The connection string names a database of a PostgreSQL server on this
// machine (its processes are looked at through /proc) that may create
// databases; the benchmark makes one of its own there, fills it with a
// generated structure and drops it at the end. 50 users hold about 300
// connections: the server needs max_connections above that
// (bench/load/run-load starts a private server for it). --seconds 60 is the
// full run; the default is shorter.
//
// Printed: operations per second, the 50th and 99th percentile of each
// operation, the delay from a commit (the journal row's time) to each
// follower's notice, the journal rows against the changes committed, and
// the updates lost: a committed save whose journal "before" is not the value
// the row held, that is, a save that overwrote a change its user had not
// seen (values written are unique, so the journal's chain tells).

#include "structuregenerator.h"

#include "app/journalfollower.h"
#include "db/connectionpool.h"
#include "db/driverconnection.h"
#include "db/odbcconnection.h"
#include "db/odbcenvironment.h"
#include "db/odbcerror.h"
#include "db/odbcinstaller.h"
#include "db/odbcstatement.h"
#include "db/sessionconnection.h"
#include "model/fieldvalue.h"
#include "model/itemkinds.h"
#include "model/journal.h"
#include "model/linkrowwriter.h"
#include "model/schemanames.h"
#include "model/structurequeries.h"
#include "reports/entrycount.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

enum class TOp { OpenNode, ReadCard, SaveCard, AddLink, RemoveLink, CountEntries };
const std::map<TOp, const char *> kOpNames = {
    {TOp::OpenNode, "open a node"},       {TOp::ReadCard, "read a card"}, {TOp::SaveCard, "save a card"},
    {TOp::AddLink, "add a link"},         {TOp::RemoveLink, "remove a link"},
    {TOp::CountEntries, "count entries"},
};

struct TItems
{
    QList<int> Products, Units, Details;
    QList<int> HotUnits, HotDetails; // met on purpose
};

// One save of a card: what was read, what was written, how it ended.
struct TSave
{
    int Id = 0;
    QString Read, Written;
    bool Committed = false;
    bool Refused = false; // refused as a conflict
};

struct TUserResult
{
    std::map<TOp, std::vector<double>> Times; // milliseconds
    std::vector<double> Notices;               // milliseconds, commit to notice
    QList<TSave> Saves;
    qint64 Committed = 0; // rows written by committed changes
    qint64 LinkConflicts = 0;         // link writes refused (the row or the pair changed meanwhile)
    qint64 SerializationFailures = 0; // saves the server refused (40001)
    QStringList Refusals;             // the first refusals' texts
    qint64 Errors = 0;
    QStringList ErrorTexts;
    qint64 Noticed = 0;
};

struct TRun
{
    QString ConnectionString;
    TItems Items;
    int ThinkMs = 50;
    std::atomic<int> Ready{0};
    std::atomic<bool> Go{false};
    std::atomic<bool> Working{true};
    std::atomic<bool> Stop{false};
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

// PostgreSQL refused the transaction because a concurrent one wrote the same rows.
bool serializationFailure(const EODBCError &error)
{
    return std::any_of(error.Details().cbegin(), error.Details().cend(),
                       [](const TODBCDetail &detail) { return detail.SQLState == QLatin1String("40001"); });
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Lets the thread's events in (the follower's notifications) for `ms`.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(std::max(ms, 0), &loop, &QEventLoop::quit);
    loop.exec();
}

void execute(TODBCConnection &connection, const QString &sql)
{
    TODBCStatement statement;
    statement.setODBCConnection(&connection);
    statement.setSQLText(sql);
    statement.ExecSQL();
}

QList<QStringList> rows(TODBCConnection &connection, const QString &sql, const QVariantList &values = {})
{
    TODBCStatement statement;
    statement.OpenQuery(sql, &connection, values);
    QList<QStringList> out;
    while (statement.FetchRow()) {
        QStringList row;
        for (int i = 0; i < statement.FieldCount(); ++i)
            row.append(FieldText(*statement.Fields(i)));
        out.append(row);
    }
    return out;
}

QList<int> ids(TODBCConnection &connection, const QString &table)
{
    QList<int> out;
    for (const QStringList &row : rows(connection, QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table)))
        out.append(row.first().toInt());
    return out;
}

class TUser : public QThread
{
public:
    TUser(int number, TRun &run) : m_number(number), m_run(run), m_random(quint32(1000 + number)) {}
    TUserResult Result;

protected:
    void run() override
    {
        try {
            work();
        } catch (const std::exception &error) {
            ++Result.Errors;
            Result.ErrorTexts.append(QString::fromUtf8(error.what()));
            m_run.Ready.fetch_add(1);
        }
    }

private:
    template <class T>
    const T &pick(const QList<T> &list)
    {
        return list.at(qsizetype(m_random.bounded(quint32(list.size()))));
    }
    bool chance(int percent) { return int(m_random.bounded(100u)) < percent; }

    // A link change in one transaction; a refusal (the rows changed
    // meanwhile, or the server's serialization failure) counts as a link
    // conflict. True when committed.
    bool writeLink(TLinkRowWriter &links, const std::function<void()> &write)
    {
        try {
            links.Apply(write);
            ++Result.Committed;
            return true;
        } catch (const ELinkRowChanged &) {
        } catch (const EODBCError &error) {
            if (!serializationFailure(error))
                throw;
        }
        ++Result.LinkConflicts;
        return false;
    }

    void work()
    {
        TDriverConnection own(m_run.ConnectionString);
        TODBCConnection &reads = own.connection;
        reads.Connect();
        TDetailOne card(m_run.ConnectionString);
        TLinkRowWriter links(m_run.ConnectionString);
        // Every user's follower notices every commit (the users of one
        // process share its session, so none is skipped as its own).
        TJournalFollower follower(m_run.ConnectionString, QStringLiteral("load follower %1").arg(m_number));
        follower.OnEntry = [this](const TJournalEntry &entry) {
            const QDateTime at = QDateTime::fromString(entry.Time, Qt::ISODateWithMs);
            Result.Notices.push_back(double(nowMs() - at.toMSecsSinceEpoch()));
            ++Result.Noticed;
        };
        if (!follower.Start())
            throw std::runtime_error("the database has no journal");
        m_run.Ready.fetch_add(1);
        while (!m_run.Go.load())
            pause(20);

        std::optional<std::pair<int, TLinkRowValues>> pending; // a link this user added
        const QString linkTable = Schema::LinkTableName(TItemKind::CE, TItemKind::Detailes);
        int saved = 0;
        while (m_run.Working.load()) {
            const int dice = int(m_random.bounded(100u));
            const TOp op = dice < 30   ? TOp::OpenNode
                           : dice < 55 ? TOp::ReadCard
                           : dice < 75 ? TOp::SaveCard
                           : dice < 90 ? (pending ? TOp::RemoveLink : TOp::AddLink)
                                       : TOp::CountEntries;
            QElapsedTimer timer;
            timer.start();
            try {
                switch (op) {
                case TOp::OpenNode: {
                    const bool product = chance(20);
                    const TItemKind kind = product ? TItemKind::Izdelie : TItemKind::CE;
                    const int parent = product ? pick(m_run.Items.Products)
                                               : pick(chance(30) ? m_run.Items.HotUnits : m_run.Items.Units);
                    for (TItemKind child : Schema::ChildKinds()) {
                        const QString table = Schema::LinkTableName(kind, child);
                        if (!table.isEmpty())
                            rows(reads, Sql::Children(parent, table, Schema::TableName(child)));
                    }
                    break;
                }
                case TOp::ReadCard:
                    card.id.Assign(pick(m_run.Items.Details));
                    card.Load();
                    break;
                case TOp::SaveCard: {
                    TSave save;
                    save.Id = pick(chance(40) ? m_run.Items.HotDetails : m_run.Items.Details);
                    card.id.Assign(save.Id);
                    card.Load();
                    save.Read = card.named.Value();
                    // The user types for a moment.
                    pause(int(m_random.bounded(20u)));
                    timer.restart();
                    save.Written = QStringLiteral("Деталь %1.%2").arg(m_number).arg(++saved);
                    card.named.SetValue(save.Written);
                    try {
                        card.Update();
                        save.Committed = true;
                        ++Result.Committed;
                    } catch (const EODBCError &error) {
                        if (!serializationFailure(error))
                            throw;
                        save.Refused = true; // the server refused it: another transaction wrote the row
                        ++Result.SerializationFailures;
                    } catch (const EODBCException &) {
                        throw;
                    } catch (const std::runtime_error &error) {
                        // Refused because the row changed since it was read.
                        save.Refused = true;
                        if (Result.Refusals.size() < 3)
                            Result.Refusals.append(QString::fromUtf8(error.what()));
                    }
                    Result.Saves.append(save);
                    break;
                }
                case TOp::AddLink: {
                    const int unit = pick(chance(30) ? m_run.Items.HotUnits : m_run.Items.Units);
                    const int detail = pick(chance(30) ? m_run.Items.HotDetails : m_run.Items.Details);
                    const int held =
                        rows(reads, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id_parent = ? AND id_child = ?")
                                        .arg(linkTable),
                             {unit, detail})
                            .value(0)
                            .value(0)
                            .toInt();
                    const TLinkRowValues values{unit, detail, 1, std::nullopt, std::nullopt};
                    int id = 0;
                    if (writeLink(links, [&] { id = links.InsertLink(linkTable, values, held); }))
                        pending = std::pair{id, values};
                    break;
                }
                case TOp::RemoveLink: {
                    const auto link = *pending;
                    pending.reset();
                    writeLink(links, [&] { links.DeleteLink(linkTable, link.first, link.second); });
                    break;
                }
                case TOp::CountEntries:
                    ::CountEntries(reads, TItemKind::CE, pick(m_run.Items.Units), TItemKind::Detailes,
                                   pick(m_run.Items.Details));
                    break;
                }
                Result.Times[op].push_back(double(timer.nsecsElapsed()) / 1e6);
            } catch (const std::exception &error) {
                ++Result.Errors;
                if (Result.ErrorTexts.size() < 5)
                    Result.ErrorTexts.append(QString::fromLatin1(kOpNames.at(op)) + QStringLiteral(": ")
                                             + QString::fromUtf8(error.what()));
            }
            pause(int(m_random.bounded(quint32(2 * m_run.ThinkMs + 1))));
        }
        // Idle, connected and following, until the end.
        while (!m_run.Stop.load())
            pause(100);
    }

    int m_number;
    TRun &m_run;
    QRandomGenerator m_random;
};

// ---- the server's CPU --------------------------------------------------------------

// The fields of /proc/PID/stat after the command (which may hold blanks):
// 0 state, 1 parent, ..., 11 user ticks, 12 system ticks; empty when the
// process is gone.
QList<QByteArray> statFields(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ');
}

qint64 parentOf(qint64 pid)
{
    return statFields(pid).value(1).toLongLong();
}

// user + system clock ticks of a process; 0 when it is gone.
qint64 cpuTicks(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return fields.size() < 13 ? 0 : fields.at(11).toLongLong() + fields.at(12).toLongLong();
}

// The server's main process and every process it started.
QList<qint64> serverProcesses(qint64 postmaster)
{
    QList<qint64> out{postmaster};
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && parentOf(pid) == postmaster)
            out.append(pid);
    }
    return out;
}

qint64 serverTicks(qint64 postmaster)
{
    qint64 sum = 0;
    for (qint64 pid : serverProcesses(postmaster))
        sum += cpuTicks(pid);
    return sum;
}

// ---- the database ------------------------------------------------------------------

QString withDatabase(const QString &connectionString, const QString &database)
{
    TDataSourceAttributes attributes = SplitConnectionString(connectionString);
    bool set = false;
    for (auto &[key, value] : attributes)
        if (key.compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0) {
            value = database;
            set = true;
        }
    if (!set)
        attributes.append({QStringLiteral("Database"), database});
    return JoinConnectionString(attributes);
}

void report(const char *format, auto... values)
{
    std::printf(format, values...);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption odbc(QStringLiteral("odbc"), QStringLiteral("PostgreSQL connection string"),
                                  QStringLiteral("CONNECTION"), qEnvironmentVariable("TAVREL_TEST_PG"));
    const QCommandLineOption users(QStringLiteral("users"), QStringLiteral("simulated users"), QStringLiteral("N"),
                                   QStringLiteral("50"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("length of the run"),
                                     QStringLiteral("S"), QStringLiteral("10"));
    const QCommandLineOption think(QStringLiteral("think-ms"), QStringLiteral("mean pause between operations"),
                                   QStringLiteral("MS"), QStringLiteral("50"));
    const QCommandLineOption idle(QStringLiteral("idle-seconds"), QStringLiteral("idle time measured"),
                                  QStringLiteral("S"), QStringLiteral("10"));
    const QCommandLineOption items(QStringLiteral("items"), QStringLiteral("items generated"), QStringLiteral("N"),
                                   QStringLiteral("3000"));
    const QCommandLineOption linkCount(QStringLiteral("links"), QStringLiteral("links generated"),
                                       QStringLiteral("N"), QStringLiteral("9000"));
    parser.addOptions({odbc, users, seconds, think, idle, items, linkCount});
    parser.process(app);
    const QString maintenance = parser.value(odbc);
    if (maintenance.isEmpty()) {
        std::fprintf(stderr, "load_bench: --odbc names no PostgreSQL database\n");
        return 2;
    }
    const int userCount = parser.value(users).toInt();
    const int runSeconds = parser.value(seconds).toInt();
    const int idleSeconds = parser.value(idle).toInt();

    const QString database = QStringLiteral("tavrel_load_%1").arg(::getpid());
    TDriverConnection maintenanceConnection(maintenance);
    TODBCConnection &admin = maintenanceConnection.connection;
    int status = 0;
    try {
        admin.Connect();
        execute(admin, QStringLiteral("CREATE DATABASE %1").arg(database));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "load_bench: %s\n", error.what());
        return 1;
    }
    TRun run;
    run.ConnectionString = withDatabase(maintenance, database);
    run.ThinkMs = parser.value(think).toInt();
    try {
        TStructureShape shape;
        shape.Items = parser.value(items).toInt();
        shape.Links = parser.value(linkCount).toInt();
        shape.Depth = 5;
        shape.Products = 5;
        const TGeneratedStructure made = GenerateStructure(shape, {}, run.ConnectionString);
        report("structure: %s\n", qPrintable(made.summary()));
        SetSessionConnectionString(run.ConnectionString);
        TConnParams params;
        params.ConnectionString = run.ConnectionString;
        SetConnParams(params);

        TDriverConnection lookConnection(run.ConnectionString);
        TODBCConnection &look = lookConnection.connection;
        look.Connect();
        run.Items.Products = ids(look, QStringLiteral("Izdelie"));
        run.Items.Units = ids(look, QStringLiteral("CE"));
        run.Items.Details = ids(look, QStringLiteral("Detailes"));
        run.Items.HotUnits = run.Items.Units.mid(0, 3);
        run.Items.HotDetails = run.Items.Details.mid(0, 5);
        QHash<int, QString> named;
        for (const QStringList &row : rows(look, QStringLiteral("SELECT id, named FROM Detailes")))
            named.insert(row.at(0).toInt(), row.at(1));
        const qint64 postmaster =
            parentOf(rows(look, QStringLiteral("SELECT pg_backend_pid()")).value(0).value(0).toLongLong());

        std::vector<std::unique_ptr<TUser>> threads;
        for (int i = 0; i < userCount; ++i) {
            threads.push_back(std::make_unique<TUser>(i + 1, run));
            threads.back()->start();
        }
        while (run.Ready.load() < userCount)
            QThread::msleep(50);
        const qint64 startSeq = JournalHighest(look);
        const qint64 connections =
            rows(look, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()"))
                .value(0)
                .value(0)
                .toLongLong();
        report("users: %d, connections to the database: %lld; running %d s\n", userCount, connections, runSeconds);
        QElapsedTimer clock;
        clock.start();
        run.Go = true;
        QThread::sleep(unsigned(runSeconds));
        run.Working = false;
        const double elapsed = double(clock.elapsed()) / 1000.0;
        // The last commits reach every follower.
        QThread::sleep(3);

        const qint64 before = serverTicks(postmaster);
        QElapsedTimer idleClock;
        idleClock.start();
        QThread::sleep(unsigned(idleSeconds));
        const qint64 ticks = serverTicks(postmaster) - before;
        const qint64 processes = qint64(serverProcesses(postmaster).size()) - 1;
        const double idleCpu =
            100.0 * double(ticks) / double(sysconf(_SC_CLK_TCK)) / (double(idleClock.elapsed()) / 1000.0);
        run.Stop = true;
        for (auto &thread : threads)
            thread->wait();

        // ---- the figures ----
        std::map<TOp, std::vector<double>> times;
        std::vector<double> notices;
        QList<TSave> saves;
        qint64 committed = 0, linkConflicts = 0, errors = 0, operations = 0, serialization = 0;
        QStringList refusals;
        qint64 noticedLeast = -1;
        QStringList errorTexts;
        for (const auto &thread : threads) {
            const TUserResult &r = thread->Result;
            for (const auto &[op, list] : r.Times) {
                times[op].insert(times[op].end(), list.begin(), list.end());
                operations += qint64(list.size());
            }
            notices.insert(notices.end(), r.Notices.begin(), r.Notices.end());
            saves += r.Saves;
            committed += r.Committed;
            linkConflicts += r.LinkConflicts;
            serialization += r.SerializationFailures;
            refusals += r.Refusals;
            errors += r.Errors;
            errorTexts += r.ErrorTexts;
            noticedLeast = noticedLeast < 0 ? r.Noticed : std::min(noticedLeast, r.Noticed);
        }
        const QList<TJournalEntry> journal = ReadJournal(look, startSeq);

        report("\noperations: %lld in %.1f s, %.0f per second (%d users, mean pause %d ms)\n", operations, elapsed,
               double(operations) / elapsed, userCount, run.ThinkMs);
        report("%-15s %8s %10s %10s\n", "operation", "count", "p50 ms", "p99 ms");
        for (const auto &[op, list] : times)
            report("%-15s %8zu %10.2f %10.2f\n", kOpNames.at(op), list.size(), percentile(list, 0.5),
                   percentile(list, 0.99));
        report("commit to notice (every follower, %zu notices): median %.0f ms, p99 %.0f ms\n", notices.size(),
               percentile(notices, 0.5), percentile(notices, 0.99));
        report("journal rows: %lld, changes committed: %lld (%s); each follower noticed at least %lld\n",
               qint64(journal.size()), committed, qint64(journal.size()) == committed ? "equal" : "DIFFERENT",
               noticedLeast);

        // Lost updates: along the journal, each committed save's "before"
        // must be the value the row held.
        QHash<int, QString> held = named;
        QSet<QString> superseded; // values another save replaced
        qint64 lost = 0;
        for (const TJournalEntry &entry : journal) {
            if (entry.Table != QLatin1String("Detailes") || entry.Action != Journal::Update
                || !entry.After.contains(QLatin1String("named")))
                continue;
            const int id = int(entry.RowId);
            const QString was = entry.Before.value(QLatin1String("named")).toString();
            if (was != held.value(id))
                ++lost;
            superseded.insert(QString::number(id) + u'\n' + held.value(id));
            held.insert(id, entry.After.value(QLatin1String("named")).toString());
        }
        qint64 refused = 0, refusedTrue = 0, hotSaves = 0;
        for (const TSave &save : saves) {
            if (run.Items.HotDetails.contains(save.Id))
                ++hotSaves;
            if (save.Refused) {
                ++refused;
                if (superseded.contains(QString::number(save.Id) + u'\n' + save.Read))
                    ++refusedTrue;
            }
        }
        report("saves: %lld (%lld on the %lld hot details); stale saves provoked: %lld (lost %lld + refused %lld)\n",
               qint64(saves.size()), hotSaves, qint64(run.Items.HotDetails.size()), lost + refusedTrue, lost,
               refusedTrue);
        report("conflicts detected: %lld (%lld by the server's serialization failure; on a row that had not "
               "changed: %lld); link writes refused: %lld\n",
               refused, serialization, refused - refusedTrue, linkConflicts);
        for (const QString &text : refusals.mid(0, 3))
            report("  refused: %s\n", qPrintable(text.simplified()));
        report("updates lost: %lld\n", lost);
        report("server CPU while the %d users are idle (%d s, postmaster and its %lld processes): %.2f %% of one "
               "core\n",
               userCount, idleSeconds, processes, idleCpu);
        report("errors: %lld\n", errors);
        for (const QString &text : errorTexts.mid(0, 10))
            report("  %s\n", qPrintable(text));
        threads.clear();
        look.Disconnect();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "load_bench: %s\n", error.what());
        status = 1;
    }
    ClosePoolConnections();
    FreeConnectionPool();
    try {
        execute(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "load_bench: database %s not dropped: %s\n", qPrintable(database), error.what());
    }
    return status;
}
