/*
 * Turns texts with brace groups into finished text by looking up what each group names. substitute
 * splits the text with BraceGroups, passes the groups its mode allows to value and copies the rest
 * unchanged. value tries query selections first, then document variables, and hands what is left
 * to the expression functions. Selections come from the queries' output variables, so these have
 * to be filled beforehand.
 */
#include "substitution.h"

#include "dm.h"
#include "docdate.h"
#include "docerror.h"

// An unclosed "{" or a stray "}" yields no group and stays plain text. In "{a{b}" the second brace
// moves open to 2, so the one group has start 2, length 3 and part "b".
QList<TBraceGroup> BraceGroups(const QString &text)
{
    QList<TBraceGroup> groups;
    qsizetype open = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'{') {
            open = i;
        } else if (c == u'}' && open >= 0) {
            groups << TBraceGroup{open, i - open + 1, text.mid(open + 1, i - open - 1)};
            open = -1;
        }
    }
    return groups;
}

// Without a dot the whole expression is the query name. The first match wins, and the pointer
// refers into the caller's list.
const TQue *FindQuery(const QList<TQue> &queries, const QString &expression)
{
    const QString name = expression.section(QLatin1Char('.'), 0, 0).trimmed();
    for (const TQue &q : queries)
        if (q.Name.trimmed() == name)
            return &q;
    return nullptr;
}

const TVar *FindSelection(const QList<TQue> &queries, const QString &expression)
{
    if (!expression.contains(QLatin1Char('.')))
        return nullptr;
    const TQue *q = FindQuery(queries, expression);
    if (!q)
        return nullptr;
    // Only the second section counts: "q.v.x" looks up "v".
    const QString name = expression.section(QLatin1Char('.'), 1, 1).trimmed();
    for (const TVar &v : q->VarsOut)
        if (v.Name.trimmed() == name)
            return &v;
    return nullptr;
}

QString TextAfterLastAt(const QString &text)
{
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    return at < 0 ? text : text.mid(at + 1);
}

TSubstituter::TSubstituter(const QList<TQue> &queries, const TVarList &vars, TDM &functions)
    : m_queries(queries)
    , m_vars(vars)
    , m_functions(functions)
{
}

QString TSubstituter::value(const QString &part, int row) const
{
    const QString name = part.trimmed();
    if (const TVar *sel = FindSelection(m_queries, name)) {
        // A known selection without rows ends here as empty text and never reaches the functions.
        if (sel->Values.isEmpty())
            return QString();
        // With row -1 the first row stands for the selection; a row past the end gives empty text.
        const int r = row < 0 ? 0 : row;
        return r < sel->Values.size() ? sel->Values[r] : QString();
    }
    for (const TVar &v : m_vars) {
        if (v.Name.trimmed() != name)
            continue;
        if (v.Type == vtDate && !v.Value.trimmed().isEmpty()) {
            const auto d = ReadDocDate(v.Value);
            if (!d)
                throw EDocError(InvalidDateMessage(v.Value));
            return DocDateText(*d);
        }
        return v.Value;
    }
    return m_functions.evaluate(name);
}

QString TSubstituter::substitute(const QString &text, int row, Mode mode) const
{
    const QList<TBraceGroup> groups = BraceGroups(text);
    if (groups.isEmpty())
        return mode == PageBand ? TextAfterLastAt(text) : text;
    // A cell that is one value shares that value's text instead of a copy:
    // long selections are held once.
    if (mode == Body && groups.size() == 1 && groups[0].start == 0 && groups[0].length == text.size())
        return value(groups[0].part, row);
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    for (const TBraceGroup &g : groups) {
        out += QStringView(text).mid(at, g.start - at);
        at = g.start + g.length;
        const bool page = TDM::isPageFunction(g.part);
        // A group this mode leaves alone keeps its braces, so a stored band still holds its page
        // groups for the PageBand pass.
        if ((mode == StoredBand && page) || (mode == PageBand && !page))
            out += QStringView(text).mid(g.start, g.length);
        else
            out += value(g.part, row);
    }
    out += QStringView(text).mid(at);
    return mode == PageBand ? TextAfterLastAt(out) : out;
}
