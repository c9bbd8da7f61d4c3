#pragma once

#include "dm.h"
#include "docdata.h"
#include "docmonitor.h"
#include "queryrunner.h"

#include <QList>
#include <QHash>
#include <QObject>

#include <climits>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class TPlaxLabel;
class TPlaxTable;
class TWorkPlace;

// The printed pages of a document, one work place each in page mode, in
// order. The pages are children of this object.
class TDocPages : public QObject
{
    Q_OBJECT
public:
    explicit TDocPages(QObject *parent = nullptr);
    ~TDocPages() override;

    const QList<TWorkPlace *> &pages() const { return m_pages; }
    int count() const { return int(m_pages.size()); }
    TWorkPlace *page(int index) const { return m_pages.value(index); }
    void clear();
    // Takes a finished page at the end.
    void append(std::unique_ptr<TWorkPlace> page);

private:
    QList<TWorkPlace *> m_pages;
};

// Receives each finished page, in order, with its 0-based index; the page
// is the receiver's to keep or free. False ends the pagination there.
using TPageSink = std::function<bool(std::unique_ptr<TWorkPlace> page, int index)>;

// Cuts the editor's long sheet into printed pages: labels go onto the page
// their anchor puts them on, tables are split into pieces that fit, with
// the header rows repeated on every continuation piece and repeat-blanked
// values shown again at the top of a piece; the page header and footer
// are copied from the given first pages on, with their page numbers. The
// work is linear in the number of table rows.
//
// Pages are handed out as soon as no later component can reach them, so a
// long document never stands in memory as a whole. The page count, which
// page numbering needs before the first page goes out, comes from a first
// pass that places everything but builds no table pieces beyond the last
// of each table.
class TPaginator
{
public:
    TPaginator(const TWorkPlace &sheet, const QList<TQue> &queries, const TVarList &vars,
               TDocMonitor *monitor = nullptr, const bool *stop = nullptr);
    ~TPaginator();

    // Who hears of the progress and may let window messages run between
    // rows; nobody for a pass that must not be interrupted.
    void setMonitor(TDocMonitor *monitor) { m_monitor = monitor; }

    // The number of pages (counted once, on the first call).
    TDocStep countPages(int &count);
    // Hands the pages first to last (0-based, clamped to the document) to
    // the sink, in order; pages before first are placed, not built. Stopped
    // hands out the pages built so far.
    TDocStep paginate(const TPageSink &sink, int first = 0, int last = INT_MAX);
    // Replaces the pages with all pages of the document.
    TDocStep paginate(TDocPages &pages);

private:
    struct TPlace
    {
        int page = 0;
        int row = 0;
    };
    TDocStep run();
    TWorkPlace *pageAt(int index) const;
    TWorkPlace *pageAfter(int index);
    bool builds(int page) const;
    bool release(int below);
    void finishBands(TWorkPlace &page, int index);
    int lowestReachable(qsizetype next, int placing) const;
    TPlace anchorOf(const TAnchor &anchor) const;
    void placeLabel(const TPlaxLabel &label, int number);
    bool placeTable(const TPlaxTable &table, int number);
    void emitPiece(const TPlaxTable &source, int s, int r, TPlace &at, bool first);

    const TWorkPlace &m_sheet;
    const QList<TQue> &m_queries;
    const TVarList &m_vars;
    TDocMonitor *m_monitor;
    const bool *m_stop;
    TFun m_fun;
    int m_count = -1; // pages of the document once counted

    // The pass running: pages [m_first, m_last] are built and handed out.
    const TPageSink *m_sink = nullptr;
    int m_first = 0;
    int m_last = -1;
    bool m_sinkDone = false;
    std::deque<std::unique_ptr<TWorkPlace>> m_live; // pages not yet handed out
    int m_released = 0;                             // index of m_live's first page
    int m_lastUsed = 0;                             // highest page holding a component
    int m_reach = 0; // lowest page the components after the one being placed reach
    QHash<int, TPlace> m_bottoms;                   // component number -> page and bottom row

    // Per column, the last copied non-empty value of a repeat column.
    struct TRepeatValue
    {
        int frameTop = 0;
        int frameBottom = 0;
        QString text;
        bool set = false;
    };
    std::vector<TRepeatValue> m_repeat;
};

// Draws pages one after another onto a paged device (a printer or a PDF
// writer), a new sheet between pages but none after the last.
class TPagePrinter
{
public:
    explicit TPagePrinter(QPagedPaintDevice &device);
    ~TPagePrinter();
    TPagePrinter(const TPagePrinter &) = delete;
    TPagePrinter &operator=(const TPagePrinter &) = delete;

    bool addPage(TWorkPlace &page, QString *error = nullptr);
    // Ends the job; false when it never started or the device failed.
    bool finish(QString *error = nullptr);
    int pages() const { return m_pages; }

private:
    QPagedPaintDevice &m_device;
    std::unique_ptr<class QPainter> m_painter;
    int m_pages = 0;
    bool m_failed = false;
};
