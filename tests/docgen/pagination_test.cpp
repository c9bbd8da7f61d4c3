// Pagination of filled documents without a database: host queries give the
// selections, the builder fills the sheet, the paginator cuts it into A4
// pages at 600 dpi, and PDF output is read back.

#include "doctemplate.h"

#include "docgen/docbuilder.h"
#include "docgen/paginator.h"
#include "docgen/pdfexport.h"
#include "docgen/plaxcell.h"
#include "docgen/plaxlabel.h"
#include "docgen/plaxtable.h"
#include "docgen/workplace.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <climits>

#include <gtest/gtest.h>

using namespace doctest;

namespace {

// Carries a template through file, builder and paginator. The query hook reads the values while
// the document is built, so setRows() has to come before run().
class PaginationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        TQueryHooks hooks;
        // Stands in for the database: each output variable gets the list stored under its own
        // name, and a name without a list gets an empty one.
        hooks.ExecuteQuery = [this](const QString &, TVarList &vars) {
            for (TVar &v : vars)
                v.Values = m_values.value(v.Name);
        };
        m_builder.setHooks(hooks);
    }

    // Rows 1..n in "Номер" and groups of three equal values in "Группа".
    void setRows(int n)
    {
        // Whole division makes the groups: rows 1 to 3 get "Г0", rows 4 to 6 "Г1". A later call
        // replaces both lists, so a test can run again with another length.
        QStringList numbers, groups;
        for (int i = 1; i <= n; ++i) {
            numbers << QString::number(i);
            groups << QStringLiteral("Г%1").arg((i - 1) / 3);
        }
        m_values.insert(u"Номер"_qs, numbers);
        m_values.insert(u"Группа"_qs, groups);
    }

    TTemplateData listTemplate(bool repeatHeader)
    {
        TTemplateData t;
        t.Queries << query(u"Q"_qs, 0, QString(),
                           {out(u"Номер"_qs, QString(), vtInteger), out(u"Группа"_qs, QString(), vtString)});
        THeaderFooterData &hf = t.Page.HeaderFooter;
        hf.HeaderText = u"Шапка {Нумерация_страниц(1,1)}"_qs;
        hf.HeaderRows = 1;
        hf.FooterText = u"Страница {Нумерация_страниц(1,1)} из {Количество_страниц()}"_qs;
        hf.FooterRows = 1;
        TTableData tab = table(1, {0, 0}, {{u"Номер"_qs, u"Группа"_qs}, {u"{Q.Номер}"_qs, u"{Q.Группа}"_qs}}, 2, 6);
        tab.RepeatHeader = repeatHeader;
        // The last of the four cells is the group value in the data row. With this mode the sheet
        // blanks a value that repeats the one above it.
        tab.Cells[3].RepeatMode = 1;
        t.Page.Components << tab;
        return t;
    }

    // A failed ASSERT here leaves only this helper, not the calling test. Each run writes over the
    // same template file and fills m_pages anew.
    void run(const TTemplateData &t)
    {
        const QString path = m_dir.filePath(u"t.tpl"_qs);
        ASSERT_TRUE(writeTemplate(path, t));
        const TDocStep built = m_builder.buildFromTemplate(path, {});
        ASSERT_TRUE(built) << built.message.toStdString();
        // The paginator works on the builder's sheet and lists, so the build must have succeeded
        // first. The same lists serve the substitution in the header and footer.
        TPaginator p(m_builder.sheet(), m_builder.lists().Queries, m_builder.lists().Vars);
        ASSERT_TRUE(p.paginate(m_pages));
    }

    QList<TPlaxTable *> tablesOf(int page) const { return m_pages.page(page)->tables(); }

    QTemporaryDir m_dir;
    TDocBuilder m_builder;
    TDocPages m_pages;
    QHash<QString, QStringList> m_values;
};

TEST_F(PaginationTest, LongTablesRepeatTheirHeaderAndShowBlankedValuesAgainAtPageTops)
{
    setRows(200);
    run(listTemplate(true));
    ASSERT_GT(m_pages.count(), 2);
    // Counts the data rows of the pages already seen, so the next page must begin with the number
    // after it.
    int dataRows = 0;
    for (int p = 0; p < m_pages.count(); ++p) {
        ASSERT_EQ(tablesOf(p).size(), 1) << p;
        const TPlaxTable &t = *tablesOf(p)[0];
        EXPECT_EQ(t.cell(0, 0)->Text, u"Номер"_qs) << "page " << p + 1;
        EXPECT_EQ(t.GridTop, 0);
        // The first data row of a page shows its group even where the sheet
        // blanked it as a repeat of the row above.
        const int first = t.cell(0, 1)->Text.toInt();
        // The expected group is worked out from the row number as in setRows(): a page that begins
        // with row 36 must show (36 - 1) / 3 = 11, "Г11".
        EXPECT_EQ(t.cell(1, 1)->Text, QStringLiteral("Г%1").arg((first - 1) / 3)) << "page " << p + 1;
        // Together with the final total this shows that no row is lost or doubled at a page break.
        EXPECT_EQ(first, dataRows + 1);
        // The repeated header is one row of each piece and is not data.
        dataRows += t.rowCount() - 1;
        EXPECT_LT(t.bottomRow(), m_pages.page(p)->netHeight() + 1);
        // The loop index is zero-based, the printed number is not. The total has to be known even
        // for the footer of the first page.
        EXPECT_EQ(m_pages.page(p)->footerStr(), QStringLiteral("Страница %1 из %2").arg(p + 1).arg(m_pages.count()));
        EXPECT_EQ(m_pages.page(p)->headerStr(), QStringLiteral("Шапка %1").arg(p + 1));
    }
    EXPECT_EQ(dataRows, 200);
}

TEST_F(PaginationTest, WithoutRepeatHeaderContinuationPiecesBeginWithData)
{
    setRows(200);
    run(listTemplate(false));
    ASSERT_GT(m_pages.count(), 1);
    EXPECT_EQ(tablesOf(0)[0]->cell(0, 0)->Text, u"Номер"_qs);
    // The second piece has a data row in the place where the header would be repeated.
    EXPECT_NE(tablesOf(1)[0]->cell(0, 0)->Text, u"Номер"_qs);
}

TEST_F(PaginationTest, AShortDocumentIsOnePageAndHeaderFromPageTwoLeavesPageOneBare)
{
    setRows(3);
    TTemplateData t = listTemplate(true);
    t.Page.HeaderFooter.HeaderFromPage = 2;
    run(t);
    EXPECT_EQ(m_pages.count(), 1);
    EXPECT_EQ(m_pages.page(0)->headerStr(), QString());
    // The page gives up the header's rows too, not just its text.
    EXPECT_EQ(m_pages.page(0)->HeaderRows, 0);
    EXPECT_EQ(m_pages.page(0)->footerStr(), u"Страница 1 из 1"_qs);

    // The same template with more rows: the header that page one left out must now appear on page
    // two with that page's number.
    setRows(200);
    run(t);
    ASSERT_GT(m_pages.count(), 1);
    EXPECT_EQ(m_pages.page(1)->headerStr(), u"Шапка 2"_qs);
}

TEST_F(PaginationTest, ALabelThatReachesThePageBottomMovesToTheNextPage)
{
    TTemplateData t;
    // An empty page tells how many grid rows the body has. It needs a printer and a layout before
    // netHeight() can be used, and it has no bands, like the template here.
    TWorkPlace probe;
    probe.setPrinter(TPrinterInfo::forPdf());
    probe.layout();
    const int body = probe.netHeight();
    // The second label is anchored one row below this one: (body - 4) + 1 + 3 = body. Reaching the
    // limit exactly already counts as not fitting.
    t.Page.Components << label(1, {0, 0}, u"Верх"_qs, 10, body - 4);
    t.Page.Components << label(2, {1, 1}, u"Низ"_qs, 10, 3); // bottom = body: no room
    run(t);
    ASSERT_EQ(m_pages.count(), 2);
    ASSERT_EQ(m_pages.page(1)->labels().size(), 1);
    EXPECT_EQ(m_pages.page(1)->labels()[0]->str(), u"Низ"_qs);
    // On its new page the label starts at the top; the distance to the label above is not carried
    // over.
    EXPECT_EQ(m_pages.page(1)->labels()[0]->GridTop, 0);
}

TEST_F(PaginationTest, ABreakInsideTheHeaderBlockMovesTheTableToTheNextPage)
{
    setRows(30);
    TTemplateData t;
    t.Queries << query(u"Q"_qs, 0, QString(), {out(u"Номер"_qs, QString(), vtInteger)});
    TWorkPlace probe;
    probe.setPrinter(TPrinterInfo::forPdf());
    probe.layout();
    // Leaves three grid rows under the label, too few for the three header rows and a data row to
    // stay together.
    t.Page.Components << label(1, {0, 0}, u"Почти вся страница"_qs, 10, probe.netHeight() - 3);
    TTableData tab = table(2, {1, 0}, {{u"Шапка 1"_qs}, {u"Шапка 2"_qs}, {u"Шапка 3"_qs}, {u"{Q.Номер}"_qs}}, 4);
    tab.RepeatHeader = true;
    // The header bounds count from one: rows 1 to 3 are the header and row 4 is the data row. The
    // cell() calls below count from zero.
    tab.HeaderFirstRow = 1;
    tab.HeaderLastRow = 3;
    t.Page.Components << tab;
    run(t);
    ASSERT_EQ(m_pages.count(), 2);
    EXPECT_TRUE(m_pages.page(0)->tables().isEmpty());
    const TPlaxTable &moved = *m_pages.page(1)->tables()[0];
    // Three header rows and 30 data rows. The table moved whole, so the header stands in it once.
    EXPECT_EQ(moved.rowCount(), 33);
    EXPECT_EQ(moved.cell(0, 2)->Text, u"Шапка 3"_qs);
    EXPECT_EQ(moved.cell(0, 3)->Text, u"1"_qs);
}

// What a test compares of a printed page.
struct TPageFace
{
    int index = 0;
    QString header, footer;
    QStringList texts; // labels, then every cell of the tables, in order
    friend bool operator==(const TPageFace &, const TPageFace &) = default;
};

// GoogleTest finds this by its name and argument type and uses it for failure messages. The texts
// are cut to 80 characters to keep a failed comparison of whole documents readable.
void PrintTo(const TPageFace &f, std::ostream *os)
{
    *os << f.index << " " << f.footer.toStdString() << " [" << f.texts.join(u'|').left(80).toStdString() << "]";
}

// Copies the texts out of the page, so the result stays valid after the page is freed.
TPageFace faceOf(const TWorkPlace &page, int index)
{
    TPageFace f{index, page.headerStr(), page.footerStr(), {}};
    for (const TPlaxLabel *l : page.labels())
        f.texts << l->str();
    for (const TPlaxTable *t : page.tables())
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->colCount(); ++c)
                f.texts << t->cell(c, r)->Text;
    return f;
}

TEST_F(PaginationTest, PagesGoOutOneByOneAsTheWholeDocumentHasThem)
{
    setRows(200);
    TTemplateData t = listTemplate(true);
    // Anchored to the top of the body: it stands on the first page, which
    // must wait for it behind the long table.
    t.Page.Components << label(2, {0, 1}, u"Поверх первой"_qs);
    t.Page.Components << label(3, {2, 0}, u"Под ней"_qs);
    t.Page.Components << label(4, {1, 1}, u"После таблицы"_qs);
    run(t);
    ASSERT_GT(m_pages.count(), 3);
    QList<TPageFace> whole;
    for (int i = 0; i < m_pages.count(); ++i)
        whole << faceOf(*m_pages.page(i), i);
    // This label comes after the long table in the template but hangs under the one at the top of
    // the body, so it must be on the first page.
    EXPECT_TRUE(whole.first().texts.contains(u"Под ней"_qs));
    EXPECT_TRUE(whole.last().texts.contains(u"После таблицы"_qs));

    // Each page is freed as soon as it is out; the sanitizers watch that the
    // cutting never comes back to it.
    const auto cut = [&](int first, int last) {
        // Every call cuts with a new paginator over the same sheet, so one range cannot profit
        // from what another has worked out.
        QList<TPageFace> faces;
        TPaginator p(m_builder.sheet(), m_builder.lists().Queries, m_builder.lists().Vars);
        const TDocStep step = p.paginate(
            [&faces](std::unique_ptr<TWorkPlace> page, int index) {
                faces << faceOf(*page, index);
                return true;
            },
            first, last);
        EXPECT_TRUE(step);
        return faces;
    };
    // INT_MAX as the last page means up to the end of the document.
    EXPECT_EQ(cut(0, INT_MAX), whole);
    // Both bounds are included and count from zero, so 2 to 3 is two pages. The faces hold the
    // index as well, so a partial run must keep the page numbers of the whole document.
    EXPECT_EQ(cut(2, 3), whole.mid(2, 2));
    EXPECT_EQ(cut(int(whole.size()) - 1, INT_MAX), whole.mid(whole.size() - 1));
    // A start behind the last page is no error: the step succeeds and no page comes out.
    EXPECT_EQ(cut(int(whole.size()), INT_MAX), QList<TPageFace>());

    TPaginator counter(m_builder.sheet(), m_builder.lists().Queries, m_builder.lists().Vars);
    int count = 0;
    ASSERT_TRUE(counter.countPages(count));
    EXPECT_EQ(count, whole.size());
}

TEST_F(PaginationTest, AStopWhileTheFirstPageIsOutEndsTheCuttingThere)
{
    setRows(300);
    run(listTemplate(true));
    const int all = m_pages.count();
    ASSERT_GT(all, 4);
    // The paginator is given the builder's stop flag, so requestStop() on the builder reaches the
    // cutting.
    TPaginator p(m_builder.sheet(), m_builder.lists().Queries, m_builder.lists().Vars, nullptr,
                 m_builder.stopFlag());
    int count = 0;
    // Counting runs to its end before the stop is requested; the same paginator then delivers the
    // pages.
    ASSERT_TRUE(p.countPages(count));
    QList<int> out;
    const TDocStep step = p.paginate([&](std::unique_ptr<TWorkPlace>, int index) {
        out << index;
        m_builder.requestStop();
        // The callback agrees to go on, so it is the flag alone that ends the run.
        return true;
    });
    EXPECT_EQ(step.state, TDocStep::Stopped);
    // The first page went out while the table was still being cut: what
    // was cut by then follows, the rest of the document never is.
    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(out.first(), 0);
    // One more page may have been complete when the flag was seen. The document has more than
    // four, so two at most proves an early end.
    EXPECT_LE(out.size(), 2);
}

TEST_F(PaginationTest, PagesWriteToPdfWithTheirNumbers)
{
    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    setRows(120);
    run(listTemplate(true));
    const QString pdf = m_dir.filePath(u"out.pdf"_qs);
    QString error;
    ASSERT_TRUE(exportPdf(pdf, m_pages.pages(), false, QString(), &error)) << error.toStdString();
    QProcess p;
    p.start(u"pdftotext"_qs, {u"-layout"_qs, pdf, u"-"_qs});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Страница 2 из %1").arg(m_pages.count()))) << text.left(400).toStdString();
    // The column title is in neither band, so it occurs once a page only if the table header is
    // repeated on each.
    EXPECT_EQ(text.count(u"Номер"_qs), m_pages.count());
    // The number of the last row shows that the end of the table reached the file.
    EXPECT_TRUE(text.contains(u"120"_qs));
}

} // namespace
