// The start-up of the program: from starting `tavrel` to its tree showing
// the products, on the demo database or on a database given, each run a new
// process (the shared libraries are in the page cache after the first).
//
//   startup_bench [--runs=N] [--sqlite=FILE] [--tavrel=PROGRAM] [--shot=PNG]
//
// The program reaches the database through a user data source in a private
// odbc.ini and its settings in a private folder, as after a first logon.
// With TAVREL_STARTUP_STAMP set it writes when its window was shown and
// when the tree was (times from its main()); this program measures from
// before the process is started to that line, and prints per run and the
// median: the whole, the main window shown, and the whole without the
// start-up timer's wait (its 2000 ms from the window's creation, in which the
// program does nothing). QT_QPA_PLATFORM is offscreen unless set; with
// --shot (under an X server, QT_QPA_PLATFORM=xcb) the screen is saved as a
// picture once the tree shows in the first run (ImageMagick's import).

#include "app/settings.h"

#include "schema/datasource.h"
#include "schema/initdb.h"

#include "db/sqlitedatasource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#ifndef TAVREL_PROGRAM
#define TAVREL_PROGRAM "tavrel"
#endif

namespace {

const QString kDsn = QStringLiteral("Tavrel Bench");

struct TRun
{
    qint64 Whole = 0;  // from before the start to the line read
    qint64 Window = 0; // main() to the main window shown, as the program says
    qint64 Timer = 0;  // main() to the start-up timer firing
    qint64 Tree = 0;   // main() to the tree shown
};

// One start; false when the program ended or said nothing in time.
bool startOnce(const QString &program, const QProcessEnvironment &environment, const QString &shot, TRun &run)
{
    QProcess tavrel;
    tavrel.setProcessEnvironment(environment);
    tavrel.setProgram(program);
    tavrel.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    tavrel.start();
    if (!tavrel.waitForStarted(10000))
        return false;
    static const QRegularExpression stamp(QStringLiteral("tavrel-startup: window (\\d+) ms, timer (\\d+) ms, tree (\\d+) ms"));
    QByteArray said;
    while (clock.elapsed() < 120000) {
        if (!tavrel.waitForReadyRead(1000) && tavrel.state() != QProcess::Running)
            break;
        said += tavrel.readAll();
        const QRegularExpressionMatch match = stamp.match(QString::fromUtf8(said));
        if (match.hasMatch()) {
            run.Whole = clock.elapsed();
            run.Window = match.captured(1).toLongLong();
            run.Timer = match.captured(2).toLongLong();
            run.Tree = match.captured(3).toLongLong();
            if (!shot.isEmpty())
                QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
            tavrel.kill();
            tavrel.waitForFinished(10000);
            return true;
        }
    }
    std::fprintf(stderr, "tavrel said no start-up line; its output:\n%s\n", said.constData());
    tavrel.kill();
    tavrel.waitForFinished(10000);
    return false;
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 5;
    QString database;
    QString program = QStringLiteral(TAVREL_PROGRAM);
    QString shot;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::max(1, std::atoi(argv[i] + 7));
        else if (std::strncmp(argv[i], "--sqlite=", 9) == 0)
            database = QString::fromLocal8Bit(argv[i] + 9);
        else if (std::strncmp(argv[i], "--tavrel=", 9) == 0)
            program = QString::fromLocal8Bit(argv[i] + 9);
        else if (std::strncmp(argv[i], "--shot=", 7) == 0)
            shot = QString::fromLocal8Bit(argv[i] + 7);
    }
    QTemporaryDir folder;
    const QString odbcIni = folder.filePath(QStringLiteral("odbc.ini"));
    const QString config = folder.filePath(QStringLiteral("config"));
    qputenv("ODBCINI", QFile::encodeName(odbcIni));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
    QCoreApplication app(argc, argv);
    try {
        TInitDbOptions options;
        options.dsnName = kDsn;
        if (database.isEmpty()) {
            options.sqliteFile = folder.filePath(QStringLiteral("demo.db"));
            options.demo = true;
            InitDatabase(options);
            database = options.sqliteFile;
        } else {
            QString error;
            if (!RegisterDataSource(kDsn, TDbBackend::SQLite, SqliteConnectionString(database), &error)) {
                std::fprintf(stderr, "startup_bench: %s\n", error.toUtf8().constData());
                return 1;
            }
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "startup_bench: cannot make the database: %s\n", error.what());
        return 1;
    }
    TTavrelSettings().SetDSN(kDsn);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAVREL_STARTUP_STAMP"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    std::printf("database %s, program %s, platform %s\n", QFile::encodeName(database).constData(),
                QFile::encodeName(program).constData(),
                environment.value(QStringLiteral("QT_QPA_PLATFORM")).toUtf8().constData());
    // Without the wait: the whole less the time from the window shown to
    // the timer firing, in which the program only waits.
    std::vector<qint64> whole, window, working, afterTimer;
    for (int i = 0; i < runs; ++i) {
        TRun run;
        if (!startOnce(program, environment, i == 0 ? shot : QString(), run))
            return 1;
        const qint64 wait = run.Timer - run.Window;
        std::printf("run %d: tree shown %lld ms after the start; window shown at %lld ms of main(), start-up timer at "
                    "%lld ms, tree at %lld ms; without the timer's wait %lld ms, of it after the timer %lld ms\n",
                    i + 1, static_cast<long long>(run.Whole), static_cast<long long>(run.Window),
                    static_cast<long long>(run.Timer), static_cast<long long>(run.Tree),
                    static_cast<long long>(run.Whole - wait), static_cast<long long>(run.Tree - run.Timer));
        whole.push_back(run.Whole);
        window.push_back(run.Window);
        working.push_back(run.Whole - wait);
        afterTimer.push_back(run.Tree - run.Timer);
    }
    std::printf("median: tree shown %lld ms after the start, %lld ms without the start-up timer's wait (%lld ms "
                "of it after the timer); window shown at %lld ms of main()\n",
                static_cast<long long>(median(whole)), static_cast<long long>(median(working)),
                static_cast<long long>(median(afterTimer)), static_cast<long long>(median(window)));
    return 0;
}
