#pragma once

#include "summarystatement.h"

#include <vector>

class TODBCConnection;

// The walk the reports began with: a tree with one node per path below the
// owner, each unit node read with its own children queries (one per link
// table, the children query of the structure tree), and every node's term
// summed. Its cost grows with the number of paths, exponentially with the
// sharing of units, so the reports do not use it; it stays as the reference
// the graph walks are checked and measured against. A unit that stands among
// its own ancestors raises EStructureCycle instead of expanding without end.
struct TPathWalk
{
    std::vector<TMetItem> Met; // the items in the order first met, with their totals
    qint64 Nodes = 0;          // tree nodes below the owner
    int Queries = 0;
    bool OwnerFound = false;

    // The total of an item; 0 when it was not met.
    TPieceCount Total(TItemKind kind, int id) const;
};

TPathWalk WalkEveryPath(TODBCConnection &connection, TItemKind ownerKind, int ownerId,
                        const QList<TItemKind> &childKinds, const TWalkControl &control = {});
