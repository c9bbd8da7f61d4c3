#pragma once

#include "dm.h"
#include "docdata.h"
#include "docmonitor.h"
#include "queryrunner.h"

#include <QList>
#include <QHash>
#include <QObject>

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

private:
    friend class TPaginator;
    QList<TWorkPlace *> m_pages;
};

// Cuts the editor's long sheet into printed pages: labels go onto the page
// their anchor puts them on, tables are split into pieces that fit, with
// the header rows repeated on every continuation piece and repeat-blanked
// values shown again at the top of a piece; the page header and footer
// are copied from the given first pages on, with their page numbers. The
// work is linear in the number of table rows.
class TPaginator
{
public:
    TPaginator(const TWorkPlace &sheet, const QList<TQue> &queries, const TVarList &vars,
               TDocMonitor *monitor = nullptr, const bool *stop = nullptr);

    // Replaces the pages; Stopped leaves the pages built so far.
    TDocStep paginate(TDocPages &pages);

private:
    struct TPlace
    {
        int page = 0;
        int row = 0;
    };
    TWorkPlace *pageAfter(int index);
    TPlace anchorOf(const TAnchor &anchor) const;
    void placeLabel(const TPlaxLabel &label, int number);
    bool placeTable(const TPlaxTable &table, int number);
    void emitPiece(const TPlaxTable &source, int s, int r, TPlace &at, bool first);
    void finishBands();

    const TWorkPlace &m_sheet;
    const QList<TQue> &m_queries;
    const TVarList &m_vars;
    TDocMonitor *m_monitor;
    const bool *m_stop;
    TFun m_fun;
    TDocPages *m_pages = nullptr;
    QHash<int, TPlace> m_bottoms; // component number -> page and bottom row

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

// Prints pages onto a paged device (a printer or a PDF writer), every copy
// in page order, a new sheet between pages but none after the last.
bool PrintDocPages(QPagedPaintDevice &device, const QList<TWorkPlace *> &pages, int copies,
                   QString *error = nullptr);
