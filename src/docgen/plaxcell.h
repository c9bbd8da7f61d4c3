#pragma once

#include "docdata.h"

#include <QStringList>

#include <memory>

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
    // Takes the stored fields and the wrapped lines, which stay good while
    // the cell keeps the other's width; no substitution, no relayout.
    void copyFrom(const TPlaxCell &other);
    // Call after changing the text or format fields directly.
    void invalidateLines() { m_wrappedWidth = -1; }

    // The wrapped text: one line per entry, a paragraph's last line with
    // its carriage return.
    QStringList lines() const;
    qsizetype lineCount() const { return m_textIsLine ? 1 : m_lines ? m_lines->size() : 0; }
    void setLines(QStringList lines);

    int PixWidth = 0;    // printer pixels, spanned columns included
    int PixHeight = 0;   // the row's height
    bool Visible = true; // false when another cell's span covers it
    bool Selected = false;

private:
    friend class TPlaxTable;
    // Most cells hold one short line, which is their text itself: it is not
    // kept a second time. (Fields ordered to pack: tables hold many cells.)
    bool m_textIsLine = false;
    int m_wrappedWidth = -1; // width the lines were wrapped to; -1 out of date
    TPlaxTable *m_table;
    std::unique_ptr<const QStringList> m_lines; // otherwise
};
