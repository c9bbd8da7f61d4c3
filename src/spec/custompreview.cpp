/*
 * Paints a white surface with a list of text lines in a third of the widget's font size. The
 * setters store a value and ask for a repaint; paintEvent hands the canvas to OnFillEvent if one
 * is set, or else draws the lines itself.
 */
#include "custompreview.h"

#include "specsheets.h"

#include <QFontMetrics>
#include <QPainter>

TCustomPreView::TCustomPreView(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont face(TSpecSheets::kFontFamily);
    setFont(face);
    setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    resize(210, int(210 * kAspectRatio));
}

void TCustomPreView::SetStrings(const QStringList &lines)
{
    m_strings = lines;
    update();
}

void TCustomPreView::SetInterval(double value)
{
    m_interval = value;
    update();
}

void TCustomPreView::SetDrawDefault(bool value)
{
    m_drawDefault = value;
    update();
}

void TCustomPreView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (OnFillEvent) {
        OnFillEvent(this, painter, rect());
        return;
    }
    paintBase(painter);
}

void TCustomPreView::paintBase(QPainter &painter)
{
    QFont canvasFont = font();
    // A font sized in points reports a pixelSize() of -1, so the unit in use is the one scaled: 10
    // points become 3, with 1 as the floor.
    if (canvasFont.pixelSize() > 0)
        canvasFont.setPixelSize(std::max(1, canvasFont.pixelSize() / 3));
    else
        canvasFont.setPointSizeF(std::max(1.0, std::trunc(canvasFont.pointSizeF() / 3)));
    painter.setFont(canvasFont);
    painter.setPen(palette().color(QPalette::WindowText));
    if (m_drawDefault)
        painter.resetTransform();
    painter.fillRect(rect(), Qt::white);
    const QFontMetrics metrics(canvasFont, this);
    int step = 0;
    int y = 10;
    for (const QString &line : m_strings) {
        painter.drawText(QPoint(10, y + metrics.ascent()), line);
        // The first non-empty line fixes the step, so empty lines before it take no height; a
        // height of 5 at interval 1.5 steps by 7.
        if (step == 0 && !line.isEmpty())
            step = int(metrics.height() * m_interval);
        y += step;
    }
}
