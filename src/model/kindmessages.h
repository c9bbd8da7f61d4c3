#pragma once

#include "schemanames.h"

#include <QString>
#include <QtGlobal>

// The notifications that announce the writes of each item kind (numbers in
// windowmessages.h).

// Which end of its link rows an item is: the rows that name it as child
// (WHERE id_child = id) or as parent (WHERE id_parent = id).
enum class TLinkSide { Child, Parent };

namespace Msg {

quint32 ItemInserted(TItemKind kind);
quint32 ItemDeleted(TItemKind kind);
quint32 ItemUpdated(TItemKind kind);
// Quantity, zone or position of the item's link changed.
quint32 LinkUpdated(TItemKind kind);
// Link rows of that table removed from that side; 0 for the tables that
// have no number (the Shoping and Documents link tables).
quint32 LinksRemoved(const QString &linkTable, TLinkSide side);

} // namespace Msg
