#pragma once

#include "structuregraph.h"
#include "walktotals.h"

#include "model/schemanames.h"

#include <QList>
#include <QString>
#include <QStringList>

class TODBCConnection;

// The summary statement of a product or an assembly unit: every assembly
// unit, detail, standard part and material that enters it at any depth,
// once, with its total quantity in the owner.
//
// The rows stand in the order the window's list shows them and the printed
// list numbers them: the groups documentation, assembly units, details,
// standard parts, materials, each sorted by its key without regard to letter
// case. The key is the cipher (documentation, assembly units, details) or the
// name (standard parts and materials keep their marking there). Items whose
// keys differ only in letter case are one row, the item met first in the
// tree below the owner; items with an empty key are never merged, each is a
// row of its own (ahead of the keyed rows of its group, in the order met).
struct TSummaryRow
{
    TItemKind Kind = TItemKind::Detailes;
    int Id = 0;
    QString Cipher;      // "Обозначение"
    QString Named;       // "Наименование"
    qint64 Quantity = 0; // "Количество"
    QString Description; // "Примечание"

    // The kind's picture in the list: documentation 2, assembly unit 6,
    // detail 7, standard part 8, material 9 (the tree's state images).
    int Icon() const;
    QString Key() const;
};

struct TSummaryStatement
{
    TItemKind OwnerKind = TItemKind::Izdelie;
    int OwnerId = 0;
    bool OwnerFound = false;
    QString OwnerCipher;
    QString OwnerNamed;
    QList<TSummaryRow> Rows;
    int UnitsRead = 0;
    int Queries = 0;
};

// The groups, in the order of the statement.
const QList<TItemKind> &SummaryGroupKinds();
// The list's columns: "Обозначение", "Наименование", "Количество", "Примечание".
const QStringList &SummaryColumnTitles();
// The texts of a row under those columns; the quantity as a whole number
// without separators.
QStringList SummaryRowTexts(const TSummaryRow &row);
// The picture number of a kind (see TSummaryRow::Icon); -1 for the others.
int SummaryKindIcon(TItemKind kind);

// Reads the structure below the owner (the four kinds at every level) and
// makes the statement. EStructureCycle, EQuantityOverflow, EWalkStopped,
// EODBCError.
TSummaryStatement BuildSummaryStatement(TODBCConnection &connection, TItemKind ownerKind, int ownerId,
                                        const TWalkControl &control = {});
// The statement of a graph read downward.
QList<TSummaryRow> SummaryRows(const TStructureGraph &graph);

// The statement of items given in the order they are first met below the
// owner, each with its total (the owner itself not among them).
struct TMetItem
{
    TWalkItem Item;
    TPieceCount Total;
};
QList<TSummaryRow> GroupSummaryRows(const std::vector<TMetItem> &met);
