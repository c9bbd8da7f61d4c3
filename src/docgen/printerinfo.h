#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QString>

// The printer the page model lays out for: resolution, physical page size
// and the offsets of the printable area, all in printer pixels, plus the
// printer's settings record (paper size and orientation by the printer's own
// codes). The windows fill it from a QPrinter; PDF output and the tests use
// forPdf(); with no printer at all none() gives the fixed defaults.
class TPrinterInfo
{
public:
    static TPrinterInfo none();
    static TPrinterInfo forPdf(int dpi = 600);

    TPrinterInfo(int dpiX, int dpiY, const QPageSize &size, QPageLayout::Orientation orientation,
                 int offsetX, int offsetY, bool hasSettings);

    int dpiX() const { return m_dpiX; }
    int dpiY() const { return m_dpiY; }
    int pageWidth() const;  // W: the physical page in pixels
    int pageHeight() const; // H
    int offsetX() const { return m_offX; }
    int offsetY() const { return m_offY; }

    bool hasSettings() const { return m_hasSettings; }
    QPageSize pageSize() const { return m_size; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    // The whole sheet with no margins, for QPdfWriter and QPrinter.
    QPageLayout pageLayout() const;

    // Applies a paper size code and an orientation code (1 portrait,
    // 2 landscape) to the settings record; nothing happens without one. An
    // unknown paper code gives A4 and returns a warning for the user.
    QString applyPaperCodes(int paperCode, int orientationCode);

private:
    QSizeF paperMm() const; // oriented

    int m_dpiX;
    int m_dpiY;
    QPageSize m_size;
    QPageLayout::Orientation m_orientation;
    int m_offX;
    int m_offY;
    bool m_hasSettings;
    bool m_fixedSize = false; // none(): W and H are the fixed defaults
};

// The page size a printer's paper code names (the codes of the printer
// settings record: 9 A4, 8 A3, 1 Letter, ...). Unknown codes give A4 and
// known = false.
QPageSize pageSizeForPaperCode(int code, bool *known = nullptr);
// Back from a page size to the code; -1 when no code names it.
int paperCodeForPageSize(const QPageSize &size);
