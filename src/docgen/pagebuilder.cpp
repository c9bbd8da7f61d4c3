/*
 * Converts between stored document data and live components on a page. TPageBuilder::build applies
 * the page settings and bands, then creates the components in order and records each bottom row by
 * number, so that later anchors can be resolved; a standard exception on the way leads to a
 * rollback and a failure result. Subclasses step in through beforeHeader, fillTable and textSet.
 * capturePage goes the other way: it sorts and numbers the components and expresses each position
 * as an anchor that build can resolve.
 */
#include "pagebuilder.h"

#include "docformat_p.h"

#include "plaxcell.h"
#include "plaxlabel.h"
#include "plaxtable.h"
#include "workplace.h"

#include <QHash>

#include <algorithm>
#include <exception>

namespace {

// What build() restores when it fails.
struct TPageState
{
    TPageSettings settings;
    THeaderFooterData headerFooter;
    TPrinterInfo printer;
    int totalRows;
};

// A chain of anchors may add up offsets; the sum stays within a range no
// page reaches, far from overflowing.
constexpr int kMaxTop = 100 * docformat::kMaxGrid;

// Anchor number 0 measures from the page top; otherwise the offset is added to the bottom row of
// the named component. With bottom 12, offset 4 gives row 16 and offset -20 is held at 0. bottoms
// holds just the components built so far, so an anchor to a later one throws.
int anchoredTop(const TAnchor &a, const QHash<int, int> &bottoms)
{
    if (a.Number == 0)
        return std::clamp(a.Offset, 0, kMaxTop);
    const auto it = bottoms.constFind(a.Number);
    if (it == bottoms.constEnd())
        throw EDocError(QStringLiteral("Anchor component %1 not found!").arg(a.Number));
    // The sum is formed in 64 bits, since a large stored offset could overflow int before the
    // clamp applies.
    return std::clamp(qint64(*it) + a.Offset, qint64(0), qint64(kMaxTop));
}

} // namespace

TPageBuilder::TPageBuilder(TWorkPlace &page)
    : m_page(page)
{
}

TPageBuilder::~TPageBuilder() = default;

void TPageBuilder::fillTable(TPlaxTable &table, const TTableData &data)
{
    table.setColCount(data.ColCount);
    table.setRowCount(data.RowCount);
    table.ColWidths = data.ColWidths;
    for (int r = 0; r < data.RowCount; ++r) {
        for (int c = 0; c < data.ColCount; ++c) {
            const TCellData &stored = data.cell(c, r);
            TPlaxCell *cell = table.cell(c, r);
            // The assignment copies the stored fields; setText then passes the text through the
            // cell's own setter, and textSet has to follow it to react to the outcome.
            static_cast<TCellData &>(*cell) = stored;
            cell->setText(stored.Text);
            textSet();
        }
    }
}

TFileResult TPageBuilder::build(const TDocumentData &d)
{
    const TPageState saved{m_page.pageSettings(), m_page.headerFooter(), m_page.printer(), m_page.totalRows()};
    // Lets the rollback tell components that were already on the page from those made here.
    const QList<TPlaxComponent *> before = m_page.components();
    TFileResult result;
    try {
        const QString warning = m_page.applyPaperCodes(d.Page.PaperSize, d.Page.Orientation);
        if (!warning.isEmpty())
            result.warnings << warning;
        m_page.setMargins(d.Page);
        beforeHeader();
        m_page.setHeaderFooter(d.HeaderFooter);
        textSet();

        QHash<int, int> bottoms; // component number -> bottom row
        for (const TComponentData &component : d.Components) {
            if (const auto *ld = std::get_if<TLabelData>(&component)) {
                const int top = anchoredTop(ld->Anchor, bottoms);
                // Room is made before the label exists: top 10 with height 3 asks for 14 rows, and
                // a height below 1 counts as 1.
                m_page.ensureBodyRows(top + std::max(ld->GridHeight, 1) + 1);
                auto *l = new TPlaxLabel(&m_page);
                static_cast<TBoxFormat &>(*l) = *ld;
                l->Anchor = ld->Anchor;
                l->GridLeft = ld->GridLeft;
                l->GridTop = top;
                l->GridWidth = ld->GridWidth;
                l->GridHeight = ld->GridHeight;
                l->setAutoHeight(ld->AutoHeight);
                l->setStr(ld->Text);
                textSet();
                // Read after the text is set, so that a label whose height follows its text passes
                // on its final bottom row.
                bottoms.insert(ld->Number, l->bottomRow());
            } else {
                const TTableData &td = std::get<TTableData>(component);
                const int top = anchoredTop(td.Anchor, bottoms);
                m_page.ensureBodyRows(top + 1);
                auto *t = new TPlaxTable(&m_page);
                t->Anchor = td.Anchor;
                t->GridLeft = td.GridLeft;
                t->GridTop = top;
                t->GridWidth = td.GridWidth;
                t->GridHeight = td.GridHeight;
                t->HasInsertRow = td.HasInsertRow;
                t->InsertRow = td.InsertRow;
                t->RepeatHeader = td.RepeatHeader;
                t->HeaderFirstRow = td.HeaderFirstRow;
                t->HeaderLastRow = td.HeaderLastRow;
                t->Progress = true;
                t->beginUpdate();
                fillTable(*t, td);
                t->endUpdate();
                t->Progress = false;
                // bottomRow has to wait for endUpdate, which ends the hold on the layout that
                // beginUpdate started.
                bottoms.insert(td.Number, t->bottomRow());
            }
            m_page.growSheet();
        }
    } catch (const std::exception &e) {
        // The loop runs over its own copy of the list, since deleting a component may change the
        // page's list. Components made here go before the old row count is set again.
        const QList<TPlaxComponent *> now = m_page.components();
        for (TPlaxComponent *c : now)
            if (!before.contains(c))
                delete c;
        m_page.setPrinter(saved.printer);
        m_page.PaperSize = saved.settings.PaperSize;
        m_page.Orientation = saved.settings.Orientation;
        m_page.setMargins(saved.settings);
        m_page.setHeaderFooter(saved.headerFooter, false);
        m_page.setNetHeight(saved.totalRows);
        // An EDocError carries its message as a QString; other exceptions offer only what(), read
        // as UTF-8.
        const auto *de = dynamic_cast<const EDocError *>(&e);
        return TFileResult::failure(de ? de->message() : QString::fromUtf8(e.what()));
    }
    return result;
}

TDocumentData capturePage(const TWorkPlace &page)
{
    TDocumentData d;
    d.Page = page.pageSettings();
    d.HeaderFooter = page.headerFooter();

    QList<TPlaxComponent *> order;
    for (TPlaxLabel *l : page.labels())
        order << l;
    for (TPlaxTable *t : page.tables())
        order << t;
    // Stable by top: labels stay before tables of the same top.
    std::stable_sort(order.begin(), order.end(),
                     [](const TPlaxComponent *a, const TPlaxComponent *b) { return a->GridTop < b->GridTop; });

    for (qsizetype i = 0; i < order.size(); ++i) {
        const TPlaxComponent *c = order[i];
        // Stays in force when no component ends above this one: number 0 is the page top, and the
        // offset is the top row itself.
        TAnchor anchor{0, c->GridTop};
        // Scans from the end of the order. If the first component ends at row 5 and is the match
        // for one with top 8, the anchor is {1, 3}, and build computes 5 + 3 = 8 again. A match
        // starts above this component, so it has a lower number and build will have placed it
        // already.
        for (qsizetype j = order.size() - 1; j >= 0; --j) {
            if (order[j]->bottomRow() < c->GridTop) {
                anchor = TAnchor{int(j + 1), c->GridTop - order[j]->bottomRow()};
                break;
            }
        }
        const int number = int(i + 1);
        if (const auto *l = qobject_cast<const TPlaxLabel *>(c)) {
            TLabelData ld;
            // Copies the box format part alone. The top row is not stored as such, since the
            // anchor expresses it.
            static_cast<TBoxFormat &>(ld) = *l;
            ld.Number = number;
            ld.Anchor = anchor;
            ld.GridLeft = l->GridLeft;
            ld.GridWidth = l->GridWidth;
            ld.GridHeight = l->GridHeight;
            ld.AutoHeight = l->autoHeight();
            ld.Text = l->str();
            d.Components << ld;
        } else {
            // order was filled from labels and tables alone, so whatever is not a label is a
            // table.
            const auto *t = static_cast<const TPlaxTable *>(c);
            TTableData td;
            td.Number = number;
            td.Anchor = anchor;
            td.ColCount = t->colCount();
            td.RowCount = t->rowCount();
            td.GridLeft = t->GridLeft;
            td.GridWidth = t->GridWidth;
            td.GridHeight = t->GridHeight;
            td.HasInsertRow = t->HasInsertRow;
            td.RepeatHeader = t->RepeatHeader;
            td.HeaderFirstRow = t->HeaderFirstRow;
            td.HeaderLastRow = t->HeaderLastRow;
            td.InsertRow = t->InsertRow;
            td.ColWidths = t->ColWidths;
            for (int r = 0; r < td.RowCount; ++r)
                for (int col = 0; col < td.ColCount; ++col)
                    td.Cells << static_cast<const TCellData &>(*t->cell(col, r));
            d.Components << td;
        }
    }
    return d;
}
