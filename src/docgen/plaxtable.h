#pragma once

#include "plaxcell.h"
#include "plaxcomponent.h"

#include <memory>
#include <vector>

// A grid of cells with column widths in grid columns, spans, frames and
// per-cell fonts. Cells are held by column, then row.
class TPlaxTable : public TPlaxComponent
{
    Q_OBJECT
    Q_PROPERTY(TFontSpec Font READ font WRITE setFont)
    Q_PROPERTY(int ColCount READ colCount WRITE setColCount)
    Q_PROPERTY(int RowCount READ rowCount WRITE setRowCount)

public:
    static constexpr int MaxCols = 100;

    explicit TPlaxTable(TWorkPlace *workPlace);
    ~TPlaxTable() override;

    TFontSpec font() const { return m_font; }
    void setFont(const TFontSpec &font) { m_font = font; }
    int colCount() const { return int(m_cells.size()); }
    // 1 to 100. New columns take the width of the column to their left and
    // their cells copy the left neighbour's format.
    void setColCount(int n);
    int rowCount() const { return m_rows; }
    // At least 1. Cells of new rows copy the format of the cell above.
    void setRowCount(int n);

    // The cell at a column and row, clamped to the nearest existing one;
    // valid until the row count changes.
    TPlaxCell *cell(int col, int row) const;

    QList<int> ColWidths; // grid columns, one per column
    bool HasInsertRow = false;
    int InsertRow = 0;
    bool RepeatHeader = false;
    int HeaderFirstRow = 1;
    int HeaderLastRow = 1;
    int DblClickCol = -1;
    int DblClickRow = -1;
    bool Progress = false;  // report layout and drawing progress to the owner
    bool RewrapAll = false; // rewrap every cell at the next layout

    // Layout waits while updates are open (building many cells).
    void beginUpdate() { ++m_updates; }
    void endUpdate();
    bool updating() const { return m_updates > 0; }

    void layout() override;
    void paint(const TDrawSurface &surface) override;
    void mouseDoubleClick(QPoint at) override;

    // The cell (column, row) under a point in page pixels, or (-1, -1).
    QPoint hitTest(QPoint at) const;

    int colPixWidth(int col) const { return m_colPix.at(col); }
    int rowHeight(int row) const { return m_rowHeight.at(row); }
    int rowTop(int row) const { return m_rowTop.at(row); } // from the table's top
    int totalWidth() const { return m_rect.width(); }
    int totalHeight() const { return m_rect.height(); }

    // A cell's text or format changed.
    void cellChanged();

private:
    void markSpans();
    int progress(int step);

    std::vector<std::vector<TPlaxCell>> m_cells; // [column][row], a column in one block
    int m_rows = 1;
    TFontSpec m_font;
    int m_updates = 0;
    std::vector<int> m_colPix;
    std::vector<int> m_rowHeight; // height each row adds to the stack
    std::vector<int> m_rowTop;
    int m_maxRowHeight = 0;
};
