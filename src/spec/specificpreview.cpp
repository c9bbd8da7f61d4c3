/*
 * Shows the specification sheets in a widget and passes print requests to PrintSheets. The sheets
 * object holds the page, the title block names, the row shift and the sheet count; the widget adds
 * the zoom and the fill handler. Setters change the sheets first and then ask for a repaint, while
 * a fill or a new row shift also compares the sheet count before and after to decide whether to
 * emit SheetCountChanged.
 */
#include "specificpreview.h"

#include "sheetprinter.h"

#include "app/settings.h"

#include <QPainter>
#include <QPrinter>

int StoredRowShift()
{
    return TSpecSheets::ClampedRowShift(TTavrelSettings().Delta());
}

void StoreRowShift(int shift)
{
    TTavrelSettings::WriteValue(TTavrelSettings::kVestrunKey, TTavrelSettings::kDelta, QString::number(shift));
}

TSpecificPreView::TSpecificPreView(QWidget *parent) : TCustomPreView(parent)
{
    SetSizeView(pv_Small);
    m_sheets.SetRowShift(StoredRowShift());
}

void TSpecificPreView::SetSizeView(TSizeView size)
{
    m_zoom = 0;
    m_sheets.SetSizeView(size);
    QFont face = font();
    // A small scale could truncate to 0, and Qt accepts only point sizes above 0.
    face.setPointSize(std::max(1, int(3 * ScreenScale(size))));
    setFont(face);
    setFixedSize(m_sheets.ScreenSize());
    update();
}

void TSpecificPreView::SetZoom(double factor)
{
    if (factor <= 0) {
        SetSizeView(pv_Normal);
        return;
    }
    // This must come before the factor is stored, because SetSizeView resets m_zoom to 0. It also
    // makes ScreenSize the base for the factor: 604 x 854 at 1.5 gives 906 x 1281.
    SetSizeView(pv_Normal);
    m_zoom = factor;
    const QSize normal = m_sheets.ScreenSize();
    setFixedSize(std::max(1, int(normal.width() * factor)), std::max(1, int(normal.height() * factor)));
    update();
}

void TSpecificPreView::SetCurrentPage(int page)
{
    if (m_sheets.SetCurrentPage(page))
        update();
}

void TSpecificPreView::setTitleName(QString &name, const QString &value)
{
    if (value != name) {
        name = value;
        update();
    }
}

void TSpecificPreView::SetAuthor(const QString &value)
{
    setTitleName(m_sheets.Author, value);
}

void TSpecificPreView::SetAuditor(const QString &value)
{
    setTitleName(m_sheets.Auditor, value);
}

void TSpecificPreView::SetChecker(const QString &value)
{
    setTitleName(m_sheets.Checker, value);
}

void TSpecificPreView::SetSupervisor(const QString &value)
{
    setTitleName(m_sheets.Supervisor, value);
}

void TSpecificPreView::SetDate(TDateTime value)
{
    if (value != m_sheets.Date) {
        m_sheets.Date = value;
        update();
    }
}

void TSpecificPreView::sheetCountMayHaveChanged(int before)
{
    if (m_sheets.SheetCount() != before)
        emit SheetCountChanged(m_sheets.SheetCount());
}

void TSpecificPreView::Fill()
{
    // Taken before Reset, which already puts the count back to 1; a later reading would miss a
    // change from 3 sheets to 1.
    const int before = m_sheets.SheetCount();
    m_sheets.Reset();
    if (m_fill) {
        m_sheets.Specification().Clear();
        m_fill(m_sheets.Specification());
        m_sheets.Prepare();
    }
    sheetCountMayHaveChanged(before);
    update();
}

int TSpecificPreView::ReadRowShift()
{
    const int before = m_sheets.SheetCount();
    // Unlike SetRowShift, this neither writes the setting back nor asks for a repaint itself.
    m_sheets.SetRowShift(StoredRowShift());
    sheetCountMayHaveChanged(before);
    return m_sheets.RowShift();
}

void TSpecificPreView::SetRowShift(int shift)
{
    // Clamping first means that the value compared, applied and stored is the same one.
    shift = TSpecSheets::ClampedRowShift(shift);
    const int before = m_sheets.SheetCount();
    if (!m_sheets.SetRowShift(shift))
        return;
    sheetCountMayHaveChanged(before);
    // Without a parent the shift applies to this control's sheets only, and the setting keeps its
    // value.
    if (parentWidget()) {
        StoreRowShift(shift);
        update();
    }
}

void TSpecificPreView::print(QPrinter &printer, const QList<int> &sheets, bool blank)
{
    PrintSheets(m_sheets, printer, sheets, blank);
}

void TSpecificPreView::PrintCurrent(QPrinter &printer)
{
    print(printer, {m_sheets.CurrentPage()}, false);
}

void TSpecificPreView::PrintAll(QPrinter &printer)
{
    print(printer, m_sheets.AllSheets(), false);
}

void TSpecificPreView::PrintEmptyFirst(QPrinter &printer)
{
    print(printer, {1}, true);
}

void TSpecificPreView::PrintEmptyFollowing(QPrinter &printer)
{
    print(printer, {2}, true);
}

void TSpecificPreView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBase(painter);
    if (m_zoom > 0) {
        // The painter does the enlarging, so the sheet is still drawn at its normal size and keeps
        // its layout at every factor.
        painter.scale(m_zoom, m_zoom);
        m_sheets.DrawScreen(painter, m_sheets.ScreenSize());
    } else {
        m_sheets.DrawScreen(painter, size());
    }
}
