#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// Reading PDF files back with poppler's tools, for the tests of printed
// output.

// Empty when the tool is not on PATH.
QString PopplerTool(const char *name);

// The text of a page (0: every page) as pdftotext -layout gives it.
QString PdfText(const QString &pdf, int page = 0);
// A word of a page as pdftotext -bbox places it, in mm from the page's top
// left corner, and the size of its page.
struct TPdfWord
{
    QString Text;
    QRectF Box;
    QSizeF Page;
};
QList<TPdfWord> PdfWords(const QString &pdf, int page);

// The names of the fonts a file uses, as pdffonts lists them (a subset's
// prefix "ABCDEF+" taken off).
QStringList PdfFonts(const QString &pdf);

// The number of pages pdfinfo reports; -1 on failure.
int PdfPageCount(const QString &pdf);
// One page rendered in grey at `dpi` without anti-aliasing; null on failure.
QImage PdfPageImage(const QString &pdf, int page, int dpi);

// A straight line found on a rendered page: its place across (x of a
// vertical line, y of a horizontal one) and its extent along, in mm from
// the page's top left corner.
struct TFoundLine
{
    double At = 0;
    double From = 0;
    double To = 0;
};
// Vertical and horizontal runs of dark pixels at least `minLength` mm long;
// neighbouring pixel lines form one line (its centre is taken).
QList<TFoundLine> VerticalLines(const QImage &page, int dpi, double minLength);
QList<TFoundLine> HorizontalLines(const QImage &page, int dpi, double minLength);
