#pragma once

#include <QList>
#include <QRect>

// Tiling of the child windows: side by side (Qt::Horizontal, "Вертикально")
// or one above the other (Qt::Vertical, "Горизонтально"), each an equal
// share of the area; the last one takes what rounding leaves.
QList<QRect> TiledRects(const QRect &area, int count, Qt::Orientation orientation);
