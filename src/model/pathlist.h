#pragma once

#include <QList>
#include <QPair>
#include <QString>

// A path list: (kind table name, id) pairs from an item up to its product,
// lowest level first and the product last. Window parameters use the same
// shape (a text with an integer), so a window can hand its parameters to a
// record as its ancestor list.
using TPathEntry = QPair<QString, int>;
using TPathList = QList<TPathEntry>;
