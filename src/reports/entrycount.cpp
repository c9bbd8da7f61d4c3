/*
 * Counts the pieces of one part inside an owner: it reads the structure that leads to the part
 * into a graph, totals the graph and picks the part's total. Item texts are read only when an
 * error has to name items, which keeps the normal count cheaper.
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
    TStructureGraph graph = ReadStructureToPart(connection, ownerKind, ownerId, partKind, partId, control);
    TEntryCount result;
    result.OwnerFound = graph.OwnerFound;
    result.UnitsRead = graph.UnitsRead;
    result.Queries = graph.Queries;
    if (!graph.OwnerFound)
        return result;
    const int part = graph.Find(partKind, partId);
    // A part that does not occur under the owner leaves Total 0 with OwnerFound true, which tells
    // this case from a missing owner.
    if (part < 0)
        return result;
    // The count needs no texts but to name the items of an error: they are
    // read then, and the error made again with them.
    std::vector<TPieceCount> totals;
    try {
        totals = TotalsBelow(graph);
    } catch (const EStructureCycle &) {
        ReadItemTexts(connection, graph, control);
        totals = TotalsBelow(graph);
    }
    // The test must come before Value() is used, so that an overflowed total is reported and not
    // returned as a count.
    if (totals[size_t(part)].Overflow()) {
        ReadItemTexts(connection, graph, control);
        throw EQuantityOverflow(graph.Label(part));
    }
    result.Total = totals[size_t(part)].Value();
    return result;
}
