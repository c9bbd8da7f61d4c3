// tavrel-cli history on both backends: the lines of the history as CSV, on
// standard output or into a file, newest first; one line on standard error
// for a database without the journal.

#include "dbtest.h"
#include "programrun.h"
#include "tempodbcini.h"
#include "testsession.h"

#include "schema/datasource.h"
#include "history/fixedversion.h"
#include "model/itemkinds.h"
#include "model/journal.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Runs the real command-line program as a separate process, which reaches the test database
// through the data source registered in SetUp. The tests therefore check only exit codes, the two
// output streams and the files written.
class HistoryCliTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The temporary ini is made before the data source is registered and is held for the whole
        // test, because each program run looks the name up again.
        m_ini = std::make_unique<TTempOdbcIni>();
        QString error;
        ASSERT_TRUE(RegisterDataSource("Tavrel History", backend(), connectionString(), &error)) << error.toStdString();
    }
    void TearDown() override
    {
        m_ini.reset();
        DbTest::TearDown();
    }

    TRun history(const QStringList &more) { return cli("history", more); }
    // Puts the command and the data source in front of the given arguments. Each call is a new
    // process with its own connection, so it sees only what the test has already committed.
    TRun cli(const QString &command, const QStringList &more)
    {
        return RunProgram(TAVREL_CLI_EXE, QStringList{command, "--dsn", "Tavrel History"} + more);
    }

    std::unique_ptr<TTempOdbcIni> m_ini;
};

TEST_P(HistoryCliTest, PrintsTheHistoryOfAnItemAsCsv)
{
    TDetailOne detail(connectionString());
    detail.cipher.SetValue("ДЕТ.1");
    detail.named.SetValue("Вал, гладкий");
    detail.Insert();
    const int id = detail.NewId();
    // After the insert the same object is turned to the new row: Assign gives it the stored name
    // and SetValue the new one, the pair that the history shows as was and is.
    detail.id.Assign(id);
    detail.named.Assign("Вал, гладкий"); // as read
    detail.named.SetValue("Ось");
    detail.Update();

    const QString item = QStringLiteral("Detailes:%1").arg(id);
    TRun r = history({"--item", item});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    // The heading, the update and the creation. SkipEmptyParts drops the empty piece after the
    // last line break.
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    EXPECT_EQ(lines[0], "Время,Пользователь,Компьютер,Изменение,Было,Стало,Причина");
    // Only the end of the line is compared, because time, user and computer depend on the run. The
    // old name holds a comma, so CSV puts it in quotes; the last field, the reason, is empty.
    EXPECT_TRUE(lines[1].endsWith(",Изменено: Наименование,\"Вал, гладкий\",Ось,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(",Создано,,\"ДЕТ.1 Вал, гладкий\",")) << lines[2].toStdString();
    // The commas on both sides make the computer name match as a whole field and not as part of
    // another.
    EXPECT_TRUE(lines[2].contains(u',' + JournalComputer() + u',')) << lines[2].toStdString();

    QTemporaryDir folder;
    const QString file = folder.filePath("history.csv");
    r = history({"--item", item, "--csv", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // With --csv the lines go to the file alone, and are the same as those printed before.
    EXPECT_TRUE(r.out.isEmpty());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()).split(u'\n', Qt::SkipEmptyParts), lines);
}

TEST_P(HistoryCliTest, RefusesAWrongItemAndADatabaseWithoutTheJournal)
{
    TRun r = history({"--item", "Detailes:x"});
    // Exit code 2 stands for a wrong call, here an id that is no number and then no item at all;
    // 1, below, for a right call that could not be carried out.
    EXPECT_EQ(r.exitCode, 2);
    r = history({});
    EXPECT_EQ(r.exitCode, 2);
    // The temporary session closes at the end of this statement, before the program opens its own
    // connection.
    TTestSession(connectionString()).exec("DROP TABLE tavrel_journal");
    r = history({"--item", "CE:1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("tavrel-initdb --upgrade")) << r.err.toStdString();
}

// compare --with and --at: the differences, then the totals that differ.
TEST_P(HistoryCliTest, ComparesWithAnotherProductAndWithAPastMoment)
{
    TTestSession db(connectionString());
    const auto add = [&](const QString &table, const QString &cipher) {
        db.exec(QStringLiteral("INSERT INTO %1 (cipher, named) VALUES ('%2', 'Узел')").arg(table, cipher));
        return db.intValue(QStringLiteral("SELECT MAX(id) FROM ") + table);
    };
    const int p1 = add("Izdelie", "ИЗД.1");
    const int p2 = add("Izdelie", "ИЗД.2");
    const int d = add("Detailes", "Д-1");
    db.exec(QStringLiteral("INSERT INTO Izdelie_Detailes_tree (id_parent, id_child, num) VALUES (%1, %2, 2)").arg(p1).arg(d));
    db.exec(QStringLiteral("INSERT INTO Izdelie_Detailes_tree (id_parent, id_child, num) VALUES (%1, %2, 5)").arg(p2).arg(d));

    TRun r = cli("compare", {"--owner", QStringLiteral("Izdelie:%1").arg(p1), "--with", QStringLiteral("Izdelie:%1").arg(p2)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The --owner product is the "was" side and the --with product the "is" side, whose name
    // stands in the first column: 5 - 2 = 3. The part is used once in each product, so the total
    // shows the same numbers.
    EXPECT_EQ(r.out.split(u'\n', Qt::SkipEmptyParts),
              QStringList({"Где,Обозначение,Наименование,Изменение,Было,Стало,Разница",
                           "ИЗД.2 Узел,Д-1,Узел,количество,2,5,3", "Сводная ведомость,Д-1,Узел,итог,2,5,3"}));

    // The journal starts with the first change; then the quantity goes to 7.
    TDetailOne touch(connectionString());
    touch.id.Assign(d);
    touch.Load();
    touch.description.SetValue("начало журнала");
    touch.Update();
    // Taken after the touch, so that the moment lies within the journal, and before the quantity
    // changes. Milliseconds are kept because the change follows almost at once.
    const QString before = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // Stored in the same state as the moment above, so that --version and --at can be held against
    // each other.
    StoreFixedVersion(db.connection(), TItemKind::Izdelie, p1, QStringLiteral("Выпуск 1"));
    // Puts the change clearly later than the moment taken above; with equal times it would be
    // unclear which side it belongs to.
    QThread::msleep(20);
    const int link = db.intValue(QStringLiteral("SELECT id FROM Izdelie_Detailes_tree WHERE id_parent = %1").arg(p1));
    JournalledTransaction(db.connection(), [&] {
        db.exec(QStringLiteral("UPDATE Izdelie_Detailes_tree SET num = 7 WHERE id = %1").arg(link));
        TJournalChange change = LinkChange("Izdelie_Detailes_tree", link, p1, d, Journal::Update, 7, {}, 0);
        // The UPDATE is plain SQL, so its journal entry is built by hand. Before and After have to
        // agree with what the UPDATE really did, since the --at comparison depends on the old
        // quantity 2 recorded here.
        change.Before = {{"num", 2}};
        change.After = {{"num", 7}};
        return QList<TJournalChange>{change};
    });
    r = cli("compare", {"--owner", QStringLiteral("Izdelie:%1").arg(p1), "--at", before});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.split(u'\n', Qt::SkipEmptyParts),
              QStringList({"Где,Обозначение,Наименование,Изменение,Было,Стало,Разница",
                           "ИЗД.1 Узел,Д-1,Узел,количество,2,7,5", "Сводная ведомость,Д-1,Узел,итог,2,7,5"}));

    // The version stored before the change gives the same.
    const TRun byVersion = cli("compare", {"--owner", QStringLiteral("Izdelie:%1").arg(p1), "--version", "Выпуск 1"});
    ASSERT_EQ(byVersion.exitCode, 0) << byVersion.err.toStdString();
    // The whole output is equal: the CSV does not say whether the old side came from the journal
    // or from a version.
    EXPECT_EQ(byVersion.out, r.out);
    // An unknown version is a well-formed call that fails, hence 1 and not 2.
    EXPECT_EQ(cli("compare", {"--owner", QStringLiteral("Izdelie:%1").arg(p1), "--version", "Выпуск 9"}).exitCode, 1);

    // --pdf prints the same through the shipped template, and writes no CSV
    // unless asked to.
    if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("сравнение.pdf");
        const TRun printed =
            cli("compare", {"--owner", QStringLiteral("Izdelie:%1").arg(p1), "--version", "Выпуск 1", "--pdf", pdf});
        ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();
        EXPECT_TRUE(printed.out.isEmpty()) << printed.out.toStdString();
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString printedText = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(printedText.contains("СРАВНЕНИЕ СТРУКТУР")) << printedText.toStdString();
        EXPECT_TRUE(printedText.contains(QRegularExpression("Было:\\s+ИЗД.1 Узел, версия «Выпуск 1»")))
            << printedText.toStdString();
        EXPECT_TRUE(printedText.contains(QRegularExpression("ИЗД.1 Узел\\s+Д-1\\s+Узел\\s+количество\\s+2\\s+7\\s+5")))
            << printedText.toStdString();
        // The line has to begin with the cipher, which picks the totals table: in the table of
        // changes the place comes first. The totals also write the sign, +5.
        EXPECT_TRUE(printedText.contains(QRegularExpression("\\n\\s*Д-1\\s+Узел\\s+2\\s+7\\s+\\+5")))
            << printedText.toStdString();
        // The change notice of the same differences, signed as asked.
        const QString notice = dir.filePath("извещение.pdf");
        // --signer may be given more than once, and the order decides the role: the second name is
        // looked for beside "Проверил" below.
        const TRun made = cli("compare", {"--owner", QStringLiteral("Izdelie:%1").arg(p1), "--version", "Выпуск 1",
                                          "--notice", notice, "--number", "ИИ-7", "--reason", "Больше деталей",
                                          "--signer", "Петров А. А.", "--signer", "Сидоров Б. В."});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        text.start("pdftotext", {"-layout", notice, "-"});
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString noticeText = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(noticeText.contains("ИЗВЕЩЕНИЕ ОБ ИЗМЕНЕНИИ")) << noticeText.toStdString();
        EXPECT_TRUE(noticeText.contains(QRegularExpression("Извещение\\s+ИИ-7"))) << noticeText.toStdString();
        EXPECT_TRUE(noticeText.contains(QRegularExpression("Причина\\s+Больше деталей"))) << noticeText.toStdString();
        // Neither side has a zone or position, so was and is are the bare quantities 2 and 7.
        EXPECT_TRUE(noticeText.contains(QRegularExpression("1\\s+ИЗД.1 Узел\\s+Д-1\\s+Узел\\s+2\\s+7")))
            << noticeText.toStdString();
        EXPECT_TRUE(noticeText.contains(QRegularExpression("Проверил\\s+Сидоров Б. В."))) << noticeText.toStdString();
        // A notice needs its number; the two files must differ.
        EXPECT_EQ(cli("compare", {"--owner", QStringLiteral("Izdelie:%1").arg(p1), "--version", "Выпуск 1", "--notice",
                                  dir.filePath("без номера.pdf")})
                      .exitCode,
                  2);
        EXPECT_FALSE(QFile::exists(dir.filePath("без номера.pdf")));
        // The number is given here, so only the shared path can be the reason for the refusal.
        EXPECT_EQ(cli("compare", {"--owner", QStringLiteral("Izdelie:%1").arg(p1), "--version", "Выпуск 1", "--pdf", pdf,
                                  "--notice", pdf, "--number", "ИИ-8"})
                      .exitCode,
                  2);
        // The output may not be the database it reads.
        if (backend() == TDbBackend::SQLite) {
            const TRun clash = RunProgram(TAVREL_CLI_EXE, {"compare", "--sqlite", database().name(), "--owner",
                                                           QStringLiteral("Izdelie:%1").arg(p1), "--with",
                                                           QStringLiteral("Izdelie:%1").arg(p2), "--pdf",
                                                           database().name()});
            EXPECT_EQ(clash.exitCode, 1) << clash.err.toStdString();
        }
    }

    // Before the journal: refused, in one line; a wrong use is told apart.
    r = cli("compare", {"--owner", QStringLiteral("Izdelie:%1").arg(p1), "--at", "2001-01-01T00:00:00Z"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Журнал изменений ведётся с")) << r.err.toStdString();
    EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
    // Three wrong calls, each with code 2: nothing to compare with, two things to compare with at
    // once, and a moment that is not a date.
    EXPECT_EQ(cli("compare", {"--owner", QStringLiteral("Izdelie:%1").arg(p1)}).exitCode, 2);
    EXPECT_EQ(cli("compare", {"--owner", QStringLiteral("Izdelie:%1").arg(p1), "--at", before, "--version", "Выпуск 1"})
                  .exitCode,
              2);
    EXPECT_EQ(cli("compare", {"--owner", QStringLiteral("Izdelie:%1").arg(p1), "--at", "вчера"}).exitCode, 2);
    // An owner that does not exist is found out only by reading the database, so this is 1 again.
    EXPECT_EQ(cli("compare", {"--owner", "Izdelie:9999", "--with", QStringLiteral("Izdelie:%1").arg(p2)}).exitCode, 1);
}

TAVREL_DB_TEST_SUITE(HistoryCliTest);

} // namespace
