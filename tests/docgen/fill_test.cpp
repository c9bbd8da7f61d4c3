// Filling templates from the database on both backends: variables,
// selections and functions in labels and cells, insertion rows, repeat
// suppression, conversion failures, the large-selection question and
// stored procedures.

#include "doctemplate.h"

#include "docgen/docbuilder.h"
#include "docgen/dm.h"
#include "docgen/moneywords.h"
#include "docgen/paginator.h"
#include "docgen/plaxcell.h"
#include "docgen/plaxlabel.h"
#include "docgen/plaxtable.h"

#include "dbtest.h"

#include "db/odbcstatement.h"

#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace doctest;

namespace {

// Stands in for the user during a build. It keeps the text of each question and warning for the
// test to inspect and drops the first argument of both calls.
class TestMonitor : public TDocMonitor
{
public:
    // Builds go ahead by default. A test sets this to false to refuse a question.
    bool answer = true;
    QStringList questions;
    QStringList warnings;
    bool confirm(const QString &, const QString &question) override
    {
        questions << question;
        return answer;
    }
    void warning(const QString &, const QString &text) override { warnings << text; }
};

// Fixture for the fill tests. A test registers SQL in m_sql or a callback in m_host, describes a
// template, calls build() and then reads the cells and labels of m_builder.sheet(). The set-up
// statements and the builds share the builder's connection.
class FillTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure inside the base SetUp() returns only from that function, so it
        // has to be checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_dir.isValid());
        m_builder.connectTo(connectionString());
        m_builder.setMonitor(&m_monitor);
        // The price column is text, so a row can hold a price that is no number. The conversion is
        // then left to the builder, which is what the conversion test needs.
        exec(QStringLiteral("CREATE TABLE goods (id INTEGER, name VARCHAR(100), grp VARCHAR(20), price VARCHAR(40), "
                            "made DATE)"));
        // Both hooks look into the fixture when they are called, not when they are set. A test can
        // therefore replace m_sql entries or m_host between two builds without setting the hooks
        // again. A name absent from m_sql yields an empty string.
        TQueryHooks hooks;
        hooks.BuilderSql = [this](const QString &name, QString *) { return m_sql.value(name); };
        hooks.ExecuteQuery = [this](const QString &name, TVarList &vars) {
            // Most tests leave m_host unset, and calling an empty std::function would throw.
            if (m_host)
                m_host(name, vars);
        };
        m_builder.setHooks(hooks);
    }

    // Runs one statement on the builder's own connection, so that later builds work with the same
    // session and data.
    void exec(const QString &sql)
    {
        TODBCStatement s;
        s.setODBCConnection(&m_builder.connection());
        s.setExecuteMethod(emExecDirect);
        s.setSQLText(sql);
        s.ExecSQL();
    }

    // Each row lists name, group, price and date, and may stop early. Ids start at 1 on each call,
    // so ORDER BY id gives the rows in list order. The texts go between SQL quotes as they are and
    // must hold no apostrophe.
    void addGoods(const QList<QStringList> &rows)
    {
        int id = 0;
        for (const QStringList &r : rows) {
            // The id fills %1 first. The four-string arg() then replaces the other markers in a
            // single pass, so a percent sign in one value is not taken for a marker.
            exec(QStringLiteral("INSERT INTO goods (id, name, grp, price, made) VALUES (%1, '%2', '%3', %4, %5)")
                     .arg(++id)
                     .arg(r.value(0), r.value(1), r.value(2).isEmpty() ? QStringLiteral("NULL") : u'\'' + r[2] + u'\'',
                          r.value(3).isEmpty() ? QStringLiteral("NULL") : u'\'' + r[3] + u'\''));
        }
    }

    // Writes the template to a file and builds from that file. The same path is overwritten each
    // time, so a test may change the template and build again.
    TDocStep build(const TTemplateData &t, const QStringList &params = {})
    {
        const QString path = m_dir.filePath(QStringLiteral("t.tpl"));
        // This must be EXPECT, because the ASSERT macros return without a value and cannot be used
        // in a function that returns a TDocStep.
        EXPECT_TRUE(writeTemplate(path, t));
        return m_builder.buildFromTemplate(path, params);
    }

    // Collects the texts of one column from top to bottom, heading rows included. Note that cell()
    // takes the column before the row.
    QStringList column(const TPlaxTable &t, int col) const
    {
        QStringList texts;
        for (int r = 0; r < t.rowCount(); ++r)
            texts << t.cell(col, r)->Text;
        return texts;
    }

    // The goods as a builder query: name, group, price as money, date.
    TQue goodsQuery(const QString &sql = QStringLiteral("SELECT name, grp, price, made FROM goods ORDER BY id"))
    {
        // The SQL is stored under the same key that the query below carries as its text. The
        // BuilderSql hook looks it up by that key during the build.
        m_sql.insert(QStringLiteral("goods"), sql);
        // In these tests, -1 goes with queries whose SQL comes from the hook, 0 with queries whose
        // values m_host supplies, and 1 with stored procedures.
        return query(QStringLiteral("Товары"), -1, QStringLiteral("goods"),
                     {out(QStringLiteral("Имя"), QStringLiteral("name"), vtString),
                      out(QStringLiteral("Группа"), QStringLiteral("grp"), vtString),
                      out(QStringLiteral("Цена"), QStringLiteral("price"), vtNumber),
                      out(QStringLiteral("Дата"), QStringLiteral("made"), vtDate)});
    }

    // Holds the template file and removes the folder when the fixture is destroyed.
    QTemporaryDir m_dir;
    TDocBuilder m_builder;
    TestMonitor m_monitor;
    // SQL text by the name a query refers to it with.
    QHash<QString, QString> m_sql;
    // Fills the output values of a query in place of the database. It receives the query's name
    // and its variable list.
    std::function<void(const QString &, TVarList &)> m_host;
};

TEST_P(FillTest, VariablesSelectionsAndFunctionsFillLabelsAndAGrowingTable)
{
    // The third name contains the braces of a real template variable, so a second round of
    // substitution over filled values would show up in the result.
    addGoods({{u"Болт"_qs, u"А"_qs, u"1234.5"_qs, u"2001-01-05"_qs},
              {u"Гайка"_qs, u"А"_qs, u"10"_qs, u"2001-02-03"_qs},
              {u"Шайба {Заказчик}"_qs, u"Б"_qs, u"0.25"_qs, u"2001-03-04"_qs}});
    TTemplateData t;
    t.Vars.add(var(u"Заказчик"_qs, vtString));
    t.Vars.add(var(u"Срок"_qs, vtDate));
    t.Queries << goodsQuery();
    t.Page.Components << label(1, {0, 0}, u"Заказчик: {Заказчик}, срок {Срок}; строк {Количество_строк(Товары)}"_qs);
    // The last argument is the number of the insertion row, counted from one. Here it is the
    // second row, between the heading and the totals.
    t.Page.Components << table(2, {1, 1},
                               {{u"№"_qs, u"Имя"_qs, u"Цена"_qs, u"Дата"_qs},
                                {u"{Нумерация_выборки(1,1)}"_qs, u"{ Товары . Имя }"_qs, u"{Товары.Цена}"_qs,
                                 u"{Товары.Дата}"_qs},
                                {QString(), u"Итого"_qs, u"{Сумма(Товары.Цена)}"_qs, u"{Неизвестно()}"_qs}},
                               2);
    t.Page.Components << label(3, {2, 1}, u"{сумма_прописью(Товары.Цена)}"_qs);

    // A third parameter has no variable and is ignored.
    ASSERT_TRUE(build(t, {u"ООО «Ромашка»"_qs, u"2001-01-31"_qs, u"лишний"_qs}));
    ASSERT_TRUE(m_builder.complete());
    TWorkPlace &sheet = m_builder.sheet();
    ASSERT_EQ(sheet.labels().size(), 2);
    ASSERT_EQ(sheet.tables().size(), 1);
    EXPECT_EQ(sheet.labels()[0]->str(), u"Заказчик: ООО «Ромашка», срок 31.01.2001; строк 3"_qs);
    const TPlaxTable &tab = *sheet.tables()[0];
    // The heading and totals rows stay, and the single insertion row becomes three, one per item:
    // 1 + 3 + 1 = 5.
    ASSERT_EQ(tab.rowCount(), 5);
    EXPECT_EQ(column(tab, 0), (QStringList{u"№"_qs, u"1"_qs, u"2"_qs, u"3"_qs, QString()}));
    // Braces inside a value stay as typed.
    EXPECT_EQ(column(tab, 1), (QStringList{u"Имя"_qs, u"Болт"_qs, u"Гайка"_qs, u"Шайба {Заказчик}"_qs, u"Итого"_qs}));
    // Money is shown with a dot between thousands and an equals sign before two decimals, so
    // 1234.5 becomes 1.234=50. The total is 1234.5 + 10 + 0.25 = 1244.75.
    EXPECT_EQ(column(tab, 2), (QStringList{u"Цена"_qs, u"1.234=50"_qs, u"10=00"_qs, u"0=25"_qs, u"1.244=75"_qs}));
    EXPECT_EQ(column(tab, 3).mid(1, 3), (QStringList{u"05.01.2001"_qs, u"03.02.2001"_qs, u"04.03.2001"_qs}));
    // An unknown function puts the not-found text in its cell, and the build still completes.
    EXPECT_EQ(tab.cell(3, 4)->Text, TDM::notFoundText());
    // Only the last appended row keeps the template's bottom frame.
    EXPECT_EQ(tab.cell(1, 1)->FrameBottom, 0);
    EXPECT_EQ(tab.cell(1, 3)->FrameBottom, 2);
    EXPECT_FALSE(tab.HasInsertRow);
    // The label below follows the grown table.
    EXPECT_EQ(sheet.labels()[1]->GridTop, tab.bottomRow() + 1);
    EXPECT_EQ(sheet.labels()[1]->str(), amountInWords(u"1244.75", ctRUB, true));
}

// Two tables draw on the same selection, and each must show the first row of both groups.
TEST_P(FillTest, RepeatModeOneBlanksRepeatsAndStartsAfreshInEachTable)
{
    addGoods({{u"a"_qs, u"A"_qs}, {u"b"_qs, u"A"_qs}, {u"c"_qs, u"B"_qs}, {u"d"_qs, u"B"_qs}});
    TTemplateData t;
    t.Queries << goodsQuery();
    for (int n = 1; n <= 2; ++n) {
        TTableData tab = table(n, {n - 1, 1}, {{u"Группа"_qs, u"Имя"_qs}, {u"{Товары.Группа}"_qs, u"{Товары.Имя}"_qs}}, 2);
        // Cells is a flat list, row by row. With two columns, index 2 is the first cell of the
        // second row, the one holding the group field.
        tab.Cells[2].RepeatMode = 1;
        t.Page.Components << tab;
    }
    ASSERT_TRUE(build(t));
    for (TPlaxTable *tab : m_builder.sheet().tables()) {
        EXPECT_EQ(column(*tab, 0), (QStringList{u"Группа"_qs, u"A"_qs, QString(), u"B"_qs, QString()}));
        // A blanked cell also loses its top frame, so rows 1 and 2 look like one tall cell. Row 3
        // starts group B and keeps the frame.
        EXPECT_EQ(tab->cell(0, 2)->FrameTop, 0);
        EXPECT_EQ(tab->cell(0, 3)->FrameTop, 2);
        EXPECT_EQ(tab->cell(0, 4)->FrameTop, 0);
    }
}

TEST_P(FillTest, RepeatBlankedValuesShowAgainAtPageTops)
{
    // Produces 200 rows in groups of five through integer division: x from 1 to 5 gives Г0, 6 to
    // 10 gives Г1, and so on.
    m_sql.insert(u"n"_qs, u"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 200) "
                          "SELECT x, 'Г' || ((x - 1) / 5) AS g FROM n ORDER BY x"_qs);
    TTemplateData t;
    t.Queries << query(u"Q"_qs, -1, u"n"_qs, {out(u"x"_qs, u"x"_qs, vtInteger), out(u"g"_qs, u"g"_qs, vtString)});
    TTableData tab = table(1, {0, 0}, {{u"Группа"_qs, u"№"_qs}, {u"{Q.g}"_qs, u"{Q.x}"_qs}}, 2);
    tab.RepeatHeader = true;
    tab.Cells[2].RepeatMode = 1;
    t.Page.Components << tab;
    ASSERT_TRUE(build(t));
    const TPlaxTable &sheet = *m_builder.sheet().tables()[0];
    EXPECT_EQ(sheet.cell(0, 2)->Text, QString()); // blanked on the sheet
    TDocPages pages;
    // The paginator is given the queries and variables along with the sheet, whose own cells no
    // longer hold the blanked text.
    TPaginator paginator(m_builder.sheet(), m_builder.lists().Queries, m_builder.lists().Vars);
    ASSERT_TRUE(paginator.paginate(pages));
    ASSERT_GT(pages.count(), 2);
    int blankTops = 0;
    for (TWorkPlace *page : pages.pages()) {
        const TPlaxTable &piece = *page->tables()[0];
        EXPECT_EQ(piece.cell(0, 0)->Text, u"Группа"_qs);
        // Row 0 of each piece is the repeated heading, so row 1 is the first data row. Its number
        // identifies the source row and hence the expected group: a page starting at 43 must show
        // Г8, since 42 / 5 is 8.
        const int x = piece.cell(1, 1)->Text.toInt();
        EXPECT_EQ(piece.cell(0, 1)->Text, QStringLiteral("Г%1").arg((x - 1) / 5)) << "row " << x;
        // With one heading row on the sheet, item x sits in sheet row x. The count shows that the
        // loop met pages starting in the middle of a group; without any, the group check would
        // prove nothing about restoring.
        blankTops += sheet.cell(0, x)->Text.isEmpty();
    }
    EXPECT_GT(blankTops, 0); // some page tops were blanked on the sheet
}

// The middle price is a word, so it cannot become a number. Its row must stay, or the prices after
// it would move up against the names.
TEST_P(FillTest, AValueThatDoesNotConvertLeavesAnEmptyCellInItsRow)
{
    addGoods({{u"a"_qs, u"A"_qs, u"12.5"_qs}, {u"b"_qs, u"A"_qs, u"много"_qs}, {u"c"_qs, u"B"_qs, u"7"_qs}});
    TTemplateData t;
    t.Queries << goodsQuery();
    t.Page.Components << table(1, {0, 0}, {{u"{Товары.Имя}"_qs, u"{Товары.Цена}"_qs}}, 1);
    ASSERT_TRUE(build(t));
    const TPlaxTable &tab = *m_builder.sheet().tables()[0];
    EXPECT_EQ(column(tab, 0), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
    EXPECT_EQ(column(tab, 1), (QStringList{u"12=50"_qs, QString(), u"7=00"_qs}));
}

TEST_P(FillTest, TheLongestSelectionOfAnInsertionRowSetsItsRows)
{
    TTemplateData t;
    t.Queries << query(u"A"_qs, 0, QString(), {out(u"v"_qs, QString(), vtString)});
    t.Queries << query(u"B"_qs, 0, QString(), {out(u"v"_qs, QString(), vtString)});
    t.Queries << query(u"C"_qs, 0, QString(), {out(u"v"_qs, QString(), vtString)});
    m_host = [](const QString &name, TVarList &vars) {
        // A gives five values, B seven and C one. The queries carry no SQL, so these lists are
        // their whole content.
        const int n = name == u"A" ? 5 : name == u"B" ? 7 : 1;
        for (int i = 1; i <= n; ++i)
            vars[0].Values << name + QString::number(i);
    };
    t.Page.Components << table(1, {0, 0}, {{u"{A.v}"_qs, u"{B.v}"_qs}}, 1);
    t.Page.Components << table(2, {1, 1}, {{u"{C.v}"_qs, u"без выборки"_qs}}, 1);
    // Row numbering alone refers to no selection, so the insertion row has nothing to grow by and
    // stays a single row.
    t.Page.Components << table(3, {2, 1}, {{u"{Нумерация_выборки(1,1)}"_qs}}, 1);
    ASSERT_TRUE(build(t));
    const QList<TPlaxTable *> tabs = m_builder.sheet().tables();
    // The table takes seven rows from B, and A's column is left empty once its five values run
    // out.
    EXPECT_EQ(column(*tabs[0], 0), (QStringList{u"A1"_qs, u"A2"_qs, u"A3"_qs, u"A4"_qs, u"A5"_qs, QString(), QString()}));
    EXPECT_EQ(column(*tabs[0], 1).last(), u"B7"_qs);
    EXPECT_EQ(tabs[1]->rowCount(), 1);
    EXPECT_EQ(tabs[2]->rowCount(), 1);
}

TEST_P(FillTest, StylesNamedInValuesRestyleCells)
{
    TTemplateData t;
    TStyle bold;
    bold.Name = u"Жирный"_qs;
    bold.Font.bold = true;
    bold.Alignment = 2;
    t.Styles << bold;
    t.Queries << query(u"Список"_qs, 0, QString(), {out(u"Имя"_qs, QString(), vtString), out(u"Кол"_qs, QString(), vtString)});
    m_host = [](const QString &name, TVarList &vars) {
        if (name != u"Список")
            return;
        // A style name between @ signs at the start of a value applies to its cell and is removed
        // from the text. With ALL@ after it, the style reaches further along the row.
        vars.find(u"Имя"_qs)->Values = QStringList{u"@Жирный@Детали"_qs, u"Болт"_qs, u"@Жирный@ALL@Итог"_qs};
        // No style named x exists in the template, yet the prefix is still removed and 5 remains.
        vars.find(u"Кол"_qs)->Values = QStringList{QString(), u"2"_qs, u"@x@5"_qs};
        // A name the template lacks is reported once, however often asked.
        EXPECT_EQ(vars.find(u"Нет"_qs), nullptr);
        EXPECT_EQ(vars.find(u"Нет"_qs), nullptr);
    };
    t.Page.Components << table(1, {0, 0}, {{u"{Список.Имя}"_qs, u"{Список.Кол}"_qs}}, 1);
    ASSERT_TRUE(build(t));
    const TPlaxTable &tab = *m_builder.sheet().tables()[0];
    EXPECT_EQ(column(tab, 0), (QStringList{u"Детали"_qs, u"Болт"_qs, u"Итог"_qs}));
    EXPECT_EQ(column(tab, 1), (QStringList{QString(), u"2"_qs, u"5"_qs}));
    EXPECT_TRUE(tab.cell(0, 0)->Font.bold);
    EXPECT_EQ(tab.cell(0, 0)->Alignment, 2);
    // A style holds for the value that names it and does not carry over to the next row.
    EXPECT_FALSE(tab.cell(0, 1)->Font.bold);
    EXPECT_TRUE(tab.cell(1, 2)->Font.bold); // "ALL" restyles the rest of the row
    EXPECT_EQ(m_builder.missing().names(), QStringList{u"Нет"_qs});
}

TEST_P(FillTest, LargeSelectionsAskFirstAndNoLeavesNoDocument)
{
    // Counts from 1 up to the number put in for %1, which gives a selection of exactly that size
    // without filling a table.
    const QString rows = QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                                        "SELECT x FROM n");
    TTemplateData t;
    t.Queries << query(u"Числа"_qs, -1, u"n"_qs, {out(u"x"_qs, u"x"_qs, vtInteger)});
    t.Page.Components << table(1, {0, 0}, {{u"{Числа.x}"_qs}}, 1);

    // Together with the next build this pins the limit: 1000 rows are inserted without asking,
    // 1001 raise the question.
    m_sql.insert(u"n"_qs, rows.arg(1000));
    ASSERT_TRUE(build(t));
    EXPECT_TRUE(m_monitor.questions.isEmpty());
    EXPECT_EQ(m_builder.sheet().tables()[0]->rowCount(), 1000);

    m_sql.insert(u"n"_qs, rows.arg(1001));
    m_monitor.answer = false;
    const TDocStep step = build(t);
    // A refusal has its own state, distinct from Failed.
    EXPECT_EQ(step.state, TDocStep::Declined);
    ASSERT_EQ(m_monitor.questions.size(), 1);
    EXPECT_EQ(m_monitor.questions[0], TQueryRunner::largeSelectionQuestion(1001));
    EXPECT_FALSE(m_builder.complete());
    // The earlier build left a table of 1000 rows on this sheet, so the check also shows that a
    // declined build does not leave the old document behind.
    EXPECT_TRUE(m_builder.sheet().components().isEmpty());
}

// One line, and the count with the word form it takes.
TEST(LargeSelectionQuestion, CountsTakeTheirWordForm)
{
    EXPECT_EQ(TQueryRunner::largeSelectionQuestion(1001),
              u"Выборка, вставляемая в таблицу, содержит 1001 строку. Операция может занять много времени. "
              "Хотите продолжить?"_qs);
    // The form follows the last digit: 1 takes строку, 2 to 4 take строки, the rest строк. Numbers
    // ending in 11 to 14 take строк regardless, hence 1011, 1012 and 100111 beside 1021.
    const struct
    {
        int rows;
        const char *words;
    } cases[] = {{1002, "1002 строки"}, {1004, "1004 строки"}, {1005, "1005 строк"}, {1011, "1011 строк"},
                 {1012, "1012 строк"},  {1021, "1021 строку"}, {1100, "1100 строк"}, {47744, "47744 строки"},
                 {100111, "100111 строк"}};
    // The words before and after are part of the search. Looking for "1005 строк" alone would also
    // accept строку or строки, which begin the same way.
    for (const auto &c : cases)
        EXPECT_TRUE(TQueryRunner::largeSelectionQuestion(c.rows).contains(
            u"содержит "_qs + QString::fromUtf8(c.words) + u". Операция"_qs))
            << c.rows;
}

TEST_P(FillTest, ABatchGivesTheRowsOfItsFirstResultWithColumns)
{
    TTemplateData t;
    t.Queries << query(u"Б"_qs, -1, u"batch"_qs, {out(u"x"_qs, u"x"_qs, vtInteger)});
    t.Page.Components << table(1, {0, 0}, {{u"{Б.x}"_qs}}, 1);
    // CREATE and INSERT return no columns, so they are passed over and the closing SELECT supplies
    // 7 and 8.
    m_sql.insert(u"batch"_qs, u"CREATE TEMPORARY TABLE tmp_x (x INTEGER);\r\nINSERT INTO tmp_x (x) VALUES (7);\r\n"
                              "INSERT INTO tmp_x (x) VALUES (8);\r\nSELECT x FROM tmp_x ORDER BY x"_qs);
    ASSERT_TRUE(build(t));
    EXPECT_EQ(column(*m_builder.sheet().tables()[0], 0), (QStringList{u"7"_qs, u"8"_qs}));

    // The first statement with rows gives them, however many follow; those
    // after it still run.
    m_sql.insert(u"batch"_qs, u"CREATE TEMPORARY TABLE tmp_z (x INTEGER);\r\nINSERT INTO tmp_z (x) VALUES (5);\r\n"
                              "SELECT x FROM tmp_z;\r\nINSERT INTO tmp_z (x) VALUES (6);\r\nSELECT 99 AS x"_qs);
    ASSERT_TRUE(build(t));
    EXPECT_EQ(column(*m_builder.sheet().tables()[0], 0), (QStringList{u"5"_qs}));
    // A temporary table is visible only to the connection that created it, so the count has to run
    // on the builder's.
    TODBCStatement count;
    count.setODBCConnection(&m_builder.connection());
    count.setSQLText(u"SELECT COUNT(*) FROM tmp_z"_qs);
    count.Open();
    count.First();
    // One row was inserted before the SELECT that fed the table and one after it. A count of 2
    // shows that the batch ran on past its first result.
    EXPECT_EQ(count.Fields(0)->AsInteger(), 2);
    count.Close();

    // A batch without any result is an error, not an empty table.
    m_sql.insert(u"batch"_qs, u"CREATE TEMPORARY TABLE tmp_y (x INTEGER);\r\nINSERT INTO tmp_y (x) VALUES (1)"_qs);
    const TDocStep step = build(t);
    EXPECT_EQ(step.state, TDocStep::Failed);
    EXPECT_TRUE(step.message.contains(u"не вернул выборки"_qs)) << step.message.toStdString();
}

// Parameters reach a builder query as typed, blanks and all.
TEST_P(FillTest, BuilderParametersKeepTheirBlanks)
{
    TTemplateData t;
    t.Vars.add(var(u"Текст"_qs, vtString));
    t.Queries << query(u"Э"_qs, -1, u"echo"_qs, {out(u"v"_qs, u"v"_qs, vtString)},
                       {in(u"t"_qs, u"Текст"_qs, vtString)});
    // The square brackets make leading and trailing blanks visible in the expected text.
    t.Page.Components << table(1, {0, 0}, {{u"[{Э.v}]"_qs}}, 1);
    // @t@ marks the place of the input parameter t, which the query ties to the template variable
    // Текст.
    m_sql.insert(u"echo"_qs, u"SELECT @t@ AS v"_qs);
    ASSERT_TRUE(build(t, {u"  два  пробела  "_qs}));
    EXPECT_EQ(column(*m_builder.sheet().tables()[0], 0), (QStringList{u"[  два  пробела  ]"_qs}));
}

// A date variable whose value is no date stops the build with the
// conversion error; it is no missing field.
TEST_P(FillTest, ADateVariableThatIsNoDateStopsTheBuild)
{
    TTemplateData t;
    t.Vars.add(var(u"Срок"_qs, vtDate));
    t.Page.Components << label(1, {0, 0}, u"Срок: {Срок}"_qs);
    t.Page.Components << table(2, {1, 1}, {{u"до {Срок}"_qs}});
    // A good date first: it proves the template works and puts a document on the sheet, which the
    // failed build below must clear.
    ASSERT_TRUE(build(t, {u"05.01.2001"_qs}));
    EXPECT_EQ(m_builder.sheet().labels()[0]->str(), u"Срок: 05.01.2001"_qs);

    // The text has the form of a date, but February has no 31st day, so the calendar has to be
    // checked and not just the pattern.
    const TDocStep step = build(t, {u"31.02.2001"_qs});
    EXPECT_EQ(step.state, TDocStep::Failed);
    EXPECT_EQ(step.message, u"'31.02.2001' is not a valid date"_qs);
    EXPECT_FALSE(m_builder.complete());
    EXPECT_TRUE(m_builder.sheet().components().isEmpty());
    // A failed conversion must not be recorded among the names that were not found.
    EXPECT_TRUE(m_builder.missing().names().isEmpty());

    // Only in the table: the build stops there too.
    t.Page.Components = {table(1, {0, 0}, {{u"до {Срок}"_qs}})};
    // Here the month is out of range. With no label in the template, the error can only come from
    // filling the table cell.
    EXPECT_EQ(build(t, {u"1.13.2001"_qs}).message, u"'1.13.2001' is not a valid date"_qs);
    EXPECT_TRUE(m_builder.sheet().components().isEmpty());
}

TEST_P(FillTest, StoredProceduresRunOnPostgreSQLAndAreRefusedOnSQLite)
{
    // The storage table links the name a template uses to the name of the database function. All
    // three entries are found by the first; only the second differs in form.
    exec(u"INSERT INTO storage (rus_name, eng_name) VALUES ('Отбор', 'tavrel_pick')"_qs);
    exec(u"INSERT INTO storage (rus_name, eng_name) VALUES ('С пробелом', 'tavrel pick')"_qs);
    // The doubled apostrophe is SQL escaping, so the stored function name contains a single one.
    exec(u"INSERT INTO storage (rus_name, eng_name) VALUES ('С кавычкой', 'tavrel_pick''x')"_qs);
    // Returns n rows. Row g holds g itself, the text followed by # and g, and the date moved on by
    // g days, so each output depends on a different input.
    if (backend() == TDbBackend::PostgreSQL)
        exec(u"CREATE FUNCTION tavrel_pick(n integer, t varchar, d date) RETURNS TABLE(k integer, s varchar, "
             "w date) AS $$ SELECT g, t || '#' || g, d + g FROM generate_series(1, n) AS g $$ LANGUAGE sql"_qs);
    TTemplateData t;
    t.Vars.add(var(u"Сколько"_qs, vtInteger));
    t.Vars.add(var(u"Текст"_qs, vtString));
    t.Vars.add(var(u"С"_qs, vtDate));
    // The inputs are listed in the order of the function's arguments: number, text, date.
    const QList<TVar> ins{in(u"n"_qs, u"Сколько"_qs, vtInteger), in(u"t"_qs, u"Текст"_qs, vtString),
                          in(u"d"_qs, u"С"_qs, vtDate)};
    const QList<TVar> outs{out(u"k"_qs, u"k"_qs, vtInteger), out(u"s"_qs, u"s"_qs, vtString),
                           out(u"w"_qs, u"w"_qs, vtDate)};
    t.Queries << query(u"П"_qs, 1, u"Отбор"_qs, outs, ins);
    t.Page.Components << table(1, {0, 0}, {{u"{П.k}"_qs, u"{П.s}"_qs, u"{П.w}"_qs}}, 1);
    // The apostrophe in the text must arrive in the function unchanged, and the late December date
    // makes the result cross into a new year.
    const QStringList params{u"2"_qs, u"О'Брайен"_qs, u"30.12.2001"_qs};

    TDocStep step = build(t, params);
    // SQLite has no stored procedures, so the build must fail with a message saying so. The rest
    // of the test applies to PostgreSQL.
    if (backend() == TDbBackend::SQLite) {
        EXPECT_EQ(step.state, TDocStep::Failed);
        EXPECT_TRUE(step.message.contains(u"хранимых процедур нет"_qs)) << step.message.toStdString();
        return;
    }
    ASSERT_TRUE(step) << step.message.toStdString();
    const TPlaxTable &tab = *m_builder.sheet().tables()[0];
    EXPECT_EQ(column(tab, 0), (QStringList{u"1"_qs, u"2"_qs}));
    EXPECT_EQ(column(tab, 1), (QStringList{u"О'Брайен#1"_qs, u"О'Брайен#2"_qs}));
    // 30.12.2001 plus one and two days.
    EXPECT_EQ(column(tab, 2), (QStringList{u"31.12.2001"_qs, u"01.01.2002"_qs}));

    // An integer parameter that is no numeral is refused before anything runs.
    step = build(t, {u"2; DROP TABLE goods"_qs, u"x"_qs, u"30.12.2001"_qs});
    // The first parameter begins with a digit but goes on with other text. It must be rejected as
    // a whole, not cut down to 2.
    EXPECT_EQ(step.state, TDocStep::Failed);
    EXPECT_TRUE(step.message.contains(u"недопустимое значение"_qs)) << step.message.toStdString();

    // Both names have an entry in storage, so the refusal concerns the function name found there:
    // one contains a blank, the other an apostrophe.
    for (const QString &name : {u"С пробелом"_qs, u"С кавычкой"_qs}) {
        t.Queries[0].Text = name;
        step = build(t, params);
        EXPECT_EQ(step.state, TDocStep::Failed);
        EXPECT_TRUE(step.message.contains(u"недопустимо"_qs)) << step.message.toStdString();
    }
    // Queries the table that the rejected parameter text named, after all the refused builds.
    exec(u"SELECT count(*) FROM goods"_qs);
}

// TEST_P only defines the test bodies; they run once the suite is instantiated with its
// parameters.
TAVREL_DB_TEST_SUITE(FillTest);

} // namespace
