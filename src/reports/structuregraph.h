#pragma once

#include "walkerror.h"

#include "model/schemanames.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

class TODBCConnection;

// One item of a structure as the walks read it.
struct TWalkItem
{
    TItemKind Kind = TItemKind::Detailes;
    int Id = 0;
    QString Cipher;
    QString Named;
    QString Description;
};

// "cipher named" of an item for messages (either alone when the other is
// empty; the table and id when both are).
QString ItemLabel(const TWalkItem &item);

// One link row: from the item that holds it to the child (an index into
// TStructureGraph::Items), with its quantity.
struct TWalkLink
{
    int LinkId = 0;
    int Child = 0;
    qint64 Num = 0;
};

// A part of the product structure read into memory: every item once, and
// for every product and assembly unit the link rows read from it. Items
// shared by many parents are held once, so the graph grows with the links,
// not with the paths through them.
//
// Read downward (ReadStructureBelow), item 0 is the owner and the links of
// each unit stand in the order the tree shows its children: the assembly
// units, then the details, standard parts and materials, each by link id.
// Read upward (ReadStructureAbove), item 0 is the part and the graph holds
// every product and assembly unit it enters, with the links on the way.
class TStructureGraph
{
public:
    std::vector<TWalkItem> Items;
    std::vector<std::vector<TWalkLink>> Links; // per item; empty for the other kinds
    bool OwnerFound = false;                   // item 0 exists
    int UnitsRead = 0;                         // units whose links were read
    int Queries = 0;                           // statements sent

    // The index of an item; -1 when the graph does not hold it.
    int Find(TItemKind kind, int id) const;
    // Appends an item unless it is held already; returns its index.
    int Add(const TWalkItem &item, bool *added = nullptr);
    QString Label(int index) const { return ItemLabel(Items.at(size_t(index))); }
    // The item is a product or an assembly unit: it has links of its own.
    bool IsUnit(int index) const { return Schema::IsParentKind(Items[size_t(index)].Kind); }

private:
    // Item ids are mostly small and dense: per kind, a table indexed by id
    // (-1 where no item is held), grown only as far as the ids held allow;
    // an id far beyond them goes to the hash instead.
    std::vector<int> m_dense[8];
    QHash<quint64, int> m_sparse;
};

// Rows per statement of the walks: the parents (or children) of one
// statement are at most this many ids.
inline constexpr int kWalkBatch = 500;

// Reads the structure below an owner (a product or an assembly unit): the
// owner, then level by level the link rows of every unit reached, one
// statement per link table and batch of units, never a unit twice. The
// children of the kinds in `childKinds` are read (assembly units always).
// Link rows of CE_CE_tree that link a unit to itself are left out. An owner
// that does not exist gives a graph without items (OwnerFound false).
// EWalkStopped when the stop flag is set, EODBCError from the driver.
TStructureGraph ReadStructureBelow(TODBCConnection &connection, TItemKind ownerKind, int ownerId,
                                   const QList<TItemKind> &childKinds, const TWalkControl &control = {});

// Reads what the count of one part in an owner needs: the owner, the units
// below it as ReadStructureBelow reads them, and the link rows that hold the
// part (a detail, standard part or material) from those units, one statement
// per link table. Only the owner's texts are read (see ReadItemTexts).
TStructureGraph ReadStructureToPart(TODBCConnection &connection, TItemKind ownerKind, int ownerId, TItemKind partKind,
                                    int partId, const TWalkControl &control = {});

// Reads the ciphers, names and notes of every item of a graph but item 0,
// dropping the links to items that do not exist.
void ReadItemTexts(TODBCConnection &connection, TStructureGraph &graph, const TWalkControl &control = {});

// Reads upward from a part (an assembly unit, detail, standard part or
// material): the link rows that hold it, then level by level those that hold
// each assembly unit reached, from products and assembly units.
TStructureGraph ReadStructureAbove(TODBCConnection &connection, TItemKind partKind, int partId,
                                   const TWalkControl &control = {});

// Reads every link row of the twelve link tables once (id, id_parent,
// id_child, num) with the statements the walks use; returns the rows read.
// The measure the walks are compared with.
qint64 ReadEveryLinkRow(TODBCConnection &connection);
