#pragma once

#include "docdata.h"

#include <QStringList>

class TPlaxTable;
class TWorkPlace;

// One cell of a table: its stored fields (TCellData) and its layout.
class TPlaxCell : public TCellData
{
public:
    explicit TPlaxCell(TPlaxTable *table);

    TPlaxTable *table() const { return m_table; }
    TWorkPlace *workPlace() const;

    // Passes the text through substitution (GM_SUBSTITUTE to the owner
    // window), stores it, rewraps it and asks the table to lay out again.
    void setText(const QString &text);
    // Takes alignment, frames, line spacing, colours, WidthCols, HeightHint
    // and font; text, spans and repeat mode are cleared.
    void copyFormatFrom(const TPlaxCell &other);

    QStringList Lines;   // wrapped text
    int PixWidth = 0;    // printer pixels, spanned columns included
    int PixHeight = 0;   // the row's height
    bool Visible = true; // false when another cell's span covers it
    bool Selected = false;

private:
    friend class TPlaxTable;
    TPlaxTable *m_table;
    int m_wrappedWidth = -1; // width the lines were wrapped to; -1 out of date
};
