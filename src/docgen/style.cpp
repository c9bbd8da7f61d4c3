/*
 * Copies a style's look into a cell field by field; its name stays behind.
 */
#include "style.h"

#include "plaxcell.h"

void TStyle::applyTo(TPlaxCell &cell, bool withAlignment) const
{
    cell.Font = Font;
    cell.FrameColor = FrameColor;
    cell.BackColor = BackColor;
    cell.LineSpacing = LineSpacing;
    if (withAlignment)
        cell.Alignment = Alignment;
}
