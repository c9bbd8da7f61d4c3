/*
 * Reads a template's lines into a TTemplateData. Variables, styles and queries are each located by
 * their section keyword and read record by record, while TDocFile parses the page from the same
 * lines. The line reader's position is shared state: each section sets it anew, and the record
 * readers move it on. An EDocError raised on the way becomes a failure result in parse.
 */
#include "templatefile.h"

#include "docfile.h"
#include "docformat_p.h"

using namespace docformat;

namespace {

// Has to match the lines readStyles takes for one style, because its bounds check relies on it.
constexpr int kStyleLines = 14;
constexpr int kVarRecordLines = 5;

void readVars(TLineReader &in, TTemplateData &t)
{
    const int begin = in.find(kVars);
    const int end = in.find(kEndVars);
    if (begin < 0 && end < 0)
        return;
    // Both markers may be absent, but not just one. A missing end is negative, so end < begin
    // catches it too.
    if (begin < 0 || end < begin)
        in.corrupt();
    for (in.pos = begin + 1; in.pos < end;) {
        // A variable takes two lines. With end at 12 a record may start at 10; one starting at 11
        // would take the end marker as its type.
        if (in.pos + 1 >= end)
            in.corrupt();
        TVar v;
        v.Name = in.takeLine();
        v.Type = in.takeInt();
        t.Vars.add(v);
    }
}

void readStyles(TLineReader &in, TTemplateData &t)
{
    const int begin = in.find(kStyles);
    if (begin < 0)
        return;
    const int end = in.find(kEndStyles);
    if (end < begin)
        in.corrupt();
    for (in.pos = begin + 1; in.pos < end;) {
        if (in.pos + kStyleLines > end)
            in.corrupt();
        TStyle s;
        s.Font = in.takeFont();
        s.Name = in.takeLine();
        s.FrameColor = in.takeInt();
        s.BackColor = in.takeInt();
        s.Alignment = in.takeInt();
        s.LineSpacing = in.takeFraction();
        t.Styles << s;
    }
}

void readVarRecords(TLineReader &in, TVarList &list)
{
    const int count = in.takeInt();
    // The product is formed in 64 bits, since a damaged count could overflow an int. Three
    // variables need 15 lines.
    in.require(qint64(count) * kVarRecordLines);
    for (int i = 0; i < count; ++i) {
        TVar v;
        v.Name = in.takeLine();
        v.Column = in.takeLine();
        v.Reserved = in.takeInt();
        v.Type = in.takeInt();
        v.Source = in.takeLine();
        list.add(v);
    }
}

void readQueries(TLineReader &in, TTemplateData &t)
{
    const int begin = in.find(kQueries);
    if (begin < 0)
        return;
    in.pos = begin + 1;
    if (in.at(in.pos) == kEndQueries)
        return;
    while (in.pos < in.size() && in.at(in.pos) == kQuery) {
        ++in.pos;
        TQue q;
        q.Name = in.takeLine();
        q.Text = in.takeLine();
        q.Kind = in.takeInt();
        q.Reserved = in.takeInt();
        ++in.pos; // marker line
        readVarRecords(in, q.VarsIn);
        // Markers are skipped by count, not compared: here the end of the inputs and the start of
        // the outputs.
        in.pos += 2; // marker lines
        readVarRecords(in, q.VarsOut);
        in.pos += 2; // marker lines
        // The skips move the position without reading, so it is checked again before the query is
        // accepted.
        in.require(0);
        t.Queries << q;
    }
}

} // namespace

const QString &TTemplateFile::magic()
{
    return kTemplateMagic;
}

TFileResult TTemplateFile::parse(const QStringList &lines, const QString &source, TTemplateData &data)
{
    try {
        TLineReader in(lines, source);
        TTemplateData t;
        readVars(in, t);
        readStyles(in, t);
        readQueries(in, t);
        const TFileResult page = TDocFile::parsePage(lines, source, t.Page);
        if (!page)
            return page;
        t.Lines = lines;
        // Assigned only after every section has parsed, so a failure leaves the caller's data as
        // it was.
        data = t;
        return {};
    } catch (const EDocError &e) {
        return TFileResult::failure(e.message());
    }
}

TFileResult TTemplateFile::read(const QString &path, TTemplateData &data)
{
    QStringList lines;
    QString message;
    if (!readMagicFile(path, kTemplateMagic, QStringLiteral("Template"), lines, message))
        return TFileResult::failure(message);
    return parse(lines, path, data);
}
