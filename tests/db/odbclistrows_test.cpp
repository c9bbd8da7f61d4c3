// The texts a query-bound list shows for a row, on both drivers.

#include "db/odbclistrows.h"
#include "db/odbcstatement.h"

#include "sessiontest.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

namespace {

// Fixture with an opened query over two rows: 1234 with every column filled, then 7 with NULLs in
// price, named and weight. The query is open but no row is fetched, so a test calls FetchRow
// before it asks for texts.
class ListRowsTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // Without a session there is nothing to fill, and the calls below would go through a null
        // pointer.
        if (!session)
            return;
        session->exec(QStringLiteral("CREATE TABLE amounts (id integer, price numeric(12, 2), total decimal(12, 3), "
                                     "named varchar(40), weight double precision)"));
        session->exec(QStringLiteral("INSERT INTO amounts VALUES (1234, 1234.5, -1234567.125, 'Вал', 2.5)"));
        session->exec(QStringLiteral("INSERT INTO amounts VALUES (7, NULL, 0.5, NULL, NULL)"));
        // The descending order brings 1234 first and 7 second, which the tests rely on.
        statement.OpenQuery(QStringLiteral("SELECT id, price, total, named, weight FROM amounts ORDER BY id DESC"),
                            &session->connection());
    }
    TODBCStatement statement;
};

// The SQLite driver reports NUMERIC and DECIMAL columns as DOUBLE, whose
// values are shown as they are.
TEST_P(ListRowsTest, NumbersGetTwoDecimalsAndGroupingIntegersStayAsTheyAre)
{
    ASSERT_TRUE(statement.FetchRow());
    const bool numeric = backend() == TDbBackend::PostgreSQL;
    EXPECT_EQ(statement.FieldByName(QStringLiteral("price"))->SqlType(), numeric ? SQL_NUMERIC : SQL_DOUBLE);
    EXPECT_EQ(ListCellText(statement, QStringLiteral("id")), QStringLiteral("1234"));
    EXPECT_EQ(ListCellText(statement, QStringLiteral("price")), numeric ? QStringLiteral("1,234.50") : QStringLiteral("1234.5"));
    // The third decimal is dropped to two places: -1234567.125 shows as .12, not .13.
    EXPECT_EQ(ListCellText(statement, QStringLiteral("total")),
              numeric ? QStringLiteral("-1,234,567.12") : QStringLiteral("-1234567.125"));
    EXPECT_EQ(ListCellText(statement, QStringLiteral("named")), QStringLiteral("Вал"));
    EXPECT_EQ(ListCellText(statement, QStringLiteral("weight")), QStringLiteral("2.5"));
    ASSERT_TRUE(statement.FetchRow());
    EXPECT_EQ(ListCellText(statement, QStringLiteral("price")), QString()); // NULL is no 0.00
    EXPECT_EQ(ListCellText(statement, QStringLiteral("total")), numeric ? QStringLiteral("0.50") : QStringLiteral("0.5"));
    EXPECT_EQ(ListCellText(statement, QStringLiteral("named")), QString());
}

TEST_P(ListRowsTest, ColumnsBeyondTheHeadingsAreSkipped)
{
    ASSERT_TRUE(statement.FetchRow());
    const QStringList three{QStringLiteral("named"), QStringLiteral("id"), QStringLiteral("weight")};
    // Texts follow the order of the names given, not that of the SELECT, and the limit of 2 leaves
    // out weight.
    EXPECT_EQ(ListRowTexts(statement, three, 2), (QStringList{QStringLiteral("Вал"), QStringLiteral("1234")}));
    EXPECT_EQ(ListRowTexts(statement, three, 3).size(), 3);
    EXPECT_EQ(ListRowTexts(statement, three, 1), QStringList{QStringLiteral("Вал")});
    // An unknown name within the limit throws instead of giving an empty text.
    EXPECT_THROW(ListRowTexts(statement, {QStringLiteral("nosuch")}, 1), EODBCFatalError);
}

TEST(ListRows, VariantTexts)
{
    EXPECT_EQ(VariantText(QVariant()), QString());
    // A variant that has the date type but holds a null date is as empty as an invalid one.
    EXPECT_EQ(VariantText(QVariant(QMetaType::fromType<QDateTime>())), QString());
    EXPECT_EQ(VariantText(1234), QStringLiteral("1234"));
    // The sum is 0.30000000000000004 as a double; the text must not show that tail.
    EXPECT_EQ(VariantText(0.1 + 0.2), QStringLiteral("0.3"));
    const QDateTime day(QDate(2024, 2, 29), QTime(0, 0));
    // A time of midnight is left out, so a plain date shows no 00:00:00.
    EXPECT_EQ(VariantText(day), QLocale().toString(day.date(), QLocale::ShortFormat));
    // The date part depends on the locale, so just the time at the end is compared.
    EXPECT_TRUE(VariantText(QDateTime(QDate(2024, 2, 29), QTime(4, 5, 6))).endsWith(QStringLiteral(" 04:05:06")));
}

TAVREL_DB_TEST_SUITE(ListRowsTest);

} // namespace
