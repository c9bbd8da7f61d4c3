#pragma once

#include "custompreview.h"
#include "specsheets.h"

#include <functional>

class QPrinter;

// The specification sheet control: the sheets of TSpecSheets on the screen
// at one of four view sizes, and printed. The row shift comes from the
// setting "Delta" and goes back to it when changed on a placed control.
class TSpecificPreView : public TCustomPreView
{
    Q_OBJECT
public:
    explicit TSpecificPreView(QWidget *parent = nullptr);

    TSpecSheets &Sheets() { return m_sheets; }
    TSpecification &Specification() { return m_sheets.Specification(); }

    TSizeView SizeView() const { return m_sheets.SizeView(); }
    // Stores the size, sets the font to 3 x scale points and the control to
    // its size (at pv_Normal 604 x 854 pixels); ends a zoom.
    void SetSizeView(TSizeView size);
    // The pv_Normal sheet made larger or smaller by `factor` (the preview's
    // "по ширине" and "по странице"); 0 when a view size is shown.
    double Zoom() const { return m_zoom; }
    void SetZoom(double factor);

    int CurrentPage() const { return m_sheets.CurrentPage(); }
    // Accepted when 1 <= page <= sheet count and it differs; repaints.
    void SetCurrentPage(int page);
    int SheetCount() const { return m_sheets.SheetCount(); }

    void SetAuthor(const QString &value);
    void SetAuditor(const QString &value);
    void SetChecker(const QString &value);
    void SetSupervisor(const QString &value);
    void SetDate(TDateTime value);

    // Fills the specification: the handler gets it empty, then the names
    // are split and the sheets counted. Without a handler only the sheet
    // count and the current sheet go back to 1. The handler's errors
    // (EConvertError for a bad quantity) reach the caller.
    using TFillHandler = std::function<void(TSpecification &spec)>;
    void SetFillHandler(TFillHandler handler) { m_fill = std::move(handler); }
    void Fill();

    // Reads "Delta" anew and takes it as the row shift.
    int ReadRowShift();
    int RowShift() const { return m_sheets.RowShift(); }
    // Stores the shift, recounts the sheets and, on a placed control, writes
    // it to "Delta" and repaints.
    void SetRowShift(int shift);

    // One print job each (ESheetPrintError on failure).
    void PrintCurrent(QPrinter &printer);
    void PrintAll(QPrinter &printer);
    void PrintEmptyFirst(QPrinter &printer);
    void PrintEmptyFollowing(QPrinter &printer);

signals:
    // The sheet count changed (a fill or a new row shift).
    void SheetCountChanged(int count);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void print(QPrinter &printer, const QList<int> &sheets, bool blank);
    void setTitleName(QString &name, const QString &value);
    void sheetCountMayHaveChanged(int before);

    TSpecSheets m_sheets;
    TFillHandler m_fill;
    double m_zoom = 0;
};

// The row shift stored in the setting "Delta" (0 when it is none), within
// the range the preview offers (TSpecSheets::ClampedRowShift).
int StoredRowShift();
void StoreRowShift(int shift);
