#pragma once

#include "structuregraph.h"

#include "model/linkrowwriter.h"
#include "model/schemanames.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <variant>

class TODBCConnection;

// Replacing a part (or removing it) in every parent that holds it, in one
// step: the link rows that hold the part, the user's choice of rows, the new
// part, a quantity factor and a reason; a plan that names everything that
// would be refused and shows each row before and after and what the change
// does to the totals of the products above; and the writing of the plan in
// one transaction.

// One link row that holds the part, as read.
struct TReplaceRow
{
    TItemKind ParentKind = TItemKind::CE;
    QString ParentCipher;
    QString ParentNamed;
    QString LinkTable;
    int LinkId = 0;
    TLinkRowValues Read; // Parent is the parent's id, Child the part's

    QString ParentLabel() const;
};

// A quantity factor: a positive decimal number with at most six decimals
// ("2", "1.5", "0,5"). The new quantity is the old one times the factor,
// rounded to a whole number (halves upward).
class TReplaceFactor
{
public:
    static std::optional<TReplaceFactor> Parse(const QString &text);
    // nullopt when the result does not fit a link's quantity.
    std::optional<int> Apply(int num) const;
    bool IsOne() const { return m_units == m_scale; }
    QString Text() const;

private:
    qint64 m_units = 1; // the factor is m_units / m_scale
    qint64 m_scale = 1;
};

struct TReplaceChoice
{
    bool Remove = false;       // remove the part instead of replacing it
    QString Factor = QStringLiteral("1");
    bool KeepZoneAndPosition = true;
    // Where a parent holds the new part already: add the new quantities to
    // that row (and drop the part's rows) instead of refusing.
    bool AddToHeld = false;
    QString Reason;
    QList<bool> Chosen; // per row of TReplaceEverywhere::Rows(); a missing entry is chosen
};

// Something that stops the change, named for the user.
struct TReplaceProblem
{
    enum TKind {
        NothingChosen,
        NoReason,    // none given, or one that cannot be stored (NUL, a lone surrogate)
        NoReplacement, // no new part chosen, or it does not exist
        SamePart,
        BadFactor,
        KindNotHeld, // the parent cannot hold a part of that kind
        Quantity,    // the new quantity would be 0 or too large
        Held,        // the parent holds the new part already
        Cycle,       // a unit would contain itself
    };
    TKind Kind;
    QString Text;
};

// One chosen row before and after.
struct TReplaceLine
{
    int Row = 0;          // index into the rows
    QString Parent;       // "cipher named" of the parent
    QString Before;       // the part's line
    QString After;        // the new line, or what became of the row
    std::optional<int> NewNum; // the row's new quantity (none for a removal)
};

// The totals of the old and the new part in one product (or a topmost
// assembly unit that no product holds) above the chosen parents, as the
// summary statement counts them.
struct TReplaceTotal
{
    TItemKind OwnerKind = TItemKind::Izdelie;
    int OwnerId = 0;
    QString Owner;
    qint64 OldBefore = 0;
    std::optional<qint64> OldAfter; // none when the change is refused for a cycle
    qint64 NewBefore = 0;
    std::optional<qint64> NewAfter;
};

// One write of a plan.
struct TReplaceUpdate
{
    QString LinkTable;
    int LinkId;
    TLinkRowValues Read;
    TLinkRowValues Now;
};
struct TReplaceDelete
{
    QString LinkTable;
    int LinkId;
    TLinkRowValues Read;
};
struct TReplaceInsert
{
    QString LinkTable;
    TLinkRowValues Values;
    int HeldBefore = 0; // rows of the child the parent holds when this one is inserted
};
using TReplaceWrite = std::variant<TReplaceUpdate, TReplaceDelete, TReplaceInsert>;

// What the windows announce once it is written: under each parent (its
// ancestors in Path) the link rows of the old part were removed or changed
// and those of the new part changed.
struct TReplaceNotice
{
    TPathList Path;
    QString OldTable;
    int OldId = 0;
    QString NewTable; // empty for a removal
    int NewId = 0;
};

struct TReplacePlan
{
    bool Remove = false;
    QString PartLabel;
    QString NewLabel;
    QString Reason;
    QList<TReplaceLine> Lines;
    QList<TReplaceTotal> Totals;
    QList<TReplaceProblem> Problems;
    std::vector<TReplaceWrite> Writes;
    QList<TReplaceNotice> Notices;

    bool Refused() const { return !Problems.isEmpty(); }
    // Some parent holds the new part already: adding the quantities would
    // lift that refusal.
    bool OffersAddToHeld() const;
    // The problems, one per line.
    QString ProblemText() const;
};

// A plan with problems was handed to the writing.
class EReplaceRefused : public std::runtime_error
{
public:
    explicit EReplaceRefused(const QString &text) : std::runtime_error(text.toStdString()) {}
};

class TReplaceEverywhere
{
public:
    // The part, every link row of a product or an assembly unit that holds
    // it (self-links of a unit left out), and every unit above it. Rows:
    // products first, then assembly units, each by cipher without regard to
    // letter case, then by link id. The part exists when PartFound().
    static TReplaceEverywhere Read(TODBCConnection &connection, TItemKind partKind, int partId,
                                   const TWalkControl &control = {});
    // The new part, the rows that hold it and the units above it; false
    // (and no replacement) when it does not exist. A product is read too:
    // the plan then refuses it, since no parent can hold one.
    bool ReadReplacement(TODBCConnection &connection, TItemKind kind, int id, const TWalkControl &control = {});
    void ClearReplacement();

    bool PartFound() const { return m_part.has_value(); }
    const TWalkItem &Part() const { return *m_part; }
    const std::optional<TWalkItem> &Replacement() const { return m_with; }
    const QList<TReplaceRow> &Rows() const { return m_rows; }

    // The rows of the parents named (kind, id); the parents that hold no
    // row of the part are returned in `missing`.
    QList<bool> ChooseParents(const QList<std::pair<TItemKind, int>> &parents,
                              QList<std::pair<TItemKind, int>> *missing = nullptr) const;

    // Everything the choice would write and show, and what refuses it.
    TReplacePlan Plan(const TReplaceChoice &choice) const;

private:
    std::optional<TWalkItem> m_part;
    QList<TReplaceRow> m_rows;
    TStructureGraph m_above;
    std::optional<TWalkItem> m_with;
    QList<TReplaceRow> m_withRows;
    TStructureGraph m_withAbove;
};

// Writes a plan in one transaction of the writer, all or nothing, each row
// journalled with the plan's reason, and announces it once committed. EReplaceRefused for a plan with problems,
// ELinkRowChanged when a row changed since it was read (nothing written),
// EODBCError from the driver (nothing written).
void ApplyReplacePlan(TLinkRowWriter &writer, const TReplacePlan &plan);

// The columns of the totals and a total's texts under them: the owner, then
// the old part ("Прежняя ДСЕ") before and after, then (for a replacement)
// the new part ("Новая ДСЕ").
QStringList ReplaceTotalTitles(const TReplacePlan &plan);
QStringList ReplaceTotalTexts(const TReplacePlan &plan, const TReplaceTotal &total);

// "cipher named × 3, зона А1, поз. 5".
QString ReplaceLinkText(const QString &item, int num, const std::optional<QString> &zone,
                        const std::optional<int> &position);
