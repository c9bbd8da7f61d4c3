/*
 * Converts between a document file, its lines, the plain page data and the sheet. Reading goes
 * from load() through read() and parsePage(), and writing from save() through write() and
 * toLines(). Both directions share the same block templates, so the order of calls in them is the
 * file format: moving or adding a field changes what is written and makes existing files
 * unreadable. Errors inside the blocks travel as EDocError and are turned into a TFileResult at
 * parsePage() and write().
 */
#include "docfile.h"

#include "cp1251.h"
#include "docformat_p.h"
#include "pagebuilder.h"
#include "textfile.h"

#include <QSet>

using namespace docformat;

namespace {

constexpr int kCellLines = 27; // a cell block with an empty text

// One walk over the fields of each block, in file order, for reading
// (IO = TLineReader, data to fill) and for writing (IO = TLineWriter,
// const data).

template<typename IO, typename Frame> void frameFields(IO &io, Frame &f)
{
    io.integer(f.FrameLeft, 0, kMaxFrame);
    io.integer(f.FrameRight, 0, kMaxFrame);
    io.integer(f.FrameTop, 0, kMaxFrame);
    io.integer(f.FrameBottom, 0, kMaxFrame);
    io.integer(f.BackColor);
    io.integer(f.FrameColor);
}

template<typename IO, typename Page> void pageFields(IO &io, Page &p)
{
    io.integer(p.PaperSize);
    io.integer(p.Orientation);
    io.integer(p.BorderLeft, 0, kMaxMargin);
    io.integer(p.BorderRight, 0, kMaxMargin);
    io.integer(p.BorderTop, 0, kMaxMargin);
    io.integer(p.BorderBottom, 0, kMaxMargin);
}

template<typename IO, typename HeaderFooter> void headerFooterFields(IO &io, HeaderFooter &hf)
{
    io.font(hf.Font);
    io.text(hf.HeaderText);
    io.integer(hf.HeaderRows, 0, kMaxGrid);
    io.integer(hf.HeaderAlignment);
    frameFields(io, hf.HeaderFrame);
    io.text(hf.FooterText);
    io.integer(hf.FooterRows, 0, kMaxGrid);
    io.integer(hf.FooterAlignment);
    frameFields(io, hf.FooterFrame);
}

template<typename IO, typename Label> void labelBlock(IO &io, Label &l)
{
    io.keyword(kLabel);
    io.integer(l.Number);
    io.anchor(l.Anchor);
    io.font(l.Font);
    io.fraction(l.LineSpacing);
    io.integer(l.GridLeft, 0, kMaxGrid);
    io.integer(l.GridWidth, 0, kMaxGrid);
    io.integer(l.GridHeight, 0, kMaxGrid);
    frameFields(io, l);
    io.integer(l.Alignment);
    io.boolean(l.AutoHeight);
    io.text(l.Text);
    io.keyword(kEndLabel);
}

template<typename IO, typename Cell> void cellBlock(IO &io, Cell &c)
{
    io.keyword(kCell, QStringLiteral("@#^cell: not found!"));
    io.font(c.Font);
    io.fraction(c.LineSpacing);
    io.integer(c.WidthCols, 0, kMaxGrid);
    io.integer(c.HeightHint);
    frameFields(io, c);
    io.integer(c.RowSpan, 0, kMaxGrid);
    io.integer(c.ColSpan, 0, kMaxGrid);
    io.integer(c.Alignment);
    io.integer(c.RepeatMode);
    io.integer(c.RepeatRefCol);
    io.text(c.Text);
    io.keyword(kEndCell);
}

// When writing, ColWidths must hold ColCount entries and Cells ColCount times RowCount. The loops
// write whatever is in the lists, while a reader goes by the two counts, so a mismatch gives a
// file that cannot be read back.
template<typename IO, typename Table> void tableBlock(IO &io, Table &t)
{
    io.keyword(kTable);
    io.integer(t.Number);
    io.anchor(t.Anchor);
    io.integer(t.ColCount);
    io.integer(t.RowCount);
    io.integer(t.GridLeft, 0, kMaxGrid);
    io.integer(t.GridWidth, 0, kMaxGrid);
    io.integer(t.GridHeight, 0, kMaxGrid);
    io.boolean(t.HasInsertRow);
    io.boolean(t.RepeatHeader);
    io.integer(t.HeaderFirstRow, 0, kMaxGrid);
    io.integer(t.HeaderLastRow, 0, kMaxGrid);
    io.integer(t.InsertRow, 0, kMaxGrid);
    // Compiled for reading only: when writing, the table is const and could not be resized.
    if constexpr (IO::Reading) {
        // Sizes a table can have and the lines left can hold.
        if (t.ColCount < 1 || t.ColCount > 100 || t.RowCount < 1)
            io.corrupt();
        // Checked before the lists are resized, so that a damaged row count cannot ask for a huge
        // allocation. The 3 stands for the two width keywords and the closing one: 3 columns and
        // 10 rows need 3 + 3 + 3 * 10 * 27 = 816 lines. The 64-bit product cannot overflow with at
        // most 100 columns.
        io.require(qint64(t.ColCount) + 3 + qint64(t.ColCount) * t.RowCount * kCellLines);
        t.ColWidths.resize(t.ColCount);
        t.Cells.resize(qsizetype(t.ColCount) * t.RowCount);
    }
    io.keyword(kWidths);
    for (auto &w : t.ColWidths)
        io.integer(w, 0, kMaxGrid);
    io.keyword(kEndWidths);
    for (auto &c : t.Cells)
        cellBlock(io, c);
    io.keyword(kEndTable);
}

// Anchors may only name components read before.
void checkAnchor(const TAnchor &a, const QSet<int> &known)
{
    // 0 is the top of the body and needs no component.
    if (a.Number != 0 && !known.contains(a.Number))
        throw EDocError(QStringLiteral("Anchor component %1 not found!").arg(a.Number));
}

template<typename Data> void readComponent(TLineReader &in, TDocumentData &d, QSet<int> &known)
{
    Data c;
    if constexpr (std::is_same_v<Data, TLabelData>)
        labelBlock(in, c);
    else
        tableBlock(in, c);
    // Checked before its own number is added, so a component anchored to itself is refused, just
    // like one anchored to a component further down.
    checkAnchor(c.Anchor, known);
    known.insert(c.Number);
    d.Components << c;
}

} // namespace

const QString &TDocFile::magic()
{
    return kDocumentMagic;
}

// Fills a local copy and assigns it at the very end, so a failure leaves the caller's document
// untouched. The magic line is not looked at here. The code after each corrupt() relies on that
// call not returning.
TFileResult TDocFile::parsePage(const QStringList &lines, const QString &source, TDocumentData &document)
{
    try {
        TLineReader in(lines, source);
        TDocumentData d;

        in.pos = in.find(kList);
        if (in.pos < 0)
            in.corrupt();
        ++in.pos;
        pageFields(in, d.Page); // by position: the closing keyword is not looked for

        in.pos = in.find(kHeaderFooters);
        if (in.pos < 0)
            in.corrupt();
        ++in.pos;
        headerFooterFields(in, d.HeaderFooter);
        // The two first-page numbers are optional. Files written by toLines() go straight on to
        // the closing keyword, and both numbers then keep their default of 1.
        if (in.at(in.pos) != kEndHeaderFooter) {
            in.integer(d.HeaderFooter.HeaderFromPage);
            in.integer(d.HeaderFooter.FooterFromPage);
        }
        in.keyword(kEndHeaderFooter);

        const int a = in.find(kComponents);
        const int b = in.find(kEndComponents);
        // b < a also covers a missing end keyword: b is then negative while a is not.
        if (a < 0 || b < a)
            in.corrupt();
        QSet<int> known;
        // Has no step of its own: readComponent() moves in.pos past the whole block, and a line
        // that starts no known block is an error.
        for (in.pos = a + 1; in.pos < b;) {
            const QString &line = in.at(in.pos);
            if (line == kLabel)
                readComponent<TLabelData>(in, d, known);
            else if (line == kTable)
                readComponent<TTableData>(in, d, known);
            else
                in.corrupt();
        }
        if (in.pos != b)
            in.corrupt(); // a block ran past the end of the section
        document = d;
        return {};
    } catch (const EDocError &e) {
        return TFileResult::failure(e.message());
    }
}

TFileResult TDocFile::read(const QString &path, TDocumentData &document)
{
    QStringList lines;
    QString message;
    if (!readMagicFile(path, kDocumentMagic, QStringLiteral("Document"), lines, message))
        return TFileResult::failure(message);
    return parsePage(lines, path, document);
}

QStringList TDocFile::toLines(const TDocumentData &d)
{
    TLineWriter out;
    out.add(kDocumentMagic);
    out.add(kList);
    pageFields(out, d.Page);
    out.add(kEndList);
    out.add(kHeaderFooters);
    headerFooterFields(out, d.HeaderFooter); // the first-page numbers are not written
    out.add(kEndHeaderFooter);
    out.add(kComponents);
    for (const TComponentData &c : d.Components) {
        if (const auto *l = std::get_if<TLabelData>(&c))
            labelBlock(out, *l);
        else
            tableBlock(out, std::get<TTableData>(c));
    }
    out.add(kEndComponents);
    return out.lines;
}

TFileResult TDocFile::write(const QString &path, const TDocumentData &document)
{
    QStringList lines;
    try {
        // All lines are made before the file is opened for writing, so data that cannot be written
        // leaves an existing file as it was.
        lines = toLines(document);
    } catch (const EDocError &e) {
        return TFileResult::failure(e.message());
    }
    QString error;
    if (!writeTextLines(path, lines, &error))
        return TFileResult::failure(path + QStringLiteral(" cannot be written: ") + error);
    TFileResult result;
    // The file is already written at this point; characters outside the code page give a warning,
    // not a failure. One warning is enough for the whole file, hence the break.
    for (const QString &line : std::as_const(lines))
        if (!fitsCp1251(line)) {
            result.warnings << QStringLiteral("Символы вне кодовой страницы Windows-1251 записаны как \"?\"");
            break;
        }
    return result;
}

// The page is not touched unless the file has been read completely. The result returned is the
// page builder's, with its warnings; a successful read() has none of its own to lose.
TFileResult TDocFile::load(const QString &path, TWorkPlace &page)
{
    TDocumentData d;
    TFileResult r = read(path, d);
    if (!r)
        return r;
    return TPageBuilder(page).build(d);
}

TFileResult TDocFile::save(const QString &path, const TWorkPlace &page)
{
    // Works on a copy of the sheet's contents in the stored form, so writing does not change the
    // page.
    return write(path, capturePage(page));
}
