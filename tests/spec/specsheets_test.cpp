// Sheet arithmetic of the specification (rows per sheet, long names, sheet
// count) and the printed sheets read back from PDF files.
#include "pdftools.h"

#include "spec/sheetprinter.h"
#include "spec/specsheets.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds an ordinary row. Kind is left at the node's default, which the split test reads back as
// Entry, so a changed default would alter the rows that this helper feeds to nearly the whole
// suite.
TSpecificationNode entry(const QString &name, int quantity = 1, const QString &cipher = {}, int position = 0)
{
    TSpecificationNode node;
    node.Name = name;
    node.Quantity = quantity;
    node.Cipher = cipher;
    node.Position = position;
    return node;
}

// Sets the kind explicitly, because a heading is told from an entry by Kind and not by its missing
// cipher or its quantity.
TSpecificationNode heading(const QString &name)
{
    TSpecificationNode node;
    node.Name = name;
    node.Kind = TSpecRowKind::Heading;
    return node;
}

// Flattens the rows to their names in row order, so one comparison checks both the text and the
// sequence after a split.
QStringList names(const TSpecification &spec)
{
    QStringList list;
    for (const TSpecificationEntry &row : spec.Rows())
        list.append(row.Node.Name);
    return list;
}

// Appends numbered rows after whatever the specification already holds, then calls Prepare so that
// the sheet count is up to date. A test that wants a heading on top has to add it before calling
// this. The names stay far below 30 characters, so none is split and the row count grows by
// exactly the number asked for.
void fill(TSpecSheets &sheets, int rows)
{
    for (int i = 0; i < rows; ++i)
        sheets.Specification().AddRow(entry(QStringLiteral("Деталь %1").arg(i + 1)));
    sheets.Prepare();
}

// The three programs are needed together: one renders pages, one extracts text, one reads document
// data. If one is missing the fixture skips its tests instead of letting them fail.
bool toolsPresent()
{
    return !PopplerTool("pdftoppm").isEmpty() && !PopplerTool("pdftotext").isEmpty()
           && !PopplerTool("pdfinfo").isEmpty();
}

} // namespace

// AddRow returns the index of the new row, counted from 0. The blank replaces the empty name in
// the node as well as in the key, so the two stay equal.
TEST(SpecSheets, AddRowKeysByNameAndGivesAnEmptyNameOneSpace)
{
    TSpecification spec;
    EXPECT_EQ(spec.AddRow(entry(QStringLiteral("Вал"))), 0);
    EXPECT_EQ(spec.AddRow(entry(QString())), 1);
    EXPECT_EQ(spec.Row(0).Key, QStringLiteral("Вал"));
    EXPECT_EQ(spec.Row(1).Key, QStringLiteral(" "));
    EXPECT_EQ(spec.Row(1).Node.Name, QStringLiteral(" "));
}

TEST(SpecSheets, LongNamesAreSplitAtTheRuleOfThirtyCharacters)
{
    struct Case
    {
        QString name;
        QStringList parts;
    };
    // One letter over the limit: 31 letters without a break are cut as 29 and 2, not as 30 and 1.
    const QString x31 = QString(31, u'Щ');
    const QString withSpace25 = QString(24, u'а') + u' ' + QString(15, u'б');  // 40, space at 25
    const QString withSpace10 = QString(9, u'а') + u' ' + QString(35, u'б');   // 45, space at 10
    const QString x30 = QString(30, u'Ж');
    const QString x75 = QString(75, u'Ю');
    const QString space30 = QString(29, u'а') + u' ' + QString(5, u'б'); // space at 30: cut at 30
    // Each part keeps its trailing blank, so the parts joined give the name again. For withSpace10
    // the first line ends after character 10, the 35 letters that follow fill a line of 30, and 5
    // are left for the third.
    const Case cases[] = {
        {x30, {x30}},
        {x31, {x31.left(29), x31.mid(29)}},
        {withSpace25, {withSpace25.left(25), withSpace25.mid(25)}},
        // The line ends at the blank; the word longer than a line is cut after it.
        {withSpace10, {withSpace10.left(10), withSpace10.mid(10, 30), withSpace10.mid(40)}},
        {x75, {x75.left(30), x75.mid(30, 30), x75.mid(60)}},
        {space30, {space30.left(30), space30.mid(30)}},
    };
    // The second row, "Следующая", shows that the lines inserted for a long name push later rows
    // down rather than overwrite them.
    for (const Case &c : cases) {
        TSpecification spec;
        TSpecificationNode node = entry(c.name, 4, QStringLiteral("ВТР.001"), 7);
        node.Format = QStringLiteral("А4");
        node.Note = QStringLiteral("Прим.");
        spec.AddRow(node);
        spec.AddRow(entry(QStringLiteral("Следующая"), 2));
        TSpecSheets::SplitLongNames(spec);
        ASSERT_EQ(spec.RowCount(), c.parts.size() + 1) << c.name.toStdString();
        EXPECT_EQ(names(spec).mid(0, c.parts.size()), c.parts) << c.name.toStdString();
        // With x30 there is a single part, so last is 0 and that row is first and last at once. It
        // must then keep the cipher, the position and the quantity together.
        const int last = int(c.parts.size()) - 1;
        for (int i = 0; i <= last; ++i) {
            const TSpecificationEntry &row = spec.Row(i);
            EXPECT_EQ(row.Key, row.Node.Name);
            // The last line is the Entry and the lines before it are Continuation, including the
            // first one, which carries the cipher. Code that looks for the start of an item by
            // Kind alone would therefore land on its end.
            EXPECT_EQ(row.Node.Kind, i == last ? TSpecRowKind::Entry : TSpecRowKind::Continuation);
            // The quantity on the last line, the other fields on the first.
            EXPECT_EQ(row.Node.Quantity, i == last ? 4 : 0);
            EXPECT_EQ(row.Node.Cipher, i == 0 ? QStringLiteral("ВТР.001") : QString());
            EXPECT_EQ(row.Node.Position, i == 0 ? 7 : 0);
            EXPECT_EQ(row.Node.Format, i == 0 ? QStringLiteral("А4") : QString());
            EXPECT_EQ(row.Node.Note, i == 0 ? QStringLiteral("Прим.") : QString());
        }
        EXPECT_EQ(spec.Row(last + 1).Node.Name, QStringLiteral("Следующая"));
    }
}

// Names break after the last blank or hyphen that fits, never inside a word
// that fits on a line, and a standard stays with its number.
TEST(SpecSheets, NamesBreakBetweenWordsAndKeepAStandardWithItsNumber)
{
    struct Case
    {
        QString name;
        QStringList lines;
    };
    // Longer than a line and without a blank or hyphen, so it has to be cut inside the word: 30
    // letters, then the remaining 7.
    const QString longWord = QStringLiteral("Электродвигательасинхронныйтрехфазный"); // 37 letters
    // The bolt shows why a standard needs its own rule: "Болт М12-6gx50.58.019 " takes 22
    // characters and "ГОСТ " would still fit at 27, but the mark would then be parted from its
    // number. Rows 0, 1 and 10 are used again by index further down, so new cases belong at the
    // end of the table.
    const Case cases[] = {
        {QStringLiteral("Муфта упругая втулочно-пальцевая"), {QStringLiteral("Муфта упругая втулочно-"), QStringLiteral("пальцевая")}},
        {QStringLiteral("Болт М12-6gx50.58.019 ГОСТ 7798-70"), {QStringLiteral("Болт М12-6gx50.58.019 "), QStringLiteral("ГОСТ 7798-70")}},
        {QStringLiteral("Гайка М12-6Н.5.019 ГОСТ 5915-70"), {QStringLiteral("Гайка М12-6Н.5.019 "), QStringLiteral("ГОСТ 5915-70")}},
        {QStringLiteral("Шайба пружинная 12 65Г 019 ГОСТ 6402-70"),
         {QStringLiteral("Шайба пружинная 12 65Г 019 "), QStringLiteral("ГОСТ 6402-70")}},
        {QStringLiteral("Лист Б-ПН-2,0 ГОСТ Р 52857.1-2007"), {QStringLiteral("Лист Б-ПН-2,0 "), QStringLiteral("ГОСТ Р 52857.1-2007")}},
        {QStringLiteral("Кабель силовой ТУ 16-705.499-2010"), {QStringLiteral("Кабель силовой "), QStringLiteral("ТУ 16-705.499-2010")}},
        // A hyphen between figures is part of a designation, not a break.
        {QStringLiteral("Прокладка 12345678901234-5678901234"), {QStringLiteral("Прокладка "), QStringLiteral("12345678901234-5678901234")}},
        {QStringLiteral("Кольцо 050-058-46-2-2 ГОСТ 9833-73"), {QStringLiteral("Кольцо 050-058-46-2-2 "), QStringLiteral("ГОСТ 9833-73")}},
        {QStringLiteral("Уплотнение торцовое двухступенчатое"), {QStringLiteral("Уплотнение торцовое "), QStringLiteral("двухступенчатое")}},
        {longWord + QStringLiteral(" 4кВт"), {longWord.left(30), longWord.mid(30) + QStringLiteral(" 4кВт")}},
        {QStringLiteral("Насос ") + longWord, {QStringLiteral("Насос "), longWord.left(30), longWord.mid(30)}},
        {QStringLiteral("Корпус насоса"), {QStringLiteral("Корпус насоса")}},
    };
    // Three properties are checked besides the exact lines: no character is lost or added, no line
    // exceeds kNameLength, and SplitLongNames produces the same lines as SplitName.
    for (const Case &c : cases) {
        const QStringList lines = TSpecSheets::SplitName(c.name);
        EXPECT_EQ(lines, c.lines) << c.name.toStdString() << " -> " << lines.join(u'|').toStdString();
        EXPECT_EQ(lines.join(QString()), c.name);
        for (const QString &line : lines)
            EXPECT_LE(line.size(), TSpecSheets::kNameLength) << line.toStdString();

        // The rows of the sheet follow the lines.
        TSpecification spec;
        spec.AddRow(entry(c.name, 3));
        TSpecSheets::SplitLongNames(spec);
        EXPECT_EQ(names(spec), c.lines) << c.name.toStdString();
    }

    // The sheet count follows the rows the lines make: 26 short names and two
    // of two lines each are 30 rows, two sheets; without the second, 28 rows
    // fit on one.
    for (const auto &[extra, sheetsWanted] : {std::pair{1, 1}, std::pair{2, 2}}) {
        // Prepare splits the names before it counts the sheets, so the row count read afterwards
        // is 26 + 2 for one long name and 26 + 4 for two.
        TSpecSheets sheets;
        for (int i = 0; i < 26; ++i)
            sheets.Specification().AddRow(entry(QStringLiteral("Деталь %1").arg(i + 1)));
        sheets.Specification().AddRow(entry(cases[0].name));
        if (extra == 2)
            sheets.Specification().AddRow(entry(cases[1].name));
        sheets.Prepare();
        EXPECT_EQ(sheets.Specification().RowCount(), 26 + 2 * extra);
        EXPECT_EQ(sheets.SheetCount(), sheetsWanted);
    }
    TSpecSheets sheets; // 27 rows of which one name takes three lines: 29 rows
    for (int i = 0; i < 26; ++i)
        sheets.Specification().AddRow(entry(QStringLiteral("Деталь %1").arg(i + 1)));
    // Case 10 is the short word followed by the 37-letter one: "Насос ", 30 letters and 7 letters.
    // The 26 + 3 rows pass the 28 of the first sheet by one.
    sheets.Specification().AddRow(entry(cases[10].name));
    sheets.Prepare();
    EXPECT_EQ(sheets.Specification().RowCount(), 29);
    EXPECT_EQ(sheets.SheetCount(), 2);
}

TEST(SpecSheets, SheetCountFollowsTheRowsPerSheet)
{
    struct Case
    {
        int rows, sheets;
    };
    // The first sheet takes 28 rows and the following ones 31, so the last full counts are 28, 59
    // and 90, and one row more opens a new sheet. An empty specification still has one sheet.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{28, 1}, Case{29, 2}, Case{59, 2}, Case{60, 3}, Case{90, 3},
                         Case{91, 4}}) {
        TSpecSheets sheets;
        fill(sheets, c.rows);
        EXPECT_EQ(sheets.SheetCount(), c.sheets) << c.rows << " rows";
    }
    TSpecSheets sheets;
    fill(sheets, 60);
    // Sheets are numbered from 1, rows from 0, and the second number of the pair is one past the
    // last row. The end of one sheet is thus the start of the next: 28, then 59, and the third
    // sheet holds row 59 alone.
    EXPECT_EQ(sheets.SheetRows(1), std::make_pair(0, 28));
    EXPECT_EQ(sheets.SheetRows(2), std::make_pair(28, 59));
    EXPECT_EQ(sheets.SheetRows(3), std::make_pair(59, 60));
}

TEST(SpecSheets, RowShiftTakesWholeRowHeightsAtOneScaleAndKeepsAtLeastOneRow)
{
    EXPECT_EQ(TSpecSheets::ShiftRowHeight(), 23); // trunc(8 x 2.88)
    struct Case
    {
        int shift, rows;
    };
    // A negative shift wins no extra rows. A shift of exactly one row height, 23, still leaves 28
    // rows, while 24 costs one and 46 costs two. At 644, which is 28 x 23, no row would be left,
    // but the count stops at 1, since a sheet with no rows could never use up the list.
    for (const Case c : {Case{-500, 28}, Case{0, 28}, Case{23, 28}, Case{24, 27}, Case{46, 26}, Case{69, 25}, Case{70, 25},
                         Case{500, 7}, Case{644, 1}, Case{667, 1}, Case{5000, 1}, Case{1000000, 1}})
        EXPECT_EQ(TSpecSheets::RowsOnFirstSheetFor(c.shift), c.rows) << "shift " << c.shift;

    // The same at every view size.
    for (TSizeView size : {pv_Half, pv_Small, pv_Medium, pv_Normal}) {
        // A shift of 50 holds two whole row heights of 23, so 28 becomes 26 and 31 becomes 29. The
        // shift is not rescaled with the view, otherwise the same specification would break into
        // different sheets on changing the zoom.
        TSpecSheets sheets;
        sheets.SetSizeView(size);
        sheets.SetRowShift(50);
        EXPECT_EQ(sheets.RowsOnFirstSheet(), 26);
        EXPECT_EQ(sheets.RowsOnFollowingSheets(), 29);
    }
}

TEST(SpecSheets, ChangedRowShiftRecountsTheSheetsSoThatNoRowIsLost)
{
    TSpecSheets sheets;
    fill(sheets, 59);
    ASSERT_EQ(sheets.SheetCount(), 2);
    ASSERT_TRUE(sheets.SetCurrentPage(2));

    // No Prepare follows: SetRowShift itself must recount. The 59 rows split as 24, 27 and 8,
    // where the old count of two sheets would have dropped the last 8.
    EXPECT_TRUE(sheets.SetRowShift(100)); // 24 and 27 rows
    EXPECT_EQ(sheets.SheetCount(), 3);
    // Carries the end of the previous sheet, so a gap or an overlap between sheets fails at the
    // sheet where it occurs, and the final value proves that the last row was reached.
    int printed = 0;
    for (int sheet = 1; sheet <= sheets.SheetCount(); ++sheet) {
        const auto [first, last] = sheets.SheetRows(sheet);
        EXPECT_EQ(first, printed);
        printed = last;
    }
    EXPECT_EQ(printed, 59);

    EXPECT_TRUE(sheets.SetRowShift(100000)); // one row on the first sheet, four on the others
    // The 58 rows left after the first sheet go four to a sheet, rounded up: (58 + 3) / 4 is 15,
    // which makes 16 sheets in all.
    EXPECT_EQ(sheets.SheetCount(), 1 + (58 + 3) / 4);
    // The return value tells whether the shift changed, so setting the same value again yields
    // false.
    EXPECT_FALSE(sheets.SetRowShift(100000));

    EXPECT_TRUE(sheets.SetRowShift(0));
    EXPECT_EQ(sheets.SheetCount(), 2);
    // Page 2 was chosen before the shifts and exists at each count passed through here (3, 16 and
    // 2 sheets), so recounting must not throw the user back to the first page.
    EXPECT_EQ(sheets.CurrentPage(), 2);
    // Moving up counts as a change, but the sheets gain no rows from it: 59 rows still fill
    // exactly two.
    EXPECT_TRUE(sheets.SetRowShift(-40));
    EXPECT_EQ(sheets.SheetCount(), 2);
}

// Drawn on the screen, no text leaves the control whatever the shift: the
// control is drawn in the middle of a larger picture whose border must stay
// white.
TEST(SpecSheets, OnTheScreenEveryTextStaysOnTheControlWhateverTheRowShift)
{
    // The extreme shifts lie far outside what can be drawn, and the heading is added so that its
    // larger type is tested along with the plain rows.
    for (TSizeView size : {pv_Half, pv_Small, pv_Medium, pv_Normal}) {
        for (int shift : {-100000, -500, -60, 0, 250, 500, 100000}) {
            TSpecSheets sheets;
            sheets.Specification().AddRow(heading(QStringLiteral("Детали")));
            fill(sheets, 40);
            sheets.SetSizeView(size);
            sheets.SetRowShift(shift);
            const QSize control = sheets.ScreenSize();
            // The border has to be wide enough to catch text that strays. Anything drawn beyond
            // the picture itself would be clipped and pass unseen.
            constexpr int margin = 300;
            QImage picture(control + QSize(2 * margin, 2 * margin), QImage::Format_RGB32);
            picture.fill(Qt::white);
            {
                // The inner block ends the painter before the pixels are read. The translation
                // puts the control's origin at (300, 300), so drawing above or to the left of it
                // also lands on the picture.
                QPainter painter(&picture);
                painter.translate(margin, margin);
                sheets.DrawScreen(painter, control);
            }
            const QRect inside(QPoint(margin, margin), control);
            int outside = 0;
            // Pixels with a grey value of 200 or more are let through, so only clearly dark marks
            // on the border count as stray drawing.
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (!inside.contains(x, y) && qGray(picture.pixel(x, y)) < 200)
                        ++outside;
            EXPECT_EQ(outside, 0) << "view " << int(size) << ", shift " << shift;
            // The shift set may be anything; the one used for drawing is held at the lowest value.
            // The test reads it back at the normal size only.
            if (size == pv_Normal && shift <= -500) {
                EXPECT_EQ(sheets.DrawnRowShift(), TSpecSheets::LowestScreenRowShift());
            }
        }
    }
    EXPECT_LT(TSpecSheets::LowestScreenRowShift(), 0) << "the captions may still move up a little";
    // The clamp has a computed lower end and the upper end 500; values between, such as 17, pass
    // unchanged. Row counting is not bound by that upper end: it gives 7 rows at 500 and goes on
    // down to 1 at 644.
    EXPECT_EQ(TSpecSheets::ClampedRowShift(-500), TSpecSheets::LowestScreenRowShift());
    EXPECT_EQ(TSpecSheets::ClampedRowShift(2000), 500);
    EXPECT_EQ(TSpecSheets::ClampedRowShift(17), 17);
}

TEST(SpecSheets, CurrentPageStaysWithinTheSheets)
{
    TSpecSheets sheets;
    // 40 rows make two sheets, so 0 and 3 are the nearest numbers outside the range. False covers
    // both a refused page and the page already shown, so callers cannot tell the two apart by the
    // result.
    fill(sheets, 40);
    EXPECT_FALSE(sheets.SetCurrentPage(0));
    EXPECT_FALSE(sheets.SetCurrentPage(3));
    EXPECT_FALSE(sheets.SetCurrentPage(1)); // no change
    EXPECT_TRUE(sheets.SetCurrentPage(2));
    EXPECT_EQ(sheets.CurrentPage(), 2);
}

TEST(SpecSheets, ViewSizesGiveTheControlSizes)
{
    struct Case
    {
        TSizeView size;
        QSize control;
    };
    // pv_Small has as many pixels as A4 has millimetres, pv_Medium doubles that, and pv_Half
    // halves it with the fraction dropped: 297 / 2 gives 148.
    for (const Case c : {Case{pv_Half, {105, 148}}, Case{pv_Small, {210, 297}}, Case{pv_Medium, {420, 594}},
                         Case{pv_Normal, {604, 854}}}) {
        TSpecSheets sheets;
        sheets.SetSizeView(c.size);
        EXPECT_EQ(sheets.ScreenSize(), c.control);
    }
}

// ---- printed sheets ----

class SpecPdf : public ::testing::Test
{
protected:
    // The skip returns from SetUp and keeps the test body from running, so a machine without the
    // tools reports skipped tests, not broken ones.
    void SetUp() override
    {
        if (!toolsPresent())
            GTEST_SKIP() << "poppler-utils (pdftoppm, pdftotext, pdfinfo) are not installed";
        ASSERT_TRUE(m_dir.isValid());
    }
    // Only forms the path; nothing is created, which lets the failure test build names that must
    // not exist afterwards.
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // Each test gets a fresh folder, deleted with its contents when the fixture is destroyed. The
    // last test relies on this when it counts the files left in it.
    QTemporaryDir m_dir;
};

namespace {

constexpr int kDpi = 300;
constexpr double kTolerance = 0.3;

// The lines across at `at` mm (within the tolerance), or null.
const TFoundLine *lineAt(const QList<TFoundLine> &lines, double at)
{
    // The first match wins, so where several lines share a position, as in the binding strip, this
    // finds only one of them. The pointer refers into the list passed in, which must therefore be
    // a named list that outlives it.
    for (const TFoundLine &line : lines) {
        if (std::abs(line.At - at) <= kTolerance)
            return &line;
    }
    return nullptr;
}

// Gives each line as position and extent in millimetres, so a failed check shows what was found
// instead of a bare null pointer.
QString shown(const QList<TFoundLine> &lines)
{
    QStringList texts;
    for (const TFoundLine &line : lines)
        texts.append(QStringLiteral("%1 (%2..%3)").arg(line.At, 0, 'f', 2).arg(line.From, 0, 'f', 1).arg(line.To, 0, 'f', 1));
    return texts.join(QStringLiteral(", "));
}

} // namespace

TEST_F(SpecPdf, SheetGeometryIsRightToTheMillimetre)
{
    TSpecSheets sheets;
    // 28 rows on the first sheet and 12 on the second, so both title block forms are measured in
    // one run.
    fill(sheets, 40); // two sheets
    const QString pdf = file(QStringLiteral("sheets.pdf"));
    SaveSheetsPdf(sheets, pdf);
    ASSERT_EQ(PdfPageCount(pdf), 2);

    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const QImage image = PdfPageImage(pdf, page, kDpi);
        ASSERT_FALSE(image.isNull());
        EXPECT_NEAR(image.width() * 25.4 / kDpi, 210, 0.5); // A4 portrait
        EXPECT_NEAR(image.height() * 25.4 / kDpi, 297, 0.5);

        const QList<TFoundLine> vertical = VerticalLines(image, kDpi, 100);
        const QList<TFoundLine> horizontal = HorizontalLines(image, kDpi, 150);
        const std::string vShown = shown(vertical).toStdString();
        const std::string hShown = shown(horizontal).toStdString();

        // The frame 20 mm from the left edge; its top is the first line across.
        const double left = 20;
        ASSERT_NE(lineAt(vertical, left), nullptr) << vShown;
        ASSERT_FALSE(horizontal.isEmpty());
        // Top and bottom are taken from the ends of the list, which relies on the lines coming
        // sorted down the page. The later distances are measured from these two, so a small offset
        // of the whole frame does not add up.
        const double top = horizontal.first().At;
        const double bottom = horizontal.last().At;
        EXPECT_NEAR(top, 5, kTolerance) << hShown;
        EXPECT_NEAR(lineAt(vertical, left)->From, top, kTolerance);
        EXPECT_NEAR(lineAt(vertical, left)->To, bottom, kTolerance);

        // Column lines from the top of the frame down to the title block.
        const double gridEnd = bottom - (page == 1 ? 40 : 15);
        // The offsets are counted from the frame, not from the page edge: the column at 90 is
        // looked for at 110 mm.
        for (double column : {6.0, 12.0, 20.0, 90.0, 153.0, 163.0}) {
            const TFoundLine *line = lineAt(vertical, left + column);
            ASSERT_NE(line, nullptr) << "column at " << column << " mm: " << vShown;
            EXPECT_NEAR(line->From, top, kTolerance);
            EXPECT_NEAR(line->To, gridEnd, kTolerance) << column;
        }

        // The 15 mm header, then 8 mm rows down to the title block, whose
        // top line runs across the whole frame.
        ASSERT_NE(lineAt(horizontal, top + 15), nullptr) << hShown;
        // This counts the lines between rows, not the rows: 28 lines part 29 bands on the first
        // page, while SheetRows assigns 28 rows to it. Stopping a tolerance short of gridEnd keeps
        // the title block's top line out of the count.
        int rows = 0;
        for (double y = top + 15 + 8; y < gridEnd - kTolerance; y += 8, ++rows)
            ASSERT_NE(lineAt(horizontal, y), nullptr) << "row line at " << y << ": " << hShown;
        EXPECT_EQ(rows, page == 1 ? 28 : 32);
        ASSERT_NE(lineAt(horizontal, gridEnd), nullptr) << hShown;
        if (page == 1) {
            EXPECT_NE(lineAt(horizontal, bottom - 25), nullptr) << hShown;
        }

        // Binding strip: two lines 12 and 7 mm left of the frame, over the
        // upper 120 mm and the lower 145 mm.
        for (double strip : {left - 12, left - 7}) {
            // The pieces are collected by hand because lineAt would return just one of the two
            // segments that stand at the same distance from the edge.
            QList<TFoundLine> parts;
            for (const TFoundLine &line : vertical) {
                if (std::abs(line.At - strip) <= kTolerance)
                    parts.append(line);
            }
            ASSERT_EQ(parts.size(), 2) << strip << ": " << vShown;
            // Ordered by their upper end, parts[0] is the upper segment and parts[1] the lower
            // one, whatever order the search found them in.
            std::sort(parts.begin(), parts.end(), [](auto &a, auto &b) { return a.From < b.From; });
            EXPECT_NEAR(parts[0].From, top, kTolerance);
            EXPECT_NEAR(parts[0].To, top + 120, kTolerance);
            EXPECT_NEAR(parts[1].From, bottom - 145, kTolerance);
            EXPECT_NEAR(parts[1].To, bottom, kTolerance);
        }
    }
}

TEST_F(SpecPdf, TitleBlocksOfFirstAndFollowingSheetsHaveTheirHeights)
{
    TSpecSheets sheets;
    fill(sheets, 40);
    const QString pdf = file(QStringLiteral("title.pdf"));
    SaveSheetsPdf(sheets, pdf);
    // Lines across the whole frame: the title block's top and its inner
    // full-width line (first sheet), the bottom edge.
    const QImage first = PdfPageImage(pdf, 1, kDpi);
    const QList<TFoundLine> h1 = HorizontalLines(first, kDpi, 150);
    const double bottom1 = h1.last().At;
    EXPECT_NE(lineAt(h1, bottom1 - 40), nullptr) << shown(h1).toStdString();
    // Title block verticals of the first sheet: at 7 (to B - 25), 17, 40,
    // 55 and 65 mm from the frame (to the bottom).
    const QList<TFoundLine> v1 = VerticalLines(first, kDpi, 14);
    // The frame starts at 20 mm, hence 20 + x. The line at 7 mm is left out because it stops 25 mm
    // above the bottom and would fail the end check below.
    for (double x : {17.0, 40.0, 55.0, 65.0}) {
        const TFoundLine *line = lineAt(v1, 20 + x);
        ASSERT_NE(line, nullptr) << x << ": " << shown(v1).toStdString();
        EXPECT_NEAR(line->To, bottom1, kTolerance);
    }

    const QImage second = PdfPageImage(pdf, 2, kDpi);
    const QList<TFoundLine> h2 = HorizontalLines(second, kDpi, 150);
    const double bottom2 = h2.last().At;
    EXPECT_NE(lineAt(h2, bottom2 - 15), nullptr) << shown(h2).toStdString();
    EXPECT_EQ(lineAt(h2, bottom2 - 25), nullptr) << "no large title block";
    const QList<TFoundLine> v2 = VerticalLines(second, kDpi, 14);
    // The rightmost line found is taken as the right edge of the frame, and the box begins 10 mm
    // to its left. Starting 15 mm above the bottom, it spans the full height of the small title
    // block.
    const TFoundLine *sheetBox = lineAt(v2, v2.last().At - 10); // the sheet number box, 10 mm wide
    ASSERT_NE(sheetBox, nullptr) << shown(v2).toStdString();
    EXPECT_NEAR(sheetBox->From, bottom2 - 15, kTolerance);
}

TEST_F(SpecPdf, SeventyRowsPrintInOrderOnTheSheetsOfTheRule)
{
    TSpecSheets sheets;
    TSpecification &spec = sheets.Specification();
    spec.Cipher = QStringLiteral("ВТР.900.000");
    spec.Name = QStringLiteral("Стенд испытательный");
    spec.Author = QStringLiteral("Смирнова");
    spec.Auditor = QStringLiteral("Васильев");
    spec.Checker = QStringLiteral("Морозова");
    spec.Supervisor = QStringLiteral("Кузнецов");
    struct Expected
    {
        QString cipher;
        QStringList lines; // the name as printed, line by line
        int quantity;
    };
    QList<Expected> expected;
    const QList<std::pair<QString, int>> sections{
        {QStringLiteral("Сборочные единицы"), 24}, {QStringLiteral("Детали"), 23}, {QStringLiteral("Стандартные детали"), 23}};
    // Runs on across the sections, so ciphers and positions are unique over all 70 entries and a
    // search cannot match a row of another section.
    int index = 0;
    for (const auto &[section, count] : sections) {
        spec.AddRow(heading(section));
        for (int i = 0; i < count; ++i, ++index) {
            const QString cipher = QStringLiteral("ВТР.9%1.000").arg(index, 2, 10, QLatin1Char('0'));
            QString name = QStringLiteral("Деталь номер %1").arg(index);
            QStringList lines{name};
            // True for 3, 10 and so on up to 66, ten entries in all. The first three words with
            // their blanks take exactly 30 characters, so entry 10 prints as "Кронштейн крепления
            // двигателя" and "10 правый". The blank at the cut is trimmed from the expected text
            // only; the row itself keeps it.
            if (index % 7 == 3) { // over 30 characters: a continuation line
                name = QStringLiteral("Кронштейн крепления двигателя %1 правый").arg(index);
                const int cut = name.left(30).lastIndexOf(u' ') + 1;
                lines = QStringList{name.left(cut).trimmed(), name.mid(cut)};
            }
            spec.AddRow(entry(name, index % 5 + 1, cipher, index + 1));
            expected.append({cipher, lines, index % 5 + 1});
        }
    }
    ASSERT_EQ(index, 70);
    sheets.Prepare();
    const int rows = spec.RowCount();
    int continuations = 0;
    for (const Expected &e : expected)
        continuations += int(e.lines.size()) - 1;
    // 70 entries, 3 headings and 10 continuation lines make 83 rows.
    ASSERT_EQ(rows, 70 + 3 + continuations);
    // Rounds the rows beyond the first 28 up to whole sheets of 31: (83 - 28 + 30) / 31 is 2,
    // which makes 3 sheets.
    const int sheetCount = rows <= 28 ? 1 : 1 + (rows - 28 + 30) / 31;
    EXPECT_EQ(sheets.SheetCount(), sheetCount);

    // With the variable set the file is written outside the temporary folder and survives the test
    // for viewing. The target folder must already exist, since saving into a missing one throws.
    const QString pdf = qEnvironmentVariableIsSet("SPEC_KEEP_PDF") ? QStringLiteral("/tmp/shots-13/seventy.pdf") : file(QStringLiteral("seventy.pdf"));
    SaveSheetsPdf(sheets, pdf);
    ASSERT_EQ(PdfPageCount(pdf), sheetCount);

    QStringList lines;
    for (int page = 1; page <= sheetCount; ++page) {
        const QString text = PdfText(pdf, page);
        // The cipher is looked for on each sheet, the signatures and the name of the product only
        // on the first, where the large title block stands.
        EXPECT_TRUE(text.contains(spec.Cipher)) << page;
        if (page == 1) {
            for (const QString &person : {spec.Author, spec.Auditor, spec.Checker, spec.Supervisor})
                EXPECT_TRUE(text.contains(person)) << person.toStdString();
            EXPECT_TRUE(text.contains(spec.Name));
        }
        lines += text.split(u'\n');
    }
    // Headings, ciphers, names and quantities in order; a name's
    // continuation on the next line with the quantity.
    int at = 0;
    // Searches forward only, which is what turns finding a piece into a check of the order. The
    // position stays on the line that matched, so name and quantity can then be tested on the same
    // line; after a miss it does not move.
    const auto find = [&](const QString &piece) {
        for (int i = at; i < lines.size(); ++i) {
            if (lines[i].contains(piece)) {
                at = i;
                return true;
            }
        }
        return false;
    };
    int e = 0;
    for (const auto &[section, count] : sections) {
        ASSERT_TRUE(find(section)) << section.toStdString();
        for (int i = 0; i < count; ++i, ++e) {
            const Expected &row = expected[e];
            ASSERT_TRUE(find(row.cipher)) << row.cipher.toStdString();
            EXPECT_TRUE(lines[at].contains(row.lines.first())) << lines[at].toStdString();
            if (row.lines.size() > 1) {
                // Steps past the first line before searching, so that the continuation has to be
                // found on a later line. The quantity below is then looked for on that later line.
                const int first = at++;
                ASSERT_TRUE(find(row.lines.last())) << row.lines.last().toStdString();
                EXPECT_LE(at - first, 6) << "the continuation follows its first line";
            }
            // Anchored to the end of the line and preceded by a blank, so the figure must stand
            // alone in the last place and cannot be a digit of the cipher or name.
            const QRegularExpression quantity(QStringLiteral("\\s%1\\s*$").arg(row.quantity));
            EXPECT_TRUE(quantity.match(lines[at]).hasMatch()) << lines[at].toStdString();
        }
    }
}

// Printed, every word stands inside the page, the captions included, at
// any row shift; a negative shift still moves the captions up as far as the
// printable area allows.
TEST_F(SpecPdf, EveryTextStaysOnThePageWhateverTheRowShift)
{
    // The first caption is the one whose height is recorded per shift below, so it has to stay a
    // column caption and must not be swapped for the heading.
    const QStringList captions{QStringLiteral("ОБОЗНАЧЕНИЕ"), QStringLiteral("НАИМЕНОВАНИЕ"), QStringLiteral("Кол."),
                               QStringLiteral("Примечание"), QStringLiteral("Формат"), QStringLiteral("Зона"),
                               QStringLiteral("Поз."), QStringLiteral("Детали")};
    QMap<int, double> captionTop;
    for (int shift : {-100000, -500, -100, 0, 250, 500, 100000}) {
        SCOPED_TRACE(shift);
        TSpecSheets sheets;
        sheets.Specification().AddRow(heading(QStringLiteral("Детали")));
        // The heading goes in before the 40 rows. At shift 100000 the first sheet holds a single
        // row, and "Детали" is found on page 1 only because that row is the heading.
        fill(sheets, 40);
        sheets.SetRowShift(shift);
        const QString pdf = file(QStringLiteral("shift%1.pdf").arg(shift));
        SaveSheetsPdf(sheets, pdf);
        const QList<TPdfWord> words = PdfWords(pdf, 1);
        ASSERT_FALSE(words.isEmpty());
        const QRectF page(QPointF(0, 0), words.first().Page);
        QStringList found;
        for (const TPdfWord &word : words) {
            // A hundredth of a millimetre is allowed for rounding in the extracted coordinates; a
            // word that really leaves the page exceeds it.
            EXPECT_TRUE(page.adjusted(-0.01, -0.01, 0.01, 0.01).contains(word.Box))
                << word.Text.toStdString() << " at " << word.Box.top() << " .. " << word.Box.bottom() << " mm";
            found.append(word.Text);
            if (word.Text == captions.first())
                captionTop[shift] = word.Box.top();
        }
        for (const QString &caption : captions)
            EXPECT_TRUE(found.contains(caption)) << caption.toStdString();
    }
    // Without these two comparisons the test would also pass if the shift were simply ignored,
    // since unshifted captions stand inside the page as well.
    EXPECT_LT(captionTop.value(-500), captionTop.value(0) - 2) << "moved up";
    EXPECT_GT(captionTop.value(500), captionTop.value(0) + 30) << "moved down";
}

// "Times New Roman Cyr" is not found here: the sheets print in Liberation
// Serif, which has its metrics (any other face would print the 30-character
// names and the captions at other widths).
TEST_F(SpecPdf, TheSheetsPrintInAFaceWithTheMetricsOfTimesNewRoman)
{
    TSpecSheets sheets;
    fill(sheets, 3);
    // Asks which family Qt really picks for the requested one. The list read from the PDF below
    // then confirms that the same face was used in printing.
    EXPECT_EQ(QFontInfo(QFont(TSpecSheets::kFontFamily)).family(), QStringLiteral("Liberation Serif"));
    const QString pdf = file(QStringLiteral("face.pdf"));
    SaveSheetsPdf(sheets, pdf);
    // The exact list holds only because these rows are plain entries: a heading would bring the
    // bold face into the file as a second font.
    EXPECT_EQ(PdfFonts(pdf), QStringList{QStringLiteral("LiberationSerif")});
}

// A section heading prints bold, underlined and one size larger than an
// entry with the same name.
TEST_F(SpecPdf, HeadingsPrintBoldUnderlinedAndOneSizeLarger)
{
    TSpecSheets sheets;
    sheets.Specification().AddRow(heading(QStringLiteral("Детали")));
    // The same word in both rows makes the boxes comparable: any difference in height or width
    // comes from the type and not from the text.
    sheets.Specification().AddRow(entry(QStringLiteral("Детали"), 2, QStringLiteral("ВТР.000.002")));
    sheets.Prepare();
    const QString pdf = file(QStringLiteral("heading.pdf"));
    SaveSheetsPdf(sheets, pdf);
    EXPECT_TRUE(PdfFonts(pdf).contains(QStringLiteral("LiberationSerif-Bold"))) << PdfFonts(pdf).join(u' ').toStdString();

    QList<TPdfWord> found;
    for (const TPdfWord &word : PdfWords(pdf, 1))
        if (word.Text == QStringLiteral("Детали"))
            found.append(word);
    ASSERT_EQ(found.size(), 2);
    // The heading was added first and so stands higher on the page; sorting by the top edge tells
    // the two equal words apart.
    std::sort(found.begin(), found.end(), [](const TPdfWord &a, const TPdfWord &b) { return a.Box.top() < b.Box.top(); });
    const QRectF headingBox = found[0].Box;
    const QRectF entryBox = found[1].Box;
    EXPECT_NEAR(headingBox.height() / entryBox.height(), 11.0 / 10.0, 0.03) << "size 11 against 10";
    EXPECT_GT(headingBox.width() / entryBox.width(), 1.1) << "larger and bold";

    // Underlined: more pixel lines dark across the whole word than the
    // entry has (a row line may cross both).
    const QImage page = PdfPageImage(pdf, 1, kDpi);
    ASSERT_FALSE(page.isNull());
    // Counts the pixel rows that are dark over at least nine tenths of the word's width. Letters
    // leave gaps and seldom reach that, an underline does. The search goes 2 pixels below the box,
    // and one pixel is trimmed at each side to keep off its blurred edges.
    const auto fullLines = [&](const QRectF &box) {
        const double pixelsPerMm = kDpi / 25.4;
        const int left = int(box.left() * pixelsPerMm) + 1, right = int(box.right() * pixelsPerMm) - 1;
        int lines = 0;
        for (int y = int(box.top() * pixelsPerMm); y <= int(box.bottom() * pixelsPerMm) + 2; ++y) {
            int dark = 0;
            for (int x = left; x <= right; ++x)
                dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
            lines += dark >= (right - left + 1) * 9 / 10 ? 1 : 0;
        }
        return lines;
    };
    EXPECT_GT(fullLines(headingBox), fullLines(entryBox));
}

TEST_F(SpecPdf, HeadingsAndZeroQuantitiesPrintByTheirOwnMarks)
{
    TSpecSheets sheets;
    sheets.Specification().AddRow(heading(QStringLiteral("Детали")));
    // A quantity of 0 must be printed as "0". If drawing took 0 as the sign of a heading or a
    // continuation line, this row would lose its figure.
    sheets.Specification().AddRow(entry(QStringLiteral("Шайба нулевая"), 0, QStringLiteral("ВТР.000.001")));
    sheets.Prepare();
    const QString pdf = file(QStringLiteral("zero.pdf"));
    SaveSheetsPdf(sheets, pdf);
    const QString text = PdfText(pdf, 1);
    const QRegularExpression zeroRow(QStringLiteral("ВТР\\.000\\.001\\s+Шайба нулевая\\s+0\\s*\\n"));
    EXPECT_TRUE(zeroRow.match(text).hasMatch()) << text.toStdString();
}

TEST_F(SpecPdf, BlankFormsHaveTheFramesAndCaptionsButNoTexts)
{
    TSpecSheets sheets;
    fill(sheets, 3);
    sheets.Specification().Cipher = QStringLiteral("ВТР.777.000");
    sheets.Specification().Author = QStringLiteral("Попов");

    const QString firstForm = file(QStringLiteral("first.pdf"));
    const QString followingForm = file(QStringLiteral("following.pdf"));
    // The list selects the sheets and the last argument asks for the empty form. The specification
    // keeps its texts, so their absence from the PDF comes from the form and not from missing
    // data.
    SaveSheetsPdf(sheets, firstForm, {1}, true);
    // A control with one sheet prints the following-sheet form as well.
    SaveSheetsPdf(sheets, followingForm, {2}, true);
    // Printing the second form must leave the control as it was: still on page 1, with neither the
    // printing nor the blank state left on, otherwise the screen would go on showing an empty
    // form.
    EXPECT_EQ(sheets.CurrentPage(), 1);
    EXPECT_FALSE(sheets.Printing());
    EXPECT_FALSE(sheets.Blank());

    const QString first = PdfText(firstForm);
    const QString following = PdfText(followingForm);
    for (const QString *text : {&first, &following}) {
        EXPECT_TRUE(text->contains(QStringLiteral("ОБОЗНАЧЕНИЕ")));
        EXPECT_TRUE(text->contains(QStringLiteral("НАИМЕНОВАНИЕ")));
        EXPECT_TRUE(text->contains(QStringLiteral("№ докум.")));
        EXPECT_FALSE(text->contains(QStringLiteral("ВТР.777.000")));
        EXPECT_FALSE(text->contains(QStringLiteral("Деталь")));
        EXPECT_FALSE(text->contains(QStringLiteral("Попов")));
    }
    // These captions belong to the large title block, so they tell the first form from the
    // following one.
    EXPECT_TRUE(first.contains(QStringLiteral("Разраб.")));
    EXPECT_TRUE(first.contains(QStringLiteral("Листов")));
    EXPECT_FALSE(following.contains(QStringLiteral("Разраб.")));
    EXPECT_FALSE(following.contains(QStringLiteral("Листов")));

    // The following form's title block is the small one.
    const QImage image = PdfPageImage(followingForm, 1, kDpi);
    const QList<TFoundLine> horizontal = HorizontalLines(image, kDpi, 150);
    EXPECT_NE(lineAt(horizontal, horizontal.last().At - 15), nullptr) << shown(horizontal).toStdString();
    EXPECT_EQ(lineAt(horizontal, horizontal.last().At - 25), nullptr) << shown(horizontal).toStdString();
}

TEST_F(SpecPdf, AFailedWriteIsReportedAndLeavesNoFile)
{
    TSpecSheets sheets;
    fill(sheets, 3);
    const QString missingFolder = file(QStringLiteral("no/such/folder/out.pdf"));
    EXPECT_THROW(SaveSheetsPdf(sheets, missingFolder), ESheetPrintError);
    EXPECT_FALSE(QFile::exists(missingFolder));
    // The printing state has to be cleared on the way out of the exception too, not only after a
    // successful save.
    EXPECT_FALSE(sheets.Printing());

    // An existing file is replaced only by a whole new one.
    const QString target = file(QStringLiteral("keep.pdf"));
    {
        // The inner block closes the file before saving starts, so its content is on the disk and
        // no handle is open when it may be replaced.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // Three rows make one sheet, so sheet 2 does not exist here. The same number is accepted for a
    // blank form, where no rows are needed.
    EXPECT_THROW(SaveSheetsPdf(sheets, target, {1, 2}, false), ESheetPrintError) << "a sheet past the last one";
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    // Hidden files are listed as well, so a half-written temporary file beside the target would be
    // noticed.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    SaveSheetsPdf(sheets, target);
    EXPECT_EQ(PdfPageCount(target), 1);

    // A name too long for the file system is said to be so, with the name,
    // both when saved and when printed to that file.
    const QString longName = file(QString(130, u'д') + QStringLiteral(".pdf")); // 264 bytes
    // 130 Cyrillic letters take 260 bytes in UTF-8, so the name passes the usual limit of 255
    // bytes although it has far fewer characters. Both ways of writing are tried, saving first and
    // then the direct one.
    for (int direct = 0; direct < 2; ++direct) {
        try {
            if (direct)
                WriteSheetsPdf(sheets, longName);
            else
                SaveSheetsPdf(sheets, longName);
            ADD_FAILURE() << "written";
        } catch (const ESheetPrintError &error) {
            const QString text = QString::fromStdString(error.what());
            EXPECT_TRUE(text.contains(QStringLiteral("имя файла слишком длинное"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString(130, u'д'))) << "names the file";
        }
    }
    // A missing folder gets its own wording, so the user is not told that the name is too long.
    try {
        WriteSheetsPdf(sheets, missingFolder);
        ADD_FAILURE() << "written";
    } catch (const ESheetPrintError &error) {
        EXPECT_TRUE(QString::fromStdString(error.what()).contains(QStringLiteral("нет папки"))) << error.what();
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "nothing left behind";
}
