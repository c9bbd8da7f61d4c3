/*
 * Lays out, draws and hit-tests a table whose cells are stored column by column,
 * m_cells[col][row]. Changes to size or text end in cellChanged(), which runs layout() at once or
 * leaves it to the outermost endUpdate(). layout() marks covered cells, then sets widths, wraps
 * text and stacks the rows. The column widths, row tops and row heights it leaves behind are what
 * paint() and hitTest() work from, so both need a layout that matches the current rows and
 * columns.
 */
#include "plaxtable.h"

#include "docformat_p.h"
#include "drawsurface.h"
#include "genmessage.h"
#include "geometry_p.h"
#include "plaxcell.h"
#include "workplace.h"

#include <algorithm>

TPlaxTable::TPlaxTable(TWorkPlace *workPlace)
    : TPlaxComponent(workPlace)
{
    workPlace->attachTable(this);
    m_cells.resize(1);
    TPlaxCell &first = m_cells[0].emplace_back(this);
    first.FrameLeft = first.FrameRight = first.FrameTop = first.FrameBottom = 2;
    first.BackColor = clWhite;
    first.FrameColor = clBlack;
    first.WidthCols = 4;
    first.HeightHint = 2;
    ColWidths = {4};
    GridWidth = 4;
    GridHeight = 1;
}

TPlaxTable::~TPlaxTable()
{
    workPlace()->detachTable(this);
}

void TPlaxTable::setColCount(int n)
{
    n = std::clamp(n, 1, MaxCols);
    const int old = colCount();
    // Pads a short width list first, so that ColWidths.at(c - 1) below exists. Growing widths 4, 6
    // to four columns gives 4, 6, 6, 6.
    ColWidths.resize(old, 4);
    if (n < old) {
        m_cells.resize(n);
        ColWidths.resize(n);
    }
    for (int c = old; c < n; ++c) {
        std::vector<TPlaxCell> column;
        column.reserve(size_t(m_rows));
        // Each new column copies the format of its left neighbour, so all added columns inherit
        // from the last old one, without its text or spans.
        for (int r = 0; r < m_rows; ++r)
            column.emplace_back(this).copyFormatFrom(m_cells[c - 1][size_t(r)]);
        m_cells.push_back(std::move(column));
        ColWidths << ColWidths.at(c - 1);
    }
    cellChanged();
}

void TPlaxTable::setRowCount(int n)
{
    n = std::max(n, 1);
    for (auto &column : m_cells) {
        if (n < m_rows)
            column.erase(column.begin() + n, column.end());
        // Reserving may move the cells, so pointers obtained from cell() must not be kept across a
        // change of the row count.
        column.reserve(size_t(n));
        for (int r = m_rows; r < n; ++r) {
            TPlaxCell &cell = column.emplace_back(this);
            cell.copyFormatFrom(column[size_t(r - 1)]);
        }
    }
    // Set only after the loop, which needs the old count for every column.
    m_rows = n;
    cellChanged();
}

// Positions outside the table give the nearest edge cell, never null: in a table of 3 columns and
// 5 rows, cell(-1, 99) is column 0, row 4.
TPlaxCell *TPlaxTable::cell(int col, int row) const
{
    col = std::clamp(col, 0, colCount() - 1);
    row = std::clamp(row, 0, m_rows - 1);
    // The table hands out its cells for change, as the page model's owner.
    return const_cast<TPlaxCell *>(&m_cells[size_t(col)][size_t(row)]);
}

// Updates nest: only the call that brings the counter to zero lays out, and a surplus call does
// nothing.
void TPlaxTable::endUpdate()
{
    if (m_updates > 0 && --m_updates == 0)
        layout();
}

void TPlaxTable::cellChanged()
{
    if (!updating())
        layout();
}

void TPlaxTable::markSpans()
{
    const int cols = colCount();
    for (auto &column : m_cells)
        for (TPlaxCell &c : column)
            c.Visible = true;
    // Rows go top down and columns left to right, so a covering cell is met before the cells it
    // hides, and the spans of a hidden cell are ignored.
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const TPlaxCell &cell = m_cells[c][r];
            if (!cell.Visible)
                continue;
            // A span counts the additional cells: RowSpan 2 in row 1 hides rows 2 and 3. Spans
            // that run past the table's edge are cut off there.
            for (int k = 1; k <= cell.RowSpan && r + k < m_rows; ++k)
                m_cells[c][r + k].Visible = false;
            for (int k = 1; k <= cell.ColSpan && c + k < cols; ++k)
                m_cells[c + k][r].Visible = false;
        }
    }
}

int TPlaxTable::progress(int step)
{
    if (Progress)
        sendToOwner(GM_PROGRESSSTEP, quintptr(step));
    return step + 1;
}

void TPlaxTable::layout()
{
    if (updating())
        return;
    TWorkPlace *wp = workPlace();
    const int cols = colCount();
    ColWidths.resize(cols, 4);
    markSpans();
    // Two steps per cell, one in the width pass and one in the height pass: 10 rows of 3 columns
    // announce 60.
    if (Progress)
        sendToOwner(GM_PROGRESSSHOW, quintptr(2 * m_rows * cols), 0);
    int step = 0;

    // Column widths, and the widths of cells that span columns.
    m_colPix.assign(cols, 0);
    for (int c = 0; c < cols; ++c)
        m_colPix[c] = wp->widthPx(ColWidths[c]);
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            TPlaxCell &cell = m_cells[c][r];
            // WidthCols is derived anew on each layout: with column widths 4, 6, 5, a ColSpan of 1
            // in the first column gives 10.
            cell.WidthCols = ColWidths[c];
            int px = m_colPix[c];
            if (cell.Visible && cell.ColSpan > 0) {
                for (int k = 1; k <= cell.ColSpan && c + k < cols; ++k) {
                    cell.WidthCols += ColWidths[c + k];
                    px += m_colPix[c + k];
                }
            }
            cell.PixWidth = px;
            step = progress(step);
        }
    }

    // Row heights: the tallest cell of a row sets it for the whole row.
    const int padV = wp->padV();
    m_rowHeight.assign(m_rows, 0);
    m_rowTop.assign(m_rows, 0);
    m_maxRowHeight = 0;
    int y = 0;
    for (int r = 0; r < m_rows; ++r) {
        int rowHeight = 0;
        bool stacks = false;
        for (int c = 0; c < cols; ++c) {
            TPlaxCell &cell = m_cells[c][r];
            const int frames = wp->frameLinesY(cell.FrameTop) + wp->frameLinesY(cell.FrameBottom);
            // Wrapping is skipped while the lines still fit the cell's width, so changing one text
            // does not rewrap the whole table. This needs PixWidth from the pass above.
            if (cell.Visible && (RewrapAll || cell.m_wrappedWidth != cell.PixWidth)) {
                cell.setLines(wp->wrapBoxText(cell.Text, cell.PixWidth, cell));
                cell.m_wrappedWidth = cell.PixWidth;
            }
            int height;
            // A cell spanning rows must not stretch its first row to the height of its whole text,
            // so it counts only padding and frames, as a hidden cell does.
            if (cell.RowSpan > 0 || !cell.Visible) {
                height = 2 * padV + frames;
            } else {
                const int h = wp->metrics(cell.Font).height();
                const auto n = double(cell.lineCount());
                // Three lines of 20 pixels with LineSpacing 1, padding 4 and frame lines of 2 in
                // total give 60 + 60 + 8 + 2 = 130.
                height = roundPx(n * h + n * cell.LineSpacing * h + 2 * padV + frames);
                stacks = true;
            }
            rowHeight = std::max(rowHeight, height);
            step = progress(step);
        }
        for (int c = 0; c < cols; ++c)
            m_cells[c][r].PixHeight = rowHeight;
        m_rowTop[r] = y;
        // A row without any visible, unspanned cell takes no room in the stack, so the next row
        // starts at the same top; its cells still keep rowHeight as PixHeight.
        m_rowHeight[r] = stacks ? rowHeight : 0;
        // Takes rowHeight rather than the stacked height, because paint() needs the tallest
        // rectangle a cell can be drawn with.
        m_maxRowHeight = std::max(m_maxRowHeight, rowHeight);
        y += m_rowHeight[r];
    }
    RewrapAll = false;

    int totalWidth = 0;
    for (int w : m_colPix)
        totalWidth += w;
    // The grid position is passed in copies and written back, so what leftPx() and topPx() leave
    // in them becomes the table's position.
    int gridLeft = GridLeft;
    int gridTop = GridTop;
    const int left = wp->leftPx(gridLeft);
    const int top = wp->topPx(gridTop);
    GridLeft = gridLeft;
    GridTop = gridTop;
    GridWidth = wp->pixelsToCols(totalWidth);
    GridHeight = std::min(wp->pixelsToRows(y) + 1, docformat::kMaxGrid);
    m_rect = QRect(left, top, totalWidth, y);
    if (Progress)
        sendToOwner(GM_PROGRESSHIDE);
    emit changed();
}

void TPlaxTable::paint(const TDrawSurface &surface)
{
    const TWorkPlace *wp = workPlace();
    const int cols = colCount();
    // Catches a table whose size changed inside an update that has not ended yet, before the
    // vectors are indexed out of range.
    if (int(m_rowTop.size()) != m_rows || int(m_colPix.size()) != cols)
        throw std::logic_error("table drawn before its layout");
    if (Progress)
        sendToOwner(GM_PROGRESSSHOW, quintptr(m_rows * cols), 1);
    int step = 0;

    std::vector<int> colX(cols, 0);
    for (int c = 1; c < cols; ++c)
        colX[c] = colX[c - 1] + m_colPix[c - 1];

    // Only the rows that can be seen.
    const int x0 = m_rect.left();
    const int y0 = m_rect.top();
    int first = 0;
    int last = m_rows - 1;
    const QRect vis = surface.visible();
    if (!vis.isEmpty()) {
        // Row tops never decrease, so both ends can be found by binary search. With rows 20 high
        // and 100 to 150 visible, first is the row at 80 and last the row at 140. An empty visible
        // area draws all rows.
        first = int(std::lower_bound(m_rowTop.begin(), m_rowTop.end(), vis.top() - y0 - m_maxRowHeight)
                    - m_rowTop.begin());
        last = int(std::upper_bound(m_rowTop.begin(), m_rowTop.end(), vis.bottom() - y0) - m_rowTop.begin()) - 1;
    }

    for (int r = first; r <= last; ++r) {
        for (int c = 0; c < cols; ++c) {
            const TPlaxCell &cell = m_cells[c][r];
            step = progress(step);
            if (!cell.Visible)
                continue;
            const QRect rect(x0 + colX[c], y0 + m_rowTop[r], cell.PixWidth, cell.PixHeight);
            if (surface.sees(rect)) {
                // The box gets the address of this list, so it has to live until the drawing is
                // done.
                const QStringList lines = cell.lines();
                drawTextBox(surface, wp->textBox(rect, cell, &lines));
            }
        }
    }
    if (Progress)
        sendToOwner(GM_PROGRESSHIDE);
}

void TPlaxTable::mouseDoubleClick(QPoint at)
{
    const QPoint cell = hitTest(at);
    // The cell is stored before the base class handles the click, so the owner window can read it
    // when asked to edit; outside the cells both values are -1.
    DblClickCol = cell.x();
    DblClickRow = cell.y();
    TPlaxComponent::mouseDoubleClick(at);
}

QPoint TPlaxTable::hitTest(QPoint at) const
{
    const QPoint p = at - m_rect.topLeft();
    // Without this check a point left of or above the table would pass the first comparison below
    // and hit column or row 0.
    if (p.x() < 0 || p.y() < 0)
        return QPoint(-1, -1);
    int row = -1;
    for (int r = 0, y = 0; r < m_rows; ++r) {
        y += m_rowHeight[r];
        // The comparison is strict, so a row of height 0 is never hit and a boundary pixel belongs
        // to the next row: with heights 40 and 60, 39 is row 0, 40 is row 1 and 100 is outside.
        if (p.y() < y) {
            row = r;
            break;
        }
    }
    int col = -1;
    for (int c = 0, x = 0; c < colCount(); ++c) {
        x += m_colPix[c];
        if (p.x() < x) {
            col = c;
            break;
        }
    }
    if (row < 0 || col < 0)
        return QPoint(-1, -1);
    return QPoint(col, row);
}
