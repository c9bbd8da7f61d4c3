// tavrel-cli history on both backends: the lines of the history as CSV, on
// standard output or into a file, newest first; one line on standard error
// for a database without the journal.

#include "dbtest.h"
#include "tempodbcini.h"
#include "testsession.h"

#include "datasource.h"
#include "model/itemkinds.h"
#include "model/journal.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class HistoryCliTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_ini = std::make_unique<TTempOdbcIni>();
        QString error;
        ASSERT_TRUE(RegisterDataSource("Tavrel History", backend(), connectionString(), &error)) << error.toStdString();
    }
    void TearDown() override
    {
        m_ini.reset();
        DbTest::TearDown();
    }

    struct TResult
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    TResult history(const QStringList &more)
    {
        QProcess process;
        process.start(TAVREL_CLI_EXE, QStringList{"history", "--dsn", "Tavrel History"} + more);
        EXPECT_TRUE(process.waitForFinished(30000));
        TResult r;
        r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        r.out = QString::fromUtf8(process.readAllStandardOutput());
        r.err = QString::fromUtf8(process.readAllStandardError());
        return r;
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
    detail.id.Assign(id);
    detail.named.Assign("Вал, гладкий"); // as read
    detail.named.SetValue("Ось");
    detail.Update();

    const QString item = QStringLiteral("Detailes:%1").arg(id);
    TResult r = history({"--item", item});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    EXPECT_EQ(lines[0], "Время,Пользователь,Компьютер,Изменение,Было,Стало,Причина");
    EXPECT_TRUE(lines[1].endsWith(",Изменено: Наименование,\"Вал, гладкий\",Ось,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(",Создано,,\"ДЕТ.1 Вал, гладкий\",")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains(u',' + JournalComputer() + u',')) << lines[2].toStdString();

    QTemporaryDir folder;
    const QString file = folder.filePath("history.csv");
    r = history({"--item", item, "--csv", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()).split(u'\n', Qt::SkipEmptyParts), lines);
}

TEST_P(HistoryCliTest, RefusesAWrongItemAndADatabaseWithoutTheJournal)
{
    TResult r = history({"--item", "Detailes:x"});
    EXPECT_EQ(r.exitCode, 2);
    r = history({});
    EXPECT_EQ(r.exitCode, 2);
    TTestSession(connectionString()).exec("DROP TABLE tavrel_journal");
    r = history({"--item", "CE:1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("tavrel-initdb --upgrade")) << r.err.toStdString();
}

TAVREL_DB_TEST_SUITE(HistoryCliTest);

} // namespace
