// Reading a large result through TODBCStatement against a plain loop of
// ODBC calls over the same query, forward-only and with block fetches.
//
//   statement_bench [--rows=N] [--pg="CONNECTION STRING"] [benchmark flags]
//
// By default it reads 1,000,000 rows of a SQLite database made in /tmp.

#include "db/odbcstatement.h"
#include "db/odbcwide.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Times one query read in four ways, as two pairs that set a hand-written loop beside the
// statement class. main takes out its own options, fills the table and hands over to the benchmark
// library, which calls thin wrappers around plainLoop and statementLoop. Both loops use rowCount,
// connectionString and kQuery, so the first two must be settled before the table is filled. Both
// add up the same totals, which keeps the work per row comparable.
int rowCount = 1000000;
QString connectionString;
const QString kQuery = QStringLiteral("SELECT id, cipher, named, num FROM big");

void execute(TODBCConnection &conn, const QString &sql)
{
    TODBCStatement s;
    s.setODBCConnection(&conn);
    s.setSQLText(sql);
    s.ExecSQL();
}

// The table is dropped first, so a database given with --pg loses any table big it held. The
// recursive query counts on while i is below the limit: --rows=3 yields 1, 2 and 3. Its seed row
// is unconditional, so a limit of zero still yields one row.
void fillTable(TODBCConnection &conn)
{
    execute(conn, QStringLiteral("DROP TABLE IF EXISTS big"));
    execute(conn, QStringLiteral("CREATE TABLE big (id integer, cipher varchar(50), named varchar(100), num integer)"));
    execute(conn, QStringLiteral("INSERT INTO big (id, cipher, named, num) "
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "SELECT i, 'ТВР.' || i, 'Деталь номер ' || i, i % 7 FROM n")
                                 .arg(rowCount));
}

struct Totals
{
    qint64 numbers = 0;
    qint64 characters = 0;
};

// The plain loop: the same per-row work (two integers, two texts made into
// QString) straight on the ODBC API.
void plainLoop(benchmark::State &state, int rows)
{
    TODBCEnvironment env;
    SQLHDBC dbc = nullptr;
    SQLAllocHandle(SQL_HANDLE_DBC, env.Handle(), &dbc);
    odbcwide::WideText cs(connectionString);
    SQLDriverConnectW(dbc, nullptr, cs.data(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    constexpr int kText = 256;
    std::vector<qint32> ids(static_cast<size_t>(rows)), nums(static_cast<size_t>(rows));
    std::vector<SQLWCHAR> ciphers(size_t(rows) * kText), names(size_t(rows) * kText);
    // Binding is column-wise, and ind holds one run of length indicators per column. With 100
    // rows, entries 0 to 99 belong to id, 100 to 199 to cipher, 200 to 299 to named and 300 to 399
    // to num.
    std::vector<SQLLEN> ind(size_t(rows) * 4);
    SQLULEN fetched = 0;
    for (auto _ : state) {
        SQLHSTMT st = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
        if (rows > 1) {
            // The cursor type has to be set before execution. One fetch then fills up to rows
            // elements of each bound array, so the buffers above must be at least that long.
            SQLSetStmtAttrW(st, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0);
            SQLSetStmtAttrW(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(rows)), 0);
            SQLSetStmtAttrW(st, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        }
        odbcwide::WideText q(kQuery);
        SQLExecDirectW(st, q.data(), SQL_NTS);
        SQLBindCol(st, 1, SQL_C_SLONG, ids.data(), 4, &ind[0]);
        SQLBindCol(st, 2, SQL_C_WCHAR, ciphers.data(), kText * 2, &ind[size_t(rows)]);
        SQLBindCol(st, 3, SQL_C_WCHAR, names.data(), kText * 2, &ind[size_t(rows) * 2]);
        SQLBindCol(st, 4, SQL_C_SLONG, nums.data(), 4, &ind[size_t(rows) * 3]);
        Totals totals;
        // Single-row mode registers no fetched-rows pointer, so this 1 stays and the inner loop
        // takes one row. In block mode the driver overwrites it: 250 rows in blocks of 100 give
        // 100, 100 and 50.
        fetched = 1;
        while (SQL_SUCCEEDED(rows > 1 ? SQLFetchScroll(st, SQL_FETCH_NEXT, 0) : SQLFetch(st))) {
            for (SQLULEN r = 0; r < fetched; ++r) {
                totals.numbers += ids[r] + nums[r];
                // The indicator counts bytes while fromWide takes units, hence the division: 22
                // bytes are 11 units.
                const QString cipher =
                    odbcwide::fromWide(&ciphers[r * kText], ind[size_t(rows) + r] / qsizetype(sizeof(SQLWCHAR)));
                const QString name =
                    odbcwide::fromWide(&names[r * kText], ind[size_t(rows) * 2 + r] / qsizetype(sizeof(SQLWCHAR)));
                totals.characters += cipher.size() + name.size();
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        benchmark::DoNotOptimize(totals);
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
    // ODBC wants the connection closed before its handle is freed, and both done while env still
    // exists.
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
}

void statementLoop(benchmark::State &state, bool uniDirectional)
{
    TODBCEnvironment env;
    TODBCConnection conn;
    conn.setODBCEnvironment(&env);
    conn.setConnectionMethod(cmDriverConnect);
    conn.setConnectionString(connectionString);
    for (auto _ : state) {
        TODBCStatement s;
        if (uniDirectional) {
            // Without this branch the statement keeps its own defaults; the 100 in the benchmark's
            // name is not set here.
            s.setUniDirectional(true);
            s.setCursorType(ctFORWARD_ONLY);
        }
        s.setExecuteMethod(emExecDirect);
        s.setODBCConnection(&conn);
        s.setSQLText(kQuery);
        s.Open();
        // The fields are looked up by name once per opened query, so the row loop pays for no
        // lookups.
        TODBCField *id = s.FieldByName(QStringLiteral("id"));
        TODBCField *cipher = s.FieldByName(QStringLiteral("cipher"));
        TODBCField *named = s.FieldByName(QStringLiteral("named"));
        TODBCField *num = s.FieldByName(QStringLiteral("num"));
        Totals totals;
        for (s.First(); !s.Eof(); s.Next()) {
            totals.numbers += id->AsInteger() + num->AsInteger();
            totals.characters += cipher->AsString().size() + named->AsString().size();
        }
        benchmark::DoNotOptimize(totals);
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void BM_PlainForwardOnly(benchmark::State &state) { plainLoop(state, 1); }
void BM_StatementForwardOnly(benchmark::State &state) { statementLoop(state, true); }
void BM_PlainBlock100(benchmark::State &state) { plainLoop(state, 100); }
void BM_StatementBlock100(benchmark::State &state) { statementLoop(state, false); }

BENCHMARK(BM_PlainForwardOnly)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_StatementForwardOnly)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PlainBlock100)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_StatementBlock100)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char **argv)
{
    // The program name at index 0 is kept too, because benchmark::Initialize expects it first;
    // only the two options handled here are left out.
    std::vector<char *> rest;
    QString pg;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rows=", 7) == 0)
            rowCount = std::atoi(argv[i] + 7);
        else if (std::strncmp(argv[i], "--pg=", 5) == 0)
            pg = QString::fromLocal8Bit(argv[i] + 5);
        else
            rest.push_back(argv[i]);
    }
    QTemporaryDir dir;
    connectionString = pg.isEmpty() ? QStringLiteral("DRIVER={SQLite3};Database=%1/bench.db;JournalMode=WAL;Timeout=10000")
                                          .arg(dir.path())
                                    : pg;
    {
        // The inner scope ends this connection before the benchmarks open theirs. dir lives until
        // main returns, since its destructor removes the folder with the database.
        TODBCEnvironment env;
        TODBCConnection conn;
        conn.setODBCEnvironment(&env);
        conn.setConnectionMethod(cmDriverConnect);
        conn.setConnectionString(connectionString);
        fillTable(conn);
    }
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
