/*
 * Checks how a page of labels and tables is measured, wrapped, clicked and painted, with numbers
 * worked out by hand for 600 dpi. A work place makes the components, which take their position in
 * grid columns and rows; layout() clamps these values, writes them back and gives the pixel
 * rectangle that the checks read afterwards. Texts, mouse events and progress go as messages to an
 * owner window, here a log that has to be set before the action it is to record. Painting goes to
 * an image whose pixels are then compared.
 */
#include "docgen/drawsurface.h"
#include "docgen/genmessage.h"
#include "docgen/plaxcell.h"
#include "docgen/plaxlabel.h"
#include "docgen/plaxtable.h"
#include "docgen/printerinfo.h"
#include "docgen/textwrap.h"
#include "docgen/workplace.h"

#include "messagelog.h"
#include "qtprint.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

// GoogleTest finds this function through the namespace of its argument, so it has to stand in the
// global one with TPlacedText, outside the unnamed namespace below.
void PrintTo(const TPlacedText &t, std::ostream *os) { *os << t.x << ':' << t.text.toStdString(); }

namespace {

// --- geometry ---

TEST(WorkPlace, GeometryWithoutPrinter)
{
    TWorkPlace wp;
    EXPECT_EQ(wp.printer().dpiX(), 600);
    // Without a printer A4 is taken as 8.27 by 11.69 inches: 8.27 * 600 = 4962 and 11.69 * 600 =
    // 7014.
    EXPECT_EQ(wp.pageWidth(), 4962);
    EXPECT_EQ(wp.pageHeight(), 7014);
    EXPECT_NEAR(wp.stepX(), 115.3846, 1e-3); // 5 / 26 * 600
    // The margins are four grid steps on the left and two on the right: 4 * 115.38 = 462 and 4962
    // - 231 = 4731. The 4269 pixels between them hold 36 whole columns; a started column does not
    // count.
    EXPECT_EQ(wp.bodyLeft(), 462);
    EXPECT_EQ(wp.bodyRight(), 4731);
    EXPECT_EQ(wp.columns(), 36);
    EXPECT_EQ(wp.topMargin(), 231);
    EXPECT_EQ(wp.totalRows(), 56);
    // Two of the 56 rows are kept free even without header and footer rows. Further down, 2 header
    // and 3 footer rows leave 49.
    EXPECT_EQ(wp.netHeight(), 54);
    EXPECT_EQ(wp.roundKoef(), 6); // 600 / 96
    EXPECT_EQ(wp.frameLinesX(2), 5);
    EXPECT_EQ(wp.frameLinesY(2), 5);
    EXPECT_GT(wp.padV(), 0);
    EXPECT_EQ(wp.padH(), wp.metrics(TFontSpec{QStringLiteral("Arial"), 8}).height() / 3);

    wp.HeaderRows = 2;
    wp.FooterRows = 3;
    EXPECT_EQ(wp.netHeight(), 56 - 3 - 2 - 2);
    // topPx takes the row by reference and writes a clamped value back, so it needs a variable.
    // The extra 1 in the sum is the free row between the header and the body.
    int row = 4;
    EXPECT_EQ(wp.topPx(row), int(std::lround(231 + wp.stepY() * (4 + 2 + 1))));
}

TEST(WorkPlace, SheetModeHeightFollowsItsRows)
{
    TWorkPlace wp;
    wp.setPageMode(false);
    wp.setNetHeight(100);
    EXPECT_EQ(wp.totalRows(), 100);
    EXPECT_EQ(wp.netHeight(), 98);
    EXPECT_EQ(wp.pageHeight(), 11538 + 231 + 231);

    auto *l = wp.addLabel();
    l->GridTop = 150;
    l->GridHeight = 3;
    l->layout();
    EXPECT_EQ(l->GridTop, 97) << "the top is clamped into the body";
    wp.growSheet();
    EXPECT_EQ(wp.totalRows(), l->bottomRow() + 11);
    EXPECT_GE(wp.netHeight(), l->bottomRow() + 1);

    wp.HeaderRows = 8;
    wp.FooterRows = 8;
    l->GridTop = 150;
    // The label is to start at row 150, far below the present body. The rows have to be there
    // before layout() runs, or it would pull the label up as it did above.
    wp.ensureBodyRows(154);
    l->layout();
    EXPECT_EQ(l->GridTop, 150);
    wp.growSheet();
    EXPECT_GE(wp.netHeight(), l->bottomRow() + 1) << "tall header and footer do not eat the spare rows";
}

TEST(WorkPlace, ScaleAndRoundKoef)
{
    TWorkPlace wp;
    wp.setScale(200);
    EXPECT_EQ(wp.scale(), 200);
    EXPECT_EQ(wp.roundKoef(), 3);
    // Bad values are ignored and not clamped: the scale stays at 200, whose factor is 600 / 96 /
    // 2, cut to 3.
    for (int bad : {0, -5, 401, 500}) {
        wp.setScale(bad);
        EXPECT_EQ(wp.scale(), 200) << bad;
    }
    wp.setRoundKoef(0);
    EXPECT_EQ(wp.roundKoef(), 1);
    // Setting the scale works the factor out again: it is back at 6, and 4962 / 6 = 827, 7014 / 6
    // = 1169.
    wp.setScale(100);
    EXPECT_EQ(wp.screenSize(), QSize(827, 1169));
}

TEST(WorkPlace, PrinterResolutionGivesGridAndFrames)
{
    TWorkPlace wp;
    wp.setPrinter(TPrinterInfo::forPdf(300));
    EXPECT_NEAR(wp.stepX(), 5.0 / 26 * 300, 1e-9);
    EXPECT_EQ(wp.frameLinesX(2), 2);
    EXPECT_EQ(wp.pageWidth(), 2480); // A4 at 300 dpi
    EXPECT_EQ(wp.printer().offsetX(), 0);
}

TEST(WorkPlace, GridValuesAreClampedAndWrittenBack)
{
    TWorkPlace wp;
    // Left and width are clamped each on its own: {35, 5} stays as it is although it reaches past
    // the last column. The smallest int is written as -2147483647 - 1 because 2147483648 does not
    // fit an int.
    const struct { int left; int width; int expLeft; int expWidth; } cases[] = {
        {100, 1000, 35, 36}, // first column must fit; width at most the body
        {-3, 0, 0, 1},
        {35, 5, 35, 5},
        {2147483647, 2147483647, 35, 36}, // in constant time: stepping took seconds per component
        {-2147483647 - 1, -2147483647 - 1, 0, 1},
    };
    for (const auto &c : cases) {
        auto *l = wp.addLabel();
        l->GridLeft = c.left;
        l->GridWidth = c.width;
        l->layout();
        EXPECT_EQ(l->GridLeft, c.expLeft) << c.left;
        EXPECT_EQ(l->GridWidth, c.expWidth) << c.width;
        EXPECT_EQ(l->pixelRect().left(), int(std::lround(462 + wp.stepX() * c.expLeft)));
    }
    auto *low = wp.addLabel();
    low->GridTop = 500;
    low->GridHeight = 100;
    low->layout();
    EXPECT_EQ(low->GridTop, wp.netHeight() - 1);
    EXPECT_EQ(low->GridHeight, wp.netHeight());

    // A thousand clamps of the largest values: a clamp that stepped one
    // unit at a time would need some 10^12 steps here.
    for (int i = 0; i < 1000; ++i) {
        // The calls write the clamped values back, so the variables have to be set anew in each
        // round.
        int left = 2147483647, top = 2147483647, width = 2147483647, height = 2147483647;
        wp.leftPx(left);
        wp.topPx(top);
        wp.widthPx(width);
        wp.heightPx(height);
        ASSERT_EQ(left, 35);
        ASSERT_EQ(top, wp.netHeight() - 1);
        ASSERT_EQ(width, 36);
        ASSERT_EQ(height, wp.netHeight());
    }
}

// --- paper codes ---

TEST(PrinterInfo, PaperCodesMapToPageSizes)
{
    const struct { int code; QPageSize::PageSizeId id; } cases[] = {
        {1, QPageSize::Letter},   {5, QPageSize::Legal},     {7, QPageSize::ExecutiveStandard},
        {8, QPageSize::A3},       {9, QPageSize::A4},        {11, QPageSize::A5},
        {66, QPageSize::A2},      {70, QPageSize::A6},       {20, QPageSize::Comm10E},
        {27, QPageSize::DLE},     {3, QPageSize::Tabloid},
    };
    for (const auto &c : cases) {
        // Starts with the opposite of the expected answer, so a function that never writes the
        // flag fails too.
        bool known = false;
        EXPECT_EQ(pageSizeForPaperCode(c.code, &known).id(), c.id) << c.code;
        EXPECT_TRUE(known) << c.code;
        EXPECT_EQ(paperCodeForPageSize(QPageSize(c.id)), c.code) << c.code;
    }
    for (int unknown : {0, -1, 999, 256}) {
        bool known = true;
        EXPECT_EQ(pageSizeForPaperCode(unknown, &known).id(), QPageSize::A4) << unknown;
        EXPECT_FALSE(known) << unknown;
    }
}

TEST(PrinterInfo, ApplyingCodesNeedsASettingsRecord)
{
    TPrinterInfo pdf = TPrinterInfo::forPdf(600);
    EXPECT_TRUE(pdf.applyPaperCodes(8, 2).isEmpty());
    EXPECT_EQ(pdf.pageSize().id(), QPageSize::A3);
    EXPECT_GT(pdf.pageWidth(), pdf.pageHeight()) << "landscape";
    // An unknown code falls back to A4 with a warning that names it, and does not keep the A3 set
    // just before.
    const QString warning = pdf.applyPaperCodes(4711, 1);
    EXPECT_TRUE(warning.contains(u"4711")) << warning.toStdString();
    EXPECT_EQ(pdf.pageSize().id(), QPageSize::A4);

    TWorkPlace wp;
    EXPECT_TRUE(wp.applyPaperCodes(8, 2).isEmpty()) << "no printer: nothing to apply, nothing to warn";
    EXPECT_EQ(wp.pageWidth(), 4962);
    EXPECT_EQ(wp.PaperSize, 8) << "the codes are kept for writing";
    EXPECT_EQ(wp.Orientation, 2);
}

// --- wrapping and placing ---

// Every character 10 pixels wide.
int tenPerChar(const QString &s) { return int(s.size()) * 10; }

TEST(TextWrap, BreaksLinesWordsAndParagraphs)
{
    // The last line of a paragraph ends in \r, which placeLine reads as a mark. At 55 pixels "aa
    // bb" takes 50 and fits, one more word would need 80, so cc goes to the next line. A word
    // wider than the line is cut by characters, three at 35 pixels, and its rest j takes the next
    // word along because "j y" needs only 30.
    const struct { const char *text; int width; QStringList lines; } cases[] = {
        {"", 100, {"\r"}},
        {"  aa bb cc  ", 55, {"aa bb", "cc\r"}},
        {"abcdefghij", 35, {"abc", "def", "ghi", "j\r"}},
        {"x abcdefghij y", 35, {"x", "abc", "def", "ghi", "j y\r"}},
        {"aaa bbb\r\nccc", 100, {"aaa bbb\r", "ccc\r"}},
        {"aaaa bbbb cccc\r\n\r\ndd", 95, {"aaaa bbbb", "cccc\r", "\r", "dd\r"}},
        {"w", 5, {"w\r"}}, // one character never breaks into nothing
    };
    for (const auto &c : cases) {
        const QStringList lines = wrapText(QString::fromUtf8(c.text), c.width, tenPerChar);
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST(TextWrap, JustifiedLinesSpreadTheFreeWidth)
{
    using P = QList<TPlacedText>;
    // Three words of 20 pixels leave 40 free, 20 for each gap: 0, 40, 80. At 101 the odd pixel
    // widens the first gap: 0, 41, 81.
    EXPECT_EQ(placeLine(u"aa bb cc"_qs, 3, 0, 100, tenPerChar), (P{{0, u"aa"_qs}, {40, u"bb"_qs}, {80, u"cc"_qs}}));
    EXPECT_EQ(placeLine(u"aa bb cc"_qs, 3, 0, 101, tenPerChar), (P{{0, u"aa"_qs}, {41, u"bb"_qs}, {81, u"cc"_qs}}))
        << "the remainder goes one pixel at a time to the first gaps";
    EXPECT_EQ(placeLine(u"aa bb cc\r"_qs, 3, 0, 100, tenPerChar), (P{{0, u"aa bb cc"_qs}}))
        << "the last line of a paragraph stays left-aligned";
    // The two numbers are the left and right edges, 10 and 100. Right-aligned text of 20 pixels
    // starts at 100 - 20 = 80, centred text at 10 + (90 - 20) / 2 = 45.
    EXPECT_EQ(placeLine(u"ab"_qs, 1, 10, 100, tenPerChar), (P{{80, u"ab"_qs}}));
    EXPECT_EQ(placeLine(u"ab"_qs, 2, 10, 100, tenPerChar), (P{{45, u"ab"_qs}}));

    // Two paragraphs, the first ending with a long line: both last lines left.
    const QStringList lines = wrapText(u"aa bb cc dd ee ff\r\ngg hh ii jj"_qs, 90, tenPerChar);
    ASSERT_EQ(lines, (QStringList{u"aa bb cc"_qs, u"dd ee ff\r"_qs, u"gg hh ii"_qs, u"jj\r"_qs}));
    EXPECT_EQ(placeLine(lines[0], 3, 0, 90, tenPerChar).size(), 3);
    EXPECT_EQ(placeLine(lines[1], 3, 0, 90, tenPerChar), (P{{0, u"dd ee ff"_qs}}));
    EXPECT_EQ(placeLine(lines[3], 3, 0, 90, tenPerChar), (P{{0, u"jj"_qs}}));
}

TEST(PlaxLabel, LongWordBreaksIntoCharactersNeverEmptyLines)
{
    TWorkPlace wp;
    auto *l = wp.addLabel();
    l->GridWidth = 1;
    l->setStr(u"Электрооборудование"_qs);
    ASSERT_GT(l->lines().size(), 2);
    QString joined;
    for (const QString &line : l->lines()) {
        EXPECT_FALSE(shownText(line).isEmpty());
        joined += shownText(line);
    }
    EXPECT_EQ(joined, u"Электрооборудование");
}

TEST(PlaxLabel, AutoHeightCountsLinesAndSpacing)
{
    TWorkPlace wp;
    auto *l = wp.addLabel();
    l->FrameTop = 2;
    l->FrameBottom = 4;
    l->LineSpacing = 0.5;
    l->setStr(u"один\r\nдва\r\nтри"_qs);
    l->setAutoHeight(true);
    ASSERT_EQ(l->lines().size(), 3);
    const int h = wp.metrics(l->Font).height();
    // Three lines have two spacings between them, while a table cell counts one for each line. The
    // pixel height keeps this value to the pixel, and GridHeight is only its rounding to whole
    // rows, at least 1.
    const double px = 3 * h + 2 * 0.5 * h + 2 * wp.padV() + wp.frameLinesY(2) + wp.frameLinesY(4);
    EXPECT_EQ(l->pixelRect().height(), int(std::nearbyint(px)));
    EXPECT_EQ(l->GridHeight, std::max(1, int(std::nearbyint(px / wp.stepY()))));

    l->setAutoHeight(false);
    l->GridHeight = 5;
    l->layout();
    EXPECT_EQ(l->pixelRect().height(), int(std::nearbyint(5 * wp.stepY())));
}

// --- tables ---

TEST(PlaxTable, ColumnAndRowCountsCopyTheirNeighbours)
{
    TWorkPlace wp;
    auto *t = wp.addTable();
    EXPECT_EQ(t->cell(0, 0)->FrameLeft, 2);
    // New columns and rows take over the look of their neighbours, such as alignment, frames and
    // width. Text, spans and repeat mode belong to the one cell and must start empty.
    t->cell(0, 0)->Alignment = 2;
    t->cell(0, 0)->RepeatMode = 1;
    t->cell(0, 0)->ColSpan = 1;
    t->cell(0, 0)->setText(u"А"_qs);
    t->ColWidths[0] = 6;
    t->setColCount(3);
    t->setRowCount(2);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(t->ColWidths[c], 6) << c;
        for (int r = 0; r < 2; ++r) {
            if (c == 0 && r == 0)
                continue;
            const TPlaxCell *cell = t->cell(c, r);
            EXPECT_EQ(cell->Alignment, 2);
            EXPECT_EQ(cell->FrameBottom, 2);
            EXPECT_TRUE(cell->Text.isEmpty());
            EXPECT_EQ(cell->ColSpan, 0);
            EXPECT_EQ(cell->RepeatMode, 0);
        }
    }

    const struct { int set; int cols; } counts[] = {{150, 100}, {0, 1}, {-4, 1}, {7, 7}};
    for (const auto &c : counts) {
        t->setColCount(c.set);
        EXPECT_EQ(t->colCount(), c.cols) << c.set;
        EXPECT_EQ(t->ColWidths.size(), c.cols) << c.set;
    }
    t->setRowCount(0);
    EXPECT_EQ(t->rowCount(), 1);
    EXPECT_EQ(t->cell(50, 50), t->cell(6, 0)) << "addresses outside are clamped";
    EXPECT_EQ(t->cell(-1, -1), t->cell(0, 0));
}

TEST(PlaxTable, ColumnSpanCoversNeighboursUpToTheLastColumn)
{
    // A span counts the extra columns: 2 covers columns 1 and 2, and 5 is cut at the table's edge
    // to the same result, 3 + 4 + 5 = 12 grid columns. The cells of row 1 stay visible.
    for (int span : {2, 5}) {
        TWorkPlace wp;
        auto *t = wp.addTable();
        t->setColCount(3);
        t->setRowCount(2);
        t->ColWidths = {3, 4, 5};
        t->cell(0, 0)->ColSpan = span;
        t->layout();
        EXPECT_FALSE(t->cell(1, 0)->Visible) << span;
        EXPECT_FALSE(t->cell(2, 0)->Visible) << span;
        EXPECT_TRUE(t->cell(1, 1)->Visible) << span;
        EXPECT_EQ(t->cell(0, 0)->WidthCols, 12) << span;
        EXPECT_EQ(t->cell(0, 0)->PixWidth, t->colPixWidth(0) + t->colPixWidth(1) + t->colPixWidth(2)) << span;
        EXPECT_EQ(t->totalWidth(), t->cell(0, 0)->PixWidth) << span;
        EXPECT_EQ(t->GridWidth, 12) << span;
    }
}

TEST(PlaxTable, RowHeightsStackAndSpansCollapseRows)
{
    TWorkPlace wp;
    auto *t = wp.addTable();
    t->setColCount(2);
    t->setRowCount(3);
    t->cell(1, 0)->setText(u"первая\r\nвторая\r\nтретья"_qs);
    // Row 1 then has only cells that span rows, and row 2 only covered ones. Neither has a cell to
    // measure, so both end up with height 0 and the table is as tall as row 0.
    t->cell(0, 1)->RowSpan = 1; // covers (0,2)
    t->cell(1, 1)->RowSpan = 1; // covers (1,2)
    t->layout();

    const TPlaxCell *tall = t->cell(1, 0);
    const int h = wp.metrics(tall->Font).height();
    const int frames = 2 * wp.frameLinesY(2);
    const int three = int(std::nearbyint(3 * h + 3 * 0.1 * h + 2 * wp.padV() + frames));
    EXPECT_EQ(t->rowHeight(0), three) << "n lines and n spacings";
    EXPECT_EQ(t->cell(0, 0)->PixHeight, three) << "every cell of a row gets the row's height";
    EXPECT_EQ(t->rowHeight(1), 0) << "a row without a visible cell that does not span rows adds nothing";
    EXPECT_EQ(t->rowHeight(2), 0);
    EXPECT_EQ(t->totalHeight(), three);
    EXPECT_EQ(t->GridHeight, wp.pixelsToRows(three) + 1);
}

TEST(PlaxTable, CellsWrapTheirTextsAndDrawWhatTheyHoldNow)
{
    TWorkPlace wp;
    auto *t = wp.addTable();
    t->setRowCount(3);
    t->cell(0, 0)->setText(u"Иванов"_qs);
    t->cell(0, 1)->setText(u"  Петров  "_qs);
    t->cell(0, 2)->setText(u"первая вторая третья четвёртая"_qs);
    t->layout();
    EXPECT_EQ(t->cell(0, 0)->lines(), QStringList{u"Иванов\r"_qs});
    EXPECT_EQ(t->cell(0, 1)->lines(), QStringList{u"Петров\r"_qs}) << "blanks at the ends go";
    const TPlaxCell &narrow = *t->cell(0, 2);
    ASSERT_GT(narrow.lineCount(), 1);
    EXPECT_EQ(narrow.lines().size(), narrow.lineCount());
    EXPECT_EQ(narrow.lines().join(u' ').remove(u'\r'), u"первая вторая третья четвёртая"_qs);

    // A text set again is wrapped again, also when it shrinks to one line.
    t->cell(0, 2)->setText(u"одна"_qs);
    t->layout();
    EXPECT_EQ(t->cell(0, 2)->lines(), QStringList{u"одна\r"_qs});
    EXPECT_EQ(t->rowHeight(2), t->rowHeight(0));
}

TEST(PlaxTable, HitTestFindsTheCellUnderAPoint)
{
    TWorkPlace wp;
    auto *t = wp.addTable();
    t->setColCount(3);
    t->setRowCount(4);
    t->GridLeft = 2;
    t->GridTop = 3;
    t->layout();
    const QRect r = t->pixelRect();
    const QPoint inside(r.left() + t->colPixWidth(0) + t->colPixWidth(1) + 3, r.top() + t->rowHeight(0) + 1);
    EXPECT_EQ(t->hitTest(inside), QPoint(2, 1));
    EXPECT_EQ(t->hitTest(r.topLeft()), QPoint(0, 0));
    EXPECT_EQ(t->hitTest(r.topLeft() - QPoint(1, 0)), QPoint(-1, -1));
    // top() + height() is the first pixel row below the table, one more than QRect::bottom(), so
    // it no longer counts as a hit.
    EXPECT_EQ(t->hitTest(QPoint(r.left(), r.top() + r.height())), QPoint(-1, -1));
}

// --- messages ---

TEST(Messages, TextsPassThroughTheOwnerBeforeTheyAreStored)
{
    TWorkPlace wp;
    MessageLog owner;
    // The owner answers the message with the changed text, and the sender stores the answer. The
    // owner has to be set before the texts, because they are substituted when they are set and not
    // when they are drawn.
    owner.substitute = [](const QString &s) { return QString(s).replace(u"{Номер}"_qs, u"42"_qs); };
    wp.setOwnerWindow(&owner);

    auto *l = wp.addLabel();
    l->setStr(u"Лист {Номер}"_qs);
    EXPECT_EQ(l->str(), u"Лист 42");
    auto *t = wp.addTable();
    t->cell(0, 0)->setText(u"{Номер}"_qs);
    EXPECT_EQ(t->cell(0, 0)->Text, u"42");
    wp.setHeaderStr(u"Верх {Номер}"_qs);
    wp.setFooterStr(u"Низ {Номер}"_qs);
    EXPECT_EQ(wp.headerStr(), u"Верх 42");
    EXPECT_EQ(wp.footerStr(), u"Низ 42");

    const auto subst = owner.only(GM_SUBSTITUTE);
    // Only the label and the cell send GM_SUBSTITUTE, each with its own address in lParam; header
    // and footer have messages of their own.
    ASSERT_EQ(subst.size(), 2);
    EXPECT_EQ(subst[0].lParam, asLParam(l));
    EXPECT_EQ(subst[1].lParam, asLParam(t->cell(0, 0)));
    EXPECT_EQ(owner.count(GM_SUBSTHEADER), 1);
    EXPECT_EQ(owner.count(GM_SUBSTFOOTER), 1);
}

TEST(Messages, MouseOnLockedComponents)
{
    TWorkPlace wp;
    MessageLog owner;
    wp.setOwnerWindow(&owner);
    auto *l = wp.addLabel();
    l->GridLeft = 1;
    l->GridTop = 1;
    l->layout();
    auto *t = wp.addTable();
    t->setColCount(2);
    t->setRowCount(3);
    t->GridTop = 10;
    t->layout();

    const QPoint onLabel = wp.pageToScreen(l->pixelRect()).center();
    wp.mousePress(onLabel, Qt::LeftButton);
    wp.mousePress(onLabel, Qt::RightButton);
    wp.mouseRelease(onLabel, Qt::LeftButton);
    wp.mouseDoubleClick(onLabel);
    ASSERT_EQ(owner.entries.size(), 4);
    EXPECT_EQ(owner.entries[0].msg, GM_LBUTTONDOWN);
    EXPECT_EQ(owner.entries[0].lParam, asLParam(l));
    EXPECT_EQ(owner.entries[1].msg, GM_RBUTTONDOWN);
    EXPECT_EQ(owner.entries[2].msg, GM_SCROLLSTOP);
    EXPECT_EQ(owner.entries[3].msg, GM_DBLCLICK);
    EXPECT_EQ(owner.entries[3].lParam, asLParam(l));
    EXPECT_EQ(wp.current(), l);

    const QRect cellRect(t->pixelRect().left() + t->colPixWidth(0), t->pixelRect().top() + t->rowHeight(0),
                         t->colPixWidth(1), t->rowHeight(1));
    wp.mouseDoubleClick(wp.pageToScreen(cellRect).center());
    EXPECT_EQ(owner.entries.last().msg, GM_DBLCLICK);
    EXPECT_EQ(owner.entries.last().lParam, asLParam(t));
    EXPECT_EQ(QPoint(t->DblClickCol, t->DblClickRow), QPoint(1, 1));

    owner.entries.clear();
    wp.mousePress(QPoint(1, 1), Qt::LeftButton); // the margin: the sheet itself
    ASSERT_EQ(owner.entries.size(), 1);
    EXPECT_EQ(owner.entries[0].msg, GM_LBUTTONDOWN);
    EXPECT_EQ(owner.entries[0].lParam, 0);
    EXPECT_EQ(owner.count(GM_CHOSEN) + owner.count(GM_FITSHEET), 0) << "locked components are never chosen";
}

TEST(Messages, ChoosingUnlockedComponentsBuildsTheSelection)
{
    TWorkPlace wp;
    MessageLog owner;
    wp.setOwnerWindow(&owner);
    TPlaxLabel *ls[3];
    for (int i = 0; i < 3; ++i) {
        ls[i] = wp.addLabel();
        // Components start locked, and locked ones cannot be chosen. The tops 0, 6 and 12 keep the
        // three labels apart for the clicks.
        ls[i]->Locked = false;
        ls[i]->GridTop = i * 6;
        ls[i]->layout();
    }
    auto at = [&wp](TPlaxLabel *l) { return wp.pageToScreen(l->pixelRect()).center(); };
    wp.mousePress(at(ls[0]), Qt::LeftButton);
    wp.mousePress(at(ls[1]), Qt::LeftButton, Qt::ControlModifier);
    wp.mousePress(at(ls[2]), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(wp.current(), ls[2]);
    EXPECT_EQ(wp.selection(), (QList<TPlaxComponent *>{ls[0], ls[1], ls[2]}));
    EXPECT_TRUE(ls[0]->Selected && ls[1]->Selected && ls[2]->Selected);

    // Dragging the current one moves the others by the same amount.
    sendGenMessage(&wp, GM_MOVESELECTED, quintptr(qintptr(-2)), -1);
    // The amount is the old position minus the new, columns first and rows second, so -2 and -1
    // move the others two columns right and one row down: the top of ls[1] goes from 6 to 7. The
    // current label ls[2] is not moved and stays at 12.
    EXPECT_EQ(ls[0]->GridLeft, 2);
    EXPECT_EQ(ls[1]->GridLeft, 2);
    EXPECT_EQ(ls[1]->GridTop, 7);
    EXPECT_EQ(ls[2]->GridTop, 12);

    wp.mouseRelease(at(ls[2]), Qt::LeftButton);
    EXPECT_EQ(owner.count(GM_FITSHEET), 1);

    // A plain click (press and release) selects the clicked one only.
    wp.mousePress(at(ls[0]), Qt::LeftButton);
    wp.mouseRelease(at(ls[0]), Qt::LeftButton);
    EXPECT_EQ(wp.selection(), QList<TPlaxComponent *>{ls[0]});
    EXPECT_TRUE(ls[0]->Selected);
    EXPECT_FALSE(ls[1]->Selected || ls[2]->Selected) << "the others were told to deselect";

    wp.mousePress(at(ls[1]), Qt::LeftButton, Qt::ControlModifier);
    // The work place keeps plain pointers to its components. The destructor has to take the label
    // out of both the selection and the list of labels, or the next use would reach freed memory.
    delete ls[1];
    EXPECT_EQ(wp.selection(), QList<TPlaxComponent *>{ls[0]}) << "a destroyed component leaves the selection";
    EXPECT_EQ(wp.labels().size(), 2);
}

TEST(Messages, TablesReportLayoutAndDrawingProgress)
{
    TWorkPlace wp;
    MessageLog owner;
    wp.setOwnerWindow(&owner);
    auto *t = wp.addTable();
    // Layout is held back until endUpdate(), so the new counts and the Progress flag lead to one
    // layout and one set of progress messages.
    t->beginUpdate();
    t->setColCount(3);
    t->setRowCount(4);
    t->Progress = true;
    t->endUpdate();

    auto shows = owner.only(GM_PROGRESSSHOW);
    ASSERT_EQ(shows.size(), 1);
    // Layout makes two steps for each of the 3 * 4 cells, 24 in all; drawing makes one, 12. lParam
    // tells the two apart, 0 for layout and 1 for drawing.
    EXPECT_EQ(shows[0].wParam, 24u);
    EXPECT_EQ(shows[0].lParam, 0);
    EXPECT_EQ(owner.count(GM_PROGRESSSTEP), 24);
    EXPECT_EQ(owner.count(GM_PROGRESSHIDE), 1);

    owner.entries.clear();
    QImage image(wp.screenSize(), QImage::Format_RGB32);
    QPainter p(&image);
    wp.paint(p);
    p.end();
    shows = owner.only(GM_PROGRESSSHOW);
    ASSERT_EQ(shows.size(), 1);
    EXPECT_EQ(shows[0].wParam, 12u);
    EXPECT_EQ(shows[0].lParam, 1);
    EXPECT_EQ(owner.count(GM_PROGRESSSTEP), 12);
    EXPECT_EQ(progressCaption(1), u"идет отрисовка таблицы...");
}

// --- painting ---

class BrokenLabel : public TPlaxLabel
{
public:
    using TPlaxLabel::TPlaxLabel;
    void paint(const TDrawSurface &) override { throw std::runtime_error("broken label"); }
};

TEST(Painting, AFailingComponentShowsAPlaceholderAndIsReportedOnce)
{
    TWorkPlace wp;
    auto *ok = wp.addLabel();
    ok->GridTop = 20;
    ok->layout();
    // addLabel() makes plain labels only, so this one is created by hand and joins the page
    // through the work place given to its constructor.
    auto *broken = new BrokenLabel(&wp);
    broken->GridLeft = 2;
    broken->GridTop = 2;
    broken->GridWidth = 8;
    broken->layout();

    QList<QString> reports;
    QObject::connect(&wp, &TWorkPlace::failure, [&](QObject *who, const QString &message) {
        EXPECT_EQ(who, broken);
        reports << message;
    });

    QImage image(wp.screenSize(), QImage::Format_RGB32);
    // A failure reaches the slot only through the event loop. In round 0 the list is still empty
    // after painting and gets its entry in processEvents(); in round 1 it holds that one entry and
    // must not grow, which is why the count equals i both times.
    for (int i = 0; i < 2; ++i) {
        QPainter p(&image);
        wp.paint(p);
        p.end();
        EXPECT_EQ(reports.size(), i) << "never reported from inside painting";
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(reports, QList<QString>{u"broken label"_qs}) << "the second failure is not reported again";

    const QRect placeholder = wp.pageToScreen(broken->pixelRect());
    const QColor inside = image.pixelColor(placeholder.left() + 5, placeholder.center().y());
    EXPECT_EQ(inside, QColor(255, 228, 228));
    const QRect fine = wp.pageToScreen(ok->pixelRect());
    EXPECT_EQ(image.pixelColor(fine.center()), QColor(Qt::white)) << "the other label still draws";
}

TEST(Painting, FramesDrawAsLinesOfPrinterPixels)
{
    TWorkPlace wp;
    wp.setPrinter(TPrinterInfo::forPdf(600));
    wp.setOutScaleNet(false);
    auto *l = wp.addLabel();
    l->FrameLeft = 2;
    l->FrameTop = 10;
    // Colours are numbers with red in the lowest byte and blue in the third, so 255 is red and
    // 0xFF0000 is blue.
    l->FrameColor = 255; // red
    l->BackColor = 0xFF0000; // blue
    l->setStr(QString());
    l->layout();
    QImage page(wp.pageWidth(), wp.pageHeight(), QImage::Format_RGB32);
    QPainter p(&page);
    wp.paintPage(p);
    p.end();
    const QRect r = l->pixelRect();
    const int y = r.center().y();
    // A frame of 2 is 5 pixels wide at 600 dpi and lies inside the rectangle: left to left + 4 are
    // red, and left + 5 is already background.
    for (int x = r.left(); x < r.left() + 5; ++x)
        EXPECT_EQ(page.pixelColor(x, y), QColor(Qt::red)) << x;
    EXPECT_EQ(page.pixelColor(r.left() + 5, y), QColor(Qt::blue));
    EXPECT_EQ(page.pixelColor(r.center().x(), r.top() + wp.frameLinesY(10) - 1), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(r.center().x(), r.top() + wp.frameLinesY(10)), QColor(Qt::blue));
}

} // namespace
