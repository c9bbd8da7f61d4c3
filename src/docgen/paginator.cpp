/*
 * Splits a sheet into pages and prints them. paginate walks the sheet's components in order; each
 * starts from the page and row where its anchor ended, and m_bottoms keeps the place it reached
 * for later anchors. A label moves whole to the next page when it does not fit, while a table is
 * cut between rows into pieces. Header and footer texts stay empty until the page count is known
 * and are filled by finishBands, also after a stop. PrintDocPages takes the finished pages and
 * scales them to the device.
 */
#include "paginator.h"

#include "plaxcell.h"
#include "plaxlabel.h"
#include "plaxtable.h"
#include "substitution.h"
#include "workplace.h"

#include <QPagedPaintDevice>
#include <QPainter>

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

// Returns the page after index, appending one if index is the last; -1 asks for the first page. An
// existing page is reused, as when two components anchored to the same place both run over.
TWorkPlace *TPaginator::pageAfter(int index)
{
    QList<TWorkPlace *> &pages = m_pages->m_pages;
    if (index + 1 < pages.size())
        return pages[index + 1];
    auto *page = new TWorkPlace(m_pages);
    page->setPageMode(true);
    page->setOutScaleNet(false);
    page->setPrinter(m_sheet.printer());
    page->PaperSize = m_sheet.PaperSize;
    page->Orientation = m_sheet.Orientation;
    page->setMargins(m_sheet.pageSettings());
    page->setFont(m_sheet.font());
    pages << page;
    m_fun.dm().setPageCounter(int(pages.size() - 1));
    THeaderFooterData hf = m_sheet.headerFooter();
    // Counts from 1, as HeaderFromPage does: with a value of 2 the first page gets no header rows.
    // Later pages keep their row counts while the text is still empty, so that components are
    // placed with the bands already allowed for.
    const int number = int(pages.size());
    // Texts follow once the page count is known (finishBands).
    hf.HeaderText.clear();
    hf.FooterText.clear();
    if (number < hf.HeaderFromPage)
        hf.HeaderRows = 0;
    if (number < hf.FooterFromPage)
        hf.FooterRows = 0;
    page->setHeaderFooter(hf, false);
    return page;
}

// The row may lie beyond the page; placing the component then moves it on. An anchor with no
// recorded bottom gives row 0 of the first page instead of an error.
TPaginator::TPlace TPaginator::anchorOf(const TAnchor &anchor) const
{
    if (anchor.Number != 0) {
        const auto it = m_bottoms.constFind(anchor.Number);
        if (it != m_bottoms.constEnd())
            return TPlace{it->page, it->row + anchor.Offset};
    }
    return TPlace{0, anchor.Number == 0 ? anchor.Offset : 0};
}

void TPaginator::placeLabel(const TPlaxLabel &source, int number)
{
    TPlace at = anchorOf(source.Anchor);
    // The label is built before the test because its height may depend on its text. With a net
    // height of 60, a label of 4 rows at row 55 stays (59) and one of 5 rows moves (60). The
    // second attempt stands at row 0 and is accepted unchecked, so a label taller than a page
    // still gets a place.
    for (int attempt = 0; attempt < 2; ++attempt) {
        TWorkPlace *page = m_pages->page(at.page);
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
        if (attempt == 0 && at.row > 0 && at.row + l->GridHeight >= page->netHeight()) {
            delete l;
            pageAfter(at.page);
            at = TPlace{at.page + 1, 0};
            continue;
        }
        m_bottoms.insert(number, TPlace{at.page, l->bottomRow()});
        return;
    }
}

// Copies source rows s to r, counted from 0 and inclusive, into a new table on page at.page, then
// sets at.row to its bottom. With a two-row header, s = 10 and r = 14, the piece has 7 rows and
// source row 10 lands in row 2. The header is repeated only by pieces that start below it, else
// its rows would appear twice.
void TPaginator::emitPiece(const TPlaxTable &source, int s, int r, TPlace &at, bool first)
{
    const int cols = source.colCount();
    const int headerFirst = source.HeaderFirstRow - 1;
    const int headerLast = source.HeaderLastRow - 1;
    const bool repeat = !first && source.RepeatHeader && headerLast >= headerFirst && headerFirst >= 0 &&
                        s > headerLast;
    const int h = repeat ? headerLast - headerFirst + 1 : 0;

    TWorkPlace *page = m_pages->page(at.page);
    auto *t = new TPlaxTable(page);
    t->beginUpdate();
    t->setColCount(cols);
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
            static_cast<TCellData &>(*t->cell(c, to)) = static_cast<const TCellData &>(*source.cell(c, from));
    };
    for (int k = 0; k < h; ++k)
        copy(headerFirst + k, k);
    // What the rows above this piece showed last in each repeat column.
    const std::vector<TRepeatValue> above = m_repeat;
    // This loop overwrites m_repeat with the piece's own values, hence the copy taken before it;
    // m_repeat then carries over to the next piece.
    for (int k = s; k <= r; ++k) {
        copy(k, h + k - s);
        for (int c = 0; c < cols; ++c) {
            const TPlaxCell &cell = *source.cell(c, k);
            if (cell.RepeatMode != 0 && !cell.Text.isEmpty())
                m_repeat[size_t(c)] = TRepeatValue{cell.FrameTop, cell.FrameBottom, cell.Text, true};
        }
    }
    // A value blanked as a repeat is shown again at the top of a piece.
    if (s > 0) {
        for (int c = 0; c < cols; ++c) {
            TPlaxCell *cell = t->cell(c, h);
            const TRepeatValue &v = above[size_t(c)];
            if (cell->RepeatMode >= 1 && cell->RepeatMode <= 3 && cell->Text.isEmpty() && v.set) {
                cell->Text = v.text;
                cell->FrameTop = v.frameTop;
            }
        }
    }
    // A piece cut off before the table's end gets a closing line.
    if (r + 1 < source.rowCount()) {
        const int last = h + r - s;
        for (int c = 0; c < cols; ++c) {
            const TPlaxCell &src = *source.cell(c, r);
            const TRepeatValue &v = m_repeat[size_t(c)];
            // The line comes from what would have followed: the next row's top line in an ordinary
            // column, and in a repeat column the top line of the value in force, this piece's rows
            // included.
            t->cell(c, last)->FrameBottom = src.RepeatMode == 0 ? source.cell(c, r + 1)->FrameTop
                                                               : (v.set ? v.frameTop : src.FrameBottom);
        }
    }
    t->endUpdate();
    at.row = t->bottomRow();
}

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
    const TWorkPlace *page = m_pages->page(at.page);
    int s = 0;
    qint64 sum = 0; // pixels of rows s .. r - 1
    bool moved = false;
    for (int r = 0; r < rows; ++r) {
        const int height = source.rowHeight(r);
        // Repeats until row r has a place: it fits, the table moves, or the rows before r are
        // written as a piece and r is tried again on the next page. The loop ends because the move
        // happens at most once and a cut leaves r == s.
        for (;;) {
            const bool first = s == 0;
            const qint64 px = sum + height + (first ? 0 : headerPx);
            const int top = first ? at.row : 0;
            if (top + page->pixelsToRows(double(px)) < page->netHeight())
                break;
            // Nothing but header rows (or nothing at all) would stay on this
            // page: the whole table starts on the next one.
            const bool onlyHeader = first && (r == 0 || (repeat && r <= headerLast + 1));
            // The pixel sum is kept on this move, since the rows counted so far go along. With
            // header rows 1 and 2, a first data row that does not fit takes the header with it. At
            // row 0 a move would gain nothing.
            if (onlyHeader && !moved && at.row > 0) {
                moved = true;
                pageAfter(at.page);
                at = TPlace{at.page + 1, 0};
                page = m_pages->page(at.page);
                continue;
            }
            if (r == s)
                break; // a row taller than a page stands alone
            emitPiece(source, s, r - 1, at, first);
            pageAfter(at.page);
            at = TPlace{at.page + 1, 0};
            page = m_pages->page(at.page);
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

// Takes the texts from the sheet, as the pages' own were cleared. The page count is set before any
// substitution and the page counter before each page's texts, so that both are final when the
// texts are made.
void TPaginator::finishBands()
{
    const THeaderFooterData hf = m_sheet.headerFooter();
    TDM &dm = m_fun.dm();
    dm.setPageCount(m_pages->count());
    const TSubstituter sub(m_queries, m_vars, dm);
    for (int i = 0; i < m_pages->count(); ++i) {
        TWorkPlace *page = m_pages->page(i);
        dm.setPageCounter(i);
        THeaderFooterData band = page->headerFooter();
        band.HeaderText = i + 1 >= hf.HeaderFromPage ? sub.substitute(hf.HeaderText, -1, TSubstituter::PageBand)
                                                     : QString();
        band.FooterText = i + 1 >= hf.FooterFromPage ? sub.substitute(hf.FooterText, -1, TSubstituter::PageBand)
                                                     : QString();
        page->setHeaderFooter(band, false);
    }
}

TDocStep TPaginator::paginate(TDocPages &pages)
{
    pages.clear();
    m_pages = &pages;
    m_bottoms.clear();
    pageAfter(-1);
    const QList<TPlaxComponent *> components = m_sheet.components();
    for (qsizetype i = 0; i < components.size(); ++i) {
        // Anchors are looked up by this position in the sheet's component order, so an anchor's
        // Number must count the same way.
        const int number = int(i + 1);
        if (const auto *l = qobject_cast<const TPlaxLabel *>(components[i])) {
            placeLabel(*l, number);
        } else if (!placeTable(*static_cast<const TPlaxTable *>(components[i]), number)) {
            finishBands();
            return TDocStep{TDocStep::Stopped, {}};
        }
        if (m_stop && *m_stop) {
            finishBands();
            return TDocStep{TDocStep::Stopped, {}};
        }
    }
    // Done before finishBands so that a dropped page is not counted; the sole page of an empty
    // sheet stays.
    if (pages.count() > 1 && pages.m_pages.last()->components().isEmpty())
        delete pages.m_pages.takeLast();
    finishBands();
    return {};
}

bool PrintDocPages(QPagedPaintDevice &device, const QList<TWorkPlace *> &pages, int copies, QString *error)
{
    if (pages.isEmpty()) {
        if (error)
            *error = QStringLiteral("В документе нет страниц.");
        return false;
    }
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error)
            *error = QStringLiteral("Не удалось начать печать.");
        return false;
    }
    copies = std::max(copies, 1);
    for (int copy = 0; copy < copies; ++copy) {
        for (qsizetype i = 0; i < pages.size(); ++i) {
            // begin has already opened the first page, so a new one is asked for before each later
            // page and between copies.
            if (copy > 0 || i > 0)
                device.newPage();
            // Pages are laid out in the pixels of their printer; a device of
            // another resolution draws them scaled.
            const TPrinterInfo &info = pages[i]->printer();
            // A page laid out at 300 dpi is drawn with factor 2 on a device of 600; without save
            // and restore the next page would be scaled on top of that.
            painter.save();
            painter.scale(double(device.logicalDpiX()) / info.dpiX(), double(device.logicalDpiY()) / info.dpiY());
            pages[i]->printPage(painter);
            painter.restore();
        }
    }
    painter.end();
    return true;
}
