#pragma once

#include "prnconverter.h"
#include "specification.h"

#include "db/odbcdatetime.h"

#include <QList>
#include <QSize>
#include <QString>

#include <stdexcept>

class QFont;
class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

// View sizes of a sheet on the screen and their scales in pixels per mm.
enum TSizeView { pv_Half, pv_Small, pv_Medium, pv_Normal };
double ScreenScale(TSizeView size);

// A print that could not be done: the device refused the job or a page.
class ESheetPrintError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
// The device did not take the job at all (a printer writing a file that
// cannot be made fails so).
class ESheetJobRefused : public ESheetPrintError
{
public:
    using ESheetPrintError::ESheetPrintError;
};

// The specification sheets: the rows of a TSpecification laid out on the
// standard forms (first sheet with the 40 mm title block, following sheets
// with the 15 mm one) and drawn in millimetres on the screen at one of four
// view sizes or on a printer. Without widgets, so that the sheet control,
// the command line and the tests share one drawing.
class TSpecSheets
{
public:
    static inline const QString kFontFamily = QStringLiteral("Times New Roman Cyr");
    // Names longer than this are split into continuation rows.
    static constexpr int kNameLength = 30;
    static constexpr int kFirstSheetRows = 28;
    static constexpr int kExtraFollowingRows = 3;
    // The row height that the row shift is measured in: one 8 mm row at
    // pv_Normal, whatever the view size, so that the rows per sheet do not
    // change with the view.
    static int ShiftRowHeight();

    TSpecSheets();

    TSpecification &Specification() { return m_spec; }
    const TSpecification &Specification() const { return m_spec; }

    // ---- layout ----

    // Rows on the first sheet for a row shift: 28, less one per whole row
    // height the shift holds; never fewer than 1.
    static int RowsOnFirstSheetFor(int rowShift);
    // 1 for up to r1 rows, else 1 + ceil((rows - r1) / r2).
    static int SheetCountFor(int rows, int r1, int r2);
    // The lines of a name on the sheet, each at most 30 characters: a line
    // ends after the last blank, or hyphen between two letters, that fits
    // ("втулочно-" | "пальцевая"); a standard's designation stays with its
    // number ("ГОСТ 7798-70"); a word longer than a line is cut at 30 (29
    // when one character would be left alone).
    static QStringList SplitName(const QString &name);
    // Splits every name longer than 30 characters into rows, one per line of
    // SplitName: the first keeps the format, zone, position, cipher and
    // note, the last the quantity.
    static void SplitLongNames(TSpecification &spec);

    // After the specification was filled: splits the names and counts the sheets.
    void Prepare();
    // Sheet count and current sheet back to 1 (the specification stays).
    void Reset();

    int RowShift() const { return m_rowShift; }
    // Stores the shift and recounts the rows per sheet and the sheets (the
    // current sheet stays within them). True when it changed.
    bool SetRowShift(int shift);

    // The row shift moves the column captions and the rows; a sheet is drawn
    // with it kept within what leaves every text on the sheet: not above the
    // top edge of the drawing (of the printable area on a printer), and at
    // most kMaxRowShift. The shift is in device units; on the screen it is
    // the 100 % view's pixels, made smaller with the smaller views.
    static constexpr int kMaxRowShift = 500;
    // The lowest shift that keeps every text on the sheet at 100 % on the
    // screen (the preview's box starts there).
    static int LowestScreenRowShift();
    // Within LowestScreenRowShift() .. kMaxRowShift.
    static int ClampedRowShift(int shift);
    // The shift the last drawing used, device units.
    int DrawnRowShift() const { return m_drawnShift; }
    int RowsOnFirstSheet() const { return m_rowsFirst; }
    int RowsOnFollowingSheets() const { return m_rowsFirst + kExtraFollowingRows; }
    int SheetCount() const { return m_sheetCount; }
    // The rows [first, last) of a sheet (1-based); empty past the rows.
    std::pair<int, int> SheetRows(int sheet) const;

    int CurrentPage() const { return m_currentPage; }
    // Accepted when 1 <= page <= sheet count and it differs; true then.
    bool SetCurrentPage(int page);

    // Names of the title block; overwritten from the specification at every
    // drawing of content.
    QString Author, Auditor, Checker, Supervisor;
    TDateTime Date = 0; // printed only when above 0

    TSizeView SizeView() const { return m_sizeView; }
    void SetSizeView(TSizeView size) { m_sizeView = size; }
    // The control at the view size: 210 x scale wide, width x 297 / 210 high.
    QSize ScreenSize() const;

    // ---- drawing ----

    // Sheet CurrentPage on the screen, in a control of `size`.
    void DrawScreen(QPainter &painter, QSize size);
    // The sheets in order as one print job on the device (A4 portrait), a
    // new page per sheet; `blank` prints the forms without texts and rows.
    // ESheetPrintError when the job or a page is refused or the job fails
    // to finish; the printing state is cleared in any case.
    void Print(QPagedPaintDevice &device, const QList<int> &sheets, bool blank = false);
    // Every sheet, from the first to the last.
    QList<int> AllSheets() const;

    bool Printing() const { return m_printing; }
    bool Blank() const { return m_blank; }
    // Left and right frame edges of the sheet last printed, device units.
    int FrameLeft() const { return m_frameLeft; }
    int FrameRight() const { return m_frameRight; }

    TPrnConverter &Converter() { return m_converter; }

private:
    int X(double mm) const;
    int Y(double mm) const;
    QFont font(double points, bool bold = false, bool underline = false) const;
    void drawSheet(QPainter &painter, int sheet, int top, int right, int bottom);
    void drawForm(QPainter &painter, int sheet, int top, int right, int bottom);
    void drawCaptions(QPainter &painter, int sheet, int bottom, int right);
    void drawTitleTexts(QPainter &painter, int sheet, int bottom, int right);
    void drawRows(QPainter &painter, int sheet, int right);
    // The lowest shift for the device being drawn on (see kMaxRowShift).
    int lowestRowShift(const QPaintDevice *device) const;
    int drawingShift(const QPaintDevice *device) const;
    void recount();

    TSpecification m_spec;
    TPrnConverter m_converter;
    TSizeView m_sizeView = pv_Small;
    int m_rowShift = 0;
    int m_rowsFirst = kFirstSheetRows;
    int m_sheetCount = 1;
    int m_currentPage = 1;
    bool m_printing = false;
    bool m_blank = false;
    int m_frameLeft = 0;
    int m_frameRight = 0;
    int m_left = 0; // L of the sheet being drawn
    int m_drawnShift = 0; // the row shift of the sheet being drawn, device units
};
