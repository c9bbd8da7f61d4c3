#pragma once

#include "specification.h"

#include "model/izd.h"
#include "model/schemanames.h"

#include <QList>
#include <QString>

#include <array>

class TODBCStatement;

// The six sections of a specification, where their rows come from, and the
// assembly of the rows that the specification window lists into a
// TSpecification.

inline constexpr int kSpecSectionCount = 6;

struct TSpecSection
{
    TItemKind Kind;  // the kind table the rows are read from
    QString Heading; // "Документация", ...
};
// In printing order: documentation, assembly units, details, standard
// parts, materials, purchased items.
const std::array<TSpecSection, kSpecSectionCount> &SpecSections();
// The section of a child kind; -1 for a product.
int SpecSectionIndex(TItemKind kind);

// An owner table other than "Izdelie" is an assembly unit.
TItemKind SpecOwnerKind(QStringView ownerTable);

// The rows of a section in position order: the children query of the link
// table owner kind -> section kind with the quantity as stored text after
// its columns (num_text), " ORDER BY 11".
QString SpecSectionQuery(TItemKind ownerKind, int ownerId, TItemKind sectionKind);
// The rows of one child item in that section, unordered (notifications).
QString SpecSectionItemQuery(TItemKind ownerKind, int ownerId, TItemKind sectionKind, int itemId);

// One row as the window lists it: the item and its link (TIzdNode), plus
// the texts of the link columns as read (the quantity as stored), so that a
// bad value is reported by the assembly as it stands rather than read as 0.
struct TSpecListRow
{
    TIzdNode Item;
    QString Zone;
    QString Position;
    QString Quantity;
};
// The current row of a section query.
TSpecListRow ReadSpecListRow(const TODBCStatement &row);

using TSpecSectionRows = std::array<QList<TSpecListRow>, kSpecSectionCount>;

// Every section of the owner read anew, on the pooled connection.
// EODBCError when a read fails.
TSpecSectionRows ReadSpecSections(TItemKind ownerKind, int ownerId);

// The specification row of a listed row: position 0 when it is empty or not
// a whole number; EConvertError naming the item when the quantity is empty
// or not a whole number.
TSpecificationNode SpecNodeFromRow(const TSpecListRow &row, const QString &sectionHeading);

// Fills `spec` (emptied first) with the owner's cipher and name and, per
// section that has rows, its heading and its rows in list order.
// EConvertError for a bad quantity; `spec` is then left empty.
void AssembleSpecification(const QString &ownerCipher, const QString &ownerName, const TSpecSectionRows &sections,
                           TSpecification &spec);

// The specification of an item anew from the database: its cipher and name
// from its header, its sections, assembled into `spec`. False when the item
// does not exist; EConvertError for a bad quantity, EODBCError when a read
// fails.
bool ReadOwnerSpecification(TItemKind ownerKind, int ownerId, TSpecification &spec);

// A signer as the title block shows them: the surname and the initials
// ("Смирнова Е. Н." for "Смирнова Елена Николаевна"); empty for the
// placeholder person.
QString TitleBlockName(const QString &displayName);
