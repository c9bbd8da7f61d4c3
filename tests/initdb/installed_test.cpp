// The installed programs: `cmake --install` into a scratch prefix, then the
// installed tavrel-initdb registers a data source that names the installed
// LIKE extension (not the build tree's, nor a per-user copy), and a filter
// through that data source ignores Cyrillic letter case.

#include "tempodbcini.h"
#include "testsession.h"

#include "db/installlayout.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct TRun
{
    // Stays apart from the codes a program returns on a normal exit; run() also gives -1 for a
    // crash.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end, waiting up to two minutes, and keeps its error output so that a
// failed check can print it.
TRun run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// The folder must be relative to the prefix, since QTemporaryDir::filePath() rejects absolute
// paths.
QString installed(const QTemporaryDir &prefix, const char *folder, const QString &name)
{
    return prefix.filePath(QString::fromUtf8(folder) + u'/' + name);
}

} // namespace

TEST(Installed, ProgramsUseTheExtensionAndTemplatesBesideThem)
{
    // Removes the installed tree when it goes out of scope, so it has to outlive each program
    // started from it.
    QTemporaryDir prefix;
    const TRun install = run(QStringLiteral(CMAKE_COMMAND),
                             {"--install", QStringLiteral(TAVREL_BUILD_DIR), "--prefix", prefix.path()});
    ASSERT_EQ(install.exitCode, 0) << install.err.toStdString();

    // Only the file name is taken from the build's extension; the folder is the installed one.
    const QString extension = installed(prefix, TAVREL_INSTALL_LIBDIR, QFileInfo(SqliteLikeExtensionPath()).fileName());
    EXPECT_TRUE(QFileInfo(extension).isFile()) << extension.toStdString();
    EXPECT_TRUE(QFileInfo(installed(prefix, TAVREL_INSTALL_DATADIR, "templates/sample.tpl")).isFile());
    EXPECT_TRUE(QFileInfo(installed(prefix, TAVREL_INSTALL_DATADIR, "templates/Список.tpl")).isFile());
    EXPECT_TRUE(QFileInfo(installed(prefix, CMAKE_INSTALL_DATADIR, "applications/tavrel.desktop")).isFile());
    EXPECT_TRUE(QFileInfo(installed(prefix, CMAKE_INSTALL_DATADIR, "icons/hicolor/48x48/apps/tavrel.png")).isFile());

    const QString cli = installed(prefix, CMAKE_INSTALL_BINDIR, "tavrel-cli");
    // Asking for help shows that the installed program starts, without needing a database.
    const TRun help = run(cli, {"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_FALSE(help.out.isEmpty());
    EXPECT_TRUE(QFileInfo(installed(prefix, CMAKE_INSTALL_BINDIR, "tavrel")).isExecutable());

    // Has to exist before tavrel-initdb runs, because the data source registered by --dsn is read
    // back from its file further down.
    TTempOdbcIni ini;
    QTemporaryDir data;
    const QString initdb = installed(prefix, CMAKE_INSTALL_BINDIR, "tavrel-initdb");
    const TRun made = run(initdb, {"--sqlite", data.filePath("demo.db"), "--demo", "--dsn", "Installed Demo"});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    // Connects by name alone, so the extension can only come from what tavrel-initdb registered.
    TTestSession session(QStringLiteral("DSN=Installed Demo"));
    // Without a wildcard the pattern must cover the whole name; only letter case may differ.
    EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM Detailes WHERE named LIKE 'вал'"), 2);
    // The expected number comes from instr(), which compares case exactly and does not use LIKE,
    // so the extension is not checked against itself.
    EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM Detailes WHERE named LIKE '%КОЛЬЦО%'"),
              session.intValue("SELECT COUNT(*) FROM Detailes WHERE instr(named, 'Кольцо') + instr(named, 'кольцо') > 0"));

    // The data source names the installed file by a clean path, and the
    // installed program made no per-user copy.
    QFile odbcIni(ini.odbcIni());
    ASSERT_TRUE(odbcIni.open(QIODevice::ReadOnly));
    const QString keys = QString::fromUtf8(odbcIni.readAll());
    // The line break after the path makes sure the value ends there.
    EXPECT_TRUE(keys.contains("LoadExt=" + QDir::cleanPath(extension) + '\n')) << keys.toStdString();
    EXPECT_FALSE(keys.contains(QStringLiteral(TAVREL_BUILD_DIR))) << keys.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ini.dataHome() + QStringLiteral("/Tavrel")));
}
