#pragma once

#include "que.h"

#include <QList>
#include <QString>

class TDM;

// One brace group of a text: where it stands (the braces included) and
// what it holds. Braces do not nest: a "{" inside a group starts it anew,
// the first "}" ends it.
struct TBraceGroup
{
    qsizetype start = 0;
    qsizetype length = 0;
    QString part; // the text between the braces, as written
};
QList<TBraceGroup> BraceGroups(const QString &text);

// The query a selection expression "query.variable" names by its first
// half, and the output variable by its second; names compare trimmed.
const TQue *FindQuery(const QList<TQue> &queries, const QString &expression);
const TVar *FindSelection(const QList<TQue> &queries, const QString &expression);

// Replaces the brace groups of a text by values in one pass: a selection's
// value (the current row's while an insertion row is filled), a document
// variable's value, or an expression function's result. Values are
// inserted as they are; braces inside them stay as typed.
class TSubstituter
{
public:
    enum Mode {
        // Labels and cells: every group.
        Body,
        // Header and footer texts as the sheet stores them: every group but
        // the page numbering, which only the preview knows.
        StoredBand,
        // Header and footer on a printed page: only the page numbering is
        // left to replace; then the text after the last "@" is kept.
        PageBand,
    };

    TSubstituter(const QList<TQue> &queries, const TVarList &vars, TDM &functions);

    // row: the selection row of the insertion row being filled, or -1.
    // A date variable whose value is no date stops the substitution:
    // EDocError with the conversion error.
    QString substitute(const QString &text, int row, Mode mode = Body) const;
    // The value one group stands for.
    QString value(const QString &part, int row) const;

private:
    const QList<TQue> &m_queries;
    const TVarList &m_vars;
    TDM &m_functions;
};

// The style prefix of a value: "@Жирный@Документация" gives "Документация".
QString TextAfterLastAt(const QString &text);
