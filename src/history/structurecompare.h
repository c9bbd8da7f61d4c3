#pragma once

#include "paststructure.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// Two structures compared over all levels: the structure "before" (an item,
// one of its fixed versions, the item at a past moment) and "after" (the
// item now, or another item). The children of each pair of units that
// stand at the same place are matched by item (the same link row first,
// then in order when an item stands in a unit several times); what is left
// over was added or removed. A unit that both sides hold is compared once,
// however many parents it has: the result is a graph of unit comparisons
// that grows with the two structures, not with the paths through them.

enum TCompareChange : unsigned {
    ccNone = 0,
    ccAdded = 1,     // only after
    ccRemoved = 2,   // only before
    ccQuantity = 4,  // num differs
    ccPlace = 8,     // zone or position differs
    ccTexts = 16,    // the item's cipher, name or note differs
    ccInside = 32,   // something below the unit differs
};

struct TCompareRow
{
    TItemKind Kind = TItemKind::Detailes;
    int Id = 0;
    QString Cipher;      // after, else before
    QString Named;
    unsigned Changes = ccNone;
    qint64 NumBefore = 0, NumAfter = 0;
    QString ZoneBefore, ZoneAfter;
    int PositionBefore = 0, PositionAfter = 0;
    QString TextsBefore, TextsAfter; // "cipher named; note" where they differ
    int Unit = -1;       // the comparison of the unit's own children (index into Units), -1 for parts

    bool Changed() const { return Changes != ccNone; }
};

struct TCompareUnit
{
    int Before = -1; // item indexes into the two structures (-1: that side has it not)
    int After = -1;
    QList<TCompareRow> Rows; // after's order, the removed ones after them
    bool Changed = false;    // any row changed
};

// A line of the summary statements side by side.
struct TCompareTotal
{
    TItemKind Kind = TItemKind::Detailes;
    int Id = 0;
    QString Cipher;
    QString Named;
    qint64 Before = 0;
    qint64 After = 0;
    qint64 Difference() const { return After - Before; }
};

struct TStructureComparison
{
    QString BeforeLabel; // "ИЗД.1 Насос" (with its moment or version where it has one)
    QString AfterLabel;
    QString OwnerCipher; // the owner after (else before): the item the changes are made to
    QString OwnerNamed;
    std::vector<TCompareUnit> Units; // Units[0]: the two owners
    QList<TCompareTotal> Totals;     // in the order of the statement after, then what only before had

    bool Same() const { return !Units.empty() && !Units.front().Changed; }
};

// Compares; EStructureCycle or EQuantityOverflow from the summary totals.
TStructureComparison CompareStructures(const TPastStructure &before, const TPastStructure &after);

// The change of a row in words: "добавлено", "удалено", "количество",
// "зона, позиция", "тексты", "внутри", joined by ", ".
QString CompareChangeText(unsigned changes);

// "2, зона А1, поз. 3": a quantity with its zone and position where it has them.
QString CompareAmountText(qint64 num, const QString &zone, int position);
// What a row shows under "Было" and "Стало": the quantity with zone and
// position, followed by the item's texts when they changed as well (the
// texts alone when only they changed); nothing on the side that has no
// such row.
QString CompareBeforeText(const TCompareRow &row);
QString CompareAfterText(const TCompareRow &row);

// The comparison as CSV lines under CompareColumnTitles(): every changed
// row of every unit comparison once ("Где" naming the unit), then the
// totals that differ ("Где" "Сводная ведомость").
const QStringList &CompareColumnTitles();
QList<QStringList> CompareLines(const TStructureComparison &comparison);
// The two parts of those lines: the changed rows, and the totals that
// differ (the columns of the totals list: cipher, name, before, after,
// difference with its sign).
QList<QStringList> CompareRowLines(const TStructureComparison &comparison);
QList<QStringList> CompareTotalLines(const TStructureComparison &comparison);
QStringList CompareTotalTexts(const TCompareTotal &total);
// "+3", "-2", "0".
QString SignedText(qint64 value);
