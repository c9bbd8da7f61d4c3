/*
 * Lays out and draws a text block whose rectangle comes from its grid values. The text, font and
 * height setters each change one input and call layout(), which wraps again only when the lines
 * are marked dirty or the pixel width differs, and then announces a redraw. Painting uses the
 * stored lines and rectangle.
 */
#include "plaxlabel.h"

#include "drawsurface.h"
#include "genmessage.h"
#include "geometry_p.h"
#include "workplace.h"

#include <exception>

TPlaxLabel::TPlaxLabel(TWorkPlace *workPlace)
    : TPlaxComponent(workPlace)
{
    workPlace->attachLabel(this);
}

TPlaxLabel::~TPlaxLabel()
{
    workPlace()->detachLabel(this);
}

void TPlaxLabel::setStr(const QString &text)
{
    TStrObj s{text, this, nullptr};
    sendToOwner(GM_SUBSTITUTE, asParam(&s), asLParam(this));
    m_str = s.Str;
    m_linesDirty = true;
    layout();
}

void TPlaxLabel::setFont(const TFontSpec &font)
{
    Font = font;
    m_linesDirty = true;
    layout();
}

void TPlaxLabel::setAutoHeight(bool on)
{
    m_autoHeight = on;
    layout();
}

void TPlaxLabel::layout()
{
    try {
        relayout();
    } catch (const std::exception &e) {
        workPlace()->reportFailure(this, QString::fromUtf8(e.what()));
    }
}

void TPlaxLabel::relayout()
{
    const TWorkPlace *wp = workPlace();
    // Copies are written back only after every measurement has succeeded, so an exception leaves
    // the old grid values and rectangle in place.
    int gridLeft = GridLeft;
    int gridTop = GridTop;
    int gridWidth = GridWidth;
    int gridHeight = GridHeight;
    const int left = wp->leftPx(gridLeft);
    const int top = wp->topPx(gridTop);
    const int width = wp->widthPx(gridWidth);
    if (m_linesDirty || width != m_wrappedWidth) {
        m_lines = wp->wrapBoxText(m_str, width, *this);
        m_wrappedWidth = width;
        m_linesDirty = false;
    }
    int height;
    if (m_autoHeight) {
        const int h = wp->metrics(Font).height();
        const auto n = double(m_lines.size());
        const double px = n * h + (n - 1) * LineSpacing * h + 2 * wp->padV() + wp->frameLinesY(FrameTop)
                          + wp->frameLinesY(FrameBottom);
        gridHeight = wp->pixelsToRows(px);
        height = roundPx(px);
    } else {
        height = wp->heightPx(gridHeight);
    }
    GridLeft = gridLeft;
    GridTop = gridTop;
    GridWidth = gridWidth;
    GridHeight = gridHeight;
    m_rect = QRect(left, top, width, height);
    emit changed();
}

void TPlaxLabel::paint(const TDrawSurface &surface)
{
    const TWorkPlace *wp = workPlace();
    drawTextBox(surface, wp->textBox(m_rect, *this, &m_lines));
}
