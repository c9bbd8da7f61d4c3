// The manual pages made at build time from the programs' --help: one for
// each program and for each command of tavrel-cli, each rendering without a
// warning of man and groff and holding every option its --help names.

#include "programrun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The page as man shows it on a terminal, and what man and groff warned.
TRun renderPage(const QString &name)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    environment.insert(QStringLiteral("MAN_KEEP_FORMATTING"), QString());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-l"),
                                          QDir(QStringLiteral(TAVREL_MAN_DIR)).filePath(name + QStringLiteral(".1.gz"))});
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral(".\b"))),
            QString::fromUtf8(process.readAllStandardError())};
}

// The long options a help text names ("--sqlite"), each once.
QStringList longOptions(const QString &help)
{
    QStringList options;
    for (const QRegularExpressionMatch &match :
         QRegularExpression(QStringLiteral("(?<![\\w-])--[a-z][a-z-]*")).globalMatch(help))
        if (!options.contains(match.captured()))
            options.append(match.captured());
    return options;
}

struct TPage
{
    QString name;     // "tavrel-cli-spec"
    QString program;  // the program that gives its --help
    QStringList help; // the arguments before --help
};

QList<TPage> everyPage()
{
    QList<TPage> pages{{QStringLiteral("tavrel"), QStringLiteral(TAVREL_EXE), {}},
                       {QStringLiteral("tavrel-initdb"), QStringLiteral(TAVREL_INITDB_EXE), {}},
                       {QStringLiteral("tavrel-cli"), QStringLiteral(TAVREL_CLI_EXE), {}}};
    const TRun help = RunProgram(QStringLiteral(TAVREL_CLI_EXE), {QStringLiteral("--help")});
    for (const QRegularExpressionMatch &match :
         QRegularExpression(QStringLiteral("^  ([a-z][a-z-]*)  "), QRegularExpression::MultilineOption).globalMatch(help.out))
        pages.append({QStringLiteral("tavrel-cli-") + match.captured(1), QStringLiteral(TAVREL_CLI_EXE), {match.captured(1)}});
    return pages;
}

TEST(ManualPages, EveryProgramAndCommandHasAPageThatHoldsItsHelp)
{
    const QList<TPage> pages = everyPage();
    ASSERT_GT(pages.size(), 3) << "tavrel-cli --help lists no commands";
    QStringList commandPages;
    for (const TPage &page : pages) {
        SCOPED_TRACE(page.name.toStdString());
        const TRun help = RunProgram(page.program, page.help + QStringList{QStringLiteral("--help")});
        ASSERT_EQ(help.exitCode, 0) << help.err.toStdString();
        const TRun shown = renderPage(page.name);
        ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
        EXPECT_TRUE(shown.err.isEmpty()) << shown.err.toStdString();
        // The NAME line that apropos and whatis read: "name - what it does".
        EXPECT_TRUE(shown.out.contains(QRegularExpression(QStringLiteral("ИМЯ\n +") + QRegularExpression::escape(page.name)
                                                          + QStringLiteral(" +- +\\S"))))
            << shown.out.toStdString();
        // The usage line of --help became the synopsis.
        const QString program = page.help.isEmpty() ? page.name : QStringLiteral("tavrel-cli ") + page.help.constFirst();
        EXPECT_TRUE(shown.out.contains(QRegularExpression(QStringLiteral("ОБЗОР\n +") + QRegularExpression::escape(program)
                                                          + QStringLiteral(" \\S"))))
            << shown.out.toStdString();
        // man may break a long line after a hyphen: compare without line breaks.
        const QString flat = shown.out.simplified().remove(QStringLiteral("‐ "));
        for (const QString &option : longOptions(help.out))
            EXPECT_TRUE(flat.contains(option)) << option.toStdString() << " is not on the page";
        if (!page.help.isEmpty())
            commandPages.append(page.name);
    }
    // The page of tavrel-cli refers to the page of every command.
    const QString cli = renderPage(QStringLiteral("tavrel-cli")).out.simplified();
    for (const QString &name : commandPages)
        EXPECT_TRUE(cli.contains(name + QStringLiteral("(1)"))) << name.toStdString();
}

TEST(ManualPages, NoPageOfACommandThatIsGone)
{
    QStringList expected;
    for (const TPage &page : everyPage())
        expected.append(page.name + QStringLiteral(".1.gz"));
    QStringList made = QDir(QStringLiteral(TAVREL_MAN_DIR)).entryList({QStringLiteral("*.1.gz")}, QDir::Files);
    expected.sort();
    made.sort();
    EXPECT_EQ(made, expected);
}

// The help of the windowed program needs no display: the manual page is
// made from it during the build, on machines without one.
TEST(ManualPages, TheProgramAnswersHelpWithoutADisplay)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TAVREL_EXE), {QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith(QStringLiteral("Использование: tavrel [параметры]\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Файлы:\n"))) << out.toStdString();
}

} // namespace
