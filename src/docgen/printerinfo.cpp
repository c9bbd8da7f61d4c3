/*
 * Turns a paper size, an orientation and a resolution into page dimensions in pixels, and
 * translates numeric paper codes to and from QPageSize. The constructor replaces an unusable
 * resolution or size with a default, so the conversions start from positive resolutions.
 * Dimensions are worked out on request, so a change made by applyPaperCodes() shows in the next
 * pageWidth() or pageHeight() call.
 */
#include "printerinfo.h"

#include <QSizeF>

#include <cmath>

namespace {
constexpr int kDefaultDpi = 600;
constexpr int kDefaultWidth = 4962;
constexpr int kDefaultHeight = 7014;
constexpr int kDefaultOffset = 150;

// Rounds to the nearest pixel: the 210 mm of A4 at 600 dpi are 4960.6 pixels, which gives 4961.
int mmToPixels(qreal mm, int dpi)
{
    return int(std::lround(mm / 25.4 * dpi));
}
} // namespace

TPrinterInfo TPrinterInfo::none()
{
    TPrinterInfo p(kDefaultDpi, kDefaultDpi, QPageSize(QPageSize::A4), QPageLayout::Portrait,
                   kDefaultOffset, kDefaultOffset, false);
    // Makes pageWidth() and pageHeight() skip the millimetre conversion, which would give a width
    // of 4961 here instead of the fixed 4962.
    p.m_fixedSize = true;
    return p;
}

TPrinterInfo TPrinterInfo::forPdf(int dpi)
{
    return TPrinterInfo(dpi, dpi, QPageSize(QPageSize::A4), QPageLayout::Portrait, 0, 0, true);
}

TPrinterInfo::TPrinterInfo(int dpiX, int dpiY, const QPageSize &size, QPageLayout::Orientation orientation,
                           int offsetX, int offsetY, bool hasSettings)
    : m_dpiX(dpiX > 0 ? dpiX : kDefaultDpi)
    , m_dpiY(dpiY > 0 ? dpiY : kDefaultDpi)
    , m_size(size.isValid() ? size : QPageSize(QPageSize::A4))
    , m_orientation(orientation)
    , m_offX(offsetX)
    , m_offY(offsetY)
    , m_hasSettings(hasSettings)
{
}

QSizeF TPrinterInfo::paperMm() const
{
    const QSizeF mm = m_size.size(QPageSize::Millimeter);
    return m_orientation == QPageLayout::Landscape ? mm.transposed() : mm;
}

int TPrinterInfo::pageWidth() const
{
    return m_fixedSize ? kDefaultWidth : mmToPixels(paperMm().width(), m_dpiX);
}

int TPrinterInfo::pageHeight() const
{
    return m_fixedSize ? kDefaultHeight : mmToPixels(paperMm().height(), m_dpiY);
}

QPageLayout TPrinterInfo::pageLayout() const
{
    return QPageLayout(m_size, m_orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QString TPrinterInfo::applyPaperCodes(int paperCode, int orientationCode)
{
    if (!m_hasSettings)
        return {};
    // An unknown code also yields A4, so only this flag tells it from a real A4. Codes of zero or
    // less end as A4 too, but without a warning.
    bool known = false;
    m_size = pageSizeForPaperCode(paperCode, &known);
    m_orientation = orientationCode == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (!known && paperCode > 0)
        return QStringLiteral("Неизвестный размер бумаги (код %1), используется A4").arg(paperCode);
    return {};
}

QPageSize pageSizeForPaperCode(int code, bool *known)
{
    // Qt knows the codes of the printer settings record itself.
    const QPageSize::PageSizeId id = code > 0 ? QPageSize::id(code) : QPageSize::Custom;
    const bool ok = id != QPageSize::Custom;
    if (known)
        *known = ok;
    return QPageSize(ok ? id : QPageSize::A4);
}

int paperCodeForPageSize(const QPageSize &size)
{
    const int code = size.windowsId();
    return code > 0 ? code : -1;
}
