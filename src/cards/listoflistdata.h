#pragma once

#include "model/izd.h"
#include "model/schemanames.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// What the list of lists shows and does, apart from its window: the tabs
// with their kinds, columns, card aliases and captions, the list queries
// with the search text as bound parameters, the notifications it follows,
// and the node that opens an assembly unit's specification.

struct TListColumn
{
    QString Caption;
    int Width = 0;    // pixels
    QString Column;   // result column shown
};

struct TListOfListTab
{
    TItemKind Kind;
    QString Caption;
    QList<TListColumn> Columns;
    QString NewAlias;      // the single-item card in new mode (" Новая деталь")
    QString EditAlias;     // the single-item card in change mode (" Изменить деталь")
    QString DeleteCaption; // caption of the deletion question
};

// The six tabs, in order: assembly units, details, standard parts,
// materials, purchased items, documentation.
const QList<TListOfListTab> &ListOfListTabs();
// The tab of a kind; -1 for products, which are not listed here.
int ListOfListTabIndex(TItemKind kind);

// An SQL text and the values of its "?" markers.
struct TListRead
{
    QString Text;
    QVariantList Values;
};

// Every item of the kind, ordered by id and cipher; with a search text only
// those whose cipher or name contains it (LIKE, letter case ignored; the
// text travels as a bound parameter, so quotes in it are plain characters).
TListRead ItemListRead(TItemKind kind, const QString &searchText);
// The item's row alone, under the same search condition and without
// ordering: what a notification appends.
TListRead ItemRowRead(TItemKind kind, int id, const QString &searchText);

// A notification that the list follows: which kind, and what happened.
enum class TListChange { Added, Deleted, Changed };
struct TListNotification
{
    TItemKind Kind;
    TListChange Change;
};
std::optional<TListNotification> ListNotification(quint32 number);

// "Удалить " + cipher + " " + name + " ?"
QString DeleteQuestion(const TIzd &row);

// The node that opens the specification of an assembly unit: the unit's
// id, cipher, name and table, and its first parent link (through CE_CE_tree,
// else Izdelie_CE_tree; zeros when it enters nothing; quantity 1 when the
// stored one is not a number). Reads on the pooled connection.
TIzdNode SpecificationNode(const TIzd &unit);
