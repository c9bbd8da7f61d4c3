#pragma once

#include <QList>
#include <QRect>

#include <optional>

// Tiling of the child windows: side by side (Qt::Horizontal, "Вертикально")
// or one above the other (Qt::Vertical, "Горизонтально"), each an equal
// share of the area; the last one takes what rounding leaves.
QList<QRect> TiledRects(const QRect &area, int count, Qt::Orientation orientation);

// Where a new child window of `size` goes in the area: `step` below and to
// the right of the last one opened, or at the area's top left corner when
// there is none or the window would leave the area there. A window larger
// than the area is sized down to it; the place is always wholly inside.
QRect PlacedChildRect(const QRect &area, const QSize &size, const std::optional<QRect> &last, int step);
