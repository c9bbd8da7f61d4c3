#include "docfile.h"

#include "docformat_p.h"
#include "pagebuilder.h"
#include "textfile.h"

#include "cp1251.h"

#include <QSet>

using namespace docformat;

namespace {

constexpr int kCellLines = 27; // a cell block with a one-line text

void readBoxFrames(TLineReader &in, TBoxFormat &f)
{
    f.FrameLeft = in.takeInt();
    f.FrameRight = in.takeInt();
    f.FrameTop = in.takeInt();
    f.FrameBottom = in.takeInt();
    f.BackColor = in.takeInt();
    f.FrameColor = in.takeInt();
}

void writeBoxFrames(TLineWriter &out, const TBoxFormat &f)
{
    out.addInt(f.FrameLeft);
    out.addInt(f.FrameRight);
    out.addInt(f.FrameTop);
    out.addInt(f.FrameBottom);
    out.addInt(f.BackColor);
    out.addInt(f.FrameColor);
}

void readBand(TLineReader &in, QString &text, int &rows, int &alignment, TBandFrame &frame)
{
    text = in.takeText();
    rows = in.takeInt();
    alignment = in.takeInt();
    frame.FrameLeft = in.takeInt();
    frame.FrameRight = in.takeInt();
    frame.FrameTop = in.takeInt();
    frame.FrameBottom = in.takeInt();
    frame.BackColor = in.takeInt();
    frame.FrameColor = in.takeInt();
}

void writeBand(TLineWriter &out, const QString &text, int rows, int alignment, const TBandFrame &frame)
{
    out.addText(text);
    out.addInt(rows);
    out.addInt(alignment);
    out.addInt(frame.FrameLeft);
    out.addInt(frame.FrameRight);
    out.addInt(frame.FrameTop);
    out.addInt(frame.FrameBottom);
    out.addInt(frame.BackColor);
    out.addInt(frame.FrameColor);
}

// Anchors may only name components read before.
void checkAnchor(const TAnchor &a, const QSet<int> &known)
{
    if (a.Number != 0 && !known.contains(a.Number))
        throw EDocError(QStringLiteral("Anchor component %1 not found!").arg(a.Number));
}

TLabelData readLabel(TLineReader &in)
{
    in.expect(kLabel);
    TLabelData l;
    l.Number = in.takeInt();
    l.Anchor = in.takeAnchor();
    l.Font = in.takeFont();
    l.LineSpacing = in.takeFraction();
    l.GridLeft = in.takeInt();
    l.GridWidth = in.takeInt();
    l.GridHeight = in.takeInt();
    readBoxFrames(in, l);
    l.Alignment = in.takeInt();
    l.AutoHeight = in.takeBool();
    l.Text = in.takeText();
    in.expect(kEndLabel);
    return l;
}

TCellData readCell(TLineReader &in)
{
    if (in.at(in.pos) != kCell)
        throw EDocError(QStringLiteral("@#^cell: not found!"));
    ++in.pos;
    TCellData c;
    c.Font = in.takeFont();
    c.LineSpacing = in.takeFraction();
    c.WidthCols = in.takeInt();
    c.HeightHint = in.takeInt();
    readBoxFrames(in, c);
    c.RowSpan = in.takeInt();
    c.ColSpan = in.takeInt();
    c.Alignment = in.takeInt();
    c.RepeatMode = in.takeInt();
    c.RepeatRefCol = in.takeInt();
    c.Text = in.takeText();
    in.expect(kEndCell);
    return c;
}

TTableData readTable(TLineReader &in)
{
    in.expect(kTable);
    TTableData t;
    t.Number = in.takeInt();
    t.Anchor = in.takeAnchor();
    t.ColCount = in.takeInt();
    t.RowCount = in.takeInt();
    t.GridLeft = in.takeInt();
    t.GridWidth = in.takeInt();
    t.GridHeight = in.takeInt();
    t.HasInsertRow = in.takeBool();
    t.RepeatHeader = in.takeBool();
    t.HeaderFirstRow = in.takeInt();
    t.HeaderLastRow = in.takeInt();
    t.InsertRow = in.takeInt();
    // Sizes a table can have and the lines left can hold.
    if (t.ColCount < 1 || t.ColCount > 100 || t.RowCount < 1)
        in.corrupt();
    in.require(qint64(t.ColCount) + 3 + qint64(t.ColCount) * t.RowCount * kCellLines);
    in.expect(kWidths);
    for (int c = 0; c < t.ColCount; ++c)
        t.ColWidths << in.takeInt();
    in.expect(kEndWidths);
    t.Cells.reserve(qsizetype(t.ColCount) * t.RowCount);
    for (int i = 0; i < t.ColCount * t.RowCount; ++i)
        t.Cells << readCell(in);
    in.expect(kEndTable);
    return t;
}

void writeLabel(TLineWriter &out, const TLabelData &l)
{
    out.add(kLabel);
    out.addInt(l.Number);
    out.add(QStringLiteral("%1/%2").arg(l.Anchor.Number).arg(l.Anchor.Offset));
    out.addFont(l.Font);
    out.addFraction(l.LineSpacing);
    out.addInt(l.GridLeft);
    out.addInt(l.GridWidth);
    out.addInt(l.GridHeight);
    writeBoxFrames(out, l);
    out.addInt(l.Alignment);
    out.addBool(l.AutoHeight);
    out.addText(l.Text);
    out.add(kEndLabel);
}

void writeCell(TLineWriter &out, const TCellData &c)
{
    out.add(kCell);
    out.addFont(c.Font);
    out.addFraction(c.LineSpacing);
    out.addInt(c.WidthCols);
    out.addInt(c.HeightHint);
    writeBoxFrames(out, c);
    out.addInt(c.RowSpan);
    out.addInt(c.ColSpan);
    out.addInt(c.Alignment);
    out.addInt(c.RepeatMode);
    out.addInt(c.RepeatRefCol);
    out.addText(c.Text);
    out.add(kEndCell);
}

void writeTable(TLineWriter &out, const TTableData &t)
{
    out.add(kTable);
    out.addInt(t.Number);
    out.add(QStringLiteral("%1/%2").arg(t.Anchor.Number).arg(t.Anchor.Offset));
    out.addInt(t.ColCount);
    out.addInt(t.RowCount);
    out.addInt(t.GridLeft);
    out.addInt(t.GridWidth);
    out.addInt(t.GridHeight);
    out.addBool(t.HasInsertRow);
    out.addBool(t.RepeatHeader);
    out.addInt(t.HeaderFirstRow);
    out.addInt(t.HeaderLastRow);
    out.addInt(t.InsertRow);
    out.add(kWidths);
    for (int w : t.ColWidths)
        out.addInt(w);
    out.add(kEndWidths);
    for (const TCellData &c : t.Cells)
        writeCell(out, c);
    out.add(kEndTable);
}

} // namespace

const QString &TDocFile::magic()
{
    return kDocumentMagic;
}

TFileResult TDocFile::parsePage(const QStringList &lines, const QString &source, TDocumentData &document)
{
    try {
        TLineReader in(lines, source);
        TDocumentData d;

        in.pos = in.find(kList);
        if (in.pos < 0)
            in.corrupt();
        ++in.pos;
        d.Page.PaperSize = in.takeInt();
        d.Page.Orientation = in.takeInt();
        d.Page.BorderLeft = in.takeInt();
        d.Page.BorderRight = in.takeInt();
        d.Page.BorderTop = in.takeInt();
        d.Page.BorderBottom = in.takeInt();

        in.pos = in.find(kHeaderFooters);
        if (in.pos < 0)
            in.corrupt();
        ++in.pos;
        THeaderFooterData &hf = d.HeaderFooter;
        hf.Font = in.takeFont();
        readBand(in, hf.HeaderText, hf.HeaderRows, hf.HeaderAlignment, hf.HeaderFrame);
        readBand(in, hf.FooterText, hf.FooterRows, hf.FooterAlignment, hf.FooterFrame);
        if (in.at(in.pos) != kEndHeaderFooter) {
            hf.HeaderFromPage = in.takeInt();
            hf.FooterFromPage = in.takeInt();
        }
        in.expect(kEndHeaderFooter);

        const int a = in.find(kComponents);
        const int b = in.find(kEndComponents);
        if (a < 0 || b < a)
            in.corrupt();
        QSet<int> known;
        in.pos = a + 1;
        while (in.pos < b) {
            const QString &line = in.at(in.pos);
            if (line == kLabel) {
                TLabelData l = readLabel(in);
                checkAnchor(l.Anchor, known);
                known.insert(l.Number);
                d.Components << l;
            } else if (line == kTable) {
                TTableData t = readTable(in);
                checkAnchor(t.Anchor, known);
                known.insert(t.Number);
                d.Components << t;
            } else {
                in.corrupt();
            }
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
    if (!readTextLines(path, lines))
        return TFileResult::failure(path + QStringLiteral(" is corrupt!"));
    if (lines.isEmpty() || lines.first() != kDocumentMagic)
        return TFileResult::failure(path + QStringLiteral(" is not KVO Document File!"));
    return parsePage(lines, path, document);
}

QStringList TDocFile::toLines(const TDocumentData &d)
{
    TLineWriter out;
    out.add(kDocumentMagic);
    out.add(kList);
    out.addInt(d.Page.PaperSize);
    out.addInt(d.Page.Orientation);
    out.addInt(d.Page.BorderLeft);
    out.addInt(d.Page.BorderRight);
    out.addInt(d.Page.BorderTop);
    out.addInt(d.Page.BorderBottom);
    out.add(kEndList);

    const THeaderFooterData &hf = d.HeaderFooter;
    out.add(kHeaderFooters);
    out.addFont(hf.Font);
    writeBand(out, hf.HeaderText, hf.HeaderRows, hf.HeaderAlignment, hf.HeaderFrame);
    writeBand(out, hf.FooterText, hf.FooterRows, hf.FooterAlignment, hf.FooterFrame);
    out.add(kEndHeaderFooter);

    out.add(kComponents);
    for (const TComponentData &c : d.Components) {
        if (const auto *l = std::get_if<TLabelData>(&c))
            writeLabel(out, *l);
        else
            writeTable(out, std::get<TTableData>(c));
    }
    out.add(kEndComponents);
    return out.lines;
}

TFileResult TDocFile::write(const QString &path, const TDocumentData &document)
{
    QStringList lines;
    try {
        lines = toLines(document);
    } catch (const EDocError &e) {
        return TFileResult::failure(e.message());
    }
    QString error;
    if (!writeTextLines(path, lines, &error))
        return TFileResult::failure(path + QStringLiteral(" cannot be written: ") + error);
    TFileResult result;
    for (const QString &line : std::as_const(lines))
        if (!fitsCp1251(line)) {
            result.warnings << QStringLiteral("Символы вне кодовой страницы Windows-1251 записаны как \"?\"");
            break;
        }
    return result;
}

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
    return write(path, capturePage(page));
}
