/*
 * Counts one part within an owner by reading the structure below it, computing the totals over
 * that graph and picking out the part's entry.
 */
#include "entrycount.h"

#include "structuregraph.h"
#include "walktotals.h"

const QList<TItemKind> &EntryCountPartKinds()
{
    static const QList<TItemKind> kinds{TItemKind::CE, TItemKind::Detailes, TItemKind::Standartes,
                                        TItemKind::Materiales};
    return kinds;
}

TEntryCount CountEntries(TODBCConnection &connection, TItemKind ownerKind, int ownerId, TItemKind partKind, int partId,
                         const TWalkControl &control)
{
    const TStructureGraph graph = ReadStructureBelow(connection, ownerKind, ownerId, {partKind}, control);
    TEntryCount result;
    // Copied before the early returns, so the reading figures are reported even when the total
    // stays 0.
    result.OwnerFound = graph.OwnerFound;
    result.UnitsRead = graph.UnitsRead;
    result.Queries = graph.Queries;
    if (!graph.OwnerFound)
        return result;
    const std::vector<TPieceCount> totals = TotalsBelow(graph);
    const int part = graph.Find(partKind, partId);
    // A part not in the graph leaves Total at 0 with OwnerFound true.
    if (part < 0)
        return result;
    // Overflow must be ruled out before Value is used.
    if (totals[size_t(part)].Overflow())
        throw EQuantityOverflow(graph.Label(part));
    result.Total = totals[size_t(part)].Value();
    return result;
}
