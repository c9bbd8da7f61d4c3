// The report benchmark: fills, paginates and writes a long customer list
// through the document generator, as a plain program whose whole run can
// also be measured from outside (time, /usr/bin/time -v).
//
//     report_bench --db FILE --rows N --pdf OUT
//
// Creates FILE when absent: a SQLite database with a table customers of N
// rows of Cyrillic text. Then runs a template over it through the ODBC
// layer: a page header, a five-column table whose header row repeats on
// every page, the amount as money, a total, and the page footer
// "Страница N из M". Prints the rows, the page count, the times of the
// steps and the peak resident memory after the fill and at the end.

#include "docgen/docbuilder.h"
#include "docgen/paginator.h"
#include "docgen/pdfexport.h"
#include "docgen/templatewriter.h"
#include "docgen/textfile.h"

#include "db/odbcconnection.h"
#include "db/odbcenvironment.h"
#include "db/odbcerror.h"
#include "db/odbcstatement.h"
#include "db/sqlitedatasource.h"
#include "db/sqlliteral.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

// The column names here must match those given to the variables in reportTemplate(), and the order
// by id fixes the order of the table's rows.
const QString kSql = QStringLiteral("SELECT id, name, city, qty, amount FROM customers ORDER BY id");

// Called only when the file does not exist. The table and all its rows are written in one
// transaction over a single statement object, so nothing counts as stored until the Commit at the
// end.
void createDatabase(const QString &file, int rows)
{
    TODBCEnvironment environment;
    TODBCConnection connection;
    connection.setODBCEnvironment(&environment);
    connection.setConnectionMethod(cmDriverConnect);
    connection.setConnectionString(SqliteConnectionString(file));
    connection.setAutoCommit(acAutoCommit_Off);
    connection.Connect();
    TODBCStatement s;
    s.setODBCConnection(&connection);
    s.setExecuteMethod(emExecDirect);
    s.setSQLText(QStringLiteral(
        "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, city TEXT, qty INTEGER, amount REAL)"));
    s.ExecSQL();
    static const char16_t *const cities[] = {u"Москва", u"Санкт-Петербург", u"Новосибирск", u"Екатеринбург",
                                             u"Нижний Новгород", u"Казань", u"Челябинск", u"Омск"};
    static const char16_t *const names[] = {u"Иванов", u"Петров", u"Сидорова", u"Кузнецов", u"Смирнова",
                                            u"Попов", u"Васильева", u"Соколов", u"Михайлова", u"Фёдоров"};
    // Rows go in as multi-row INSERTs of at most 500, which keeps the number of statements low and
    // the length of each bounded. With 1201 rows the batches start at 1, 501 and 1001, and the
    // last holds 201.
    constexpr int kBatch = 500;
    for (int from = 1; from <= rows; from += kBatch) {
        QString sql = QStringLiteral("INSERT INTO customers (id, name, city, qty, amount) VALUES ");
        for (int id = from; id < from + kBatch && id <= rows; ++id) {
            if (id > from)
                sql += QLatin1Char(',');
            // The divisors 10 and 8 are the lengths of names and cities; shortening either array
            // without changing its divisor would read past its end.
            const QString name = QString::fromUtf16(names[id % 10]) + QStringLiteral(" и партнёры, заказ %1").arg(id);
            // The data depends on id alone, so equal row counts give equal tables. For id 7 the
            // quantity is 7 % 97 + 1 = 8 and the amount 55433.07: 7 * 7919 = 55433, then id % 100
            // padded to two digits. Name and city go through one arg() call, so neither text is
            // searched for the other's placeholder.
            sql += QStringLiteral("(%1, %2, %3, %4, %5.%6)")
                       .arg(id)
                       .arg(SqlQuoted(name), SqlQuoted(QString::fromUtf16(cities[id % 8])))
                       .arg(id % 97 + 1)
                       .arg((id * 7919) % 100000)
                       .arg(id % 100, 2, 10, QLatin1Char('0'));
        }
        s.setSQLText(sql);
        s.ExecSQL();
    }
    s.Commit();
}

TLabelData label(int number, TAnchor anchor, const QString &text, int alignment, int size, bool bold)
{
    TLabelData l;
    l.Number = number;
    l.Anchor = anchor;
    // 34 is the sum of the table's column widths, 3 + 13 + 8 + 4 + 6, so labels and table span the
    // same width; change them together.
    l.GridWidth = 34;
    l.GridHeight = 2;
    l.Alignment = alignment;
    l.Font.size = size;
    l.Font.bold = bold;
    l.Text = text;
    return l;
}

TTemplateData reportTemplate()
{
    TTemplateData t;
    TQue q;
    // This name is the prefix of every placeholder below, as in {Покупатели.Имя}; renaming it
    // means changing the row cells and the total too.
    q.Name = QStringLiteral("Покупатели");
    q.Kind = -1;
    q.Text = QStringLiteral("customers");
    // Each entry ties the name used in placeholders to a column of kSql and to the type its values
    // get.
    const struct
    {
        const char16_t *name, *column;
        int type;
    } outs[] = {{u"Номер", u"id", vtInteger},
                {u"Имя", u"name", vtString},
                {u"Город", u"city", vtString},
                {u"Кол", u"qty", vtInteger},
                {u"Сумма", u"amount", vtNumber}};
    for (const auto &o : outs) {
        TVar v;
        v.Name = QString::fromUtf16(o.name);
        v.Column = QString::fromUtf16(o.column);
        v.Type = o.type;
        q.VarsOut.add(v);
    }
    t.Queries << q;

    // A reference, so the settings below land directly in the template's page.
    THeaderFooterData &hf = t.Page.HeaderFooter;
    hf.Font.size = 10;
    hf.HeaderText = QStringLiteral("Список покупателей");
    hf.HeaderRows = 1;
    hf.HeaderAlignment = 2;
    hf.HeaderFrame.FrameBottom = 2;
    hf.FooterText = QStringLiteral("Страница {Нумерация_страниц(1,1)} из {Количество_страниц()}");
    hf.FooterRows = 1;
    hf.FooterAlignment = 1;

    t.Page.Components << label(1, TAnchor{0, 0}, QStringLiteral("Покупатели и суммы заказов"), 2, 14, true);

    TTableData table;
    table.Number = 2;
    table.Anchor = TAnchor{1, 1};
    table.ColCount = 5;
    // One header row and one data row. The row numbers set here count from 1 (header 1, insert row
    // 2), while the cell loop below counts from 0.
    table.RowCount = 2;
    table.HasInsertRow = true;
    table.InsertRow = 2;
    table.RepeatHeader = true;
    table.HeaderFirstRow = table.HeaderLastRow = 1;
    table.ColWidths = {3, 13, 8, 4, 6};
    const QStringList head{QStringLiteral("№"), QStringLiteral("Покупатель"), QStringLiteral("Город"),
                           QStringLiteral("Кол."), QStringLiteral("Сумма, руб.")};
    const QStringList row{QStringLiteral("{Покупатели.Номер}"), QStringLiteral("{Покупатели.Имя}"),
                          QStringLiteral("{Покупатели.Город}"), QStringLiteral("{Покупатели.Кол}"),
                          QStringLiteral("{Покупатели.Сумма}")};
    // Cells are appended row by row and carry no position of their own, so the loop order matters:
    // row 1, column 2 becomes entry 1 * 5 + 2 = 7.
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 5; ++c) {
            TCellData cell;
            cell.FrameLeft = cell.FrameRight = cell.FrameTop = cell.FrameBottom = 2;
            cell.WidthCols = table.ColWidths[c];
            cell.Font.size = 9;
            cell.Font.bold = r == 0;
            // Header cells all get 2; in the data row the numeric columns 0, 3 and 4 get 1 and the
            // text columns 1 and 2 get 0.
            cell.Alignment = r == 0 ? 2 : (c == 0 || c >= 3 ? 1 : 0);
            cell.Text = r == 0 ? head[c] : row[c];
            table.Cells << cell;
        }
    }
    t.Page.Components << table;

    t.Page.Components << label(3, TAnchor{2, 1},
                               QStringLiteral("Итого: {Сумма(Покупатели.Сумма)} ({Сумма_прописью(Покупатели.Сумма)})"),
                               1, 10, false);
    return t;
}

// The peak resident memory of the process so far, in MB.
long peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes. It is a high-water mark that does not fall when memory
    // is freed.
    return usage.ru_maxrss / 1024;
}

int fail(const QString &message)
{
    std::fprintf(stderr, "report_bench: %s\n", message.toUtf8().constData());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QGuiApplication is constructed, since that is when Qt picks its platform
    // plugin. A value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("db"), QStringLiteral("SQLite database file."), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("rows"), QStringLiteral("Customers to create."), QStringLiteral("N")});
    parser.addOption({QStringLiteral("pdf"), QStringLiteral("PDF file to write."), QStringLiteral("OUT")});
    parser.addHelpOption();
    parser.process(app);
    const QString db = parser.value(QStringLiteral("db"));
    const QString pdf = parser.value(QStringLiteral("pdf"));
    bool ok = false;
    const int rows = parser.value(QStringLiteral("rows")).toInt(&ok);
    // toInt leaves ok false on an empty text, so --rows is required even when the database already
    // exists.
    if (db.isEmpty() || pdf.isEmpty() || !ok || rows < 1)
        return fail(QStringLiteral("usage: report_bench --db FILE --rows N --pdf OUT"));

    try {
        QElapsedTimer step;
        step.start();
        // An existing file is used as it stands, whatever --rows says; the creation time is then
        // close to zero.
        if (!QFileInfo::exists(db))
            createDatabase(db, rows);
        // restart() returns the time elapsed and begins the next step at once, so the steps follow
        // each other without gaps.
        const qint64 createMs = step.restart();

        QTemporaryDir dir;
        const QString tpl = dir.filePath(QStringLiteral("report.tpl"));
        if (!writeTextLines(tpl, TemplateLines(reportTemplate())))
            return fail(QStringLiteral("cannot write the template"));

        TDocBuilder builder;
        TQueryHooks hooks;
        // Answers with kSql whatever query is asked for, which suffices because the template has
        // just one.
        hooks.BuilderSql = [](const QString &, QString *) { return kSql; };
        builder.setHooks(hooks);
        builder.connectTo(SqliteConnectionString(db));
        const TDocStep built = builder.buildFromTemplate(tpl, {});
        if (!built)
            return fail(built.message);
        const qint64 fillMs = step.restart();

        // Taken before pagination starts, because the peak only rises and could not be separated
        // afterwards.
        const long fillPeak = peakMb();

        // Pages go to the PDF file as they are cut and are freed there.
        TPaginator paginator(builder.sheet(), builder.lists().Queries, builder.lists().Vars);
        int pages = 0;
        const TDocStep counted = paginator.countPages(pages);
        if (!counted)
            return fail(counted.message);
        const qint64 countMs = step.restart();
        TPdfPageWriter writer(pdf, false, QString());
        QString error;
        // The callback owns each page and destroys it on return. A failed addPage leaves its text
        // in error, which is therefore checked separately below, before the file is finished.
        const TDocStep paged = paginator.paginate(
            [&](std::unique_ptr<TWorkPlace> page, int) { return writer.addPage(*page, &error); });
        if (!paged)
            return fail(paged.message);
        if (!error.isEmpty() || !writer.finish(&error))
            return fail(error);
        const qint64 pdfMs = step.restart();
        // The row count comes from the values actually read for the first variable, not from
        // --rows.
        std::printf("rows %d, pages %d; create %lld ms, fill %lld ms, count pages %lld ms, paginate and pdf %lld ms; "
                    "peak %ld MB after the fill, %ld MB at the end\n",
                    int(builder.lists().Queries[0].VarsOut[0].Values.size()), pages, createMs, fillMs, countMs,
                    pdfMs, fillPeak, peakMb());
    } catch (const EODBCException &e) {
        return fail(e.message());
    }
    return 0;
}
