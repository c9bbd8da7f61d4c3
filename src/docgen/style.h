#pragma once

#include "fontspec.h"

#include <QString>

class TPlaxCell;

// A named cell format of a template.
class TStyle
{
public:
    TFontSpec Font;
    TColor BackColor = clWhite;
    TColor FrameColor = clBlack;
    int Alignment = 0;
    double LineSpacing = 0.1;
    QString Name = QStringLiteral("Normal");

    // Copies font, frame colour, background colour and line spacing to the
    // cell, and the alignment when asked.
    void applyTo(TPlaxCell &cell, bool withAlignment) const;

    friend bool operator==(const TStyle &, const TStyle &) = default;
};
