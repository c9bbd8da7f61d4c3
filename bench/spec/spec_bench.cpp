// A specification of 2,000 rows: assembled from its listed rows, its long
// names split and its sheets counted, and every sheet drawn into a PDF
// file. Counters: the sheets and the time per sheet.
//
//     build/bench/spec/spec_bench

#include "spec/sheetprinter.h"
#include "spec/specsections.h"
#include "spec/specsheets.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 2000;

// 2,000 rows over the six sections; every fifth name is longer than 30
// characters and takes two rows on the sheet.
TSpecSectionRows listedRows()
{
    TSpecSectionRows sections;
    for (int i = 0; i < kRows; ++i) {
        TSpecListRow row;
        row.Item.Id = i + 1;
        row.Item.Cipher = QStringLiteral("ВТР.%1.%2").arg(i / 100 + 100).arg(i % 100, 3, 10, QLatin1Char('0'));
        row.Item.Named = i % 5 == 0 ? QStringLiteral("Кронштейн крепления двигателя правый %1").arg(i)
                                    : QStringLiteral("Деталь %1").arg(i);
        row.Item.Format = QStringLiteral("А4");
        row.Item.Description = i % 7 == 0 ? QStringLiteral("Отливка") : QString();
        row.Position = QString::number(i + 1);
        row.Quantity = QString::number(i % 9 + 1);
        sections[size_t(i % kSpecSectionCount)].append(row);
    }
    return sections;
}

void assembleAndSplit(benchmark::State &state)
{
    const TSpecSectionRows rows = listedRows();
    int sheets = 0;
    for (auto _ : state) {
        TSpecSheets sheet;
        AssembleSpecification(QStringLiteral("ВТР.900.000"), QStringLiteral("Стенд"), rows, sheet.Specification());
        sheet.Prepare();
        sheets = sheet.SheetCount();
        benchmark::DoNotOptimize(sheets);
    }
    state.counters["sheets"] = sheets;
}
BENCHMARK(assembleAndSplit)->Unit(benchmark::kMillisecond);

void assembleSplitAndWritePdf(benchmark::State &state)
{
    const TSpecSectionRows rows = listedRows();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("spec.pdf"));
    int sheets = 0;
    for (auto _ : state) {
        TSpecSheets sheet;
        AssembleSpecification(QStringLiteral("ВТР.900.000"), QStringLiteral("Стенд"), rows, sheet.Specification());
        sheet.Prepare();
        WriteSheetsPdf(sheet, pdf);
        sheets = sheet.SheetCount();
    }
    state.counters["sheets"] = sheets;
    state.counters["per_sheet"] =
        benchmark::Counter(double(sheets) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(assembleSplitAndWritePdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
