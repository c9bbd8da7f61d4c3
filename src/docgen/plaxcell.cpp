/*
 * Keeps a cell's text together with its wrapped lines, which the table's layout() fills in.
 * m_wrappedWidth records the width those lines were made for, and -1 makes the next layout wrap a
 * visible cell again.
 */
#include "plaxcell.h"

#include "genmessage.h"
#include "plaxtable.h"
#include "textwrap.h"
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
    TStrObj s{text, nullptr, this};
    sendGenMessage(workPlace()->ownerWindow(), GM_SUBSTITUTE, asParam(&s), asLParam(this));
    // The owner window can change s.Str while handling the message; what it leaves there becomes
    // the text.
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
    setLines({});
    m_wrappedWidth = -1;
}

void TPlaxCell::copyFrom(const TPlaxCell &other)
{
    // PixWidth, PixHeight and Visible are not part of TCellData and stay this cell's own until the
    // next layout.
    static_cast<TCellData &>(*this) = other;
    m_lines = other.m_lines ? std::make_unique<const QStringList>(*other.m_lines) : nullptr;
    m_textIsLine = other.m_textIsLine;
    m_wrappedWidth = other.m_wrappedWidth;
}

QStringList TPlaxCell::lines() const
{
    if (m_textIsLine)
        return QStringList{Text + u'\r'};
    return m_lines ? *m_lines : QStringList();
}

void TPlaxCell::setLines(QStringList lines)
{
    // Text must be set before this, since lines() rebuilds the entry from it: "Total" wrapped to
    // "Total\r" has 5 + 1 characters, so the flag alone is kept.
    m_textIsLine = lines.size() == 1 && lines[0].size() == Text.size() + 1 && endsParagraph(lines[0]) &&
                   lines[0].startsWith(Text);
    if (m_textIsLine || lines.isEmpty())
        m_lines.reset();
    else
        m_lines = std::make_unique<const QStringList>(std::move(lines));
}
