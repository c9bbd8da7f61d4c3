/*
 * Scales millimetres by the resolution last taken from the screen or a printer; the margins are
 * kept beside it, and X and Y do not subtract them.
 */
#include "prnconverter.h"

#include <QPagedPaintDevice>

#include <cmath>

void TPrnConverter::TakeScreenValues()
{
    ResolutionX = 96;
    ResolutionY = 96;
    OffsetX = 0;
    OffsetY = 0;
}

void TPrnConverter::TakePrinterValues(const QPagedPaintDevice &device)
{
    const int dpiX = device.logicalDpiX();
    const int dpiY = device.logicalDpiY();
    if (dpiX <= 0 || dpiY <= 0)
        return;
    const QPageLayout layout = device.pageLayout();
    const QRect paint = layout.paintRectPixels(dpiX);
    const QRect full = layout.fullRectPixels(dpiX);
    ResolutionX = dpiX;
    ResolutionY = dpiY;
    OffsetX = paint.left() - full.left();
    OffsetY = paint.top() - full.top();
    PrinterRead = true;
}

int TPrnConverter::X(double mm) const
{
    // At 300 units per inch and zoom 100, 20 mm gives 236.22 and so 236.
    return int(std::lround(mm * ResolutionX / 25.4 * Zoom / 100.0));
}

int TPrnConverter::Y(double mm) const
{
    return int(std::lround(mm * ResolutionY / 25.4 * Zoom / 100.0));
}
