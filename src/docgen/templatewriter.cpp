/*
 * Builds the lines of a template file from a TTemplateData, in the record layout that the template
 * reader expects. Variables, styles and queries come first, followed by the page lines from
 * TDocFile without their own magic line. A change to the order or number of lines in a record has
 * to be made in the reader as well.
 */
#include "templatewriter.h"

#include "docfile.h"
#include "docformat_p.h"

using namespace docformat;

namespace {

void varRecords(TLineWriter &w, const TVarList &vars)
{
    // The count goes first because the reader sizes the list by it; two variables make 11 lines in
    // all.
    w.integer(vars.count());
    for (const TVar &v : vars) {
        w.line(v.Name);
        w.line(v.Column);
        w.integer(v.Reserved);
        w.integer(v.Type);
        w.line(v.Source);
    }
}

} // namespace

QStringList TemplateLines(const TTemplateData &data)
{
    TLineWriter w;
    w.add(kTemplateMagic);
    w.add(kVars);
    for (const TVar &v : data.Vars) {
        w.line(v.Name);
        w.integer(v.Type);
    }
    w.add(kEndVars);
    w.add(kStyles);
    for (const TStyle &s : data.Styles) {
        w.font(s.Font);
        w.line(s.Name);
        w.integer(s.FrameColor);
        w.integer(s.BackColor);
        w.integer(s.Alignment);
        w.fraction(s.LineSpacing);
    }
    w.add(kEndStyles);
    w.add(kQueries);
    for (const TQue &q : data.Queries) {
        w.add(kQuery);
        w.line(q.Name);
        w.line(q.Text);
        w.integer(q.Kind);
        w.integer(q.Reserved);
        // The reader steps over these markers by position, so none may be added or dropped.
        w.add(QStringLiteral("@#^in:"));
        varRecords(w, q.VarsIn);
        w.add(QStringLiteral("@#^end_in"));
        w.add(QStringLiteral("@#^out:"));
        varRecords(w, q.VarsOut);
        w.add(QStringLiteral("@#^end_out"));
        w.add(QStringLiteral("@#^end_iquery"));
    }
    w.add(kEndQueries);
    QStringList page = TDocFile::toLines(data.Page);
    page.removeFirst(); // the document's magic line
    // Templates may name the first pages of header and footer.
    const THeaderFooterData &hf = data.Page.HeaderFooter;
    if (hf.HeaderFromPage != 1 || hf.FooterFromPage != 1) {
        const qsizetype end = page.indexOf(kEndHeaderFooter);
        if (end >= 0) {
            // Both inserts use the same index, so the footer goes in first and the header pushes
            // it down. With end at 40 the header number lands on 40, the footer number on 41 and
            // the end marker on 42.
            page.insert(end, QString::number(hf.FooterFromPage));
            page.insert(end, QString::number(hf.HeaderFromPage));
        }
    }
    return w.lines + page;
}
