/*
 * Fills a template into a document: buildFromTemplate empties the sheet, reads the lists, sets the
 * variables, runs the queries and has a TDocFiller build the page, ending at the first step that
 * fails. The filler sets the cells' texts, and the sheet's substitution messages arrive in
 * event(), which replaces the text for the selection row held in m_row. An error met there waits
 * in m_substitutionError until textSet throws it outside the handler. The m_stop flag is shared
 * with the query runner and the filler's progress, and buildPage reads it to report a stop.
 */
#include "docbuilder.h"

#include "docerror.h"
#include "docfile.h"
#include "genmessage.h"
#include "pagebuilder.h"
#include "plaxcell.h"
#include "plaxtable.h"
#include "qbilderdm.h"
#include "style.h"
#include "substitution.h"

#include <exception>
#include <vector>

namespace {

const QString kInsertCaption = QStringLiteral("идет вставка выборки в таблицу...");

// Thrown through the page builder when the user stops a build.
struct EBuildStopped : std::runtime_error
{
    EBuildStopped()
        : std::runtime_error("stopped")
    {
    }
};

// One column of the insertion row as the template has it, and the value
// last shown in it.
struct TQueObj
{
    TCellData cell; // raw text, repeat mode, frames, font, alignment, colours
    // Kept after substitution but before a style name is stripped, the same state in which
    // suppressRepeats sees the later rows.
    QString last;
};

} // namespace

// Builds tables from a template: the insertion row is repeated once per
// selection row, styles named in values restyle cells, and repeat modes
// blank values that repeat down a column.
class TDocFiller : public TPageBuilder
{
public:
    TDocFiller(TDocBuilder &builder)
        : TPageBuilder(builder.sheet())
        , m_b(builder)
    {
    }

protected:
    // Both counters restart at 0, so values left from an earlier build or preview do not show up
    // in this one.
    void beforeHeader() override { m_b.m_fun.setCounters(QStringLiteral("0"), QStringLiteral("0")); }
    void fillTable(TPlaxTable &table, const TTableData &data) override;
    // Called after each setText in fillTable, because event() only records a failed substitution;
    // this is where the failure ends the build.
    void textSet() override
    {
        if (!m_b.m_substitutionError.isEmpty())
            throw EDocError(m_b.m_substitutionError);
    }

private:
    int selectionRows(const TTableData &data, int insertRow) const;
    void applyStyles(TPlaxTable &table, int row) const;
    void suppressRepeats(TPlaxTable &table, int row, const TTableData &data);

    TDocBuilder &m_b;
    std::vector<TQueObj> m_columns;
};

// Looks at the raw brace groups of the insertion row and takes the longest selection they name:
// selections of 3 and 5 values give 5. Groups that name no selection do not count, so the result
// can be 0.
int TDocFiller::selectionRows(const TTableData &data, int insertRow) const
{
    qsizetype n = 0;
    for (int c = 0; c < data.ColCount; ++c)
        for (const TBraceGroup &g : BraceGroups(data.cell(c, insertRow).Text))
            if (const TVar *sel = FindSelection(m_b.m_lists.Queries, g.part.trimmed()))
                n = std::max(n, sel->Values.size());
    return int(n);
}

// Splits a cell's text at "@" and takes the second piece as a style name: "@Bold@12" gives "",
// "Bold", "12", so the cell gets the style Bold and the text "12". A text with no "@" or an
// unknown style name stays as it is, and among styles of the same name the first wins.
void TDocFiller::applyStyles(TPlaxTable &table, int row) const
{
    const int cols = table.colCount();
    for (int i = 0; i < cols; ++i) {
        TPlaxCell *cell = table.cell(i, row);
        const QStringList fields = cell->Text.split(QLatin1Char('@'));
        if (fields.size() < 2)
            continue;
        const TStyle *style = nullptr;
        for (const TStyle &s : m_b.m_lists.Styles) {
            if (s.Name == fields[1]) {
                style = &s;
                break;
            }
        }
        if (!style)
            continue;
        // With "@Bold@ALL@12" the style covers this cell and the ones to its right. Those cells
        // lose their own style prefix too, and the return leaves their styles unapplied.
        if (fields.size() > 2 && fields[2] == QLatin1String("ALL")) {
            for (int j = i; j < cols; ++j) {
                TPlaxCell *cj = table.cell(j, row);
                style->applyTo(*cj, j == i);
                cj->Text = TextAfterLastAt(cj->Text);
            }
            return;
        }
        style->applyTo(*cell, true);
        cell->Text = fields.last();
    }
}

// Called for the second and later selection rows only, since the first one supplies the values in
// m_columns. Columns go left to right, so a reference column on the left has already been blanked
// when a cell looks at it, while one on the right still has its full text.
void TDocFiller::suppressRepeats(TPlaxTable &table, int row, const TTableData &data)
{
    const int cols = table.colCount();
    // Reference columns outside the table fall back to the nearest edge column, which keeps both
    // the cell and the m_columns lookups in range.
    const auto refCol = [cols](int c) { return std::clamp(c, 0, cols - 1); };
    // True for the 0-based row equal to the number of header rows: header rows 1 to 2 give 2 - 1 +
    // 2 = 3, so row 2 matches. There an empty repeating cell gets the last value and its top frame
    // back, and nothing is blanked.
    if (row + 1 == data.HeaderLastRow - data.HeaderFirstRow + 2) {
        for (int c = 0; c < cols; ++c) {
            TPlaxCell *cell = table.cell(c, row);
            if (cell->RepeatMode != 0 && cell->Text.isEmpty()) {
                cell->Text = m_columns[size_t(c)].last;
                cell->FrameTop = m_columns[size_t(c)].cell.FrameTop;
            }
        }
        return;
    }
    for (int c = 0; c < cols; ++c) {
        TPlaxCell *cell = table.cell(c, row);
        TQueObj &col = m_columns[size_t(c)];
        switch (cell->RepeatMode) {
        case 1:
            // Values A, A, B come out as A, blank, B. Dropping the top frame along with the text
            // makes the repeats look like one tall cell.
            if (cell->Text != col.last) {
                col.last = cell->Text;
            } else {
                cell->Text.clear();
                cell->FrameTop = 0;
            }
            break;
        case 2:
            // The cell follows its reference column: it keeps its text, even an unchanged one,
            // when the reference cell has text in this row, and is blanked otherwise.
            if (!table.cell(refCol(cell->RepeatRefCol), row)->Text.isEmpty()) {
                col.last = cell->Text;
            } else {
                cell->Text.clear();
                cell->FrameTop = 0;
            }
            break;
        case 3: {
            const int r = refCol(cell->RepeatRefCol);
            TPlaxCell *ref = table.cell(r, row);
            if (!ref->Text.isEmpty() || !cell->Text.isEmpty()) {
                cell->Text = col.last;
                cell->FrameTop = col.cell.FrameTop;
                ref->Text = m_columns[size_t(r)].last;
                ref->FrameTop = m_columns[size_t(r)].cell.FrameTop;
            }
            break;
        }
        default:
            break;
        }
    }
}

void TDocFiller::fillTable(TPlaxTable &table, const TTableData &data)
{
    const int cols = data.ColCount;
    // InsertRow counts from 1; a number outside the table is treated as no insertion row.
    const int insertRow = data.HasInsertRow && data.InsertRow >= 1 && data.InsertRow <= data.RowCount
                              ? data.InsertRow - 1
                              : -1;
    const int n = insertRow >= 0 ? selectionRows(data, insertRow) : 0;
    // The template row itself holds the first selection row, so only n - 1 rows are added: 3
    // template rows and 5 values make 7 rows. An empty selection still leaves one row.
    const int extra = std::max(n - 1, 0);
    table.setColCount(cols);
    table.setRowCount(data.RowCount + extra);
    table.ColWidths = data.ColWidths;
    // A document holds no insertion rows.
    table.HasInsertRow = false;
    table.InsertRow = 0;
    m_columns.clear();

    int row = 0;
    for (int r = 0; r < data.RowCount; ++r, ++row) {
        const bool inserting = r == insertRow;
        // Must be set before any setText of this row, because event() substitutes with it; -1
        // stands for a row outside the selection.
        m_b.m_row = inserting ? 0 : -1;
        if (inserting)
            m_b.m_fun.dm().setSelectionCounter(0);
        for (int c = 0; c < cols; ++c) {
            const TCellData &stored = data.cell(c, r);
            TPlaxCell *cell = table.cell(c, row);
            // Copies the stored layout and raw text first; setText then sets the text again so
            // that it can be substituted.
            static_cast<TCellData &>(*cell) = stored;
            cell->setText(stored.Text);
            textSet();
            // Keeps the raw cell, so each further row is substituted from the template text and
            // not from the first row's result.
            if (inserting)
                m_columns.push_back(TQueObj{stored, cell->Text});
        }
        applyStyles(table, row);
        if (!inserting)
            continue;

        TProgress progress(m_b.m_monitor, &m_b.m_stop, kInsertCaption, std::max(n - 1, 1));
        for (int k = 1; k < n; ++k) {
            ++row;
            m_b.m_row = k;
            m_b.m_fun.dm().setSelectionCounter(k);
            for (int c = 0; c < cols; ++c) {
                TPlaxCell *cell = table.cell(c, row);
                static_cast<TCellData &>(*cell) = m_columns[size_t(c)].cell;
                cell->setText(m_columns[size_t(c)].cell.Text);
                textSet();
            }
            // Repeats are blanked before styles are applied: both sides of the comparison still
            // carry their style prefix, and a blanked cell no longer names a style.
            suppressRepeats(table, row, data);
            applyStyles(table, row);
            // Clears the bottom frame of the row above, so that only the last selection row keeps
            // the template's bottom line.
            for (int c = 0; c < cols; ++c)
                table.cell(c, row - 1)->FrameBottom = 0;
            if (!progress.step(k))
                throw EBuildStopped();
        }
        m_b.m_row = -1;
    }
    m_b.m_row = -1;
}

// --- the builder --------------------------------------------------------------

TDocBuilder::TDocBuilder(QObject *parent)
    : QObject(parent)
    , m_sheet(new TWorkPlace(this))
    , m_fun(&m_lists.Queries, &m_statement)
{
    m_connection.setODBCEnvironment(&m_environment);
    m_connection.setConnectionMethod(cmDriverConnect);
    m_statement.setODBCConnection(&m_connection);
    m_statement.setExecuteMethod(emExecDirect);
    m_statement.setCursorType(ctFORWARD_ONLY);
    m_sheet->setPrinter(TPrinterInfo::forPdf());
    m_sheet->setPageMode(false);
    m_sheet->setOutScaleNet(false);
    // Makes this object the receiver of the sheet's messages, which event() answers.
    m_sheet->setOwnerWindow(this);
    m_fun.dm().setMissingNames(&m_missing);
    // Empty hooks still install the default BuilderSql, so builder queries work before a caller
    // sets any.
    setHooks({});
}

TDocBuilder::~TDocBuilder()
{
    // Closed while the connection and the environment, destroyed later as members, still exist.
    m_statement.Close();
}

void TDocBuilder::connectTo(const QString &connectionString)
{
    m_statement.Close();
    m_connection.setConnected(false);
    m_connection.setConnectionString(connectionString);
    m_connection.Connect();
}

void TDocBuilder::setHooks(const TQueryHooks &hooks)
{
    m_hooks = hooks;
    if (m_hooks.BuilderSql)
        return;
    // The connection string is read when a query is built, not when the hook is installed, so a
    // later connectTo takes effect. Errors of the two caught kinds go into *error with an empty
    // result.
    m_hooks.BuilderSql = [this](const QString &name, QString *error) {
        try {
            return SQLLinesText(TQBilderDM::Build(name, m_connection.ConnectionString()));
        } catch (const EDocError &e) {
            *error = e.message();
        } catch (const EODBCException &e) {
            *error = e.message();
        }
        return QString();
    };
}

void TDocBuilder::setPrinter(const TPrinterInfo &printer)
{
    m_sheet->setPrinter(printer);
}

void TDocBuilder::clear()
{
    m_sheet->clearComponents();
    m_lists = TTemplateData();
    m_fun.dm().setQueries(&m_lists.Queries);
    m_missing.clear();
    m_complete = false;
    // A stop requested before a build is dropped here, so requestStop counts only once the build
    // has started.
    m_stop = false;
}

void TDocBuilder::assignParams(TVarList &vars, const QStringList &params)
{
    for (int i = 0; i < vars.count(); ++i)
        vars[i].Value = i < params.size() ? params[i] : QString();
}

TDocStep TDocBuilder::readTemplate(const QString &path)
{
    // Read into a local copy, so a failed read leaves the current lists untouched.
    TTemplateData data;
    const TFileResult r = TTemplateFile::read(path, data);
    if (!r)
        return TDocStep::failed(r.message);
    m_lists = data;
    m_fun.dm().setQueries(&m_lists.Queries);
    return {};
}

TDocStep TDocBuilder::runQueries()
{
    TQueryRunner runner(m_statement, m_lists.Vars, m_hooks, m_monitor, &m_stop, &m_missing);
    TDocStep step;
    try {
        step = runner.runAll(m_lists.Queries);
    } catch (const EODBCException &e) {
        step = TDocStep::failed(e.message());
    } catch (const EDocError &e) {
        step = TDocStep::failed(e.message());
    }
    // Done after a failure as well, because some queries may already have new results that the
    // cached values do not match.
    m_fun.dm().clearCache();
    return step;
}

TDocStep TDocBuilder::buildPage()
{
    // Opens the gate in event() for the length of the build; outside it texts pass through
    // unsubstituted.
    m_substituting = true;
    m_substitutionError.clear();
    TDocFiller filler(*this);
    const TFileResult r = filler.build(m_lists.Page);
    m_substituting = false;
    m_substitutionError.clear();
    m_row = -1;
    // Checked before the build result, so a stop is reported as Stopped and not as a failure.
    if (m_stop)
        return TDocStep{TDocStep::Stopped, {}};
    if (!r)
        return TDocStep::failed(r.message);
    for (const QString &w : r.warnings)
        if (m_monitor)
            m_monitor->warning(QStringLiteral("Предупреждение"), w);
    m_complete = true;
    return {};
}

TDocStep TDocBuilder::buildFromTemplate(const QString &templatePath, const QStringList &params)
{
    clear();
    TDocStep step = readTemplate(templatePath);
    if (!step)
        return step;
    // Parameters must be in the variables before the queries run, since the query runner reads
    // them from there.
    assignParams(m_lists.Vars, params);
    step = runQueries();
    if (!step)
        return step;
    return buildPage();
}

TDocStep TDocBuilder::readDocument(const QString &path)
{
    clear();
    const TFileResult r = TDocFile::load(path, *m_sheet);
    if (!r)
        return TDocStep::failed(r.message);
    m_complete = true;
    return {};
}

TDocStep TDocBuilder::writeDocument(const QString &path)
{
    const TFileResult r = TDocFile::save(path, *m_sheet);
    if (!r)
        return TDocStep::failed(r.message);
    return {};
}

bool TDocBuilder::event(QEvent *e)
{
    if (e->type() != TGenMessage::eventType())
        return QObject::event(e);
    auto *m = static_cast<TGenMessage *>(e);
    switch (m->msg()) {
    case GM_SUBSTITUTE:
    case GM_SUBSTHEADER:
    case GM_SUBSTFOOTER:
        // The first error wins: later texts are left alone until buildPage clears it.
        if (m_substituting && m_substitutionError.isEmpty()) {
            auto *s = m->wParamAs<TStrObj>();
            const TSubstituter sub(m_lists.Queries, m_lists.Vars, m_fun.dm());
            try {
                // Body texts and header or footer texts are substituted in different modes, chosen
                // by the message; m_row applies to both.
                s->Str = sub.substitute(s->Str, m_row,
                                        m->msg() == GM_SUBSTITUTE ? TSubstituter::Body : TSubstituter::StoredBand);
            } catch (const EDocError &error) {
                // Raised by the page builder once the text is set: no
                // exception leaves an event handler.
                m_substitutionError = error.message();
            }
        }
        break;
    case GM_STOP:
        requestStop();
        break;
    case GM_PROGRESSSHOW:
        m_tableSteps = int(m->wParam());
        if (m_monitor)
            m_monitor->progressShow(progressCaption(m->lParam()), m_tableSteps);
        break;
    case GM_PROGRESSSTEP:
        // Tables report every cell; the monitor hears of every 4096th.
        if (m_monitor && (m->wParam() & 0xFFF) == 0)
            m_monitor->progressStep(int(m->wParam()));
        break;
    case GM_PROGRESSHIDE:
        if (m_monitor)
            m_monitor->progressHide();
        break;
    default:
        // Unknown generator messages go to QObject and skip the accept below, which marks only the
        // handled ones.
        return QObject::event(e);
    }
    m->accept();
    return true;
}
