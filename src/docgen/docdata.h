#pragma once

#include "fontspec.h"

#include <QList>
#include <QString>

#include <variant>

// The stored form of a page: what template and document files hold about
// the page settings, header and footer, labels and tables. The page model
// classes carry the same fields, so that building a page from a file and
// writing it back are plain copies.

// Frame widths (tenths of a millimetre in files, numbers of pixel lines
// when drawn) and colours of a box: labels, cells, header and footer.
struct TFrameFormat
{
    int FrameLeft = 0;
    int FrameRight = 0;
    int FrameTop = 0;
    int FrameBottom = 0;
    TColor BackColor = clWhite;
    TColor FrameColor = clBlack;

    friend bool operator==(const TFrameFormat &, const TFrameFormat &) = default;
};

// Format shared by labels and table cells; alignment 0 left, 1 right,
// 2 centre, 3 justified.
struct TBoxFormat : TFrameFormat
{
    TFontSpec Font;
    double LineSpacing = 0.1; // fraction of a line height
    int Alignment = 0;

    friend bool operator==(const TBoxFormat &, const TBoxFormat &) = default;
};

// A component is placed Offset grid rows below the bottom of the component
// numbered Number in the same file, or below the top of the body for 0.
struct TAnchor
{
    int Number = 0;
    int Offset = 0;
    friend bool operator==(const TAnchor &, const TAnchor &) = default;
};

struct TCellData : TBoxFormat
{
    int WidthCols = 4;  // grid columns, spanned columns included
    int HeightHint = 2; // kept and copied, not used for layout
    int RowSpan = 0;    // further rows covered below
    int ColSpan = 0;    // further columns covered to the right
    int RepeatMode = 0; // 0 to 3: blanking of values that repeat down a column
    int RepeatRefCol = 0;
    QString Text;

    friend bool operator==(const TCellData &, const TCellData &) = default;
};

struct TLabelData : TBoxFormat
{
    int Number = 0;
    TAnchor Anchor;
    int GridLeft = 0;
    int GridWidth = 10;
    int GridHeight = 5;
    bool AutoHeight = false;
    QString Text;

    friend bool operator==(const TLabelData &, const TLabelData &) = default;
};

struct TTableData
{
    int Number = 0;
    TAnchor Anchor;
    int ColCount = 1;
    int RowCount = 1;
    int GridLeft = 0;
    int GridWidth = 4;
    int GridHeight = 1;
    bool HasInsertRow = false;
    bool RepeatHeader = false;
    int HeaderFirstRow = 1; // 1-based
    int HeaderLastRow = 1;
    int InsertRow = 0;      // 1-based; 0 none
    QList<int> ColWidths;   // grid columns, first column first
    QList<TCellData> Cells; // row by row, left to right

    const TCellData &cell(int col, int row) const { return Cells[row * ColCount + col]; }
    friend bool operator==(const TTableData &, const TTableData &) = default;
};

using TComponentData = std::variant<TLabelData, TTableData>;

struct THeaderFooterData
{
    TFontSpec Font{QStringLiteral("Arial"), 12};
    QString HeaderText;
    int HeaderRows = 0;
    int HeaderAlignment = 0; // 0 left, 1 right, 2 centre
    TFrameFormat HeaderFrame;
    QString FooterText;
    int FooterRows = 0;
    int FooterAlignment = 0;
    TFrameFormat FooterFrame;
    int HeaderFromPage = 1; // first page that shows the band
    int FooterFromPage = 1;
    friend bool operator==(const THeaderFooterData &, const THeaderFooterData &) = default;
};

// Paper size and orientation are the printer's own codes; margins are
// millimetres.
struct TPageSettings
{
    int PaperSize = -1;
    int Orientation = -1;
    int BorderLeft = 20;
    int BorderRight = 10;
    int BorderTop = 10;
    int BorderBottom = 10;
    friend bool operator==(const TPageSettings &, const TPageSettings &) = default;
};

struct TDocumentData
{
    TPageSettings Page;
    THeaderFooterData HeaderFooter;
    QList<TComponentData> Components; // in file order
    friend bool operator==(const TDocumentData &, const TDocumentData &) = default;
};
