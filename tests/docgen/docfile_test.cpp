/*
 * Checks how documents and templates travel between text files, plain data structures and the page
 * model. Lines are parsed into data, a builder turns the data into components on a page, and
 * capturing the page gives data that can be written again. The cases damage files and expect exact
 * messages, compare the parsed sample template with known values, and demand that saved files read
 * back equal or byte for byte. Failures must leave the page or the target file as it was, so many
 * cases put known contents there first. The sample template and sample document are shared
 * fixtures, and the expected values here must change along with them.
 */
#include "docgen/cp1251.h"
#include "docgen/docfile.h"
#include "docgen/pagebuilder.h"
#include "docgen/plaxcell.h"
#include "docgen/plaxlabel.h"
#include "docgen/plaxtable.h"
#include "docgen/templatefile.h"
#include "docgen/templatewriter.h"
#include "docgen/docerror.h"
#include "docgen/textfile.h"
#include "docgen/workplace.h"

#include "qtprint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <limits>

namespace {

// The paths come from compile definitions. The order of these constants matters, as the last one
// is built from the first when the program starts.
const QString kData = QStringLiteral(DOCGEN_TEST_DATA);
const QString kSampleTemplate = QStringLiteral(DOCGEN_TEMPLATES "/sample.tpl");
const QString kSampleDocument = kData + QStringLiteral("/sample.dcm");

// An unreadable file gives an empty array, the same as an empty file. Cases that compare two files
// therefore assert first that the write succeeded.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that. A failure ends only this helper, and the calling
// test goes on. The file is flushed and closed when f goes out of scope.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Finds a whole line, with letter case respected, at or after the given index. A missing line
// fails the test but still returns -1, so an offset added to the result can then point at the
// wrong line.
int indexOfLine(const QStringList &lines, const QString &line, int from = 0)
{
    const int i = int(lines.indexOf(line, from));
    EXPECT_GE(i, 0) << line.toStdString();
    return i;
}

// The editor's long sheet on a 600 dpi printer.
void makeSheet(TWorkPlace &page)
{
    page.setPageMode(false);
    page.setPrinter(TPrinterInfo::forPdf(600));
}

// --- Windows-1251 and lines ---

TEST(Cp1251, EveryByteRoundTripsAndCyrillicMaps)
{
    // All 256 values are tried, including zero and 0x98, to which Windows-1251 assigns no
    // character. Such a byte must still come back unchanged, or a file would alter by being opened
    // and saved.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    EXPECT_EQ(toCp1251(fromCp1251(all)), all);

    EXPECT_EQ(fromCp1251("\xC0\xFF\xA8\xB8\xB9\x88"), u"АяЁё№€");
    EXPECT_EQ(toCp1251(u"Привет, мир!"), QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!"));
    // A character outside the code page becomes a single question mark. The conversion itself does
    // not fail, so fitsCp1251 is the way to learn beforehand that something would be lost.
    EXPECT_EQ(toCp1251(u"a中b"), QByteArray("a?b"));
    EXPECT_TRUE(fitsCp1251(u"Ёлка №5 — «тест»"));
    EXPECT_FALSE(fitsCp1251(u"中"));
}

TEST(TextLines, AnyLineEndingEndsALine)
{
    // CR LF counts as one ending, while a lone CR or LF is an ending of its own. So "a\r\rb" and
    // "a\n\r\nb" both hold an empty line in the middle. An ending at the very end adds no further
    // line: "a\r\nb\r\n" gives two lines, a lone CR LF gives one empty line, and an empty text
    // gives none.
    const struct { const char *text; QStringList lines; } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"", {}},
        {"\r\n", {""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(splitLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

// --- damaged files ---

// A small valid document: one label anchored to the body, one 1 x 1 table.
QStringList smallDocument()
{
    // The lines come from the real writer, so the damage cases below edit the format as it is
    // currently written. Page settings and header stay at their defaults.
    TDocumentData d;
    TLabelData l;
    l.Number = 1;
    l.Text = QStringLiteral("Заголовок");
    TTableData t;
    t.Number = 2;
    // An anchor is a component number and a row offset: this table stands one row below the end of
    // component 1, the label.
    t.Anchor = {1, 1};
    t.ColWidths = {4};
    TCellData c;
    c.Text = QStringLiteral("Ячейка");
    t.Cells = {c};
    d.Components = {l, t};
    return TDocFile::toLines(d);
}

// One way to spoil the small document, with the exact message that both reading and loading must
// give. The name appears only in failure output.
struct DamageCase
{
    const char *name;
    std::function<void(QStringList &)> damage; // null: no file at all
    QString message;                           // "%1" stands for the path
};

class DamagedFiles : public ::testing::Test
{
protected:
    QTemporaryDir dir;
};

// Each damaged file is first read into plain data and then loaded into a page that already has
// contents. Both must fail with the same message, and the page must keep its component, header and
// margin.
TEST_F(DamagedFiles, GiveTheirMessageAndLeaveThePageAsItWas)
{
    // The damages find a keyword and count lines from it. The anchor is the second line after a
    // component's keyword, so "2/0" there makes the label refer to the table that comes after it,
    // which is refused because an anchor may only point backwards. Searches for the end of a font
    // start at index 20 to pass the earlier font block. Adding, removing or reordering fields in
    // the format moves these offsets and may make a case damage a different value.
    const DamageCase cases[] = {
        {"missing file", nullptr, QStringLiteral("%1 cannot be read!")},
        {"wrong first line", [](QStringList &l) { l[0] = TTemplateFile::magic(); },
         QStringLiteral("%1 is not KVO Document File!")},
        {"empty file", [](QStringList &l) { l.clear(); }, QStringLiteral("%1 is not KVO Document File!")},
        {"cell block without its keyword", [](QStringList &l) { l[indexOfLine(l, u"@#^cell:"_qs)] = u"@#^cel:"_qs; },
         QStringLiteral("@#^cell: not found!")},
        {"malformed integer", [](QStringList &l) { l[indexOfLine(l, u"@#^label:"_qs) + 1] = u"x1"_qs; },
         QStringLiteral("'x1' is not a valid integer value")},
        {"malformed fraction", [](QStringList &l) { l[indexOfLine(l, u"@#^end_font"_qs, 20) + 1] = u"0,1"_qs; },
         QStringLiteral("'0,1' is not a valid floating point value")},
        {"malformed anchor", [](QStringList &l) { l[indexOfLine(l, u"@#^label:"_qs) + 2] = u"0-0"_qs; },
         QStringLiteral("'0-0' is not a valid integer value")},
        {"anchor to a later component", [](QStringList &l) { l[indexOfLine(l, u"@#^label:"_qs) + 2] = u"2/0"_qs; },
         QStringLiteral("Anchor component 2 not found!")},
        {"truncated", [](QStringList &l) { l = l.mid(0, l.size() - 12); }, QStringLiteral("%1 is corrupt!")},
        {"cut inside a text block", [](QStringList &l) { l = l.mid(0, indexOfLine(l, u"Ячейка"_qs) + 1); },
         QStringLiteral("%1 is corrupt!")},
        {"stray line among components",
         [](QStringList &l) { l.insert(indexOfLine(l, u"@#^components:"_qs) + 1, u"мусор"_qs); },
         QStringLiteral("%1 is corrupt!")},
        {"table larger than the file", [](QStringList &l) { l[indexOfLine(l, u"@#^table:"_qs) + 4] = u"1000000000"_qs; },
         QStringLiteral("%1 is corrupt!")},
        {"no page settings", [](QStringList &l) { l.removeAt(indexOfLine(l, u"@#^list:"_qs)); },
         QStringLiteral("%1 is corrupt!")},
        {"no end of the header and footer", [](QStringList &l) { l.removeAt(indexOfLine(l, u"@#^end_headerfooter"_qs)); },
         QStringLiteral("'@#^components:' is not a valid integer value")}, // read as the first-page numbers
        // Values beyond any page, refused on reading.
        {"line spacing far beyond any page",
         [](QStringList &l) { l[indexOfLine(l, u"@#^end_font"_qs, 20) + 1] = u"1e100"_qs; },
         QStringLiteral("'1e100' is out of range (-100 to 100)")},
        {"grid left beyond any page", [](QStringList &l) { l[indexOfLine(l, u"@#^end_font"_qs, 20) + 2] = u"2147483647"_qs; },
         QStringLiteral("'2147483647' is out of range (0 to 10000)")},
        {"table width beyond any page", [](QStringList &l) { l[indexOfLine(l, u"@#^table:"_qs) + 6] = u"2147483647"_qs; },
         QStringLiteral("'2147483647' is out of range (0 to 10000)")},
        {"anchor offset beyond any page",
         [](QStringList &l) { l[indexOfLine(l, u"@#^table:"_qs) + 2] = u"1/2147483647"_qs; },
         QStringLiteral("'1/2147483647' is out of range (-10000 to 10000)")},
        // A text the writer could not store again is refused on reading.
        {"text ending in a keyword and a blank",
         [](QStringList &l) { l.insert(indexOfLine(l, u"Ячейка"_qs) + 1, u"@#^end_str "_qs); },
         QStringLiteral("A text line \"@#^end_str\" cannot be stored!")},
        {"first-page numbers without the end",
         [](QStringList &l) {
             // Each insert goes to the same index, so the block ends up as 2, 1, 3. The first two
             // are taken as the first-page numbers, and the 3 stands where the end keyword has to
             // be.
             const int at = indexOfLine(l, u"@#^end_headerfooter"_qs);
             l.insert(at, u"3"_qs);
             l.insert(at, u"1"_qs);
             l.insert(at, u"2"_qs);
         },
         QStringLiteral("%1 is corrupt!")},
    };

    // The page is given a label, a header and a margin of 30, while the small document has a
    // margin of 20. A load that applied anything before failing would therefore show in the checks
    // below.
    TWorkPlace page;
    page.setPageMode(false);
    auto *existing = page.addLabel();
    existing->setStr(u"Уже на листе"_qs);
    page.setHeaderStr(u"Прежний верх"_qs);
    page.setBorderLeft(30);

    // The counter gives each case its own file name, so the case without a file cannot find one
    // left by a case before it.
    int n = 0;
    for (const DamageCase &c : cases) {
        const QString path = dir.filePath(QStringLiteral("damaged%1.dcm").arg(++n));
        if (c.damage) {
            QStringList lines = smallDocument();
            c.damage(lines);
            ASSERT_TRUE(writeTextLines(path, lines));
        }
        // Replacing works on a copy and leaves messages without "%1" alone, where arg would print
        // a warning.
        const QString expected = QString(c.message).replace(u"%1"_qs, path);
        TDocumentData d;
        const TFileResult read = TDocFile::read(path, d);
        EXPECT_FALSE(read.ok) << c.name;
        EXPECT_EQ(read.message, expected) << c.name;

        const TFileResult load = TDocFile::load(path, page);
        EXPECT_FALSE(load.ok) << c.name;
        EXPECT_EQ(load.message, expected) << c.name;
        // The list is compared by pointer, so the label must be the very same object and not an
        // equal one built again.
        EXPECT_EQ(page.components(), QList<TPlaxComponent *>{existing}) << c.name << ": nothing half-built";
        EXPECT_EQ(page.headerStr(), u"Прежний верх") << c.name;
        EXPECT_EQ(page.borderLeft(), 30) << c.name;
    }

    // Still usable: a sound document loads after all that.
    const QString good = dir.filePath(u"good.dcm"_qs);
    ASSERT_TRUE(writeTextLines(good, smallDocument()));
    ASSERT_TRUE(TDocFile::load(good, page).ok);
    // Loading adds to the page and does not clear it: the label from before plus the two loaded
    // components make three. The page settings are taken over from the file, so the margin is now
    // 20.
    EXPECT_EQ(page.components().size(), 3);
    EXPECT_EQ(page.borderLeft(), 20);
}

TEST_F(DamagedFiles, DirectoryAndTemplateMessages)
{
    TDocumentData d;
    // A folder exists but cannot be read as a file, and it gets the same message as a missing one.
    EXPECT_EQ(TDocFile::read(dir.path(), d).message, dir.path() + u" cannot be read!"_qs);

    const QString path = dir.filePath(u"doc.dcm"_qs);
    ASSERT_TRUE(writeTextLines(path, smallDocument()));
    TTemplateData t;
    // The first line tells the two kinds of file apart, so a sound document is turned away by the
    // template reader before its contents matter.
    EXPECT_EQ(TTemplateFile::read(path, t).message, path + u" is not KVO Template File!"_qs);

    // Variables must come in pairs; the page part of a template is checked too.
    QStringList lines;
    ASSERT_TRUE(readTextLines(kSampleTemplate, lines));
    QStringList odd = lines;
    // Variables are stored as a name line followed by a type line. Without the first name, the
    // first type is taken as a name and the next name, "Дата", is read as a type, which gives the
    // message below.
    odd.removeAt(indexOfLine(odd, u"@#^vars:"_qs) + 1);
    EXPECT_EQ(TTemplateFile::parse(odd, u"t.tpl"_qs, t).message, u"'Дата' is not a valid integer value");
    QStringList badPage = lines;
    badPage[indexOfLine(badPage, u"@#^list:"_qs) + 3] = u"двадцать"_qs;
    EXPECT_EQ(TTemplateFile::parse(badPage, u"t.tpl"_qs, t).message, u"'двадцать' is not a valid integer value");
    QStringList shortQuery = lines;
    // The cut leaves the query that contains this line unfinished, with no end of the section
    // after it.
    shortQuery = shortQuery.mid(0, indexOfLine(shortQuery, u"Остатки на складе"_qs) + 4);
    EXPECT_EQ(TTemplateFile::parse(shortQuery, u"t.tpl"_qs, t).message, u"t.tpl is corrupt!");
}

TEST(PageBuilder, UnknownPaperCodeFallsBackToA4AndSaysSo)
{
    QTemporaryDir dir;
    QStringList lines = smallDocument();
    // The paper code is the first line after the page section's keyword.
    lines[indexOfLine(lines, u"@#^list:"_qs) + 1] = u"4711"_qs;
    const QString path = dir.filePath(u"paper.dcm"_qs);
    ASSERT_TRUE(writeTextLines(path, lines));
    TWorkPlace page;
    makeSheet(page);
    // Code 8 is known and draws no warning, so the single warning after loading belongs to 4711.
    ASSERT_TRUE(page.applyPaperCodes(8, 1).isEmpty());
    const TFileResult r = TDocFile::load(path, page);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_TRUE(r.warnings[0].contains(u"4711"_qs));
    EXPECT_EQ(page.printer().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(page.pageSettings().PaperSize, 4711) << "the code is kept and written back as read";
}

// --- reading values ---

TEST(DocFileValues, OnlyExactTrueIsTrue)
{
    // Everything but the exact lower-case word means false, including an empty line and a trailing
    // blank. None of these is an error: parsing must succeed in all six cases.
    const struct { const char *text; bool value; } cases[] = {
        {"true", true}, {"True", false}, {"TRUE", false}, {"1", false}, {"", false}, {"true ", false},
    };
    for (const auto &c : cases) {
        QStringList lines = smallDocument();
        // The inner search finds the label and the outer one its text block, passing the text
        // blocks of the header and footer. The flag for automatic height is the line just before
        // that block.
        lines[indexOfLine(lines, u"@#^str:"_qs, indexOfLine(lines, u"@#^label:"_qs)) - 1] = QString::fromLatin1(c.text);
        TDocumentData d;
        ASSERT_TRUE(TDocFile::parsePage(lines, u"x"_qs, d).ok) << c.text;
        EXPECT_EQ(std::get<TLabelData>(d.Components[0]).AutoHeight, c.value) << c.text;
    }
}

TEST(DocFileValues, TextsJoinLinesWithCrLfAndLoseOuterBlanks)
{
    // Blanks are trimmed only at the two ends of the whole text, so the indent of a second line
    // stays while a trailing empty line disappears. An opening keyword inside a text is ordinary
    // text. A block without lines and one with a single empty line both give an empty text.
    const struct { QStringList block; QString text; } cases[] = {
        {{u"  Текст\t "_qs}, u"Текст"_qs},
        {{u"первая"_qs, u"  вторая"_qs, u""_qs}, u"первая\r\n  вторая"_qs},
        {{}, QString()},
        {{u""_qs}, QString()},
        {{u"@#^str:"_qs}, u"@#^str:"_qs},
    };
    for (const auto &c : cases) {
        QStringList lines = smallDocument();
        const int at = indexOfLine(lines, u"Заголовок"_qs);
        lines.removeAt(at);
        // The lines are inserted last to first at one index, which leaves them in their proper
        // order. The signed index starts at -1 for an empty block, so nothing is inserted then.
        for (qsizetype i = c.block.size() - 1; i >= 0; --i)
            lines.insert(at, c.block[i]);
        TDocumentData d;
        ASSERT_TRUE(TDocFile::parsePage(lines, u"x"_qs, d).ok) << c.text.toStdString();
        EXPECT_EQ(std::get<TLabelData>(d.Components[0]).Text, c.text);
    }
}

// --- templates ---

TEST(TemplateFile, SampleReadsEverySection)
{
    // The expected values are copied from the sample template. They cover each section once, so a
    // field that the parser skips or reads out of order shows up as a wrong value further on.
    TTemplateData t;
    const TFileResult r = TTemplateFile::read(kSampleTemplate, t);
    ASSERT_TRUE(r.ok) << r.message.toStdString();

    ASSERT_EQ(t.Vars.count(), 4);
    EXPECT_EQ(t.Vars[0].Name, u"Обозначение");
    EXPECT_EQ(t.Vars[1].Type, vtDate);
    EXPECT_EQ(t.Vars[3].Type, vtNumber);

    ASSERT_EQ(t.Styles.size(), 2);
    EXPECT_EQ(t.Styles[0].Name, u"Жирный");
    EXPECT_TRUE(t.Styles[0].Font.bold);
    const TStyle &total = t.Styles[1];
    EXPECT_EQ(total.Font.name, u"Times New Roman");
    EXPECT_EQ(total.Font.size, 11);
    EXPECT_EQ(total.Font.color, 128);
    EXPECT_TRUE(total.Font.italic && total.Font.underline && !total.Font.bold);
    EXPECT_EQ(total.FrameColor, 8388608);
    EXPECT_EQ(total.BackColor, 12632256);
    EXPECT_EQ(total.Alignment, 1);
    EXPECT_DOUBLE_EQ(total.LineSpacing, 0.2);

    ASSERT_EQ(t.Queries.size(), 3);
    const TQue &q = t.Queries[0];
    EXPECT_EQ(q.Name, u"Список ДСЕ");
    EXPECT_EQ(q.Text, u"Состав изделия");
    EXPECT_EQ(q.Kind, 1);
    ASSERT_EQ(q.VarsIn.count(), 1);
    EXPECT_EQ(q.VarsIn[0].Source, u"Обозначение");
    ASSERT_EQ(q.VarsOut.count(), 4);
    EXPECT_EQ(q.VarsOut[1].Name, u"Наименование");
    EXPECT_EQ(q.VarsOut[1].Column, u"named");
    EXPECT_EQ(q.VarsOut[3].Type, vtNumber);
    EXPECT_EQ(t.Queries[1].Kind, 0);
    EXPECT_EQ(t.Queries[1].VarsIn.count(), 0);
    // Kinds can be negative, so the reader must not limit them to zero and above.
    EXPECT_EQ(t.Queries[2].Kind, -3);
    EXPECT_EQ(t.Queries[2].VarsIn[0].Type, vtDate);

    const TDocumentData &p = t.Page;
    EXPECT_EQ(p.Page, (TPageSettings{9, 1, 20, 10, 10, 10}));
    EXPECT_EQ(p.HeaderFooter.HeaderText, u"Ведомость покупных изделий {Обозначение}");
    EXPECT_EQ(p.HeaderFooter.HeaderRows, 2);
    EXPECT_EQ(p.HeaderFooter.HeaderAlignment, 2);
    EXPECT_EQ(p.HeaderFooter.HeaderFrame, (TFrameFormat{0, 0, 0, 2, clWhite, clBlack}));
    EXPECT_EQ(p.HeaderFooter.FooterFrame, (TFrameFormat{0, 0, 2, 0, 15790320, 8421504}));
    EXPECT_EQ(p.HeaderFooter.HeaderFromPage, 2);
    EXPECT_EQ(p.HeaderFooter.FooterFromPage, 1);
    ASSERT_EQ(p.Components.size(), 5);
    const auto &table = std::get<TTableData>(p.Components[2]);
    // The table hangs one row below component 2.
    EXPECT_EQ(table.Anchor, (TAnchor{2, 1}));
    EXPECT_TRUE(table.HasInsertRow && table.RepeatHeader);
    EXPECT_EQ(table.InsertRow, 2);
    EXPECT_EQ(table.ColWidths, (QList<int>{3, 12, 9, 5, 7}));
    EXPECT_EQ(table.cell(1, 1).Text, u"{Список ДСЕ.Наименование}");
    EXPECT_EQ(table.cell(1, 1).RepeatMode, 1);
    EXPECT_EQ(table.cell(2, 1).RepeatRefCol, 1);
    EXPECT_EQ(table.cell(0, 2).ColSpan, 2);
    EXPECT_EQ(std::get<TTableData>(p.Components[4]).cell(0, 0).RowSpan, 1);
    // The parsed template also keeps its raw lines, beginning with the line that identifies the
    // format.
    EXPECT_EQ(t.Lines.first(), TTemplateFile::magic());
}

// Moves the block from `keyword` to `end` (inclusive) to the end of the file.
QStringList moveSection(QStringList lines, const QString &keyword, const QString &end)
{
    const int a = int(lines.indexOf(keyword));
    const int b = int(lines.indexOf(end));
    const QStringList block = lines.mid(a, b - a + 1);
    lines.remove(a, b - a + 1);
    return lines + block;
}

TEST(TemplateFile, SectionOrderDoesNotMatterAndStylesAreOptional)
{
    QStringList lines;
    ASSERT_TRUE(readTextLines(kSampleTemplate, lines));
    TTemplateData usual;
    ASSERT_TRUE(TTemplateFile::parse(lines, u"t"_qs, usual).ok);

    // Each call moves a section behind the one moved before, so the file ends with variables, page
    // settings and styles in that order. Every section must then be found by its keyword and not
    // by its place.
    QStringList shuffled = moveSection(lines, u"@#^vars:"_qs, u"@#^end_vars"_qs);
    shuffled = moveSection(shuffled, u"@#^list:"_qs, u"@#^end_list"_qs);
    shuffled = moveSection(shuffled, u"@#^styles:"_qs, u"@#^end_styles"_qs);
    // Guards against a comparison of the file with itself, which would happen if no section had
    // moved.
    ASSERT_NE(shuffled, lines);
    TTemplateData moved;
    const TFileResult r = TTemplateFile::parse(shuffled, u"t"_qs, moved);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(moved.Vars, usual.Vars);
    EXPECT_EQ(moved.Styles, usual.Styles);
    EXPECT_EQ(moved.Queries, usual.Queries);
    EXPECT_EQ(moved.Page, usual.Page);

    QStringList plain = lines;
    const int a = indexOfLine(plain, u"@#^styles:"_qs);
    // Removes the whole block with both keywords. The result must parse to an empty style list,
    // not to an error.
    plain.remove(a, indexOfLine(plain, u"@#^end_styles"_qs) - a + 1);
    TTemplateData noStyles;
    ASSERT_TRUE(TTemplateFile::parse(plain, u"t"_qs, noStyles).ok);
    EXPECT_TRUE(noStyles.Styles.isEmpty());
    EXPECT_EQ(noStyles.Page, usual.Page) << "cells keep their own formats";

    QStringList keywordsInCaps = lines;
    keywordsInCaps[indexOfLine(keywordsInCaps, u"@#^list:"_qs)] = u"@#^LIST:"_qs;
    TTemplateData caps;
    ASSERT_TRUE(TTemplateFile::parse(keywordsInCaps, u"t"_qs, caps).ok);
    EXPECT_EQ(caps.Page, usual.Page) << "section keywords ignore letter case";
}

TEST(TemplateFile, HeaderAndFooterFirstPages)
{
    QStringList lines;
    ASSERT_TRUE(readTextLines(kSampleTemplate, lines));
    const int end = indexOfLine(lines, u"@#^end_headerfooter"_qs);
    // The last two lines of the block are the first pages of header and footer, 2 and 1 in the
    // sample. The check makes sure that exactly these two are cut, after which both must fall back
    // to 1.
    ASSERT_EQ(lines[end - 2], u"2");
    lines.remove(end - 2, 2);
    TTemplateData t;
    ASSERT_TRUE(TTemplateFile::parse(lines, u"t"_qs, t).ok);
    EXPECT_EQ(t.Page.HeaderFooter.HeaderFromPage, 1);
    EXPECT_EQ(t.Page.HeaderFooter.FooterFromPage, 1);
}

// The names, columns and query texts of a template stand one per line, and
// the page behind them is found by its first keyword line: a value that is
// such a line once moved the page into a query, so it is refused both ways.
TEST(TemplateFile, KeywordLinesAreRefusedAsValues)
{
    QStringList lines;
    ASSERT_TRUE(readTextLines(kSampleTemplate, lines));
    TTemplateData sample;
    ASSERT_TRUE(TTemplateFile::parse(lines, u"t"_qs, sample).ok);
    ASSERT_FALSE(sample.Queries.isEmpty());
    ASSERT_GT(sample.Queries.first().VarsOut.count(), 0);

    // These positions are taken from the intact lines. Each pass below changes one line in a fresh
    // copy, so they stay valid and only one value is bad at a time.
    const int query = indexOfLine(lines, u"@#^iquery:"_qs);
    const int firstOut = indexOfLine(lines, u"@#^out:"_qs) + 2;
    const int var = indexOfLine(lines, u"@#^vars:"_qs) + 1;
    const struct {
        const char *what;
        int line;
    } values[] = {{"query name", query + 1}, {"query text", query + 2}, {"variable", var},
                  {"out name", firstOut}, {"out column", firstOut + 1}, {"out source", firstOut + 4}};
    for (const auto &value : values) {
        // The section keywords are refused in any letter case, and the message repeats the line as
        // it was typed.
        for (const QString &keyword : {u"@#^list:"_qs, u"@#^END_IQUERIES"_qs, u"@#^components:"_qs}) {
            QStringList bad = lines;
            bad[value.line] = keyword;
            TTemplateData t;
            EXPECT_EQ(TTemplateFile::parse(bad, u"t"_qs, t).message,
                      u"A text line \""_qs + keyword + u"\" cannot be stored!"_qs)
                << value.what;
        }
    }

    // Runs the writer and returns the message of the exception it throws for a text it cannot
    // store. An empty result means the template was accepted.
    const auto refusedOnWrite = [](const TTemplateData &t) {
        try {
            TemplateLines(t);
        } catch (const EDocError &error) {
            return error.message();
        }
        return QString();
    };
    TTemplateData named = sample;
    named.Queries.first().VarsOut[0].Column = u"@#^list:"_qs;
    EXPECT_EQ(refusedOnWrite(named), u"A text line \"@#^list:\" cannot be stored!");
    TTemplateData broken = sample;
    // A query text takes exactly one line in the file. A line break inside would push its second
    // half into the place of the next field, so it is refused just like a keyword.
    broken.Queries.first().Text = u"SELECT 1\r\nFROM t"_qs;
    EXPECT_EQ(refusedOnWrite(broken), u"A text line \"SELECT 1\r\nFROM t\" cannot be stored!");
    // The unchanged sample is accepted, which shows that the refusals above come from the edited
    // values alone.
    EXPECT_TRUE(refusedOnWrite(sample).isEmpty());
}

// --- building pages and anchors ---

TEST(PageBuilder, SampleTemplateBuildsWithAnchorsResolved)
{
    TTemplateData t;
    ASSERT_TRUE(TTemplateFile::read(kSampleTemplate, t).ok);
    TWorkPlace page;
    makeSheet(page);
    const TFileResult r = TPageBuilder(page).build(t.Page);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(r.warnings.isEmpty());
    const QList<TPlaxComponent *> c = page.components();
    ASSERT_EQ(c.size(), 5);
    EXPECT_EQ(c[0]->GridTop, 0);
    // The first component starts at row 0, so the loop begins with the second. Anchor numbers
    // count from 1 and the list from 0, hence the subtraction: the table anchored at {2, 1} must
    // start one row after the bottom of c[1].
    for (int i = 1; i < 5; ++i) {
        const TAnchor a = c[i]->Anchor;
        EXPECT_EQ(c[i]->GridTop, c[a.Number - 1]->bottomRow() + a.Offset) << i;
    }
    EXPECT_EQ(page.HeaderFromPage, 2);
    EXPECT_EQ(page.PaperSize, 9);
    // The sheet must reach at least one row below the lowest component.
    EXPECT_GE(page.netHeight(), page.lowestBottom() + 1);
}

// A table of `rows` rows with a label anchored one row below it.
TDocumentData tableAndLabel(int rows)
{
    TDocumentData d;
    TTableData t;
    t.Number = 1;
    // Component number 0 stands for the top of the sheet, so the table starts at row 2.
    t.Anchor = {0, 2};
    t.ColCount = 2;
    t.RowCount = rows;
    t.ColWidths = {5, 7};
    // There are two columns, so i / 2 is the row: with five rows, cells 2 and 3 both read "строка
    // 1".
    for (int i = 0; i < 2 * rows; ++i) {
        TCellData c;
        c.Text = QStringLiteral("строка %1").arg(i / 2);
        t.Cells << c;
    }
    TLabelData l;
    l.Number = 2;
    l.Anchor = {1, 1};
    d.Components = {t, l};
    return d;
}

TEST(PageBuilder, AComponentFollowsATableThatGrew)
{
    // The page lives only inside the lambda, so the table height goes out through the reference
    // and the label's top as the result, both plain numbers.
    auto build = [](int rows, int &tableHeight) {
        TWorkPlace page;
        page.setPageMode(false);
        EXPECT_TRUE(TPageBuilder(page).build(tableAndLabel(rows)).ok);
        tableHeight = page.tables().at(0)->GridHeight;
        return page.labels().at(0)->GridTop;
    };
    int small = 0;
    int grown = 0;
    const int top5 = build(5, small);
    const int top45 = build(45, grown);
    EXPECT_GT(grown, small + 30);
    EXPECT_EQ(top45 - top5, grown - small);
    // The label's top is the table's start at row 2, plus its height, plus the offset of 1: a
    // height of 5 would give 8. The label must therefore move down by exactly as many rows as the
    // table grows.
    EXPECT_EQ(top5, 2 + small + 1);
}

TEST(PageBuilder, WritingAnchorsSortsStablyAndPicksTheNearestEndingAbove)
{
    TWorkPlace page;
    page.setPageMode(false);
    page.setNetHeight(200);
    auto *table = page.addTable(); // created first, same top as the labels
    auto *first = page.addLabel();
    auto *second = page.addLabel();
    // The first two labels start at row 0 and end at rows 5 and 20, while the third starts at row
    // 10. The second one ends too low to serve as its anchor.
    first->GridHeight = 5;
    second->GridHeight = 20;
    auto *third = page.addLabel();
    third->GridTop = 10;
    third->GridHeight = 2;
    for (TPlaxComponent *c : page.components())
        c->layout();

    // Capturing orders the components by their top row and numbers them anew: the two labels
    // become 1 and 2, the table 3 although it was created first, and the lower label 4.
    const TDocumentData d = capturePage(page);
    ASSERT_EQ(d.Components.size(), 4);
    EXPECT_EQ(std::get<TLabelData>(d.Components[0]).Text, first->str());
    EXPECT_EQ(std::get<TLabelData>(d.Components[0]).GridHeight, 5) << "labels before tables of the same top";
    EXPECT_EQ(std::get<TLabelData>(d.Components[1]).GridHeight, 20);
    EXPECT_TRUE(std::holds_alternative<TTableData>(d.Components[2]));
    const auto &last = std::get<TLabelData>(d.Components[3]);
    EXPECT_EQ(last.Number, 4);
    // Going back from the end, the first component ending above row 10 is
    // the table (bottom 2), before the first label (bottom 5).
    EXPECT_EQ(table->bottomRow(), 2);
    // The offset is the label's top minus the table's bottom: 10 - 2 = 8. Components with nothing
    // ending above them are anchored to the sheet itself, as the next check shows.
    EXPECT_EQ(last.Anchor, (TAnchor{3, 8}));
    EXPECT_EQ(std::get<TLabelData>(d.Components[0]).Anchor, (TAnchor{0, 0}));
}

// --- round trips ---

// A page where every stored field has a value of its own.
void fillRichPage(TWorkPlace &page)
{
    makeSheet(page);
    page.applyPaperCodes(8, 2);
    // The paper codes are repeated from the call above, so that only the four margins change here.
    page.setMargins(TPageSettings{8, 2, 15, 7, 9, 11});
    THeaderFooterData hf;
    hf.Font = TFontSpec{u"Courier New"_qs, 9, 255, true, false, true, false};
    hf.HeaderText = u"Верхний колонтитул\r\nвторая строка"_qs;
    hf.HeaderRows = 3;
    hf.HeaderAlignment = 2;
    hf.HeaderFrame = TFrameFormat{1, 2, 3, 4, 65280, 16711680};
    hf.FooterText = u"Нижний — «колонтитул» №1"_qs;
    hf.FooterRows = 2;
    hf.FooterAlignment = 1;
    hf.FooterFrame = TFrameFormat{5, 6, 7, 8, 8421504, 32768};
    page.setHeaderFooter(hf);

    auto *title = page.addLabel();
    // Assigning through the base class replaces only the frame, font, spacing and alignment. The
    // label's position, size and text are not part of it and are set separately below.
    static_cast<TBoxFormat &>(*title) = TBoxFormat{
        {1, 3, 5, 7, 15794175, 255}, TFontSpec{u"Times New Roman"_qs, 16, 128, true, true, false, true}, 0.25, 2};
    title->GridLeft = 3;
    title->GridWidth = 30;
    title->GridHeight = 4;
    title->setStr(u"Ведомость\r\nпокупных изделий\r\n  с отступом"_qs);

    auto *note = page.addLabel();
    note->Alignment = 3;
    // With automatic height the rows follow from the wrapped text, so only the width is given.
    note->setAutoHeight(true);
    note->GridTop = 6;
    note->GridWidth = 20;
    note->setStr(u"Длинный текст, который переносится по словам и выравнивается по ширине строки."_qs);

    auto *t = page.addTable();
    // The many changes are bracketed by beginUpdate and endUpdate. The counts come before the
    // widths and cells, since there must be four columns and three rows to fill.
    t->beginUpdate();
    t->setColCount(4);
    t->setRowCount(3);
    t->ColWidths = {3, 9, 6, 5};
    t->GridLeft = 1;
    t->GridTop = 14;
    t->RepeatHeader = true;
    t->HeaderFirstRow = 1;
    t->HeaderLastRow = 2;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            // The column comes first in the call, the row second.
            TPlaxCell *cell = t->cell(c, r);
            cell->Font = TFontSpec{u"Arial"_qs, 8 + c, c * 1000, c == 1, r == 1, c == 2, r == 2};
            cell->LineSpacing = 0.1 * (c + 1);
            cell->FrameLeft = c;
            cell->FrameRight = r;
            cell->FrameTop = c + r;
            cell->FrameBottom = 4 - c;
            // r * 4 + c numbers the cells from 0 to 11, which gives each one its own background
            // and frame colour. Column 2 of row 1 is number 6, so its background is 16777215 - 600
            // = 16776615. Mixed-up rows, columns or fields would thus show in the comparison.
            cell->BackColor = 16777215 - 100 * (r * 4 + c);
            cell->FrameColor = r * 4 + c;
            cell->Alignment = (r + c) % 4;
            cell->HeightHint = 2 + c;
            cell->RepeatMode = c % 4;
            cell->RepeatRefCol = 3 - c;
            cell->setText(QStringLiteral("Ячейка %1.%2").arg(r).arg(c));
        }
    t->cell(0, 0)->ColSpan = 1;
    t->cell(3, 0)->RowSpan = 1;
    t->endUpdate();

    auto *below = page.addLabel();
    // The position is derived from the table's bottom row, so this label has to be placed after
    // the table is filled and its update has ended.
    below->GridTop = t->bottomRow() + 2;
    below->setStr(u"Подпись ______"_qs);
    page.growSheet();
}

TEST(RoundTrip, EveryFieldSurvivesAndTheBytesRepeat)
{
    QTemporaryDir dir;
    TWorkPlace page;
    fillRichPage(page);
    const QString first = dir.filePath(u"first.dcm"_qs);
    const TFileResult saved = TDocFile::save(first, page);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();

    TWorkPlace again;
    // The second page gets the same printer resolution as the first, because heights are
    // recomputed from the text when the file is loaded.
    makeSheet(again);
    const TFileResult loaded = TDocFile::load(first, again);
    ASSERT_TRUE(loaded.ok) << loaded.message.toStdString();

    // The pages are compared in captured form, which holds what the file format stores. Going
    // through the parts one after another makes a failure name the component that differs.
    TDocumentData a = capturePage(page);
    const TDocumentData b = capturePage(again);
    EXPECT_EQ(b.Page, a.Page);
    EXPECT_EQ(b.HeaderFooter, a.HeaderFooter);
    ASSERT_EQ(b.Components.size(), a.Components.size());
    for (qsizetype i = 0; i < a.Components.size(); ++i)
        EXPECT_TRUE(b.Components[i] == a.Components[i]) << "component " << i;
    EXPECT_EQ(std::get<TLabelData>(b.Components[0]).Text, u"Ведомость\r\nпокупных изделий\r\n  с отступом");
    EXPECT_EQ(again.FooterFrame, (TFrameFormat{5, 6, 7, 8, 8421504, 32768})) << "the footer keeps its own frame";

    const QString second = dir.filePath(u"second.dcm"_qs);
    ASSERT_TRUE(TDocFile::save(second, again).ok);
    // Saving the loaded page must repeat the first file exactly, so opening and saving a document
    // changes nothing in it.
    EXPECT_EQ(bytesOf(second), bytesOf(first));
    EXPECT_TRUE(bytesOf(first).contains("\xC2\xE5\xE4\xEE\xEC\xEE\xF1\xF2\xFC\r\n")) << "Windows-1251, CR LF";
}

TEST(RoundTrip, ShippedDocumentIsByteExact)
{
    QTemporaryDir dir;
    TDocumentData d;
    ASSERT_TRUE(TDocFile::read(kSampleDocument, d).ok);
    // This first way uses only the reader and the writer, with no page in between. A difference
    // here lies in the format code, and one that appears only further down lies in building or
    // capturing.
    const QString plain = dir.filePath(u"plain.dcm"_qs);
    ASSERT_TRUE(TDocFile::write(plain, d).ok);
    EXPECT_EQ(bytesOf(plain), bytesOf(kSampleDocument)) << "read and written again";

    // Through the page model: layout, anchors and heights are recomputed.
    TWorkPlace page;
    // The fixture was made with this same sheet setup, which recomputed heights need in order to
    // match its bytes.
    makeSheet(page);
    ASSERT_TRUE(TDocFile::load(kSampleDocument, page).ok);
    const QString viaPage = dir.filePath(u"page.dcm"_qs);
    ASSERT_TRUE(TDocFile::save(viaPage, page).ok);
    EXPECT_EQ(bytesOf(viaPage), bytesOf(kSampleDocument));

    // Other line endings read the same.
    QByteArray lf = bytesOf(kSampleDocument);
    // Only the line endings change, so the data must be equal to what the original file gave.
    lf.replace("\r\n", "\n");
    const QString lfPath = dir.filePath(u"lf.dcm"_qs);
    writeBytes(lfPath, lf);
    TDocumentData fromLf;
    ASSERT_TRUE(TDocFile::read(lfPath, fromLf).ok);
    EXPECT_EQ(fromLf, d);
}

TEST(RoundTrip, FirstPageNumbersAreNotWritten)
{
    QTemporaryDir dir;
    TTemplateData t;
    ASSERT_TRUE(TTemplateFile::read(kSampleTemplate, t).ok);
    // The sample must have a value other than the default 1, or its loss on writing could not be
    // noticed.
    ASSERT_EQ(t.Page.HeaderFooter.HeaderFromPage, 2);
    const QString path = dir.filePath(u"doc.dcm"_qs);
    ASSERT_TRUE(TDocFile::write(path, t.Page).ok);
    TDocumentData d;
    ASSERT_TRUE(TDocFile::read(path, d).ok);
    EXPECT_EQ(d.HeaderFooter.HeaderFromPage, 1);
    // Putting back this single value makes the two equal again, which proves that nothing else was
    // lost.
    d.HeaderFooter.HeaderFromPage = 2;
    EXPECT_EQ(d, t.Page);
}

// Every text line that a reader would take for a section keyword (in any
// letter case) or for the end of the text is refused on writing, whatever
// text holds it; the file stays as it was.
TEST(RoundTrip, KeywordLinesAreRefusedInEveryText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"doc.dcm"_qs);
    // Known contents show whether a refused write has touched the file. Emptying it before the
    // texts are checked would fail the comparison.
    writeBytes(path, "old contents");
    const QString lines[] = {u"@#^end_components"_qs, u"@#^END_COMPONENTS"_qs, u"@#^components:"_qs,
                             u"@#^list:"_qs, u"@#^headerfooters:"_qs, u"@#^Vars:"_qs, u"@#^end_str"_qs};
    for (const QString &line : lines) {
        for (int where = 0; where < 3; ++where) {
            TDocumentData d;
            TLabelData l;
            l.Number = 1;
            TTableData t;
            t.Number = 2;
            t.ColWidths = {4};
            t.Cells = {TCellData()};
            // The label and the cell get the keyword between two ordinary lines, the header gets
            // it as its whole text. With seven lines and three places, 21 writes must be refused.
            const QString text = where == 2 ? line : u"до\r\n"_qs + line + u"\r\nпосле"_qs;
            if (where == 0)
                l.Text = text;
            else if (where == 1)
                t.Cells[0].Text = text;
            else
                d.HeaderFooter.HeaderText = text;
            d.Components = {l, t};
            const TFileResult r = TDocFile::write(path, d);
            EXPECT_FALSE(r.ok) << line.toStdString() << " in text " << where;
            EXPECT_EQ(r.message, u"A text line \""_qs + line.trimmed() + u"\" cannot be stored!"_qs);
            EXPECT_EQ(bytesOf(path), QByteArray("old contents"));
        }
    }
    // A whole text that is the end keyword once its blanks are trimmed, as
    // the reader trims it, is refused too.
    TDocumentData blank;
    blank.HeaderFooter.FooterText = u"@#^end_str "_qs;
    EXPECT_FALSE(TDocFile::write(path, blank).ok);
    EXPECT_EQ(bytesOf(path), QByteArray("old contents"));

    // A keyword with something else on its line is only a text.
    TDocumentData d;
    TLabelData l;
    l.Number = 1;
    // Three lines that resemble keywords but must be stored: one with words after it, one indented
    // inside the text and one with an extra character. The indent counts because only the ends of
    // the whole text are trimmed.
    l.Text = u"@#^list: и далее\r\n  @#^end_str\r\n@#^end_str!"_qs;
    d.Components = {l};
    ASSERT_TRUE(TDocFile::write(path, d).ok);
    TDocumentData back;
    ASSERT_TRUE(TDocFile::read(path, back).ok);
    EXPECT_EQ(back, d);

    // The text and width blocks open in any letter case.
    QStringList file = TDocFile::toLines(d);
    // The pattern matches the complete line, so the opening keywords change and a text that merely
    // contains one does not.
    file.replaceInStrings(QRegularExpression(u"^@#\\^str:$"_qs), u"@#^STR:"_qs);
    ASSERT_TRUE(writeTextLines(path, file));
    ASSERT_TRUE(TDocFile::read(path, back).ok);
    EXPECT_EQ(back, d);
}

// Numbers the reader would refuse are never written: a line spacing far
// beyond a page once became a line of NUL bytes, a file that no longer opened.
TEST(RoundTrip, NumbersBeyondAnyPageAreNeverWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"doc.dcm"_qs);
    writeBytes(path, "old contents");
    // The accepted range is -100 to 100, so 101 tests the edge, and infinity tests a value that
    // has no ordinary decimal form.
    for (const double spacing : {1e100, -1e100, 101.0, std::numeric_limits<double>::infinity()}) {
        TDocumentData d;
        TLabelData l;
        l.Number = 1;
        l.LineSpacing = spacing;
        d.Components = {l};
        EXPECT_FALSE(TDocFile::write(path, d).ok) << spacing;
        EXPECT_EQ(bytesOf(path), QByteArray("old contents"));
    }
    TDocumentData d;
    TLabelData l;
    l.Number = 1;
    l.LineSpacing = 1e-100; // tiny but in range: written whole and read back
    TTableData t;
    t.Number = 2;
    // Far above the 10000 that the reader allows for this field. The sound label beside it does
    // not help: one bad value refuses the whole document.
    t.GridLeft = 2147483647;
    t.ColWidths = {4};
    t.Cells = {TCellData()};
    d.Components = {l, t};
    EXPECT_FALSE(TDocFile::write(path, d).ok);
    // Without the table the same label is written, so the refusal above was caused by the table
    // alone.
    d.Components = {l};
    ASSERT_TRUE(TDocFile::write(path, d).ok);
    TDocumentData back;
    ASSERT_TRUE(TDocFile::read(path, back).ok);
    EXPECT_EQ(back, d);
}

// What the reader accepts builds a page that the writer saves and the reader
// takes again, for every document of the page model's fuzzing corpus (its
// regression inputs among them), in sheet and in page mode.
TEST(RoundTrip, EveryPageBuiltFromTheFuzzingCorpusIsWrittenAndReadAgain)
{
    const QDir corpus(QStringLiteral(DOCGEN_PAGE_CORPUS));
    const QStringList files = corpus.entryList(QDir::Files);
    // A wrong path gives an empty list, and without this check the loop would then pass without
    // testing anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        QStringList lines;
        ASSERT_TRUE(readTextLines(corpus.filePath(file), lines)) << file.toStdString();
        TDocumentData document;
        // The corpus also holds inputs that the reader or the builder refuses. They are passed
        // over, because the rule concerns only what was accepted.
        if (!TDocFile::parsePage(lines, file, document).ok)
            continue;
        for (const bool pageMode : {false, true}) {
            TWorkPlace page;
            page.setPageMode(pageMode);
            if (!TPageBuilder(page).build(document).ok)
                continue;
            QStringList written;
            // The writer throws on values it cannot store. Catching that here names the corpus
            // file in the failure and lets the remaining files run.
            try {
                written = TDocFile::toLines(capturePage(page));
            } catch (const EDocError &error) {
                ADD_FAILURE() << file.toStdString() << ": " << error.message().toStdString();
                continue;
            }
            TDocumentData again;
            // Only acceptance is demanded, not equality with the first document, because building
            // the page may change positions and heights.
            const TFileResult read = TDocFile::parsePage(written, file, again);
            EXPECT_TRUE(read.ok) << file.toStdString() << ": " << read.message.toStdString();
        }
    }
}

// A device, a pipe or a folder is never replaced by a saved file.
TEST(RoundTrip, OnlyRegularFilesAreWritten)
{
    QTemporaryDir dir;
    TWorkPlace page;
    page.addLabel()->setStr(u"текст"_qs);
    const QString folder = dir.filePath(u"folder.dcm"_qs);
    ASSERT_TRUE(QDir().mkdir(folder));
    // A pipe of the test's own stands for a device: a test run as root must
    // never risk replacing /dev/null when the refusal is broken.
    const QString pipe = dir.filePath(u"pipe.dcm"_qs);
    // Opening a pipe for writing blocks while nobody reads it, so the refusal has to come before
    // the file is opened, or this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString &path : {folder, pipe}) {
        const TFileResult r = TDocFile::save(path, page);
        EXPECT_FALSE(r.ok) << path.toStdString();
        EXPECT_EQ(r.message, path + u" cannot be written: not a regular file"_qs);
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The pipe must still be there as a pipe. Had the save put a new file in its place, this would
    // be a regular file.
    EXPECT_FALSE(QFileInfo(pipe).isFile());
    TDocumentData d;
    EXPECT_FALSE(TDocFile::read(u"/dev/zero"_qs, d).ok); // read without end otherwise
}

TEST(RoundTrip, TextsThatCannotBeStoredLeaveTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"doc.dcm"_qs);
    writeBytes(path, "old contents");
    TWorkPlace page;
    // The keyword stands in the middle of the label's text, where the reader would end the text
    // early and take the last line for a field.
    page.addLabel()->setStr(u"до\r\n@#^end_str\r\nпосле"_qs);
    const TFileResult r = TDocFile::save(path, page);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, u"A text line \"@#^end_str\" cannot be stored!");
    EXPECT_EQ(bytesOf(path), QByteArray("old contents"));

    // Characters outside Windows-1251 do not stop a save, unlike a keyword line: the file is
    // written and the loss is reported as one warning.
    page.labels().at(0)->setStr(u"漢字"_qs);
    const TFileResult lossy = TDocFile::save(path, page);
    EXPECT_TRUE(lossy.ok);
    EXPECT_EQ(lossy.warnings.size(), 1);

    // A missing folder is not created. The message begins with the full path, and the rest is left
    // open here.
    const TFileResult noFolder = TDocFile::save(dir.filePath(u"missing/doc.dcm"_qs), page);
    EXPECT_FALSE(noFolder.ok);
    EXPECT_TRUE(noFolder.message.startsWith(dir.filePath(u"missing/doc.dcm"_qs) + u" cannot be written"_qs));
}

// A link to a regular file is followed: the file it names is written and
// the link stays.
TEST(RoundTrip, ALinkWritesTheFileItNames)
{
    QTemporaryDir dir;
    TWorkPlace page;
    page.addLabel()->setStr(u"Текст"_qs);
    const QString target = dir.filePath(u"real.dcm"_qs);
    writeBytes(target, "old");
    const QString link = dir.filePath(u"link.dcm"_qs);
    // The first argument is the existing file, the second the name of the new link.
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(TDocFile::save(link, page).ok);
    // Both checks are needed: a save that replaced the link would leave the old bytes in the
    // target, and the target must now begin with the document's first line.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(bytesOf(target).startsWith("*** KVO Document File ***"));
}

// Run by hand (--gtest_also_run_disabled_tests) to write the shipped
// document fixture again after a deliberate change of the format.
TEST(RoundTrip, DISABLED_WriteShippedDocument)
{
    TTemplateData t;
    ASSERT_TRUE(TTemplateFile::read(kSampleTemplate, t).ok);
    TWorkPlace page;
    makeSheet(page);
    // The page is built from the sample template on the same sheet that the byte comparison uses.
    // The save then overwrites the fixture in the test data folder, so from then on that
    // comparison measures against the new bytes.
    ASSERT_TRUE(TPageBuilder(page).build(t.Page).ok);
    ASSERT_TRUE(TDocFile::save(kSampleDocument, page).ok);
}

} // namespace
