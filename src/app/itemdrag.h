#pragma once

#include "model/izd.h"

#include <QString>

#include <optional>

class QMimeData;

// The drag object of the structure tree: one item row of the list of
// lists, carried as MIME data of its own type. The item lists make it with
// MakeItemDrag; the tree accepts nothing else.
inline const QString kItemDragMimeType = QStringLiteral("application/x-tavrel-item");

QMimeData *MakeItemDrag(const TIzd &item);
std::optional<TIzd> DraggedItem(const QMimeData *data);
