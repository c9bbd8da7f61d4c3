/*
 * Cuts an area into equal strips along one axis, or returns no strips when the count is zero or
 * negative.
 */
#include "childwindowlayout.h"

QList<QRect> TiledRects(const QRect &area, int count, Qt::Orientation orientation)
{
    QList<QRect> rects;
    if (count <= 0)
        return rects;
    const int length = orientation == Qt::Horizontal ? area.width() : area.height();
    const int share = length / count;
    for (int i = 0; i < count; ++i) {
        const int start = i * share;
        // Width 100 in three strips: the share is 33, the starts are 0, 33 and 66, and the last
        // strip is 100 - 66 = 34 wide.
        const int size = i == count - 1 ? length - start : share;
        rects.append(orientation == Qt::Horizontal ? QRect(area.left() + start, area.top(), size, area.height())
                                                   : QRect(area.left(), area.top() + start, area.width(), size));
    }
    return rects;
}
