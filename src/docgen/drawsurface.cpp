/*
 * Paints boxes, frames and text through a QPainter. drawTextBox works in layers, background first,
 * then frame, then text, and leaves early when the box is out of sight or has no room for text.
 * The text arrives already broken into lines, so only their placing and clipping is decided here.
 */
#include "drawsurface.h"

#include "textwrap.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

TDrawSurface::TDrawSurface(QPainter &painter, Kind kind, double devicePixel, const QRect &visible)
    : m_painter(painter)
    , m_kind(kind)
    , m_devicePixel(std::max(1.0, devicePixel))
    , m_visible(visible)
{
}

void TDrawSurface::fill(const QRect &r, const QColor &color) const
{
    m_painter.fillRect(r, color);
}

void TDrawSurface::frame(const QRect &r, int left, int right, int top, int bottom, const QColor &color) const
{
    const double px = m_devicePixel;
    // A frame line is never thinner than one device pixel: with px at 2.5, width 1 is drawn as 2.5
    // and width 4 stays 4.
    auto thick = [px](int lines) { return lines > 0 ? std::max(double(lines), px) : 0.0; };
    // QRectF::right() is left plus width, while QRect::right() is one less; the conversion lets
    // the right and bottom bars end flush with the box.
    const QRectF box(r);
    if (top > 0)
        m_painter.fillRect(QRectF(box.left(), box.top(), box.width(), thick(top)), color);
    if (bottom > 0)
        m_painter.fillRect(QRectF(box.left(), box.bottom() - thick(bottom), box.width(), thick(bottom)), color);
    if (left > 0)
        m_painter.fillRect(QRectF(box.left(), box.top(), thick(left), box.height()), color);
    if (right > 0)
        m_painter.fillRect(QRectF(box.right() - thick(right), box.top(), thick(right), box.height()), color);
}

void TDrawSurface::placeholder(const QRect &r) const
{
    m_painter.save();
    m_painter.fillRect(r, QColor(255, 228, 228));
    QPen pen(Qt::red);
    // A cosmetic pen keeps its width of 2 pixels whatever the painter's scale.
    pen.setCosmetic(true);
    pen.setWidth(2);
    m_painter.setPen(pen);
    // An outline reaches one unit past its rectangle's size, hence the smaller one.
    m_painter.drawRect(r.adjusted(0, 0, -1, -1));
    m_painter.drawLine(r.topLeft(), r.bottomRight());
    m_painter.drawLine(r.topRight(), r.bottomLeft());
    m_painter.restore();
}

namespace {
constexpr int kFlags = Qt::AlignTop | Qt::TextSingleLine;

Qt::Alignment horizontalFlag(int alignment)
{
    switch (alignment) {
    case 1:
        return Qt::AlignRight;
    case 2:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}
} // namespace

void drawTextBox(const TDrawSurface &surface, const TTextBox &box)
{
    if (!surface.sees(box.rect))
        return;
    QPainter &p = surface.painter();
    const TFrameFormat &f = box.frame;
    surface.fill(box.rect, toQColor(f.BackColor));
    surface.frame(box.rect, f.FrameLeft, f.FrameRight, f.FrameTop, f.FrameBottom, toQColor(f.FrameColor));
    if (!box.lines || box.lines->isEmpty())
        return;

    // Metrics must be set whenever there are lines; unlike box.lines, the pointer is not tested.
    const QFontMetrics &metrics = *box.metrics;
    const int h = metrics.height();
    const int left = box.rect.left() + f.FrameLeft + box.padH;
    const int right = box.rect.left() + box.rect.width() - f.FrameRight - box.padH;
    const int limit = box.rect.top() + box.rect.height() - f.FrameBottom;
    if (right <= left)
        return;
    p.setFont(box.font);
    p.setPen(toQColor(box.textColor));
    const auto advance = [&metrics](const QString &s) { return metrics.horizontalAdvance(s); };
    // The spacing also goes above the first line. With h 20, spacing 0.5, a top frame of 1 and the
    // box at 0, the lines start at 11, 41 and 71. y stays fractional so that rounding does not add
    // up from line to line.
    double y = box.rect.top() + std::round(h * box.lineSpacing) + f.FrameTop;
    for (const QString &line : *box.lines) {
        const int top = int(std::lround(y));
        // The last line that fits only partly is cut at the bottom frame: with limit 50, a line at
        // 41 gets height 9.
        const int height = std::min(h, limit - top);
        if (height <= 0)
            break;
        // Justified lines are drawn run by run at their own positions; the line that ends a
        // paragraph goes below and is set left.
        if (box.alignment == 3 && !endsParagraph(line)) {
            for (const TPlacedText &run : placeLine(line, box.alignment, left, right, advance))
                if (run.x < right)
                    p.drawText(QRect(run.x, top, right - run.x, height), kFlags | Qt::AlignLeft, run.text);
        } else {
            // The box clips a line that is wider than it.
            p.drawText(QRect(left, top, right - left, height), kFlags | horizontalFlag(box.alignment),
                       shownText(line));
        }
        y += h * box.lineSpacing + h;
    }
}
