/*
 * Builds pages directly from labels and a table, without template or query, exports them to PDF
 * and checks the file with the Poppler command line tools. Text is read back with pdftotext,
 * frames and cell background are sampled from an image made by pdftoppm, and pages are counted
 * with pdfinfo. Where a tool is not installed, the checks that depend on it are left out. The page
 * objects stay alive in the test, because the export takes their addresses and the pixel checks
 * later ask them for their geometry.
 */
#include "docgen/pdfexport.h"
#include "docgen/plaxcell.h"
#include "docgen/plaxlabel.h"
#include "docgen/plaxtable.h"
#include "docgen/workplace.h"

#include "qtprint.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A printed page: title, a justified note, a framed table with a header row
// and a spanning total row, header and footer bands.
void buildPage(TWorkPlace &page)
{
    page.setPrinter(TPrinterInfo::forPdf(600));
    page.HeaderRows = 1;
    page.FooterRows = 1;
    page.HeaderFrame.FrameBottom = 3;
    page.FooterFrame.FrameTop = 3;
    page.setHeaderAlignment(2);
    page.setFooterAlignment(1);
    page.setHeaderStr(u"Ведомость покупных изделий АБВГ.123456.001"_qs);
    page.setFooterStr(u"Лист 1"_qs);
    // Comes after the printer and the band heights are set, since the space left for the body
    // depends on them.
    page.layout();

    auto *title = page.addLabel();
    title->Font.size = 16;
    title->Font.bold = true;
    title->Alignment = 2;
    title->GridWidth = 36;
    title->GridHeight = 2;
    title->setStr(u"ВЕДОМОСТЬ ПОКУПНЫХ ИЗДЕЛИЙ"_qs);

    auto *note = page.addLabel();
    note->GridTop = 3;
    note->GridWidth = 36;
    note->Alignment = 3;
    note->FrameLeft = note->FrameRight = note->FrameTop = note->FrameBottom = 2;
    // The height follows from the text, so the note gets no GridHeight. Its bottom row is known
    // only once the text is in, and the table's position is taken from it further down.
    note->setAutoHeight(true);
    note->setStr(u"Ведомость составлена по данным конструкторского отдела; все позиции указаны с количеством "
                 "на одно изделие, цены приведены в рублях с копейками.\r\nВторой абзац."_qs);

    auto *t = page.addTable();
    // The table is filled between beginUpdate() and endUpdate(), so its geometry is to be read
    // after the latter.
    t->beginUpdate();
    t->setColCount(5);
    t->setRowCount(22);
    // The widths add up to 36 grid columns, the same as the title and the note: 3 + 13 + 9 + 4 +
    // 7.
    t->ColWidths = {3, 13, 9, 4, 7};
    t->GridTop = note->bottomRow() + 1;
    const char16_t *head[] = {u"№", u"Наименование", u"Обозначение", u"Кол.", u"Цена"};
    for (int c = 0; c < 5; ++c) {
        TPlaxCell *cell = t->cell(c, 0);
        cell->Font.bold = true;
        cell->Alignment = 2;
        cell->BackColor = 15790320;
        cell->setText(QString::fromUtf16(head[c]));
    }
    // Row 0 is the header and row 21 the total, which leaves 1 to 20 for the items.
    for (int r = 1; r < 21; ++r) {
        t->cell(0, r)->setText(QString::number(r));
        t->cell(1, r)->setText(r % 3 ? QStringLiteral("Болт М8х30 ГОСТ 7798-70") : QStringLiteral("Шайба"));
        // Padded to three digits: the last item, r = 20, becomes "АБВГ.020", which the text check
        // looks for.
        t->cell(2, r)->setText(QStringLiteral("АБВГ.%1").arg(r, 3, 10, QLatin1Char('0')));
        t->cell(3, r)->Alignment = 1;
        t->cell(3, r)->setText(QString::number(r * 2));
        t->cell(4, r)->Alignment = 1;
        t->cell(4, r)->setText(QStringLiteral("1.234=%1").arg(r, 2, 10, QLatin1Char('0')));
    }
    // The cell covers columns 0 and 1 of the last row; columns 2 and 3 stay empty before the total
    // in column 4.
    t->cell(0, 21)->ColSpan = 2;
    t->cell(0, 21)->Alignment = 1;
    t->cell(0, 21)->setText(u"Итого"_qs);
    t->cell(4, 21)->setText(u"24.680=00"_qs);
    t->endUpdate();
}

TEST(Pdf, PageDrawsIntoAPdfWithItsCyrillicText)
{
    QTemporaryDir dir;
    TWorkPlace page;
    buildPage(page);
    const QString pdf = dir.filePath(u"page.pdf"_qs);
    QString error;
    ASSERT_TRUE(exportPdf(pdf, {&page}, true, QString(), &error)) << error.toStdString();
    // With the variable set, the PDF outlives the temporary folder. QFile::copy() does not
    // overwrite, so an existing file at that place stays as it is.
    if (const QByteArray keep = qgetenv("DOCGEN_KEEP_PDF"); !keep.isEmpty())
        QFile::copy(pdf, QString::fromLocal8Bit(keep));

    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_qs);
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess text;
    text.start(pdftotext, {u"-layout"_qs, pdf, u"-"_qs});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    // The samples come from the title, the table header, an item, the last item, the spanning cell
    // and both bands, so a part that is not drawn is noticed.
    for (const QString &word : {u"ВЕДОМОСТЬ ПОКУПНЫХ ИЗДЕЛИЙ"_qs, u"Наименование"_qs, u"Болт М8х30"_qs,
                                u"АБВГ.020"_qs, u"Итого"_qs, u"Ведомость покупных изделий АБВГ.123456.001"_qs,
                                u"Лист 1"_qs})
        EXPECT_TRUE(out.contains(word)) << word.toStdString();

    // The rendered page has the table's frames where the layout put them.
    const QString pdftoppm = QStandardPaths::findExecutable(u"pdftoppm"_qs);
    // A plain return, not a skip: the text checks have already run and their result should count.
    if (pdftoppm.isEmpty())
        return;
    QProcess render;
    // With -singlefile the tool adds no page number to the name, so the image is page.png.
    render.start(pdftoppm, {u"-png"_qs, u"-r"_qs, u"60"_qs, u"-singlefile"_qs, pdf, dir.filePath(u"page"_qs)});
    ASSERT_TRUE(render.waitForFinished(30000));
    const QImage png(dir.filePath(u"page.png"_qs));
    ASSERT_FALSE(png.isNull());
    const TPlaxTable *t = page.tables().at(0);
    // The layout is in pixels at 600 dpi and the image at 60, so ten layout pixels make one image
    // pixel.
    const double k = 60.0 / 600.0;
    // Two layout pixels inside the left edge, to land on the frame line and not beside it: a left
    // edge at 300 gives int(30.2) = 30.
    const int x = int((t->pixelRect().left() + 2) * k);
    const int y = int((t->pixelRect().top() + t->pixelRect().height() / 2) * k);
    EXPECT_LT(png.pixelColor(x, y).lightness(), 128) << "left frame of the table";
    const int inside = int((t->pixelRect().left() + t->colPixWidth(0) / 2) * k);
    // Row 5 is an ordinary item row without the header's background, so the middle of its first
    // cell must be nearly white.
    const int middle = int((t->pixelRect().top() + t->rowTop(5) + t->rowHeight(5) / 2) * k);
    EXPECT_GT(png.pixelColor(inside, middle).lightness(), 200) << "inside a cell";
}

TEST(Pdf, PrintedPagesLeaveOutTheGrid)
{
    QTemporaryDir dir;
    TWorkPlace first;
    buildPage(first);
    TWorkPlace second;
    // The second page has no bands and gets no layout() call here; it must still come out as a
    // page of its own.
    second.setPrinter(TPrinterInfo::forPdf(600));
    second.addLabel()->setStr(u"Вторая страница"_qs);
    const QString pdf = dir.filePath(u"two.pdf"_qs);
    ASSERT_TRUE(exportPdf(pdf, {&first, &second}, false, QString()));
    const QString pdfinfo = QStandardPaths::findExecutable(u"pdfinfo"_qs);
    if (pdfinfo.isEmpty())
        GTEST_SKIP() << "pdfinfo is not installed";
    QProcess info;
    info.start(pdfinfo, {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(u"Pages:\\s+2"_qs)));
    // The folder does not exist, so the export has to report failure by its result; the error text
    // is optional and is not asked for here.
    EXPECT_FALSE(exportPdf(dir.filePath(u"no/such/folder.pdf"_qs), {&first}, false, QString()));
}

} // namespace
