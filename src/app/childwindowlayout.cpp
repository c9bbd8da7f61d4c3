/*
 * Splits an area into strips for tiled windows, or fits one new window into it and cascades it
 * from the last, working on the arguments alone.
 */
#include "childwindowlayout.h"

#include <algorithm>

QList<QRect> TiledRects(const QRect &area, int count, Qt::Orientation orientation)
{
    QList<QRect> rects;
    if (count <= 0)
        return rects;
    const int length = orientation == Qt::Horizontal ? area.width() : area.height();
    const int share = length / count;
    for (int i = 0; i < count; ++i) {
        const int start = i * share;
        // A length of 100 for three windows gives a share of 33 and sizes 33, 33 and 34.
        const int size = i == count - 1 ? length - start : share;
        rects.append(orientation == Qt::Horizontal ? QRect(area.left() + start, area.top(), size, area.height())
                                                   : QRect(area.left(), area.top() + start, area.width(), size));
    }
    return rects;
}

QRect PlacedChildRect(const QRect &area, const QSize &size, const std::optional<QRect> &last, int step)
{
    const QSize fitted = size.boundedTo(area.size());
    QRect placed(area.topLeft(), fitted);
    if (last) {
        // A last window that lies left of or above the area would otherwise pull the cascade
        // outside it.
        const QPoint cascaded(std::max(last->left() + step, area.left()), std::max(last->top() + step, area.top()));
        const QRect next(cascaded, fitted);
        if (area.contains(next))
            placed = next;
    }
    return placed;
}
