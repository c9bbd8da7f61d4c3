// A sheet with a 2,000-row table: layout, and drawing it into an A4 PDF
// page by page. Run with DOCGEN_BENCH_PDF=<file> to keep the PDF.

#include "docgen/decimal.h"
#include "docgen/drawsurface.h"
#include "docgen/plaxcell.h"
#include "docgen/plaxlabel.h"
#include "docgen/plaxtable.h"
#include "docgen/workplace.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// Measures the document generator on a made-up parts list, and separately the adding of amounts
// kept as text. buildSheet makes one tall sheet, pageSlices cuts its height into ranges, and
// drawPdf paints each range as a page. One PDF benchmark rebuilds the sheet in every iteration,
// the other builds it once before timing, so their difference is roughly the cost of building.
// main creates the application object first, because Qt needs it for fonts.
constexpr int kRows = 2000;

// A title, the table (a header row and kRows rows, every seventh name long
// enough to wrap), and a label below it.
std::unique_ptr<TWorkPlace> buildSheet()
{
    auto sheet = std::make_unique<TWorkPlace>();
    // With page mode off the sheet is left as one surface, and drawPdf does the division into
    // pages. Its 600 dpi printer matches the writer's resolution there, so sheet pixels are drawn
    // at scale 1.0.
    sheet->setPageMode(false);
    sheet->setPrinter(TPrinterInfo::forPdf(600));
    auto *title = sheet->addLabel();
    title->Font.size = 14;
    title->Font.bold = true;
    title->Alignment = 2;
    title->GridWidth = 36;
    title->GridHeight = 2;
    title->setStr(QStringLiteral("ВЕДОМОСТЬ ПОКУПНЫХ ИЗДЕЛИЙ"));

    auto *t = sheet->addTable();
    sheet->ensureBodyRows(4);
    t->GridTop = 3;
    t->beginUpdate();
    t->setColCount(6);
    t->setRowCount(kRows + 1);
    // The widths add up to 36 grid columns, the width of the title and of the closing label.
    t->ColWidths = {3, 12, 8, 4, 5, 4};
    const char16_t *head[] = {u"№", u"Наименование", u"Обозначение", u"Кол.", u"Цена", u"Прим."};
    for (int c = 0; c < 6; ++c) {
        t->cell(c, 0)->Font.bold = true;
        t->cell(c, 0)->Alignment = 2;
        t->cell(c, 0)->setText(QString::fromUtf16(head[c]));
    }
    for (int r = 1; r <= kRows; ++r) {
        t->cell(0, r)->setText(QString::number(r));
        t->cell(1, r)->setText(r % 7 ? QStringLiteral("Болт М8х30 ГОСТ 7798-70")
                                     : QStringLiteral("Гайка шестигранная М8 с насечкой и стопорным кольцом ГОСТ 5915-70"));
        t->cell(2, r)->setText(QStringLiteral("АБВГ.%1").arg(r, 6, 10, QLatin1Char('0')));
        t->cell(3, r)->Alignment = 1;
        t->cell(3, r)->setText(QString::number(r % 40 + 1));
        t->cell(4, r)->Alignment = 1;
        // Row 142 gets 142 * 13 = 1846 and 142 % 100 = 42, so 1846.42 goes in before formatting.
        t->cell(4, r)->setText(toMoneyText(QStringLiteral("%1.%2").arg(r * 13).arg(r % 100)));
        t->cell(5, r)->setText(r % 11 ? QString() : QStringLiteral("замена"));
    }
    t->endUpdate();

    // Components beyond the rows of the sheet would be clamped into it.
    sheet->ensureBodyRows(t->bottomRow() + 3);
    auto *end = sheet->addLabel();
    end->GridTop = t->bottomRow() + 1;
    end->GridWidth = 36;
    end->setStr(QStringLiteral("Конец ведомости"));
    sheet->growSheet();
    return sheet;
}

// Page cuts: the body of an A4 page at a time, moved up to the row
// boundary of the table above each cut, so that no row is cut through.
std::vector<std::pair<int, int>> pageSlices(const TWorkPlace &sheet, int bodyHeight)
{
    std::vector<int> bounds; // row boundaries in sheet pixels
    for (const TPlaxTable *t : sheet.tables())
        for (int r = 0; r < t->rowCount(); ++r)
            bounds.push_back(t->pixelRect().top() + t->rowTop(r));
    // upper_bound below needs sorted input, and the tables of a sheet need not come in vertical
    // order.
    std::sort(bounds.begin(), bounds.end());
    std::vector<std::pair<int, int>> slices;
    const int end = sheet.bodyTop() + int(sheet.netHeight() * sheet.stepY());
    for (int y = sheet.bodyTop(); y < end;) {
        int cut = std::min(y + bodyHeight, end);
        // Finds the last row top at or above the cut. With y = 0, a body of 1000 and row tops at
        // 0, 400, 960 and 1040, the cut moves from 1000 to 960, and the next page starts there.
        const auto it = std::upper_bound(bounds.begin(), bounds.end(), cut);
        // The boundary must lie below y, or a row taller than a page would give an empty slice and
        // the loop would not end; such a row is cut through instead. The last slice keeps its full
        // height.
        if (it != bounds.begin() && *(it - 1) > y && cut < end)
            cut = *(it - 1);
        slices.emplace_back(y, cut);
        y = cut;
    }
    return slices;
}

// Draws the sheet into an A4 PDF; returns the number of pages.
int drawPdf(TWorkPlace &sheet, const QString &path)
{
    // An empty sheet that only supplies the A4 page layout, body top and body height.
    TWorkPlace a4;
    a4.setPrinter(TPrinterInfo::forPdf(600));
    const int bodyTop = a4.bodyTop();
    const int bodyHeight = int(a4.netHeight() * a4.stepY());
    const auto slices = pageSlices(sheet, bodyHeight);

    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageLayout(a4.printer().pageLayout());
    QPainter p(&writer);
    for (std::size_t i = 0; i < slices.size(); ++i) {
        // QPdfWriter starts with its first page open, so a new one is needed only between slices.
        if (i > 0)
            writer.newPage();
        const auto [from, to] = slices[i];
        p.save();
        // Moves the slice to the top of the page body: with bodyTop 300 and from 5000 the shift is
        // -4700, so pixel 5000 lands at 300. The clip set afterwards is therefore in sheet
        // coordinates.
        p.translate(0, bodyTop - from);
        const QRect visible(0, from, sheet.pageWidth(), to - from);
        p.setClipRect(visible);
        sheet.render(TDrawSurface(p, TDrawSurface::Printer, 1.0, visible), true);
        p.restore();
    }
    p.end();
    return int(slices.size());
}

void BM_LayoutTable2000Rows(benchmark::State &state)
{
    for (auto _ : state) {
        auto sheet = buildSheet();
        benchmark::DoNotOptimize(sheet->tables().at(0)->totalHeight());
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_LayoutTable2000Rows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Table2000RowsIntoPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.pdf"));
    int pages = 0;
    for (auto _ : state) {
        auto sheet = buildSheet();
        pages = drawPdf(*sheet, path);
    }
    state.counters["pages"] = pages;
    // The flags multiply pages by the iterations, divide by the time and invert the result.
    // Drawing 40 pages 3 times in 6 seconds is 20 pages a second, shown as 0.05 seconds per page.
    state.counters["per_page"] =
        benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    const QByteArray keep = qgetenv("DOCGEN_BENCH_PDF");
    if (!keep.isEmpty()) {
        // QFile::copy does not overwrite an existing file, so the old one goes first.
        QFile::remove(QString::fromLocal8Bit(keep));
        QFile::copy(path, QString::fromLocal8Bit(keep));
    }
}
BENCHMARK(BM_Table2000RowsIntoPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DrawOnlyIntoPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.pdf"));
    auto sheet = buildSheet();
    int pages = 0;
    for (auto _ : state)
        pages = drawPdf(*sheet, path);
    state.counters["pages"] = pages;
    state.counters["per_page"] =
        benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawOnlyIntoPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SumOfMoneyTexts(benchmark::State &state)
{
    for (auto _ : state) {
        QString total = QStringLiteral("0");
        for (int i = 0; i < 10000; ++i) {
            QString plain;
            // The fraction runs from 00 to 99 and repeats; i = 105 gives 1.234=05. The parsed text
            // comes back through plain.
            fromMoneyText(QStringLiteral("1.234=%1").arg(i % 100, 2, 10, QLatin1Char('0')), plain);
            total = decimalAdd(total, plain);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_SumOfMoneyTexts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen when the application object is constructed, so the variable
    // must be set before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
