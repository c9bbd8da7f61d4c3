/*
 * Holds the sheet on which labels and tables lie: it turns millimetres and grid cells into printer
 * pixels, draws the result on screen or paper, and handles selecting and dragging. Changes of
 * size, margins or printer go through layout(), which derives the shared geometry, then messages
 * the components and asks for a repaint. Painting works in those printer pixels, and mouse
 * positions are brought into them by screenToPage before a component is looked up. Sheet, owner
 * and components talk by messages; event() receives GM_CHOSEN with the component to select, and a
 * drag then moves that selection.
 */
#include "workplace.h"

#include "docformat_p.h"
#include "drawsurface.h"
#include "editrules.h"
#include "genmessage.h"
#include "geometry_p.h"
#include "plaxcomponent.h"
#include "plaxlabel.h"
#include "plaxtable.h"
#include "textwrap.h"

#include <QPainter>

#include <algorithm>
#include <exception>
#include <cmath>

namespace {
// One inch counted as 26 millimetres in every conversion of the sheet.
constexpr double kMmPerInch = 26.0;
constexpr int kMaxScale = 400;
} // namespace

TWorkPlace::TWorkPlace(QObject *parent)
    : QObject(parent)
{
    // Cell sizes and paddings must exist before the first component is laid out, so the defaults
    // are worked out at once.
    layout();
}

TWorkPlace::~TWorkPlace()
{
    // Components tell the sheet when they go; do it while the sheet is whole.
    clearComponents();
}

// --- published properties ---

void TWorkPlace::setBorderLeft(int mm)
{
    m_borderLeft = mm;
    changedGeometry();
}

void TWorkPlace::setBorderRight(int mm)
{
    m_borderRight = mm;
    changedGeometry();
}

void TWorkPlace::setBorderTop(int mm)
{
    m_borderTop = mm;
    changedGeometry();
}

void TWorkPlace::setBorderBottom(int mm)
{
    m_borderBottom = mm;
    changedGeometry();
}

void TWorkPlace::setNetConst(int mm)
{
    // layout() divides by the cell size, so zero or less keeps the old value.
    if (mm > 0)
        m_netConst = mm;
    changedGeometry();
}

void TWorkPlace::setScale(int percent)
{
    // A percentage outside 1 to 400 is ignored, but the layout and the message below still happen.
    if (percent >= 1 && percent <= kMaxScale)
        m_scale = percent;
    layout();
    sendToComponents(GM_SCALECHANGED);
}

void TWorkPlace::setOutScaleNet(bool on)
{
    m_outScaleNet = on;
    emit repaintNeeded();
}

// The font does not change how many rows header and footer take, so a repaint is enough and
// layout() is not needed.
void TWorkPlace::setFont(const TFontSpec &font)
{
    m_font = font;
    emit repaintNeeded();
}

void TWorkPlace::setHeaderStr(const QString &text)
{
    // The owner may rewrite s.Str while it handles the message. The result is read right after, so
    // the message has to be handled before the call returns. Only the substituted text is kept,
    // and headerFooter() returns that one.
    TStrObj s{text};
    sendGenMessage(m_owner, GM_SUBSTHEADER, asParam(&s));
    m_headerStr = s.Str;
    emit repaintNeeded();
}

void TWorkPlace::setFooterStr(const QString &text)
{
    TStrObj s{text};
    sendGenMessage(m_owner, GM_SUBSTFOOTER, asParam(&s));
    m_footerStr = s.Str;
    emit repaintNeeded();
}

void TWorkPlace::setHeaderAlignment(int a)
{
    m_headerAlignment = a;
    emit repaintNeeded();
}

void TWorkPlace::setFooterAlignment(int a)
{
    m_footerAlignment = a;
    emit repaintNeeded();
}

// Sets the rows of the whole sheet, header and footer included. In page mode layout() replaces the
// number at once with what fits the paper.
void TWorkPlace::setNetHeight(int totalRows)
{
    m_totalRows = std::max(totalRows, 1);
    changedGeometry();
}

// Holds until the next layout(), which works the factor out again from scale and resolution. It is
// a divisor, hence at least 1.
void TWorkPlace::setRoundKoef(int k)
{
    m_roundKoef = std::max(k, 1);
    emit repaintNeeded();
}

TPageSettings TWorkPlace::pageSettings() const
{
    return TPageSettings{PaperSize, Orientation, m_borderLeft, m_borderRight, m_borderTop, m_borderBottom};
}

// Takes the four margins with a single layout. Paper size and orientation in settings are not
// applied here; applyPaperCodes does that.
void TWorkPlace::setMargins(const TPageSettings &settings)
{
    m_borderLeft = settings.BorderLeft;
    m_borderRight = settings.BorderRight;
    m_borderTop = settings.BorderTop;
    m_borderBottom = settings.BorderBottom;
    changedGeometry();
}

THeaderFooterData TWorkPlace::headerFooter() const
{
    THeaderFooterData hf;
    hf.Font = m_font;
    hf.HeaderText = m_headerStr;
    hf.HeaderRows = HeaderRows;
    hf.HeaderAlignment = m_headerAlignment;
    hf.HeaderFrame = HeaderFrame;
    hf.FooterText = m_footerStr;
    hf.FooterRows = FooterRows;
    hf.FooterAlignment = m_footerAlignment;
    hf.FooterFrame = FooterFrame;
    hf.HeaderFromPage = HeaderFromPage;
    hf.FooterFromPage = FooterFromPage;
    return hf;
}

// With substitute the texts pass through the owner as in setHeaderStr; without it they are stored
// as given. The row counts change the body's position, so a full layout follows once all fields
// are set.
void TWorkPlace::setHeaderFooter(const THeaderFooterData &hf, bool substitute)
{
    m_font = hf.Font;
    if (substitute) {
        setHeaderStr(hf.HeaderText);
    } else {
        m_headerStr = hf.HeaderText;
    }
    HeaderRows = hf.HeaderRows;
    m_headerAlignment = hf.HeaderAlignment;
    HeaderFrame = hf.HeaderFrame;
    if (substitute) {
        setFooterStr(hf.FooterText);
    } else {
        m_footerStr = hf.FooterText;
    }
    FooterRows = hf.FooterRows;
    m_footerAlignment = hf.FooterAlignment;
    FooterFrame = hf.FooterFrame;
    HeaderFromPage = hf.HeaderFromPage;
    FooterFromPage = hf.FooterFromPage;
    changedGeometry();
}

// Switching the mode off keeps the row count that page mode last worked out; the page height then
// follows from the rows.
void TWorkPlace::setPageMode(bool on)
{
    m_pageMode = on;
    changedGeometry();
}

void TWorkPlace::setPrinter(const TPrinterInfo &printer)
{
    m_printer = printer;
    changedGeometry();
}

QString TWorkPlace::applyPaperCodes(int paperSize, int orientation)
{
    // The requested codes are kept even when the printer answers with a warning, so pageSettings()
    // returns what was asked for.
    PaperSize = paperSize;
    Orientation = orientation;
    const QString warning = m_printer.applyPaperCodes(paperSize, orientation);
    changedGeometry();
    return warning;
}

void TWorkPlace::setScreenDpi(double dpi)
{
    if (dpi > 0)
        m_screenDpi = dpi;
    changedGeometry();
}

void TWorkPlace::changedGeometry()
{
    layout();
}

// --- geometry ---

int TWorkPlace::mmToPxX(int mm) const
{
    return roundPx(mm / kMmPerInch * m_printer.dpiX());
}

int TWorkPlace::mmToPxY(int mm) const
{
    return roundPx(mm / kMmPerInch * m_printer.dpiY());
}

// Derives all pixel geometry from the millimetre settings, the printer and the scale. At 260 dpi
// and a net of 5 mm a cell is 5 / 26 * 260 = 50 pixels. Cell sizes stay fractional, so that
// positions are rounded once and errors do not add up over many cells.
void TWorkPlace::layout()
{
    const double dpiX = m_printer.dpiX();
    const double dpiY = m_printer.dpiY();
    m_pageWidth = m_printer.pageWidth();
    m_eX = m_netConst / kMmPerInch * dpiX;
    m_eY = m_netConst / kMmPerInch * dpiY;
    m_bodyLeft = mmToPxX(m_borderLeft);
    m_bodyRight = roundPx(m_pageWidth - m_borderRight / kMmPerInch * dpiX);
    // Whole cells only: a body 1930 pixels wide with 50 pixel cells has 38 columns. Margins wider
    // than the page give 0.
    m_columns = std::max(0, int(std::trunc((m_bodyRight - m_bodyLeft) / m_eX)));
    m_topMargin = mmToPxY(m_borderTop);
    m_bottomMargin = mmToPxY(m_borderBottom);
    // In page mode the paper fixes the height and the rows follow; otherwise the rows fix the
    // height, with the margins added.
    if (m_pageMode) {
        const int H = m_printer.pageHeight();
        const int bottom = roundPx(H - m_borderBottom / kMmPerInch * dpiY);
        m_totalRows = std::max(0, int(std::trunc((bottom - m_topMargin) / m_eY)));
        m_pageHeight = H;
    } else {
        m_pageHeight = roundPx(m_eY * m_totalRows) + m_topMargin + m_bottomMargin;
    }
    // A whole number of printer pixels per screen pixel down the page. With 600 dpi, scale 100 and
    // a 100 dpi screen it is 6; at scale 200 it is 3.
    m_roundKoef = std::max(1, roundPx(dpiY / (m_scale / 100.0 * m_screenDpi)));

    // Text paddings scale with the printer through the line height of a small font: a height of
    // 100 pixels gives 10 down and 33 across.
    const int w8 = metrics(TFontSpec{QStringLiteral("Arial"), 8}).height();
    m_padV = w8 / 10;
    m_padH = w8 / 3;

    // Must come after all the fields above, because components take their pixel positions from
    // them.
    sendToComponents(GM_REPAINT);
    emit repaintNeeded();
}

int TWorkPlace::bodyTop() const
{
    return roundPx(m_topMargin + m_eY * (HeaderRows + 1));
}

int TWorkPlace::bodyBottom() const
{
    return roundPx(m_topMargin + m_eY * (HeaderRows + 1 + netHeight()));
}

QRect TWorkPlace::headerRect() const
{
    return QRect(m_bodyLeft, m_topMargin, m_bodyRight - m_bodyLeft, roundPx(m_eY * HeaderRows));
}

// One empty row separates the header from the body and another the body from the footer. With a
// top margin of 100, 50 pixel rows, 2 header rows and 40 body rows, the body runs from 250 to 2250
// and the footer starts at 2300.
QRect TWorkPlace::footerRect() const
{
    const int top = roundPx(m_topMargin + m_eY * (HeaderRows + 1 + netHeight() + 1));
    return QRect(m_bodyLeft, top, m_bodyRight - m_bodyLeft, roundPx(m_eY * FooterRows));
}

// Screen pixels per printer pixel across; down it is 1 / RoundKoef. The
// screen's pixels are square, the printer's need not be.
double TWorkPlace::screenScaleX() const
{
    // At 600 dpi across, 1200 down and a factor of 12 this is 1200 / 600 / 12 = 1/6: both
    // directions then show 100 screen pixels per inch.
    return double(m_printer.dpiY()) / m_printer.dpiX() / m_roundKoef;
}

QSize TWorkPlace::screenSize() const
{
    const double sx = screenScaleX();
    return QSize(roundPx(m_pageWidth * sx), roundPx(double(m_pageHeight) / m_roundKoef));
}

QPoint TWorkPlace::screenToPage(QPoint screen) const
{
    const double sx = screenScaleX();
    return QPoint(roundPx(screen.x() / sx), screen.y() * m_roundKoef);
}

// Rounds the edges and takes the size from them, so rectangles that touch on the page also touch
// on screen. Left plus width is used because QRect::right() is one pixel less.
QRect TWorkPlace::pageToScreen(const QRect &page) const
{
    const double sx = screenScaleX();
    const double sy = 1.0 / m_roundKoef;
    const int l = roundPx(page.left() * sx);
    const int t = roundPx(page.top() * sy);
    const int r = roundPx((page.left() + page.width()) * sx);
    const int b = roundPx((page.top() + page.height()) * sy);
    return QRect(l, t, r - l, b - t);
}

// Each clamp keeps the component on the body: in constant time, whatever
// the stored value (a damaged file may hold any integer).
int TWorkPlace::leftPx(int &gridLeft) const
{
    const auto fits = [this](int g) { return !(m_bodyLeft + m_eX * g + m_eX > m_bodyRight); };
    gridLeft = clampToFit(gridLeft, 0, (m_bodyRight - m_bodyLeft - m_eX) / m_eX, fits);
    return roundPx(m_bodyLeft + m_eX * gridLeft);
}

int TWorkPlace::topPx(int &gridTop) const
{
    const double bottom = m_topMargin + m_eY * (HeaderRows + 1 + double(netHeight()));
    // The row is added as a double, since a stored value near the integer limit would overflow in
    // int arithmetic.
    auto top = [this](int row) { return m_topMargin + m_eY * (double(row) + HeaderRows + 1); };
    const auto fits = [&](int g) { return !(top(g) + m_eY > bottom); };
    gridTop = clampToFit(gridTop, 0, double(netHeight()) - 1, fits);
    return roundPx(top(gridTop));
}

// At least one cell, at most the whole body: 25 cells of 50 pixels in a body of 1030 become 20,
// that is 1000 pixels.
int TWorkPlace::widthPx(int &gridWidth) const
{
    const auto fits = [this](int g) { return !(m_eX * g > m_bodyRight - m_bodyLeft); };
    gridWidth = clampToFit(gridWidth, 1, (m_bodyRight - m_bodyLeft) / m_eX, fits);
    return roundPx(m_eX * gridWidth);
}

int TWorkPlace::heightPx(int &gridHeight) const
{
    // Counts as one row even when header and footer leave no body, so that the smallest height of
    // 1 still fits.
    const double body = m_eY * std::max(netHeight(), 1);
    const auto fits = [&](int g) { return !(m_eY * g > body); };
    gridHeight = clampToFit(gridHeight, 1, body / m_eY, fits);
    return roundPx(m_eY * gridHeight);
}

// A size in grid cells stays within what a document file holds, however
// large the fonts and texts that made it.
int TWorkPlace::pixelsToRows(double px) const
{
    return std::clamp(roundPx(px / m_eY), 1, docformat::kMaxGrid);
}

int TWorkPlace::pixelsToCols(double px) const
{
    return std::clamp(roundPx(px / m_eX), 1, docformat::kMaxGrid);
}

// Frame widths are tenths of a millimetre, and 260 is the 26 mm inch in tenths. At 260 dpi a width
// of 5 gives 5 pixels; a negative one gives 0.
int TWorkPlace::frameLinesX(int tenths) const
{
    return std::max(0, roundPx(tenths * double(m_printer.dpiX()) / 260.0));
}

int TWorkPlace::frameLinesY(int tenths) const
{
    return std::max(0, roundPx(tenths * double(m_printer.dpiY()) / 260.0));
}

// Creates each font and its metrics once per name, size, style and resolution, so a change of
// printer does not meet old metrics. Colour is not in the key; textBox sets it separately. Callers
// keep references and pointers into m_fonts, so entries must stay in place while these are used.
const TWorkPlace::TFontEntry &TWorkPlace::fontEntry(const TFontSpec &font) const
{
    const auto [name, size, style] = font.shapeKey();
    const auto key = std::make_tuple(name, size, style, m_printer.dpiY());
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        const QFont f = font.toQFont(m_printer.dpiY());
        it = m_fonts.emplace(key, TFontEntry{f, QFontMetrics(f)}).first;
    }
    return it->second;
}

const QFontMetrics &TWorkPlace::metrics(const TFontSpec &font) const
{
    return fontEntry(font).metrics;
}

TFrameFormat TWorkPlace::framePixels(const TFrameFormat &tenths) const
{
    TFrameFormat px = tenths;
    px.FrameLeft = frameLinesX(tenths.FrameLeft);
    px.FrameRight = frameLinesX(tenths.FrameRight);
    px.FrameTop = frameLinesY(tenths.FrameTop);
    px.FrameBottom = frameLinesY(tenths.FrameBottom);
    return px;
}

QStringList TWorkPlace::wrapBoxText(const QString &text, int width, const TBoxFormat &format) const
{
    // Frames and paddings are added to the width of each piece instead of narrowing the box. In a
    // box of 500 with frames of 3 and paddings of 10, extra is 26 and text up to 474 pixels fits.
    const int extra = frameLinesX(format.FrameLeft) + frameLinesX(format.FrameRight) + 2 * m_padH;
    return wrapText(text, width, pieceWidth(format.Font, extra));
}

TTextBox TWorkPlace::textBox(const QRect &rect, const TBoxFormat &format, const QStringList *lines) const
{
    TTextBox box;
    box.rect = rect;
    box.frame = framePixels(format);
    box.alignment = format.Alignment;
    box.lineSpacing = format.LineSpacing;
    box.padH = m_padH;
    const TFontEntry &entry = fontEntry(format.Font);
    box.font = entry.font;
    box.metrics = &entry.metrics;
    box.textColor = format.Font.color;
    // Stored as a pointer, like the metrics: the caller's list must outlive the box.
    box.lines = lines;
    return box;
}

TPieceWidth TWorkPlace::pieceWidth(const TFontSpec &font, int extra) const
{
    const QFontMetrics &m = metrics(font);
    return [&m, extra](const QString &s) { return m.horizontalAdvance(s) + extra; };
}

// --- components ---

TPlaxLabel *TWorkPlace::addLabel()
{
    auto *l = new TPlaxLabel(this);
    l->layout();
    return l;
}

TPlaxTable *TWorkPlace::addTable()
{
    auto *t = new TPlaxTable(this);
    t->layout();
    return t;
}

void TWorkPlace::attach(TPlaxComponent *c)
{
    m_components << c;
}

void TWorkPlace::detach(TPlaxComponent *c)
{
    m_components.removeOne(c);
    m_selection.removeOne(c);
    emit repaintNeeded();
}

void TWorkPlace::clearComponents()
{
    // A copy, because a component that is deleted leads back to detach, which changes m_components
    // during the loop.
    const QList<TPlaxComponent *> all = m_components;
    qDeleteAll(all);
    m_selection.clear();
}

QList<TPlaxComponent *> TWorkPlace::selection() const
{
    return m_selection;
}

TPlaxComponent *TWorkPlace::componentAt(QPoint at) const
{
    // Searched from the end: render draws in list order, so the last component lies on top and
    // gets the click.
    for (auto it = m_components.crbegin(); it != m_components.crend(); ++it)
        if ((*it)->pixelRect().contains(at))
            return *it;
    return nullptr;
}

int TWorkPlace::lowestBottom() const
{
    int bottom = 0;
    for (const TPlaxComponent *c : m_components)
        bottom = std::max(bottom, c->bottomRow());
    return bottom;
}

void TWorkPlace::ensureBodyRows(int rows)
{
    if (m_pageMode || netHeight() >= rows)
        return;
    // The 2 are the empty rows below the header and above the footer. For 20 body rows, 2 header
    // rows and 1 footer row the sheet gets 25.
    m_totalRows = rows + HeaderRows + FooterRows + 2;
    changedGeometry();
}

void TWorkPlace::growSheet()
{
    const int bottom = lowestBottom();
    if (m_pageMode || netHeight() >= bottom + 1)
        return;
    // Ten spare rows, and never fewer than one below the lowest component
    // however tall header and footer are.
    m_totalRows = std::max(bottom + 11, bottom + 1 + HeaderRows + FooterRows + 2);
    changedGeometry();
}

void TWorkPlace::sendToComponents(int msg, quintptr wParam)
{
    // A copy, so that a handler which attaches or detaches a component does not disturb the loop.
    const QList<TPlaxComponent *> all = m_components;
    for (TPlaxComponent *c : all)
        sendGenMessage(c, msg, wParam, asLParam(c));
}

// --- drawing ---

void TWorkPlace::paint(QPainter &painter, const QRect &exposed)
{
    const double sx = screenScaleX();
    const double sy = 1.0 / m_roundKoef;
    painter.save();
    painter.scale(sx, sy);
    QRect visible;
    // The exposed area comes in screen pixels and is widened to whole page pixels. An empty one
    // leaves visible empty, which drawGrid takes as no limit.
    if (!exposed.isEmpty())
        visible = QRectF(exposed.x() / sx, exposed.y() / sy, exposed.width() / sx, exposed.height() / sy)
                      .toAlignedRect();
    const TDrawSurface surface(painter, TDrawSurface::Screen, std::max(1 / sx, 1 / sy), visible);
    render(surface, true);
    painter.restore();
}

void TWorkPlace::paintPage(QPainter &painter)
{
    painter.save();
    // Sheet coordinates are already printer pixels, so nothing is scaled; the sheet is only
    // shifted by the printer's offsets.
    painter.translate(-m_printer.offsetX(), -m_printer.offsetY());
    const TDrawSurface surface(painter, TDrawSurface::Printer, 1.0);
    render(surface, true);
    painter.restore();
}

void TWorkPlace::printPage(QPainter &painter)
{
    painter.save();
    painter.translate(-m_printer.offsetX(), -m_printer.offsetY());
    TDrawSurface surface(painter, TDrawSurface::Printer, 1.0);
    drawHeaderFooter(surface);
    // Components print through a message that carries the surface, not through paintGuarded as in
    // render. The surface is a local, so they may not keep its address.
    sendToComponents(GM_PRINT, asParam(&surface));
    painter.restore();
}

// Draws header and footer first, then the components in list order. An exception from the sheet's
// own part leaves a placeholder there, and the components are still drawn.
void TWorkPlace::render(const TDrawSurface &surface, bool background)
{
    try {
        if (background) {
            surface.fill(QRect(0, 0, m_pageWidth, m_pageHeight), Qt::white);
            if (m_outScaleNet)
                drawGrid(surface);
        }
        drawHeaderFooter(surface);
        m_paintFailed = false;
    } catch (const std::exception &e) {
        surface.placeholder(headerRect().united(footerRect()));
        // Reported once per run of failures: repaints would otherwise repeat the message, and a
        // successful drawing clears the flag.
        if (!m_paintFailed) {
            m_paintFailed = true;
            reportFailure(this, QString::fromUtf8(e.what()));
        }
    }
    const QList<TPlaxComponent *> all = m_components;
    for (TPlaxComponent *c : all)
        if (surface.sees(c->pixelRect()))
            c->paintGuarded(surface);
}

void TWorkPlace::drawGrid(const TDrawSurface &surface)
{
    QPainter &p = surface.painter();
    QPen pen(toQColor(clSilver));
    // A cosmetic pen keeps its width on screen whatever the painter's scale.
    pen.setCosmetic(true);
    p.setPen(pen);
    const double top = m_topMargin + m_eY * (HeaderRows + 1);
    const double bottom = top + m_eY * netHeight();
    const QRect vis = surface.visible();
    int firstRow = 0;
    int lastRow = netHeight();
    // Only rows touching the visible part are drawn. With the body top at 200 and 50 pixel rows, a
    // view from 420 to 610 gives rows 4 to 9, as 4.4 is rounded down and 8.2 up.
    if (!vis.isEmpty()) {
        firstRow = std::clamp(int(std::floor((vis.top() - top) / m_eY)), 0, lastRow);
        lastRow = std::clamp(int(std::ceil((vis.bottom() - top) / m_eY)), firstRow, lastRow);
    }
    const double y0 = top + m_eY * firstRow;
    const double y1 = top + m_eY * lastRow;
    for (int c = 0; c <= m_columns; ++c) {
        const double x = m_bodyLeft + m_eX * c;
        p.drawLine(QPointF(x, y0), QPointF(x, std::min(y1, bottom)));
    }
    for (int r = firstRow; r <= lastRow; ++r) {
        const double y = top + m_eY * r;
        p.drawLine(QPointF(m_bodyLeft, y), QPointF(m_bodyRight, y));
    }
}

void TWorkPlace::drawHeaderFooter(const TDrawSurface &surface)
{
    if (HeaderRows > 0)
        drawBand(surface, headerRect(), m_headerStr, m_headerAlignment, HeaderFrame);
    if (FooterRows > 0)
        drawBand(surface, footerRect(), m_footerStr, m_footerAlignment, FooterFrame);
}

void TWorkPlace::drawBand(const TDrawSurface &surface, const QRect &r, const QString &text, int alignment,
                          const TFrameFormat &frame) const
{
    TBoxFormat format;
    // Copies just the frame part; the other fields of the box keep their defaults unless set
    // below.
    static_cast<TFrameFormat &>(format) = frame;
    format.Font = m_font;
    // Bands are not justified: alignment 3 becomes 2, centred.
    format.Alignment = std::clamp(alignment, 0, 2);
    const QStringList lines = wrapBoxText(text, r.width(), format);
    drawTextBox(surface, textBox(r, format, &lines));
}

// --- mouse ---

void TWorkPlace::mousePress(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    const QPoint page = screenToPage(at);
    m_dragging = false;
    // Cleared before the component sees the press, since GM_CHOSEN may set it again.
    m_narrowOnRelease = nullptr;
    if (TPlaxComponent *c = componentAt(page)) {
        c->mousePress(page, button, modifiers);
        // Tested after the component's own handler, because the selection may have changed there.
        // A locked component can be pressed but starts no drag.
        m_dragging = button == Qt::LeftButton && !c->Locked && m_selection.contains(c);
        m_dragFrom = page;
        return;
    }
    if (button == Qt::LeftButton)
        sendGenMessage(m_owner, GM_LBUTTONDOWN);
    else if (button == Qt::RightButton)
        sendGenMessage(m_owner, GM_RBUTTONDOWN);
}

void TWorkPlace::select(const QList<TPlaxComponent *> &chosen)
{
    // Components that leave the selection are told while m_selection still holds the old list.
    for (TPlaxComponent *c : std::as_const(m_components))
        if (c->Selected && !chosen.contains(c))
            sendGenMessage(c, GM_DESELECT, 0, asLParam(c));
    m_selection = chosen;
    for (TPlaxComponent *c : chosen)
        c->Selected = true;
    emit repaintNeeded();
}

void TWorkPlace::mouseMove(QPoint at, Qt::MouseButtons buttons)
{
    if (!m_dragging || !(buttons & Qt::LeftButton) || m_selection.isEmpty() || m_eX <= 0 || m_eY <= 0)
        return;
    const QPoint page = screenToPage(at);
    // Whole cells, cut towards zero: 130 pixels with 50 pixel cells are 2 columns.
    int dx = int((page.x() - m_dragFrom.x()) / m_eX);
    int dy = int((page.y() - m_dragFrom.y()) / m_eY);
    // The group moves together and stops at the left and top edges.
    for (const TPlaxComponent *c : std::as_const(m_selection)) {
        // If one component stands in column 1, a move by -3 becomes -1 for the whole group, which
        // keeps their distances.
        dx = std::max(dx, -c->GridLeft);
        dy = std::max(dy, -c->GridTop);
    }
    if (dx == 0 && dy == 0)
        return;
    // Advances by the cells moved, not to the pointer, so the remainder counts for the next event:
    // after 130 pixels and 2 cells, 30 remain.
    m_dragFrom += QPoint(int(dx * m_eX), int(dy * m_eY));
    // A real move has happened, so the release must not reduce the selection to the pressed
    // component.
    m_narrowOnRelease = nullptr;
    // The pressed component moves itself; the rest of the selection follows.
    if (TPlaxComponent *c = m_current.data(); c && m_selection.contains(c)) {
        c->GridLeft += dx;
        c->GridTop += dy;
        c->layout();
    }
    // The offsets travel negated and event() subtracts them, so a dx of 2 is sent as -2 and adds
    // 2. The cast through qintptr keeps the sign in the unsigned parameter.
    sendGenMessage(this, GM_MOVESELECTED, quintptr(qintptr(-dx)), -dy);
    emit repaintNeeded();
    if (m_current)
        sendGenMessage(m_owner, GM_MOVED, asParam(m_current.data()), asLParam(m_current.data()));
}

void TWorkPlace::mouseRelease(QPoint at, Qt::MouseButton button)
{
    m_dragging = false;
    // The press fell on a component of the selection and no move followed, so it was a plain click
    // and now selects that component alone.
    if (TPlaxComponent *pressed = m_narrowOnRelease.data()) {
        m_narrowOnRelease = nullptr;
        select({pressed});
    }
    const QPoint page = screenToPage(at);
    if (TPlaxComponent *c = componentAt(page))
        c->mouseRelease(page, button);
}

void TWorkPlace::mouseDoubleClick(QPoint at)
{
    const QPoint page = screenToPage(at);
    if (TPlaxComponent *c = componentAt(page)) {
        m_current = c;
        c->mouseDoubleClick(page);
    }
}

// Queued, so that listeners do not run in the middle of painting. The source may be deleted before
// delivery; the guarded pointer then passes null.
void TWorkPlace::reportFailure(QObject *source, const QString &message)
{
    QPointer<QObject> who(source);
    QMetaObject::invokeMethod(
        this, [this, who, message] { emit failure(who.data(), message); }, Qt::QueuedConnection);
}

bool TWorkPlace::event(QEvent *e)
{
    if (e->type() != TGenMessage::eventType())
        return QObject::event(e);
    auto *m = static_cast<TGenMessage *>(e);
    // Valid only for messages whose lParam is a component. GM_MOVESELECTED carries a row offset
    // there, so its branch must not use sender.
    auto *sender = m->lParamAs<TPlaxComponent>();
    switch (m->msg()) {
    case GM_CHOSEN:
    {
        m_current = sender;
        const bool ctrl = m->modifiers().testFlag(Qt::ControlModifier);
        // The choice is put off until the release, because the press may begin a drag of the whole
        // selection.
        if (editrules::keepsSelectionForDrag(m_selection, sender, ctrl)) {
            m_narrowOnRelease = sender;
            break;
        }
        select(editrules::choose(m_selection, sender, ctrl));
        break;
    }
    case GM_MOVESELECTED:
        // The component being dragged is the current one.
        for (TPlaxComponent *c : std::as_const(m_selection)) {
            // mouseMove has already moved it when it belongs to the selection; moving it here too
            // would double its step.
            if (c == m_current)
                continue;
            c->GridLeft -= int(qintptr(m->wParam()));
            c->GridTop -= int(m->lParam());
            c->layout();
        }
        break;
    case GM_DESTROYED:
        m_selection.removeOne(sender);
        break;
    default:
        return QObject::event(e);
    }
    m->accept();
    return true;
}
