#pragma once

// What the tree's benchmarks share: the tree's queries run straight on a
// statement set up as the tree's reader sets up its own, and a reporter
// that keeps two benchmarks' times and prints their ratio.

#include "app/structurereader.h"

#include "db/odbcstatement.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

// Runs the query and fetches every field of every row, as any reader of it
// would; returns the rows.
inline qint64 FetchEveryRow(TODBCStatement &statement, const QString &sql)
{
    qint64 rows = 0;
    statement.setSQLText(sql);
    statement.Open();
    for (statement.First(); !statement.Eof(); statement.Next()) {
        for (int i = 0; i < statement.FieldCount(); ++i)
            benchmark::DoNotOptimize(statement.Fields(i)->AsString());
        ++rows;
    }
    statement.Close();
    return rows;
}

// Keeps the time per iteration of the benchmarks whose names hold the two
// texts (the median of repetitions when there are any, else the one run).
class TRatioReporter : public benchmark::ConsoleReporter
{
public:
    TRatioReporter(std::string measured, std::string against)
        : m_measured(std::move(measured)), m_against(std::move(against))
    {
    }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!(median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1)) || run.iterations == 0)
                continue;
            const double seconds = run.real_accumulated_time / double(run.iterations);
            if (run.benchmark_name().find(m_against) != std::string::npos)
                m_againstSeconds = seconds;
            else if (run.benchmark_name().find(m_measured) != std::string::npos)
                m_measuredSeconds = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // measured / against; 0 when one of them did not run.
    double Ratio() const { return m_measuredSeconds > 0 && m_againstSeconds > 0 ? m_measuredSeconds / m_againstSeconds : 0; }

private:
    std::string m_measured, m_against;
    double m_measuredSeconds = 0, m_againstSeconds = 0;
};
