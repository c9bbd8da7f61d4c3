/*
 * Lays out a specification on A4 sheets and draws them with one set of routines for screen and
 * paper. Prepare splits long names into extra rows and then counts the sheets, so it has to run
 * after m_spec changes and before drawing. DrawScreen and Print load m_converter, work out the
 * frame's edges and pass them to drawSheet, which draws the form, the captions and, unless the
 * form is blank, the texts. X() and Y() turn millimetres into printer units or screen pixels,
 * depending on m_printing.
 */
#include "specsheets.h"

#include <QDate>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Times New Roman Cyr is not found here; Liberation Serif has its metrics,
// so the 30-character names and the column widths fit as designed.
void substituteFont()
{
    static std::once_flag once;
    std::call_once(once, [] { QFont::insertSubstitution(TSpecSheets::kFontFamily, QStringLiteral("Liberation Serif")); });
}

// Sets the painter's pen at once and again on setWidth. Nothing is restored at the end of its
// life: the pen stays until another is set or drawSheet calls restore().
struct TPenScope
{
    QPainter &painter;
    explicit TPenScope(QPainter &p, int width) : painter(p) { setWidth(width); }
    void setWidth(int width)
    {
        QPen pen(Qt::black);
        pen.setWidth(width);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
    }
};

void line(QPainter &p, int x1, int y1, int x2, int y2)
{
    p.drawLine(x1, y1, x2, y2);
}

// Text with its top left corner at (x, y).
void textAt(QPainter &p, int x, int y, const QString &text)
{
    // drawText places the baseline, so the ascent is added. The metrics are taken for the
    // painter's own device, since a printer has many more units to a point than the screen.
    p.drawText(QPoint(x, y + QFontMetrics(p.font(), p.device()).ascent()), text);
}

void centred(QPainter &p, const QRect &box, const QString &text)
{
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
}

// Broken into lines at word boundaries, top left in the box.
void wrapped(QPainter &p, const QRect &box, const QString &text)
{
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}

// Running upwards from (x, y), its top towards the left.
void turned(QPainter &p, int x, int y, const QString &text)
{
    p.save();
    // After the turn the text's own x axis runs up the page and its y axis to the right, so adding
    // the ascent moves the baseline right and leaves the top of the letters at x.
    p.translate(x, y);
    p.rotate(-90);
    p.drawText(QPoint(0, QFontMetrics(p.font(), p.device()).ascent()), text);
    p.restore();
}

QRect box(int left, int top, int right, int bottom)
{
    // QRect counts its second corner as inside the rectangle; the subtraction makes right and
    // bottom exclusive, so box(0, 0, 10, 10) is 10 wide.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace

double ScreenScale(TSizeView size)
{
    switch (size) {
    case pv_Half:
        return 0.5;
    case pv_Small:
        return 1.0;
    case pv_Medium:
        return 2.0;
    case pv_Normal:
        return 2.88;
    }
    return 1.0;
}

int TSpecSheets::ShiftRowHeight()
{
    return int(8 * ScreenScale(pv_Normal));
}

TSpecSheets::TSpecSheets()
{
    substituteFont();
}

// ---- layout ----

int TSpecSheets::RowsOnFirstSheetFor(int rowShift)
{
    // h is int(8 * 2.88) = 23. A shift up to 23 costs no row, 24 to 45 cost one and 46 costs two.
    // A negative shift adds none, and at least one row remains.
    const int h = ShiftRowHeight();
    int rows = kFirstSheetRows;
    if (rowShift > h)
        rows = kFirstSheetRows - rowShift / h;
    return std::clamp(rows, 1, kFirstSheetRows);
}

int TSpecSheets::SheetCountFor(int rows, int r1, int r2)
{
    if (rows <= r1)
        return 1;
    // The division rounds up: with r1 = r2 = 10, 21 rows give 1 + 20 / 10 = 3 sheets and 20 rows
    // give 1 + 19 / 10 = 2.
    return 1 + (rows - r1 + r2 - 1) / r2;
}

namespace {

// The words after which a blank does not break a line: a standard's
// designation and its number are read as one.
bool designatesStandard(QStringView word)
{
    for (const char16_t *designation : {u"ГОСТ", u"ОСТ", u"ТУ", u"СТО"}) {
        if (word.compare(QStringView(designation), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The word that ends just before `end` (exclusive), blanks before it skipped.
QStringView wordBefore(QStringView text, qsizetype end)
{
    qsizetype from = end;
    while (from > 0 && text[from - 1] != u' ')
        --from;
    return text.mid(from, end - from);
}

// Whether a line may end after the character at `index` (0-based).
bool breaksAfter(QStringView name, qsizetype index)
{
    if (index + 1 >= name.size())
        return false;
    const QChar c = name[index];
    // A hyphen breaks a line between letters and not next to a digit, which keeps "52857.1-2007"
    // together.
    if (c == u'-')
        return index > 0 && name[index - 1].isLetter() && name[index + 1].isLetter();
    if (c != u' ' || name[index + 1] == u' ')
        return false;
    QStringView word = wordBefore(name, index);
    // "ГОСТ Р 52857.1-2007": the letter after ГОСТ belongs to the designation too.
    if (word.compare(u"Р", Qt::CaseInsensitive) == 0 && index >= 2)
        word = wordBefore(name, index - 2);
    return !word.isEmpty() && !designatesStandard(word);
}

} // namespace

// Cuts at the last permitted break within kNameLength characters. The blank or hyphen at the cut
// stays at the end of its line and no character is dropped, so joining the lines gives the name
// back; SplitLongNames depends on that.
QStringList TSpecSheets::SplitName(const QString &name)
{
    QStringList lines;
    QStringView rest(name);
    while (rest.size() > kNameLength) {
        qsizetype cut = 0; // the length of the line
        for (qsizetype i = kNameLength - 1; i > 0 && cut == 0; --i) {
            if (breaksAfter(rest, i))
                cut = i + 1;
        }
        if (cut == 0) {
            // A word longer than the line.
            cut = kNameLength;
            // With 30 characters to a line, a 31-letter word is cut into 29 and 2 instead of 30
            // and 1.
            if (rest.size() == cut + 1)
                cut -= 1; // no single character left for the next line
        }
        lines.append(rest.left(cut).toString());
        rest = rest.mid(cut);
    }
    lines.append(rest.toString());
    return lines;
}

// Keeps the first line in the row and moves the remainder to a new row below it. Quantity and kind
// travel down with the remainder: an entry with quantity 4 and a name of three lines becomes two
// Continuation rows and a last Entry row with 4. Position, cipher, zone, format and note stay on
// the first row.
void TSpecSheets::SplitLongNames(TSpecification &spec)
{
    for (int i = 0; i < spec.RowCount(); ++i) {
        // A reference into the specification: the insertion below may move the rows, so `entry`
        // must not be used after it.
        TSpecificationEntry &entry = spec.Row(i);
        if (entry.Key.size() <= kNameLength)
            continue;
        const QStringList lines = SplitName(entry.Key);
        TSpecificationNode rest;
        rest.Name = lines.mid(1).join(QString());
        rest.Quantity = entry.Node.Quantity;
        rest.Kind = entry.Node.Kind;
        entry.Node.Name = lines.first();
        entry.Key = entry.Node.Name;
        entry.Node.Quantity = 0;
        entry.Node.Kind = TSpecRowKind::Continuation;
        // The rest is split again as the next row.
        spec.InsertRow(i + 1, rest);
    }
}

void TSpecSheets::recount()
{
    m_rowsFirst = RowsOnFirstSheetFor(m_rowShift);
    m_sheetCount = SheetCountFor(m_spec.RowCount(), RowsOnFirstSheet(), RowsOnFollowingSheets());
    m_currentPage = std::clamp(m_currentPage, 1, m_sheetCount);
}

void TSpecSheets::Prepare()
{
    SplitLongNames(m_spec);
    recount();
}

void TSpecSheets::Reset()
{
    m_sheetCount = 1;
    m_currentPage = 1;
}

bool TSpecSheets::SetRowShift(int shift)
{
    if (shift == m_rowShift)
        return false;
    m_rowShift = shift;
    recount();
    return true;
}

// Half-open range of row indexes. With 20 rows on the first sheet, 30 on the others and 60 in all,
// sheet 2 is 20 to 50 and sheet 3 is 50 to 60, cut from 80. A sheet past the end gets an empty
// range.
std::pair<int, int> TSpecSheets::SheetRows(int sheet) const
{
    const int n = m_spec.RowCount();
    const int r1 = RowsOnFirstSheet();
    const int r2 = RowsOnFollowingSheets();
    const int first = sheet <= 1 ? 0 : r1 + (sheet - 2) * r2;
    const int last = sheet <= 1 ? r1 : first + r2;
    return {std::min(first, n), std::min(last, n)};
}

bool TSpecSheets::SetCurrentPage(int page)
{
    if (page < 1 || page > m_sheetCount || page == m_currentPage)
        return false;
    m_currentPage = page;
    return true;
}

int TSpecSheets::LowestScreenRowShift()
{
    // Measured once, with a throwaway object in pv_Normal, the view whose pixels the screen shift
    // counts. The font metrics need the application object to exist, and lowestRowShift must not
    // call back here while the value is being set up.
    static const int lowest = [] {
        TSpecSheets sheets;
        sheets.SetSizeView(pv_Normal);
        return sheets.lowestRowShift(nullptr);
    }();
    return lowest;
}

int TSpecSheets::ClampedRowShift(int shift)
{
    return std::clamp(shift, LowestScreenRowShift(), kMaxRowShift);
}

int TSpecSheets::lowestRowShift(const QPaintDevice *device) const
{
    // At shift 0, the tops of what the shift moves: the column captions
    // centred in their 15 mm box, the turned captions running up from 14 mm,
    // and the first row with its quantity box.
    const int extra = m_printing ? 0 : 8;
    const auto fontHeight = [&](double points) { return QFontMetrics(font(points), device).height(); };
    const auto advance = [&](const QString &text) { return QFontMetrics(font(7), device).horizontalAdvance(text); };
    const int boxHeight = Y(15) - Y(1);
    int top = Y(1) + extra + (boxHeight - std::max(fontHeight(10), fontHeight(7))) / 2;
    for (const QString &text : {QStringLiteral("Формат"), QStringLiteral("Зона"), QStringLiteral("Поз.")})
        top = std::min(top, extra + Y(14) - advance(text));
    top = std::min(top, Y(19) + (m_printing ? 0 : 4) - Y(1));
    return 1 - top; // one unit for rounding
}

int TSpecSheets::drawingShift(const QPaintDevice *device) const
{
    int shift = std::clamp(m_rowShift, m_printing ? lowestRowShift(device) : LowestScreenRowShift(), kMaxRowShift);
    // The other views scale the shift down: 30 becomes 30 * 2 / 2.88 = 20.8, so 21, in pv_Medium.
    // It is then raised to that view's own lowest shift, because rounded font sizes do not shrink
    // in proportion.
    if (!m_printing && m_sizeView != pv_Normal) {
        shift = int(std::lround(shift * ScreenScale(m_sizeView) / ScreenScale(pv_Normal)));
        shift = std::max(shift, lowestRowShift(device));
    }
    return shift;
}

QSize TSpecSheets::ScreenSize() const
{
    const int width = int(210 * ScreenScale(m_sizeView));
    return QSize(width, width * 297 / 210);
}

QList<int> TSpecSheets::AllSheets() const
{
    QList<int> sheets;
    for (int i = 1; i <= m_sheetCount; ++i)
        sheets.append(i);
    return sheets;
}

// ---- conversions ----

int TSpecSheets::X(double mm) const
{
    // Truncation makes sums differ: in pv_Normal Y(15) - Y(1) is 43 - 2 = 41, but Y(14) is 40.
    // Lines and texts meant to meet have to convert the same millimetres.
    return m_printing ? m_converter.X(mm) : int(mm * ScreenScale(m_sizeView));
}

int TSpecSheets::Y(double mm) const
{
    return m_printing ? m_converter.Y(mm) : int(mm * ScreenScale(m_sizeView));
}

QFont TSpecSheets::font(double points, bool bold, bool underline) const
{
    QFont f(kFontFamily);
    f.setBold(bold);
    f.setUnderline(underline);
    if (m_printing) {
        f.setPointSizeF(points);
    } else {
        // Sizes are cut to whole points before they become pixels: 10 points in pv_Small are 3.47,
        // then 3, then 4 pixels. In pv_Half 5 points fall to 0, and the lower limit of 1 keeps the
        // pixel size valid.
        double size = points;
        switch (m_sizeView) {
        case pv_Half:
            size = points / 2.88 / 2;
            break;
        case pv_Small:
            size = points / 2.88;
            break;
        case pv_Medium:
            size = points / 2;
            break;
        case pv_Normal:
            break;
        }
        // Points of a 96 dpi screen, whatever the screen reports.
        f.setPixelSize(std::max(1, int(std::lround(std::trunc(size) * 96.0 / 72.0))));
    }
    return f;
}

// ---- drawing ----

void TSpecSheets::DrawScreen(QPainter &painter, QSize size)
{
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    m_converter.TakeScreenValues();
    drawSheet(painter, m_currentPage, 8, size.width() - 8, size.height() - 8);
}

void TSpecSheets::Print(QPagedPaintDevice &device, const QList<int> &sheets, bool blank)
{
    // Its destructor puts the object back into screen mode on every way out, exceptions included.
    struct TState
    {
        TSpecSheets &s;
        ~TState()
        {
            s.m_printing = false;
            s.m_blank = false;
            s.m_frameLeft = 0;
            s.m_frameRight = 0;
        }
    } state{*this};
    // All numbers are checked before the device is touched, so a bad list prints nothing. Blank
    // printing knows two forms: 1 for the first sheet and 2 for the following ones.
    for (int sheet : sheets) {
        if (sheet < 1 || (!blank && sheet > m_sheetCount) || (blank && sheet > 2))
            throw ESheetPrintError(QStringLiteral("Нет листа %1").arg(sheet).toStdString());
    }
    m_printing = true;
    m_blank = blank;

    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageOrientation(QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&device))
        throw ESheetJobRefused("Принтер не принял задание на печать");
    bool first = true;
    for (int sheet : sheets) {
        if (!first && !device.newPage()) {
            painter.end();
            throw ESheetPrintError("Принтер не принял новый лист");
        }
        first = false;
        m_converter.TakePrinterValues(device);
        const int top = std::max(0, Y(5) - m_converter.OffsetY);
        const int pageWidth = device.width();
        const int pageHeight = device.height();
        // At 10 units per mm and no offset, A4 is 2970 high and ends at 2968. A page 4200 high
        // passes the limit of 2920 + 50 + 3 and gets 2970 - 2, the same 2968.
        int bottom = pageHeight - 2;
        if (pageHeight > Y(292) + top + 3)
            bottom = Y(297) - m_converter.OffsetY - 2; // larger paper: the A4 sheet at its top
        const int right = std::min(pageWidth, X(210) - m_converter.OffsetX) - 3;
        drawSheet(painter, sheet, top, right, bottom);
    }
    if (!painter.end())
        throw ESheetPrintError("Печать не завершена");
}

void TSpecSheets::drawSheet(QPainter &painter, int sheet, int top, int right, int bottom)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    // m_left and m_drawnShift are read by the drawing routines below and must be set first.
    m_left = X(20) - m_converter.OffsetX;
    m_drawnShift = drawingShift(painter.device());
    m_frameLeft = m_left;
    m_frameRight = right;
    drawForm(painter, sheet, top, right, bottom);
    drawCaptions(painter, sheet, bottom, right);
    if (!m_blank) {
        drawTitleTexts(painter, sheet, bottom, right);
        drawRows(painter, sheet, right);
    }
    painter.restore();
}

void TSpecSheets::drawForm(QPainter &p, int sheet, int T, int R, int B)
{
    const int L = m_left;
    const int F1 = B - Y(40);
    const int F2 = B - Y(15);
    const int gridEnd = sheet == 1 ? F1 : F2;

    TPenScope pen(p, 3);
    line(p, L, T, R, T);
    line(p, R, T, R, B);
    line(p, R, B, L, B);
    line(p, L, B, L, T);

    pen.setWidth(1);
    // Each line is converted from its full distance, so rounding does not add up: at 2.88 the line
    // for k = 25 is int(619.2) = 619 below the top, where repeated steps of 23 would reach 618.
    // The lines ignore the row shift; captions and rows move across them.
    for (int k = 0;; ++k) {
        const int y = T + Y(15 + 8 * k);
        if (y > gridEnd)
            break;
        line(p, L, y, R, y);
    }
    // Column edges from the frame's left side; drawCaptions and drawRows place their texts by the
    // same numbers.
    for (double mm : {6.0, 12.0, 20.0, 90.0, 153.0, 163.0})
        line(p, L + X(mm), T, L + X(mm), gridEnd);

    // Binding strip.
    for (double mm : {0.0, 60.0, 120.0})
        line(p, L - X(12), T + Y(mm), L, T + Y(mm));
    for (double mm : {12.0, 7.0})
        line(p, L - X(mm), T, L - X(mm), T + Y(120));
    for (double mm : {0.0, 25.0, 60.0, 85.0, 110.0, 145.0})
        line(p, L - X(12), B - Y(mm), L, B - Y(mm));
    for (double mm : {12.0, 7.0})
        line(p, L - X(mm), B, L - X(mm), B - Y(145));

    // Lines across the title block every 5 mm up from the bottom: those
    // of `full` over the whole frame (pen 2), the others over the 65 mm of
    // the signatures (measured with the vertical conversion).
    const auto titleRows = [&](int count, std::initializer_list<int> full) {
        for (int i = 1; i <= count; ++i) {
            const int y = B - Y(5 * i);
            const bool across = std::find(full.begin(), full.end(), i) != full.end();
            pen.setWidth(across ? 2 : 1);
            line(p, L, y, across ? R : L + Y(65), y);
        }
    };
    if (sheet == 1) {
        titleRows(8, {5, 8});
        // titleRows leaves its last pen width of 2 behind.
        pen.setWidth(1);
        line(p, R - X(50), B - Y(15), R, B - Y(15));
        line(p, R - X(50), B - Y(20), R, B - Y(20));
        pen.setWidth(2);
        for (double mm : {20.0, 35.0})
            line(p, R - X(mm), B - Y(25), R - X(mm), B - Y(15));
        for (double mm : {40.0, 45.0})
            line(p, R - X(mm), B - Y(20), R - X(mm), B - Y(15));
        line(p, R - X(50), B - Y(25), R - X(50), B);
        line(p, L + X(7), F1, L + X(7), B - Y(25));
    } else {
        titleRows(3, {3});
        pen.setWidth(1);
        line(p, R - X(10), B - Y(8), R, B - Y(8));
        pen.setWidth(2);
        line(p, R - X(10), F2, R - X(10), B);
        line(p, L + X(7), F2, L + X(7), B);
    }
    for (double mm : {17.0, 40.0, 55.0, 65.0})
        line(p, L + X(mm), sheet == 1 ? F1 : F2, L + X(mm), B);
}

void TSpecSheets::drawCaptions(QPainter &p, int sheet, int B, int R)
{
    const int L = m_left;
    const int off = m_converter.OffsetX;
    // Only the captions of the columns move with the row shift; those of the strip and the title
    // block stay.
    const int D = m_drawnShift + (m_printing ? 0 : 8);
    TPenScope pen(p, 1);

    p.setFont(font(10));
    centred(p, box(L + X(20), Y(1) + D, L + X(90), Y(15) + D), QStringLiteral("ОБОЗНАЧЕНИЕ"));
    centred(p, box(L + X(90), Y(1) + D, L + X(153), Y(15) + D), QStringLiteral("НАИМЕНОВАНИЕ"));
    p.setFont(font(7));
    centred(p, box(L + X(153), Y(1) + D, L + X(163), Y(15) + D), QStringLiteral("Кол."));
    centred(p, box(L + X(163), Y(1) + D, R, Y(15) + D), QStringLiteral("Примечание"));

    turned(p, X(21) - off, D + Y(14), QStringLiteral("Формат"));
    turned(p, X(27) - off, D + Y(14), QStringLiteral("Зона"));
    turned(p, X(35) - off, D + Y(14), QStringLiteral("Поз."));
    turned(p, X(9) - off, Y(40), QStringLiteral("Перв. примен."));
    turned(p, X(9) - off, Y(95), QStringLiteral("Справ №."));
    turned(p, X(9) - off, B - Y(6), QStringLiteral("Инв. № подл."));
    turned(p, X(9) - off, B - Y(35), QStringLiteral("Подп. и дата"));
    turned(p, X(9) - off, B - Y(65), QStringLiteral("Взам. инв. №"));
    turned(p, X(9) - off, B - Y(89), QStringLiteral("Инв. № дубл."));
    turned(p, X(9) - off, B - Y(120), QStringLiteral("Подп. и дата"));

    // Title block texts hang from its upper edge F, 1 mm below a line: the lines at 10, 15 and 20
    // mm have their texts at 11, 16 and 21.
    const int F = sheet == 1 ? B - Y(40) : B - Y(15);
    textAt(p, L + X(1), F + Y(11), QStringLiteral("Изм."));
    textAt(p, L + X(8), F + Y(11), QStringLiteral("Лист."));
    textAt(p, L + X(18), F + Y(11), QStringLiteral("№ докум."));
    textAt(p, L + X(41), F + Y(11), QStringLiteral("Подп."));
    textAt(p, L + X(56), F + Y(11), QStringLiteral("Дата"));
    if (sheet == 1) {
        textAt(p, L + X(2), F + Y(16), QStringLiteral("Разраб."));
        textAt(p, L + X(2), F + Y(21), QStringLiteral("Пров."));
        textAt(p, L + X(2), F + Y(31), QStringLiteral("Н. контр"));
        textAt(p, L + X(2), F + Y(36), QStringLiteral("Утв."));
        textAt(p, R - X(15), F + Y(16), QStringLiteral("Листов"));
        textAt(p, R - X(30), F + Y(16), QStringLiteral("Лист"));
        textAt(p, R - X(45), F + Y(16), QStringLiteral("Лит."));
    } else {
        textAt(p, R - X(9), F + Y(1), QStringLiteral("Лист"));
    }
}

void TSpecSheets::drawTitleTexts(QPainter &p, int sheet, int B, int R)
{
    const int L = m_left;
    const QString cipher = m_spec.Cipher.trimmed();
    const QString name = m_spec.Name.trimmed();
    // Each drawing of the title block overwrites these four from m_spec, so other values set in
    // them do not last. Date is not taken from m_spec here.
    Author = m_spec.Author.trimmed();
    Auditor = m_spec.Auditor.trimmed();
    Checker = m_spec.Checker.trimmed();
    Supervisor = m_spec.Supervisor.trimmed();
    TPenScope pen(p, 1);
    p.setFont(font(7));
    if (sheet == 1) {
        const int F1 = B - Y(40);
        textAt(p, L + X(18), F1 + Y(16), Author);
        textAt(p, L + X(18), F1 + Y(21), Auditor);
        textAt(p, L + X(18), F1 + Y(31), Checker);
        textAt(p, L + X(18), F1 + Y(36), Supervisor);
        if (Date > 0) {
            p.setFont(font(5));
            textAt(p, L + X(56), F1 + Y(16), QLocale::system().toString(DateTimeToQDate(Date), QLocale::ShortFormat));
        }
        textAt(p, R - X(12), F1 + Y(21), QString::number(m_sheetCount));
        textAt(p, R - X(28), F1 + Y(21), QString::number(sheet));
        p.setFont(font(14));
        centred(p, box(L + X(66), F1 + Y(1), R - X(1), F1 + Y(14)), cipher);
        wrapped(p, box(L + X(66), F1 + Y(16), L + X(135), F1 + Y(39)), name);
    } else {
        const int F2 = B - Y(15);
        p.setFont(font(12));
        centred(p, box(R - X(10), F2 + Y(7), R, F2 + Y(15)), QString::number(sheet));
        p.setFont(font(14));
        centred(p, box(L + X(66), F2 + Y(1), R - X(11), F2 + Y(14)), cipher);
    }
    p.setFont(font(7));
}

void TSpecSheets::drawRows(QPainter &p, int sheet, int R)
{
    const int L = m_left;
    const int c = m_printing ? 10 : 8;
    const auto [first, last] = SheetRows(sheet);
    TPenScope pen(p, 1);
    for (int i = first; i < last; ++i) {
        const TSpecificationNode &node = m_spec.Row(i).Node;
        const int j = i - first;
        // In pv_Normal with no shift the first row starts at 54 + 4 = 58, between the grid lines
        // at 8 + 43 = 51 and 8 + 66 = 74.
        const int y = Y(8 * j + 19) + m_drawnShift + (m_printing ? 0 : 4);
        const bool heading = node.Kind == TSpecRowKind::Heading;
        p.setFont(font(heading ? c + 1 : c, heading, heading));
        // Headings and the upper lines of a split name show no quantity; it stands beside the last
        // line, where SplitLongNames left the Entry kind.
        if (node.Kind == TSpecRowKind::Entry)
            centred(p, box(L + X(153) + 1, y - Y(1), L + X(163) - 1, y + Y(4)), QString::number(node.Quantity));
        if (node.Position > 0)
            textAt(p, L + X(13), y, QString::number(node.Position));
        if (!node.Cipher.trimmed().isEmpty())
            textAt(p, L + X(21), y, node.Cipher);
        if (!node.Name.trimmed().isEmpty())
            textAt(p, L + X(91), y, node.Name);
        p.setFont(font(c - 3, heading, heading));
        if (!node.Format.trimmed().isEmpty())
            textAt(p, L + X(1), y, node.Format);
        if (!node.Zone.trimmed().isEmpty())
            textAt(p, L + X(7), y, node.Zone);
        if (!node.Note.trimmed().isEmpty())
            wrapped(p, box(L + X(163) + 1, y - 1, R - 1, y + Y(7)), node.Note);
    }
}
