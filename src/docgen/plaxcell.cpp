/*
 * Changes a table cell's text or format and marks its wrapped lines stale, so that the table's
 * next layout wraps them afresh.
 */
#include "plaxcell.h"

#include "genmessage.h"
#include "plaxtable.h"
#include "workplace.h"

TPlaxCell::TPlaxCell(TPlaxTable *table)
    : m_table(table)
{
}

TWorkPlace *TPlaxCell::workPlace() const
{
    return m_table->workPlace();
}

void TPlaxCell::setText(const QString &text)
{
    // What gets stored is s.Str after the message, so the receiver can replace the text.
    TStrObj s{text, nullptr, this};
    sendGenMessage(workPlace()->ownerWindow(), GM_SUBSTITUTE, asParam(&s), asLParam(this));
    Text = s.Str;
    m_wrappedWidth = -1;
    m_table->cellChanged();
}

void TPlaxCell::copyFormatFrom(const TPlaxCell &other)
{
    static_cast<TBoxFormat &>(*this) = other;
    WidthCols = other.WidthCols;
    HeightHint = other.HeightHint;
    Text.clear();
    RowSpan = 0;
    ColSpan = 0;
    RepeatMode = 0;
    RepeatRefCol = 0;
    Lines.clear();
    // Nothing here asks for a layout; the caller has to.
    m_wrappedWidth = -1;
}
