// The catalogue reader on both drivers: a table's name goes to SQLColumns as
// a pattern that matches only itself, and a table is the one the statements
// of the connection reach (not a same-named table of another schema).

#include "db/cataloguecolumns.h"
#include "db/cataloguepattern.h"
#include "db/odbcstatement.h"

#include "qtprinters.h"
#include "sessiontest.h"

#include <gtest/gtest.h>

namespace {

// "d_1" and "dx1" differ only where "_" matches any character; on
// PostgreSQL another schema holds a "d_1" of its own.
class CatalogueColumnsTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        if (!session)
            return;
        session->exec(QStringLiteral("CREATE TABLE d_1 (id integer, named varchar(20))"));
        session->exec(QStringLiteral("CREATE TABLE dx1 (id integer, named varchar(5), other varchar(9))"));
        if (backend() == TDbBackend::PostgreSQL) {
            session->exec(QStringLiteral("CREATE SCHEMA tavrel_other"));
            session->exec(QStringLiteral("CREATE TABLE tavrel_other.d_1 (id integer, named varchar(3), extra varchar(7))"));
        }
    }

    static QStringList names(const QList<TCatalogueColumn> &columns)
    {
        QStringList list;
        for (const TCatalogueColumn &column : columns)
            list.append(column.Name.toLower() + u':' + QString::number(column.Size));
        return list;
    }
};

TEST_P(CatalogueColumnsTest, EscapedNameListsOnlyThatTable)
{
    TODBCConnection &connection = session->connection();
    const QString escape = SearchPatternEscape(connection);
    ASSERT_FALSE(escape.isEmpty());
    EXPECT_EQ(ExactCataloguePattern(QStringLiteral("d_1%"), escape), QStringLiteral("d%1_1%1%").arg(escape));
    TODBCStatement s;
    s.setODBCConnection(&connection);
    s.Columns(QString(), QString(), ExactCataloguePattern(QStringLiteral("d_1"), escape), QString());
    QStringList tables;
    for (s.First(); !s.Eof(); s.Next())
        tables.append(s.FieldByName(QStringLiteral("TABLE_NAME"))->AsString());
    EXPECT_FALSE(tables.isEmpty());
    EXPECT_EQ(tables.filter(QStringLiteral("dx1")), QStringList()) << tables.join(u' ').toStdString();
}

TEST_P(CatalogueColumnsTest, ColumnsAreThoseOfTheTableStatementsReach)
{
    TODBCConnection &connection = session->connection();
    const QStringList d1 = names(CatalogueColumns(connection, QStringLiteral("d_1")));
    EXPECT_EQ(d1.size(), 2) << d1.join(u' ').toStdString();
    EXPECT_EQ(d1.filter(QStringLiteral("named")), QStringList{QStringLiteral("named:20")});
    EXPECT_EQ(names(CatalogueColumns(connection, QStringLiteral("dx1"))).filter(QStringLiteral("named")),
              QStringList{QStringLiteral("named:5")});
    EXPECT_TRUE(CatalogueColumns(connection, QStringLiteral("d%1")).isEmpty());
    EXPECT_TRUE(CatalogueColumns(connection, QStringLiteral("no_such_table")).isEmpty());
}

TAVREL_DB_TEST_SUITE(CatalogueColumnsTest);

} // namespace
