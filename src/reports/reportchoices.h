#pragma once

#include "model/izd.h"
#include "model/schemanames.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

class TODBCConnection;

// The choice lists of the report windows: the owners (products or assembly
// units) and the parts of a kind, each entry a display text and an id,
// ordered by the text, optionally filtered by a text that the cipher or the
// name contains (letter case ignored; the text is a bound value).
struct TChoiceRow
{
    QString Text;
    int Id = 0;
};

// The statement of a list: standard parts and materials show their marking
// (kept in the name) first, the others their cipher. With a filter the text
// has two markers for the pattern "%filter%".
QString ChoiceListSql(TItemKind kind, bool filtered);
QVariantList ChoiceListValues(const QString &filter);

QList<TChoiceRow> ReadChoiceRows(TODBCConnection &connection, TItemKind kind, const QString &filter);

// The entry a list read anew selects, and whether the user should see the
// choice. A filter that some entries begin with (the cipher, or the marking
// of standard parts and materials, comes first in the text; letter case
// aside) takes the one of them preferred, else the first of them; otherwise
// the entry of `preferredId` is taken when the list holds it (the tree node
// the window was opened for, or the entry the user picked), else the first.
// The choice is open (`Ask`) when nothing preferred decided and a filter
// leaves several candidates: several entries beginning with it, or none
// beginning with it and several holding it.
struct TChoicePick
{
    int Index = -1; // -1 for an empty list
    bool Ask = false;
};
TChoicePick PickChoice(const QList<TChoiceRow> &rows, const QString &filter, int preferredId = 0);

// What a report window opened for a tree node starts with.
struct TChoiceItem
{
    TItemKind Kind = TItemKind::Izdelie;
    int Id = 0;
};
// The owner a node gives: the node itself when it is a product or an
// assembly unit, else the product or assembly unit that holds it (the link
// that brought it into the tree); none for a node without either.
std::optional<TChoiceItem> NodeOwner(const TIzdNode &node);
// The part a node gives: itself when it is an assembly unit, a detail, a
// standard part or a material.
std::optional<TChoiceItem> NodePart(const TIzdNode &node);
