/*
 * Splits one long sheet into pages and prints finished pages. TPaginator::run places the
 * components in order on a sliding window of live pages: placeLabel moves a label that does not
 * fit, placeTable cuts a table into pieces that emitPiece builds, and release hands finished pages
 * to the sink. The same pass serves twice, first without a sink to count the pages, then with one
 * to deliver them, because header and footer texts may need the count. TDocPages collects
 * delivered pages, and TPagePrinter draws them on a paged device.
 */
#include "paginator.h"

#include "plaxcell.h"
#include "plaxlabel.h"
#include "plaxtable.h"
#include "substitution.h"
#include "workplace.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {
const QString kTableCaption = QStringLiteral("идет разбиение таблицы...");
} // namespace

TDocPages::TDocPages(QObject *parent)
    : QObject(parent)
{
}

TDocPages::~TDocPages() = default;

void TDocPages::clear()
{
    qDeleteAll(m_pages);
    m_pages.clear();
}

// Ownership passes to the QObject parent before the unique_ptr lets go; m_pages keeps the order
// and plain pointers.
void TDocPages::append(std::unique_ptr<TWorkPlace> page)
{
    page->setParent(this);
    m_pages << page.release();
}

// The sheet is used in place, not copied, so it must outlive the paginator, and so must the flag
// behind stop, which run reads after each component. A null stop means there is no flag to check.
TPaginator::TPaginator(const TWorkPlace &sheet, const QList<TQue> &queries, const TVarList &vars,
                       TDocMonitor *monitor, const bool *stop)
    : m_sheet(sheet)
    , m_queries(queries)
    , m_vars(vars)
    , m_monitor(monitor)
    , m_stop(stop)
    , m_fun(&queries)
{
}

TPaginator::~TPaginator() = default;

// Takes a zero-based index in the whole document, while m_live starts at page m_released: with 3
// pages released and 2 live, index 4 is m_live[1]. At least one page must be live, which run
// ensures by creating the first page and by keeping the last one back until the end.
TWorkPlace *TPaginator::pageAt(int index) const
{
    // Placement never reaches back past a page handed out (lowestReachable).
    const qsizetype k = std::clamp<qsizetype>(index - m_released, 0, qsizetype(m_live.size()) - 1);
    return m_live[size_t(k)].get();
}

// Returns the page that follows index and creates it if index is the last one so far; -1 asks for
// the first page. The number of pages created is also the zero-based index of the new page.
TWorkPlace *TPaginator::pageAfter(int index)
{
    const int created = m_released + int(m_live.size());
    if (index + 1 < created)
        return pageAt(index + 1);
    auto page = std::make_unique<TWorkPlace>();
    page->setPageMode(true);
    page->setOutScaleNet(false);
    page->setPrinter(m_sheet.printer());
    page->PaperSize = m_sheet.PaperSize;
    page->Orientation = m_sheet.Orientation;
    page->setMargins(m_sheet.pageSettings());
    page->setFont(m_sheet.font());
    m_fun.dm().setPageCounter(created);
    THeaderFooterData hf = m_sheet.headerFooter();
    const int number = created + 1;
    // Texts follow once the page count is known (finishBands).
    hf.HeaderText.clear();
    hf.FooterText.clear();
    // Pages before the starting page get a band of no rows. With HeaderFromPage 2, page 1 has no
    // header rows and page 2 has them. This must be settled now, because placement depends on the
    // net height.
    if (number < hf.HeaderFromPage)
        hf.HeaderRows = 0;
    if (number < hf.FooterFromPage)
        hf.FooterRows = 0;
    page->setHeaderFooter(hf, false);
    m_live.push_back(std::move(page));
    return m_live.back().get();
}

// False for every page while pages are being counted, since m_sink is null then; pages are still
// placed but not delivered.
bool TPaginator::builds(int page) const
{
    return m_sink && page >= m_first && page <= m_last;
}

// The lowest page that the components from index next on can be placed
// on: a component goes on the page of the component its anchor names, or
// on the first page when that one is not placed before it; pages below are
// finished. Anchors to the component being placed (number placing) are
// left to the caller, who knows the page that one has reached.
int TPaginator::lowestReachable(qsizetype next, int placing) const
{
    const QList<TPlaxComponent *> components = m_sheet.components();
    int lowest = INT_MAX;
    for (qsizetype j = next; j < components.size(); ++j) {
        const int n = components[j]->Anchor.Number;
        if ((placing != 0 && n == placing) || (n > next && n <= j))
            continue; // placed before j, its own anchor bounds it
        // Component j has number j + 1, so n > j names itself or a later one and counts as not
        // placed. With next = 4 and j = 6, anchors 5 and 6 were skipped above, 1 to 4 are looked
        // up, and 7 or more give page 0.
        const auto it = n == 0 || n > j ? m_bottoms.constEnd() : m_bottoms.constFind(n);
        lowest = std::min(lowest, it == m_bottoms.constEnd() ? 0 : it->page);
        if (lowest == 0)
            break;
    }
    // Remains INT_MAX when no remaining component sets a bound; callers limit it with a page index
    // of their own.
    return lowest;
}

// Hands out the pages below the given index; false once the sink wants no
// more pages.
bool TPaginator::release(int below)
{
    // Pages outside the requested range leave the window too, but are destroyed at the end of the
    // iteration. Reaching m_last ends delivery just as a refusal by the sink does, so no later
    // page is built for nothing.
    while (!m_live.empty() && m_released < below) {
        std::unique_ptr<TWorkPlace> page = std::move(m_live.front());
        m_live.pop_front();
        const int index = m_released++;
        if (builds(index) && !m_sinkDone) {
            finishBands(*page, index);
            if (!(*m_sink)(std::move(page), index) || index >= m_last)
                m_sinkDone = true;
        }
    }
    return !m_sinkDone;
}

// An anchor bottom on page 2, row 14, with offset 3 gives page 2, row 17. An anchor to a component
// not placed yet falls back to the top of the first page and drops the offset.
TPaginator::TPlace TPaginator::anchorOf(const TAnchor &anchor) const
{
    if (anchor.Number != 0) {
        const auto it = m_bottoms.constFind(anchor.Number);
        if (it != m_bottoms.constEnd())
            return TPlace{it->page, it->row + anchor.Offset};
    }
    return TPlace{0, anchor.Number == 0 ? anchor.Offset : 0};
}

// The label is built on the page to learn its height, which its text may change. If it does not
// fit, it is deleted and built again at the top of the next page; the second attempt stands even
// if the label is taller than the page.
void TPaginator::placeLabel(const TPlaxLabel &source, int number)
{
    TPlace at = anchorOf(source.Anchor);
    for (int attempt = 0; attempt < 2; ++attempt) {
        TWorkPlace *page = pageAt(at.page);
        auto *l = new TPlaxLabel(page);
        static_cast<TBoxFormat &>(*l) = source;
        l->Anchor = source.Anchor;
        l->GridLeft = source.GridLeft;
        l->GridTop = at.row;
        l->GridWidth = source.GridWidth;
        l->GridHeight = source.GridHeight;
        l->setAutoHeight(source.autoHeight());
        l->setStr(source.str());
        l->Locked = true;
        // With net height 50, a label at row 45 stays with height 4 and moves with height 5, since
        // reaching the net height counts as not fitting. At row 0 a move would gain nothing.
        if (attempt == 0 && at.row > 0 && at.row + l->GridHeight >= page->netHeight()) {
            delete l;
            pageAfter(at.page);
            at = TPlace{at.page + 1, 0};
            continue;
        }
        m_lastUsed = std::max(m_lastUsed, at.page);
        m_bottoms.insert(number, TPlace{at.page, l->bottomRow()});
        return;
    }
}

// Builds rows s to r, both included, as a table of their own at the given place, and leaves the
// piece's bottom row in at.row. The first piece starts at at.row, later ones at row 0 with the
// header rows repeated on top.
void TPaginator::emitPiece(const TPlaxTable &source, int s, int r, TPlace &at, bool first)
{
    const int cols = source.colCount();
    const int rows = source.rowCount();
    m_lastUsed = std::max(m_lastUsed, at.page);
    // What the rows above this piece showed last in each repeat column.
    const std::vector<TRepeatValue> above = m_repeat;
    // Moves m_repeat on to the values of this piece for the piece after it. This comes before the
    // early return, so rows on undelivered pages count as well.
    for (int k = s; k <= r; ++k) {
        for (int c = 0; c < cols; ++c) {
            const TPlaxCell &cell = *source.cell(c, k);
            if (cell.RepeatMode != 0 && !cell.Text.isEmpty())
                m_repeat[size_t(c)] = TRepeatValue{cell.FrameTop, cell.FrameBottom, cell.Text, true};
        }
    }
    // A piece on a page nobody asked for is only placed; the table's last
    // piece is built all the same, since what follows it stands below it.
    if (!builds(at.page) && r + 1 < rows)
        return;

    const int headerFirst = source.HeaderFirstRow - 1;
    const int headerLast = source.HeaderLastRow - 1;
    // Header rows are numbered from 1, so a first row of 0 becomes -1 and turns repetition off. A
    // piece that starts within the header already contains the rest of it and repeats nothing.
    const bool repeat = !first && source.RepeatHeader && headerLast >= headerFirst && headerFirst >= 0 &&
                        s > headerLast;
    const int h = repeat ? headerLast - headerFirst + 1 : 0;

    TWorkPlace *page = pageAt(at.page);
    auto *t = new TPlaxTable(page);
    t->beginUpdate();
    t->setColCount(cols);
    // With h = 2, s = 10 and r = 14 the piece has 7 rows: two of header, then source row 10 at
    // index 2 up to row 14 at index 6.
    t->setRowCount(h + r - s + 1);
    t->ColWidths = source.ColWidths;
    t->GridLeft = source.GridLeft;
    t->GridTop = first ? at.row : 0;
    t->Anchor = source.Anchor;
    t->RepeatHeader = source.RepeatHeader;
    t->HeaderFirstRow = source.HeaderFirstRow;
    t->HeaderLastRow = source.HeaderLastRow;
    t->Locked = true;

    const auto copy = [&](int from, int to) {
        for (int c = 0; c < cols; ++c)
            t->cell(c, to)->copyFrom(*source.cell(c, from));
    };
    for (int k = 0; k < h; ++k)
        copy(headerFirst + k, k);
    for (int k = s; k <= r; ++k)
        copy(k, h + k - s);
    // A value blanked as a repeat is shown again at the top of a piece.
    if (s > 0) {
        // Row h is the piece's first body row. It takes its value from the snapshot, not from
        // m_repeat, which already describes the end of this piece. Text is written directly, so
        // the cell's lines have to be invalidated as well.
        for (int c = 0; c < cols; ++c) {
            TPlaxCell *cell = t->cell(c, h);
            const TRepeatValue &v = above[size_t(c)];
            if (cell->RepeatMode >= 1 && cell->RepeatMode <= 3 && cell->Text.isEmpty() && v.set) {
                cell->Text = v.text;
                cell->FrameTop = v.frameTop;
                cell->invalidateLines();
            }
        }
    }
    // A piece cut off before the table's end gets a closing line.
    if (r + 1 < rows) {
        const int last = h + r - s;
        // An ordinary cell takes the top frame of the row below, which would have drawn this
        // border had the table gone on. A repeat cell takes the top frame of the value it showed
        // last.
        for (int c = 0; c < cols; ++c) {
            const TPlaxCell &src = *source.cell(c, r);
            const TRepeatValue &v = m_repeat[size_t(c)];
            t->cell(c, last)->FrameBottom = src.RepeatMode == 0 ? source.cell(c, r + 1)->FrameTop
                                                               : (v.set ? v.frameTop : src.FrameBottom);
        }
    }
    t->endUpdate();
    at.row = t->bottomRow();
}

// Adds rows to a piece until the next one would reach the net height, then emits the piece and
// goes on with that row on a new page. Returns false when the sink is done or the progress is
// stopped; run tells the two apart by m_sinkDone.
bool TPaginator::placeTable(const TPlaxTable &source, int number)
{
    TPlace at = anchorOf(source.Anchor);
    const int rows = source.rowCount();
    const int cols = source.colCount();
    m_repeat.assign(size_t(cols), TRepeatValue{});
    const int headerFirst = source.HeaderFirstRow - 1;
    const int headerLast = source.HeaderLastRow - 1;
    const bool repeat = source.RepeatHeader && headerLast >= headerFirst && headerFirst >= 0 && headerLast < rows;
    int headerPx = 0;
    if (repeat)
        for (int k = headerFirst; k <= headerLast; ++k)
            headerPx += source.rowHeight(k);

    TProgress progress(m_monitor, m_stop, kTableCaption, std::max(rows - 1, 1));
    const TWorkPlace *page = pageAt(at.page);
    int s = 0;
    qint64 sum = 0; // pixels of rows s .. r - 1
    bool moved = false;
    for (int r = 0; r < rows; ++r) {
        const int height = source.rowHeight(r);
        for (;;) {
            const bool first = s == 0;
            // Later pieces also have to hold the repeated header: 300 pixels of rows, a row of 20
            // and a header of 40 make 360.
            const qint64 px = sum + height + (first ? 0 : headerPx);
            const int top = first ? at.row : 0;
            if (top + page->pixelsToRows(double(px)) < page->netHeight())
                break;
            // Nothing but header rows (or nothing at all) would stay on this
            // page: the whole table starts on the next one.
            const bool onlyHeader = first && (r == 0 || (repeat && r <= headerLast + 1));
            // Row r is the one that does not fit. With header rows 0 and 1, r = 2 would leave the
            // header alone on this page, so the table moves instead. It moves at most once, and
            // not from row 0, where the next page would offer no more room.
            if (onlyHeader && !moved && at.row > 0) {
                moved = true;
                pageAfter(at.page);
                at = TPlace{at.page + 1, 0};
                page = pageAt(at.page);
                continue;
            }
            if (r == s)
                break; // a row taller than a page stands alone
            emitPiece(source, s, r - 1, at, first);
            pageAfter(at.page);
            at = TPlace{at.page + 1, 0};
            page = pageAt(at.page);
            // A long table can deliver pages while it is still being split, but only below
            // m_reach, where no later component can be placed any more.
            if (!release(std::min(at.page, m_reach)))
                return false;
            // The inner loop now tests the same row again, as the first of the new piece.
            s = r;
            sum = 0;
        }
        sum += height;
        if (!progress.step(r))
            return false;
    }
    emitPiece(source, s, rows - 1, at, s == 0);
    m_bottoms.insert(number, at);
    return true;
}

// Fills in the band texts just before delivery. The page counter is set back to this page because
// creating later pages has moved it on, and both counters must be set before substitution reads
// them.
void TPaginator::finishBands(TWorkPlace &page, int index)
{
    const THeaderFooterData hf = m_sheet.headerFooter();
    TDM &dm = m_fun.dm();
    dm.setPageCount(m_count);
    dm.setPageCounter(index);
    const TSubstituter sub(m_queries, m_vars, dm);
    THeaderFooterData band = page.headerFooter();
    band.HeaderText = index + 1 >= hf.HeaderFromPage ? sub.substitute(hf.HeaderText, -1, TSubstituter::PageBand)
                                                     : QString();
    band.FooterText = index + 1 >= hf.FooterFromPage ? sub.substitute(hf.FooterText, -1, TSubstituter::PageBand)
                                                     : QString();
    page.setHeaderFooter(band, false);
}

TDocStep TPaginator::run()
{
    m_live.clear();
    m_released = 0;
    m_lastUsed = 0;
    m_sinkDone = false;
    m_bottoms.clear();
    pageAfter(-1);
    const QList<TPlaxComponent *> components = m_sheet.components();
    bool stopped = false;
    for (qsizetype i = 0; i < components.size() && !stopped; ++i) {
        const int number = int(i + 1);
        // Bounds what placeTable may release in the middle of a table. Components anchored to this
        // one are left out, since they follow wherever it ends.
        m_reach = lowestReachable(number, number);
        if (const auto *l = qobject_cast<const TPlaxLabel *>(components[i]))
            placeLabel(*l, number);
        else if (!placeTable(*static_cast<const TPlaxTable *>(components[i]), number))
            stopped = true;
        stopped = stopped || (m_stop && *m_stop);
        // The last page stays live between components, because the next one may continue on it.
        const int lastPage = m_released + int(m_live.size()) - 1;
        if (m_sinkDone || (!stopped && !release(std::min(lowestReachable(i + 1, 0), lastPage)))) {
            m_live.clear(); // the sink wants no more
            return {};
        }
    }
    if (!stopped) {
        // A page added at the end that received nothing is dropped, but one page remains even for
        // an empty sheet.
        if (m_live.size() > 1 && m_lastUsed < m_released + int(m_live.size()) - 1)
            m_live.pop_back();
        if (!m_sink)
            m_count = m_released + int(m_live.size());
    }
    // A stopped pass hands out the pages built so far.
    release(INT_MAX);
    return stopped ? TDocStep{TDocStep::Stopped, {}} : TDocStep{};
}

// A negative m_count means the pages are not counted yet. A stopped pass leaves it so, and the
// next call counts again.
TDocStep TPaginator::countPages(int &count)
{
    if (m_count < 0) {
        m_sink = nullptr;
        const TDocStep step = run();
        if (!step)
            return step;
    }
    count = m_count;
    return {};
}

TDocStep TPaginator::paginate(const TPageSink &sink, int first, int last)
{
    int count = 0;
    const TDocStep counted = countPages(count);
    if (!counted)
        return counted;
    // Indexes are zero-based and both ends are included: with 5 pages, 2 to 99 becomes 2 to 4. An
    // empty range succeeds without a call to the sink.
    m_first = std::max(first, 0);
    m_last = std::min(last, count - 1);
    if (m_first > m_last)
        return {};
    m_sink = &sink;
    const TDocStep step = run();
    m_sink = nullptr;
    return step;
}

TDocStep TPaginator::paginate(TDocPages &pages)
{
    pages.clear();
    return paginate([&pages](std::unique_ptr<TWorkPlace> page, int) {
        pages.append(std::move(page));
        return true;
    });
}

TPagePrinter::TPagePrinter(QPagedPaintDevice &device)
    : m_device(device)
{
}

TPagePrinter::~TPagePrinter() = default;

bool TPagePrinter::addPage(TWorkPlace &page, QString *error)
{
    if (m_failed)
        return false;
    // Painting starts with the first page, so newPage is called just between pages and leaves no
    // blank sheet in front. After a failed start, later calls return false and leave the error
    // text alone.
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(&m_device)) {
            m_failed = true;
            if (error)
                *error = QStringLiteral("Не удалось начать печать.");
            return false;
        }
    } else {
        m_device.newPage();
    }
    // Pages are laid out in the pixels of their printer; a device of
    // another resolution draws them scaled.
    const TPrinterInfo &info = page.printer();
    m_painter->save();
    // A page laid out at 600 dpi is scaled by 0.5 on a device of 300 dpi. save and restore keep
    // the factors of successive pages from multiplying.
    m_painter->scale(double(m_device.logicalDpiX()) / info.dpiX(), double(m_device.logicalDpiY()) / info.dpiY());
    page.printPage(*m_painter);
    m_painter->restore();
    ++m_pages;
    return true;
}

bool TPagePrinter::finish(QString *error)
{
    // Without a painter no page was ever added, and that gets its own message; a failed start was
    // already reported by addPage.
    if (!m_painter || m_failed) {
        if (error && !m_failed)
            *error = QStringLiteral("В документе нет страниц.");
        return false;
    }
    m_painter->end();
    m_painter.reset();
    return true;
}
