#pragma once

#include "docdata.h"

#include <QFont>
#include <QRect>
#include <QStringList>

class QPainter;
class QFontMetrics;

// Where the page model draws: the screen (scaled down) or a printer page
// (PDF included). Every routine draws in printer pixels of the page; the
// painter's transform maps them to the device. visible() limits the work to
// what can be seen (an empty rectangle means the whole page).
class TDrawSurface
{
public:
    enum Kind { Screen, Printer };

    // devicePixel: how many printer pixels one device pixel covers (1 on a
    // printer, the screen's reduction on the screen); frames are drawn at
    // least that thick so that they never vanish.
    TDrawSurface(QPainter &painter, Kind kind, double devicePixel, const QRect &visible = QRect());

    QPainter &painter() const { return m_painter; }
    Kind kind() const { return m_kind; }
    QRect visible() const { return m_visible; }
    bool sees(const QRect &r) const { return m_visible.isEmpty() || m_visible.intersects(r); }

    void fill(const QRect &r, const QColor &color) const;
    // Frame sides as the given numbers of one-pixel lines, inside r.
    void frame(const QRect &r, int left, int right, int top, int bottom, const QColor &color) const;
    // A visible mark in place of a component that failed to draw.
    void placeholder(const QRect &r) const;

private:
    QPainter &m_painter;
    Kind m_kind;
    double m_devicePixel;
    QRect m_visible;
};

// A framed box of wrapped text: labels, table cells and the page bands.
struct TTextBox
{
    QRect rect;                     // the whole box, frames included
    TFrameFormat frame;             // sides as numbers of pixel lines
    int alignment = 0;
    double lineSpacing = 0.1;
    int padH = 0;                   // horizontal text inset
    QFont font;                     // at the printer resolution
    const QFontMetrics *metrics = nullptr; // of font; a line is its height tall
    TColor textColor = clBlack;
    const QStringList *lines = nullptr;
};

// Fills the box, draws its frame and its lines: the first at
// top + round(h * spacing) + top frame, each h high between the side frames
// and insets, clipped above the bottom frame, the next h * spacing + h lower.
void drawTextBox(const TDrawSurface &surface, const TTextBox &box);
