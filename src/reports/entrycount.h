#pragma once

#include "walkerror.h"

#include "model/schemanames.h"

class TODBCConnection;

// The kinds the entry count can count: assembly unit, detail, standard
// part, material (the part kinds of the window, in its order).
const QList<TItemKind> &EntryCountPartKinds();

// How many pieces of the part go into the owner (a product or an assembly
// unit), over every path, by the quantity rule of TotalsBelow. Reads the
// assembly units and the part's kind only. An owner that does not exist
// gives 0 (ownerFound false). EStructureCycle, EQuantityOverflow,
// EWalkStopped, EODBCError.
struct TEntryCount
{
    qint64 Total = 0;
    bool OwnerFound = false;
    int UnitsRead = 0;
    int Queries = 0;
};
TEntryCount CountEntries(TODBCConnection &connection, TItemKind ownerKind, int ownerId, TItemKind partKind, int partId,
                         const TWalkControl &control = {});
