// Session start on a SQLite data source whose connections cannot load the
// LIKE extension: the main window says so and offers the repair, which
// makes the session's filters ignore letter case again.

#include "mainwindowfixture.h"

#include "db/installlayout.h"
#include "db/odbcinstaller.h"
#include "db/sessionconnection.h"

#include <gtest/gtest.h>

namespace {

const QString kGone = QStringLiteral("/gone/build/src/db/sqlitelike/tavrel_sqlite_like.so");

class LikeExtensionCheckTest : public MainWindowTest
{
protected:
    // Makes the data source name an extension from a build tree that is gone.
    void breakDataSource()
    {
        if (backend() == TDbBackend::SQLite) {
            ASSERT_TRUE(SetUserDataSourceValue(m_dsn, QStringLiteral("LoadExt"), kGone));
        }
    }
    int valCount()
    {
        TTestSession session(SessionConnectionString());
        return session.intValue("SELECT COUNT(*) FROM Detailes WHERE named LIKE 'вал'");
    }
};

TEST_P(LikeExtensionCheckTest, RepairIsOfferedAndMakesFiltersIgnoreCase)
{
    breakDataSource();
    ASSERT_NO_FATAL_FAILURE(startSession());
    EXPECT_TRUE(rootNode(1).isValid()) << "the session runs";
    if (backend() == TDbBackend::PostgreSQL) {
        EXPECT_TRUE(m_questions.isEmpty()) << m_questions.join('\n').toStdString();
        return;
    }
    ASSERT_EQ(m_questions.size(), 1);
    EXPECT_TRUE(m_questions[0].contains(QStringLiteral("\"%1\" не загружает расширение SQLite").arg(m_dsn)))
        << m_questions[0].toStdString();
    EXPECT_TRUE(m_questions[0].contains("LoadExt=" + kGone));
    EXPECT_TRUE(m_questions[0].endsWith(QStringLiteral("Исправить источник данных?")));
    EXPECT_EQ(UserDataSourceValue(m_dsn, QStringLiteral("LoadExt")), UserLikeExtensionCopy());
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], QStringLiteral("Источник данных \"%1\" исправлен: LoadExt=%2.")
                                 .arg(m_dsn, UserLikeExtensionCopy()));
    EXPECT_EQ(valCount(), 2);
}

TEST_P(LikeExtensionCheckTest, DeclinedRepairLeavesTheDataSourceAsItWas)
{
    if (backend() == TDbBackend::PostgreSQL)
        GTEST_SKIP() << "a SQLite data source only";
    breakDataSource();
    m_answer = false;
    ASSERT_NO_FATAL_FAILURE(startSession());
    EXPECT_EQ(m_questions.size(), 1);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
    EXPECT_EQ(UserDataSourceValue(m_dsn, QStringLiteral("LoadExt")), kGone);
    EXPECT_TRUE(rootNode(1).isValid());

    // A working data source asks nothing at the next logon.
    ASSERT_TRUE(SetUserDataSourceValue(m_dsn, QStringLiteral("LoadExt"), StableLikeExtension()));
    m_window->SessionConnect();
    EXPECT_EQ(m_questions.size(), 1);
    EXPECT_EQ(valCount(), 2);
}

TAVREL_DB_TEST_SUITE(LikeExtensionCheckTest);

} // namespace
