// tavrel-cli's common parts: item references, CSV, output files, the
// session options, and the program's own answers to a wrong use.

#include "clicommand.h"
#include "cliitemref.h"
#include "clioutput.h"
#include "clisession.h"

#include "tempodbcini.h"
#include "testdatabase.h"
#include "testsession.h"

#include "programrun.h"

#include <gtest/gtest.h>

#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The option name is passed without dashes and the parser's message adds them: "item" comes back
// as "--item: ". The list of parents serves twice, as the set of kinds accepted and as the text
// "Izdelie, CE" that the message offers in their place.
TEST(CliItemRef, ReadsKindAndIdAndRefusesTheRest)
{
    const QList<TItemKind> parents = {TItemKind::Izdelie, TItemKind::CE};
    const TCliItemRef ref = ParseItemRef("item", "CE:12", parents);
    EXPECT_EQ(ref.kind, TItemKind::CE);
    EXPECT_EQ(ref.id, 12);
    EXPECT_EQ(ref.text(), "CE:12");

    // "Detailes:3" is well formed and fails only because its kind is not among the parents; other
    // tests here pass "Detailes:1" to --part. "CE:+1" and "CE: 1" are forms that QString::toInt()
    // would accept, so the parser has to be stricter than that. "CE:0" fixes 1 as the lowest id,
    // and 99999999999 does not fit a 32-bit int.
    for (const char *bad : {"", "CE", "CE:", ":12", "ce:12", "Detailes:3", "CE:-1", "CE:+1", "CE: 1", "CE:0",
                            "CE:1x", "CE:99999999999", "CE:1:2"}) {
        // EXPECT_THROW would not let the message be checked, hence the explicit try. An exception
        // of another type leaves the loop, and gtest reports it as a failure of the whole test.
        try {
            ParseItemRef("item", QString::fromUtf8(bad), parents);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const ECliUsage &error) {
            EXPECT_TRUE(error.message().startsWith("--item: ")) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains("Izdelie, CE")) << error.message().toStdString();
        }
    }
}

TEST(CliCsv, QuotesOnlyWhatNeedsIt)
{
    struct Case
    {
        // The expected text includes the enclosing quotes. A quote inside a field is doubled and
        // the field is then enclosed, so say "hi" becomes "say ""hi""". A lone carriage return
        // forces quoting just as a line feed does, while leading and trailing blanks are kept
        // without it.
        QString field, expected;
    } cases[] = {
        {"", ""},
        {"Вал", "Вал"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {" blank ", " blank "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CsvField(c.field), c.expected) << c.field.toStdString();
    // An empty last field still gets its comma, so three fields always give two separators:
    // 1,"a,b", and then the line end, which is a bare line feed.
    EXPECT_EQ(CsvLine({"1", "a,b", ""}), "1,\"a,b\",\n");
}

TEST(CliOutputFile, AppearsOnlyWhenCommitted)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("out.pdf");
    {
        // The earlier contents are what a failed command must leave alone. The block closes the
        // file, so "old" is on disk before the output object is made.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    {
        // Leaving the block without commit() is the failure path. Locals die in reverse order, so
        // part is flushed and closed before the destructor of file discards the temporary file.
        TCliOutputFile file(target);
        QFile part(file.temporaryPath());
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        part.write("half");
    } // a failed command: no commit
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.pdf"}) << "the temporary file is gone";

    {
        TCliOutputFile file(target);
        QFile part(file.temporaryPath());
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        part.write("new");
        // QFile buffers its writes. Without this close, commit() could put the file in place while
        // "new" is still in the buffer.
        part.close();
        file.commit();
    }
    // QFile::open() fails on an object that is already open. Opening again also looks the path up
    // anew, where the old handle could still be reading the file that was replaced.
    kept.close();
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "new");

    // A new file is as readable as any other the user makes, not private
    // like the temporary file it was written as.
    const mode_t mask = ::umask(022);
    // With a mask of 022 an ordinary new file gets 0666 less 022, that is 0644, which group and
    // others can read. The mask belongs to the whole process, so it is fixed for this step and put
    // back before the check.
    const QString fresh = dir.filePath("fresh.pdf");
    {
        TCliOutputFile file(fresh);
        file.commit();
    }
    ::umask(mask);
    // permission() is true only if every flag given is set, so both group and others must be able
    // to read.
    EXPECT_TRUE(QFileInfo(fresh).permission(QFile::ReadGroup | QFile::ReadOther));

    {
        TCliTextOutput text(dir.filePath("out.csv"));
        text.stream() << "partial";
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out.csv")));
}

TEST(CliOutputFile, RefusesWhatIsNotARegularFile)
{
    QTemporaryDir dir;
    // Three different obstacles: a device, a folder, and a path whose parent folder does not
    // exist. All count as failures, not as wrong use.
    for (const QString &path : {QStringLiteral("/dev/null"), dir.path(), dir.filePath("no/such/folder/x.pdf")})
        EXPECT_THROW(CheckOutputPath(path), ECliFailure) << path.toStdString();
    EXPECT_NO_THROW(CheckOutputPath(dir.filePath("new.pdf")));
}

// Parses connection options as a command would.
void openWith(const QStringList &arguments)
{
    // parse() only reports an error, where process() would end the test program. The first element
    // of the list stands for the program name and is skipped by the parser.
    QCommandLineParser parser;
    AddConnectionOptions(parser);
    // A failed ASSERT returns from this helper only, not from the test that called it, and it
    // needs a function returning void.
    ASSERT_TRUE(parser.parse(QStringList{"tavrel-cli test"} + arguments)) << parser.errorText().toStdString();
    OpenCliSession(parser);
}

TEST(CliSession, OpensASqliteFileAndRefusesWrongChoices)
{
    TTempOdbcIni ini;
    TTestDatabase db(TDbBackend::SQLite);
    EXPECT_NO_THROW(openWith({"--sqlite", db.name()}));

    QTemporaryDir dir;
    // Exactly one source must be chosen: none at all and two at once are both wrong use, found
    // from the options alone.
    EXPECT_THROW(openWith({}), ECliUsage);
    EXPECT_THROW(openWith({"--sqlite", db.name(), "--dsn", "x"}), ECliUsage);
    // Handlers are tried in order, so a usage error is reported by the first one whatever its
    // relation to ECliFailure.
    try {
        openWith({"--sqlite", dir.filePath("missing.db")});
        ADD_FAILURE() << "a missing file was opened";
    } catch (const ECliUsage &) {
        ADD_FAILURE() << "a missing file is a failure, not a wrong use";
    } catch (const ECliFailure &error) {
        EXPECT_TRUE(error.message().contains("файла базы данных")) << error.message().toStdString();
    }
    // SQLite by default creates a missing file when it opens one, so a mistyped path would
    // otherwise yield an empty database.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing.db"))) << "no database may be created";
    EXPECT_THROW(openWith({"--sqlite", dir.path()}), ECliFailure);
    EXPECT_THROW(openWith({"--dsn", "No Such Source"}), ECliFailure);
}

// Runs the built executable, whose path is set at compile time, as a separate process. The tests
// below therefore judge it only by exit code, both output streams and the files it leaves.
TRun runCli(const QStringList &arguments)
{
    return RunProgram(QStringLiteral(TAVREL_CLI_EXE), arguments);
}

TEST(CliProgram, HelpAndWrongUse)
{
    const TRun help = runCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("Команды:")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("TAVREL_PASSWORD")) << help.out.toStdString();

    for (const QStringList &arguments : {QStringList{}, QStringList{"no-such-command"}}) {
        const TRun r = runCli(arguments);
        // Exit code 2 stands for a wrong use, as opposed to 1 for a command that failed. The
        // message goes to the error stream as a single line, and standard output stays empty for
        // whoever reads it through a pipe.
        EXPECT_EQ(r.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.startsWith("tavrel-cli: ")) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
}

TEST(CliProgram, EveryCommandAnswersHelpAndRefusesAWrongUse)
{
    const TRun help = runCli({"--help"});
    // The command list is taken from the help text itself, so a command added there is tested
    // without a change here. The list ends at the first line not indented by two blanks.
    const QStringList lines = help.out.section("Команды:\n", 1).split('\n');
    for (const QString &line : lines) {
        if (!line.startsWith("  "))
            break;
        const QString name = line.trimmed().section(' ', 0, 0);
        const TRun own = runCli({name, "--help"});
        EXPECT_EQ(own.exitCode, 0) << name.toStdString();
        // The usage line names the command, not the path the program was started with.
        EXPECT_TRUE(own.out.startsWith("Использование: tavrel-cli " + name + " [параметры]\n")) << own.out.toStdString();
        const TRun wrong = runCli({name, "--no-such-option"});
        EXPECT_EQ(wrong.exitCode, 2) << name.toStdString();
        EXPECT_EQ(wrong.err.count('\n'), 1) << wrong.err.toStdString();
    }
}

QByteArray contentHash(const QString &path)
{
    // An unreadable file gives an empty array, which no real hash equals: SHA-256 is 32 bytes long
    // even for an empty file.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// No output may be one of the command's inputs: the database, its journal
// files or a template, named directly or reached through a link; an output
// that is a symbolic link is refused as well, not replaced by a file.
TEST(CliProgram, NeverWritesOverItsInputs)
{
    TTestDatabase db(TDbBackend::SQLite, TTestContent::Demo);
    QTemporaryDir dir;
    const QString file = db.name();
    // The session is a temporary that ends with this statement, before the file is hashed and
    // before the program opens it.
    const QString product = QStringLiteral("Izdelie:%1").arg(TTestSession(db.connectionString()).intValue(
        "SELECT MIN(id) FROM Izdelie"));
    const QString tpl = dir.filePath("t.tpl");
    {
        QFile t(tpl);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("шаблон, который никто не должен перезаписать\n");
    }
    const QString fileLink = dir.filePath("db-link.pdf");
    const QString hardLink = dir.filePath("db-hard.pdf");
    const QString tplHard = dir.filePath("t-hard.pdf");
    const QString folderLink = dir.filePath("folder");
    const QString other = dir.filePath("other.pdf");
    const QString otherLink = dir.filePath("other-link.pdf");
    const QString newLink = dir.filePath("new-link.pdf");
    const QString dbLink = dir.filePath("link.db");
    ASSERT_EQ(::symlink(QFile::encodeName(file).constData(), QFile::encodeName(fileLink).constData()), 0);
    // A hard link is a second name for the same file, so comparing paths cannot reveal it. It also
    // requires both names to be on one file system; otherwise link() fails and the test stops
    // here.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(hardLink).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(tpl).constData(), QFile::encodeName(tplHard).constData()), 0);
    // Here only the folder is a link and the last part of the path is a regular file. The expected
    // reason is therefore "input file", not "symbolic link".
    ASSERT_EQ(::symlink(QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                        QFile::encodeName(folderLink).constData()),
              0);
    ASSERT_TRUE(QFile(other).open(QIODevice::WriteOnly));
    ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), QFile::encodeName(otherLink).constData()), 0);
    // symlink() does not ask whether its target exists, so this makes a dangling link on purpose.
    ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("absent.pdf")).constData(), QFile::encodeName(newLink).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(file).constData(), QFile::encodeName(dbLink).constData()), 0);
    const QString inFolderLink = QDir(folderLink).filePath(QFileInfo(file).fileName());

    const QByteArray dbBefore = contentHash(file);
    const QByteArray tplBefore = contentHash(tpl);
    // Without this, two failed reads would compare as equal and the checks below would prove
    // nothing.
    ASSERT_FALSE(dbBefore.isEmpty());

    // Each of these lists ends with the output option, so a case only has to append the path: spec
    // plus file gives "--pdf" followed by the database itself.
    const QStringList spec = {"spec", "--sqlite", file, "--item", product, "--pdf"};
    const QStringList summaryCsv = {"summary", "--sqlite", file, "--owner", product, "--csv"};
    const QStringList summaryPdf = {"summary", "--sqlite", file, "--owner", product, "--pdf"};
    const QStringList whereUsed = {"where-used", "--sqlite", file, "--part", "Detailes:1", "--csv"};
    const QStringList doc = {"doc", "--sqlite", file, "--template", tpl, "--pdf"};
    const QString isInput = QStringLiteral("входной файл");
    const QString isLink = QStringLiteral("символическая ссылка");
    struct Case
    {
        const char *what;
        QStringList arguments;
        QString reason;
    } cases[] = {
        {"the database", spec + QStringList{file}, isInput},
        {"the database through a symbolic link", spec + QStringList{fileLink}, isLink},
        {"the database through a hard link", spec + QStringList{hardLink}, isInput},
        {"the database through a linked folder", spec + QStringList{inFolderLink}, isInput},
        {"its -wal", spec + QStringList{file + "-wal"}, isInput},
        {"its -shm", spec + QStringList{file + "-shm"}, isInput},
        {"its -journal", spec + QStringList{file + "-journal"}, isInput},
        {"the database opened through a link", QStringList{"spec", "--sqlite", dbLink, "--item", product, "--pdf", file},
         isInput},
        {"the -wal of a database opened through a link",
         QStringList{"spec", "--sqlite", dbLink, "--item", product, "--pdf", file + "-wal"}, isInput},
        {"summary CSV over the database", summaryCsv + QStringList{file}, isInput},
        {"summary PDF over the -wal", summaryPdf + QStringList{file + "-wal"}, isInput},
        {"where-used CSV over the database", whereUsed + QStringList{hardLink}, isInput},
        {"doc over its template", doc + QStringList{tpl}, isInput},
        {"doc over its template through a hard link", doc + QStringList{tplHard}, isInput},
        {"doc over the database", doc + QStringList{file}, isInput},
        {"a link to another file", spec + QStringList{otherLink}, isLink},
        {"a link to no file", spec + QStringList{newLink}, isLink},
    };
    for (const Case &c : cases) {
        const TRun r = runCli(c.arguments);
        EXPECT_EQ(r.exitCode, 1) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("tavrel-cli: ")) << c.what << ": " << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.reason)) << c.what << ": " << r.err.toStdString();
        // Checked after each case, so that damage is reported under the case that did it.
        EXPECT_EQ(contentHash(file), dbBefore) << c.what;
        EXPECT_EQ(contentHash(tpl), tplBefore) << c.what;
    }
    // Replacing the output by a rename would turn a link into an ordinary file, and writing
    // through it would fill other.pdf or create absent.pdf. This check and the two after it
    // exclude both.
    for (const QString &link : {fileLink, otherLink, newLink})
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << link.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("absent.pdf")));
    EXPECT_EQ(QFileInfo(other).size(), 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System).filter(".part").size(), 0);

    // The same commands write a file of their own.
    const TRun written = runCli(spec + QStringList{dir.filePath("spec.pdf")});
    // The same base arguments succeed with a harmless path, so the refusals above come from the
    // output path and not from the rest of the command.
    EXPECT_EQ(written.exitCode, 0) << written.err.toStdString();
    EXPECT_GT(QFileInfo(dir.filePath("spec.pdf")).size(), 0);
}

// The write and read versions of a SQLite file's header: 1 for a rollback
// journal, 2 for WAL; empty for an empty file.
QByteArray journalVersions(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The two versions are the bytes at offsets 18 and 19. mid() past the end returns an empty
    // array, which covers the empty file.
    return f.readAll().mid(18, 2);
}

// The reading commands open a SQLite file as they find it: one in rollback
// journal mode is not turned into WAL, an empty file gets no header, and
// neither is written at all.
TEST(CliProgram, ReadingCommandsLeaveTheFileAsItIs)
{
    TTestDatabase db(TDbBackend::SQLite, TTestContent::Demo);
    const QString file = db.name();
    QString product;
    {
        TTestSession session(db.connectionString());
        EXPECT_EQ(session.value("PRAGMA journal_mode = PERSIST"), "persist");
        product = QStringLiteral("Izdelie:%1").arg(session.intValue("SELECT MIN(id) FROM Izdelie"));
    }
    ASSERT_EQ(journalVersions(file), QByteArray("\x01\x01", 2));
    const QByteArray before = contentHash(file);
    QTemporaryDir dir;
    const QStringList sqlite = {"--sqlite", file};
    const QList<QStringList> commands = {
        QStringList{"spec"} + sqlite + QStringList{"--item", product, "--pdf", dir.filePath("s.pdf")},
        QStringList{"summary"} + sqlite + QStringList{"--owner", product},
        QStringList{"entry-count"} + sqlite + QStringList{"--owner", product, "--part", "Detailes:1"},
        QStringList{"where-used"} + sqlite + QStringList{"--part", "Detailes:1"},
    };
    for (const QStringList &arguments : commands) {
        const TRun r = runCli(arguments);
        EXPECT_EQ(r.exitCode, 0) << arguments.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_EQ(journalVersions(file), QByteArray("\x01\x01", 2)) << arguments.first().toStdString();
        // The hash covers the header too; the separate check before it tells a changed journal
        // mode from any other write.
        EXPECT_EQ(contentHash(file), before) << arguments.first().toStdString();
        EXPECT_FALSE(QFileInfo::exists(file + "-wal")) << arguments.first().toStdString();
    }

    const QString empty = dir.filePath("empty.db");
    ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
    // SQLite accepts a file of zero length as a database without tables, so the command gets as
    // far as failing with code 1, and the file must still have no header afterwards.
    const TRun r = runCli({"where-used", "--sqlite", empty, "--part", "Detailes:1"});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_EQ(QFileInfo(empty).size(), 0);

    // A folder that may not be written (root may write anywhere).
    if (geteuid() != 0) {
        const QString locked = dir.filePath("locked");
        ASSERT_TRUE(QDir().mkdir(locked));
        ASSERT_TRUE(QFile::copy(file, locked + "/d.db"));
        // Read and execute let the file be opened but allow nothing new in the folder, so SQLite
        // cannot create a -journal, -wal or -shm file there. The copy has to be made before this.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const TRun reading = runCli({"where-used", "--sqlite", locked + "/d.db", "--part", "Detailes:1"});
        EXPECT_EQ(reading.exitCode, 0) << reading.err.toStdString();
        // Write permission must return or QTemporaryDir could not delete the copy. The check above
        // is an EXPECT, which goes on after a failure, so this line is still reached.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

} // namespace
