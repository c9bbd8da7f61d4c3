/*
 * Compares two structures in two ways and turns the result into table texts. CompareStructures
 * runs TComparer from the two owners down, pairing the links of each unit and recording a row for
 * each pair or single link, then sets the summary totals of both sides against each other. Units
 * refer to one another by index in the result's Units, with the owners' comparison at index 0. The
 * Compare...Text and Compare...Lines functions work from the finished comparison alone.
 */
#include "structurecompare.h"

#include "reports/summarystatement.h"

#include <QHash>
#include <QSet>

#include <map>
#include <optional>

namespace {

QString texts(const TPastItem &item)
{
    QString text = item.Label();
    if (!item.Description().trimmed().isEmpty())
        text += QStringLiteral("; ") + item.Description().trimmed();
    return text;
}

// Spaces at either end are ignored, so padding in a column is not reported as a change.
bool sameTexts(const TPastItem &a, const TPastItem &b)
{
    return a.Cipher().trimmed() == b.Cipher().trimmed() && a.Named().trimmed() == b.Named().trimmed()
           && a.Description().trimmed() == b.Description().trimmed();
}

// Walks both structures at once: unit() pairs the links of two units and row() describes one pair,
// calling unit() again when the child can have children. It keeps references to both structures
// and to the result, which must outlive it.
class TComparer
{
public:
    TComparer(const TPastStructure &before, const TPastStructure &after, TStructureComparison &result)
        : m_before(before), m_after(after), m_result(result)
    {
    }

    // The comparison of the children of unit `b` (before) and `a` (after).
    int unit(int b, int a)
    {
        // The key is the pair of item indexes, with -1 for a side that has no such unit. A unit
        // used in many places is compared once for each distinct pair, and later rows share the
        // index.
        const auto key = std::pair{b, a};
        if (const auto found = m_done.find(key); found != m_done.end())
            return found->second;
        const int index = int(m_result.Units.size());
        // Registered before its rows are built, so a unit that contains itself further down finds
        // this entry instead of recursing without end.
        m_done.emplace(key, index);
        m_result.Units.push_back({b, a, {}, false});
        static const std::vector<TPastLink> none;
        const std::vector<TPastLink> &beforeLinks = b >= 0 ? m_before.Links[size_t(b)] : none;
        const std::vector<TPastLink> &afterLinks = a >= 0 ? m_after.Links[size_t(a)] : none;

        // Before's links by item; each taken once.
        std::map<std::pair<TItemKind, int>, std::vector<size_t>> open;
        for (size_t i = 0; i < beforeLinks.size(); ++i) {
            const TPastItem &child = m_before.Items[size_t(beforeLinks[i].Child)];
            open[{child.Kind, child.Id}].push_back(i);
        }
        // One item may hang under a unit by several links, so the links are marked off one by one
        // rather than by item.
        std::vector<bool> taken(beforeLinks.size(), false);
        QList<TCompareRow> rows;
        rows.reserve(qsizetype(afterLinks.size() + beforeLinks.size()));
        for (const TPastLink &link : afterLinks) {
            const TPastItem &child = m_after.Items[size_t(link.Child)];
            std::vector<size_t> &candidates = open[{child.Kind, child.Id}];
            std::optional<size_t> match;
            for (size_t i : candidates) // the same link row first
                if (!taken[i] && beforeLinks[i].LinkId == link.LinkId && beforeLinks[i].Table == link.Table)
                    match = i;
            // With no link of the same id and table, the first free link to the same item is
            // taken. If the links to one detail were 11 and 12 and are now 12 and 13, then 12
            // pairs with 12 and 13 with 11, which shows as one row still there rather than a
            // removal and an addition.
            for (size_t i : candidates)
                if (!match && !taken[i])
                    match = i;
            if (match)
                taken[*match] = true;
            rows.append(row(match ? &beforeLinks[*match] : nullptr, &link));
        }
        // Links that found no partner were removed; their rows follow all the rows of the later
        // structure.
        for (size_t i = 0; i < beforeLinks.size(); ++i)
            if (!taken[i])
                rows.append(row(&beforeLinks[i], nullptr));
        bool changed = false;
        for (const TCompareRow &r : rows)
            changed = changed || r.Changed();
        // The vector may have grown meanwhile: index, not reference.
        m_result.Units[size_t(index)].Rows = rows;
        m_result.Units[size_t(index)].Changed = changed;
        return index;
    }

private:
    // At least one of the two links must be given. The shown texts come from the later side when
    // there is one, so only a removed row shows the earlier texts.
    TCompareRow row(const TPastLink *before, const TPastLink *after)
    {
        TCompareRow r;
        const TPastItem *b = before ? &m_before.Items[size_t(before->Child)] : nullptr;
        const TPastItem *a = after ? &m_after.Items[size_t(after->Child)] : nullptr;
        const TPastItem &shown = a ? *a : *b;
        r.Kind = shown.Kind;
        r.Id = shown.Id;
        r.Cipher = shown.Cipher();
        r.Named = shown.Named();
        if (before) {
            r.NumBefore = before->Num;
            r.ZoneBefore = before->Zone.trimmed();
            r.PositionBefore = before->Position;
        }
        if (after) {
            r.NumAfter = after->Num;
            r.ZoneAfter = after->Zone.trimmed();
            r.PositionAfter = after->Position;
        }
        if (!before)
            r.Changes |= ccAdded;
        else if (!after)
            r.Changes |= ccRemoved;
        else {
            // Quantity, place and texts are tested independently, so one row can carry several
            // flags at once.
            if (r.NumBefore != r.NumAfter)
                r.Changes |= ccQuantity;
            if (r.ZoneBefore != r.ZoneAfter || r.PositionBefore != r.PositionAfter)
                r.Changes |= ccPlace;
            if (!sameTexts(*b, *a)) {
                r.Changes |= ccTexts;
                r.TextsBefore = texts(*b);
                r.TextsAfter = texts(*a);
            }
        }
        // An added or removed unit is walked with -1 for the missing side, so everything below it
        // is listed as added or removed too. ccInside is set only for a unit present on both
        // sides.
        if (Schema::IsParentKind(shown.Kind)) {
            r.Unit = unit(before ? before->Child : -1, after ? after->Child : -1);
            if (before && after && m_result.Units[size_t(r.Unit)].Changed)
                r.Changes |= ccInside;
        }
        return r;
    }

    const TPastStructure &m_before;
    const TPastStructure &m_after;
    TStructureComparison &m_result;
    std::map<std::pair<int, int>, int> m_done;
};

// Matches totals by kind and text rather than by id, so an item entered again under a new id still
// meets its old total. With a kind of value 3, the key " M8 " gives "3:m8"; an empty key falls
// back to the id, as in "3:#42".
QString totalKey(TItemKind kind, int id, const QString &key)
{
    const QString k = key.trimmed().toLower();
    return QString::number(int(kind)) + u':' + (k.isEmpty() ? u'#' + QString::number(id) : k);
}

QString structureLabel(const TPastStructure &structure)
{
    return structure.Items.empty() ? QString() : structure.Items.front().Label();
}

} // namespace

TStructureComparison CompareStructures(const TPastStructure &before, const TPastStructure &after)
{
    TStructureComparison result;
    result.BeforeLabel = structureLabel(before);
    result.AfterLabel = structureLabel(after);
    // The owner's texts come from the later structure, unless the owner exists only in the earlier
    // one.
    if (const TPastStructure &owner = after.OwnerFound || !before.OwnerFound ? after : before; !owner.Items.empty()) {
        result.OwnerCipher = owner.Items.front().Cipher().trimmed();
        result.OwnerNamed = owner.Items.front().Named().trimmed();
    }
    TComparer comparer(before, after, result);
    // This first call creates entry 0 of Units, which CompareRowLines names after the owner.
    comparer.unit(before.OwnerFound ? 0 : -1, after.OwnerFound ? 0 : -1);

    const QList<TSummaryRow> was = before.OwnerFound ? SummaryRows(before.SummaryGraph()) : QList<TSummaryRow>();
    const QList<TSummaryRow> now = after.OwnerFound ? SummaryRows(after.SummaryGraph()) : QList<TSummaryRow>();
    QHash<QString, qint64> wasTotals;
    for (const TSummaryRow &row : was)
        wasTotals.insert(totalKey(row.Kind, row.Id, row.Key()), row.Quantity);
    QSet<QString> seen;
    for (const TSummaryRow &row : now) {
        const QString key = totalKey(row.Kind, row.Id, row.Key());
        seen.insert(key);
        // A total with no earlier counterpart counts from 0. Equal totals are kept as well; the
        // line functions filter them.
        result.Totals.append({row.Kind, row.Id, row.Cipher, row.Named, wasTotals.value(key, 0), row.Quantity});
    }
    // What only the earlier summary has is appended last, with 0 as its new quantity.
    for (const TSummaryRow &row : was)
        if (!seen.contains(totalKey(row.Kind, row.Id, row.Key())))
            result.Totals.append({row.Kind, row.Id, row.Cipher, row.Named, row.Quantity, 0});
    return result;
}

// The words follow the order of the table, not of the flag values: quantity and place together
// give "количество, зона, позиция".
QString CompareChangeText(unsigned changes)
{
    static const std::pair<TCompareChange, const char *> words[] = {
        {ccAdded, "добавлено"},       {ccRemoved, "удалено"}, {ccQuantity, "количество"},
        {ccPlace, "зона, позиция"},   {ccTexts, "тексты"},    {ccInside, "внутри"},
    };
    QStringList out;
    for (const auto &[flag, word] : words)
        if (changes & flag)
            out.append(QString::fromUtf8(word));
    return out.join(QStringLiteral(", "));
}

// These seven titles match, in order, the seven cells of each line from CompareRowLines and
// CompareLines.
const QStringList &CompareColumnTitles()
{
    static const QStringList titles{QStringLiteral("Где"),       QStringLiteral("Обозначение"), QStringLiteral("Наименование"),
                                    QStringLiteral("Изменение"), QStringLiteral("Было"),        QStringLiteral("Стало"),
                                    QStringLiteral("Разница")};
    return titles;
}

// Quantity 4, zone "B2" and position 7 give "4, зона B2, поз. 7"; an empty zone or a position of 0
// is left out.
QString CompareAmountText(qint64 num, const QString &zone, int position)
{
    QString text = QString::number(num);
    if (!zone.isEmpty())
        text += QStringLiteral(", зона ") + zone;
    if (position > 0)
        text += QStringLiteral(", поз. ") + QString::number(position);
    return text;
}

namespace {

// The quantity with zone and position, the item's texts after them where
// they changed too; the texts alone where only they changed.
QString sideText(const TCompareRow &row, qint64 num, const QString &zone, int position, const QString &texts)
{
    if (!(row.Changes & ccTexts))
        return CompareAmountText(num, zone, position);
    // The amounts are equal on both sides here, so showing them would hide that only the texts
    // differ.
    if (!(row.Changes & (ccQuantity | ccPlace)))
        return texts;
    return CompareAmountText(num, zone, position) + QStringLiteral("; ") + texts;
}

} // namespace

QString CompareBeforeText(const TCompareRow &row)
{
    if (row.Changes & ccAdded)
        return {};
    return sideText(row, row.NumBefore, row.ZoneBefore, row.PositionBefore, row.TextsBefore);
}

QString CompareAfterText(const TCompareRow &row)
{
    if (row.Changes & ccRemoved)
        return {};
    return sideText(row, row.NumAfter, row.ZoneAfter, row.PositionAfter, row.TextsAfter);
}

QList<QStringList> CompareRowLines(const TStructureComparison &comparison)
{
    QList<QStringList> lines;
    // Each unit comparison once, named by the first row that reaches it.
    std::vector<QString> where(comparison.Units.size());
    if (!where.empty())
        where[0] = comparison.AfterLabel.isEmpty() ? comparison.BeforeLabel : comparison.AfterLabel;
    // The names are filled in a pass of their own, so a unit has its label before any line needs
    // it. The test for an empty name keeps the first label found.
    for (size_t u = 0; u < comparison.Units.size(); ++u)
        for (const TCompareRow &row : comparison.Units[u].Rows)
            if (row.Unit >= 0 && where[size_t(row.Unit)].isEmpty())
                where[size_t(row.Unit)] = ItemFieldsLabel(row.Kind, row.Id, {{QStringLiteral("cipher"), row.Cipher},
                                                                             {QStringLiteral("named"), row.Named}});
    for (size_t u = 0; u < comparison.Units.size(); ++u) {
        for (const TCompareRow &row : comparison.Units[u].Rows) {
            // A unit whose only change lies deeper gets no line of its own; the rows inside it are
            // reported under its name.
            const unsigned own = row.Changes & ~unsigned(ccInside);
            if (own == ccNone)
                continue;
            // The difference is filled only where the quantity changed or the row was added or
            // removed; for place or texts alone the cell stays empty.
            lines.append({where[u], row.Cipher, row.Named, CompareChangeText(own), CompareBeforeText(row),
                          CompareAfterText(row),
                          row.Changes & (ccAdded | ccRemoved | ccQuantity)
                              ? QString::number(row.NumAfter - row.NumBefore)
                              : QString()});
        }
    }
    return lines;
}

// 3 gives "+3", -2 gives "-2" and 0 gives "0".
QString SignedText(qint64 value)
{
    return (value > 0 ? QStringLiteral("+") : QString()) + QString::number(value);
}

QStringList CompareTotalTexts(const TCompareTotal &total)
{
    return {total.Cipher, total.Named, QString::number(total.Before), QString::number(total.After),
            SignedText(total.Difference())};
}

QList<QStringList> CompareTotalLines(const TStructureComparison &comparison)
{
    QList<QStringList> lines;
    for (const TCompareTotal &total : comparison.Totals)
        if (total.Difference() != 0)
            lines.append(CompareTotalTexts(total));
    return lines;
}

// The changed totals follow the rows in the same seven columns, with a fixed heading in place of
// the unit's name. Here the difference has no plus sign, unlike in CompareTotalTexts.
QList<QStringList> CompareLines(const TStructureComparison &comparison)
{
    QList<QStringList> lines = CompareRowLines(comparison);
    for (const TCompareTotal &total : comparison.Totals)
        if (total.Difference() != 0)
            lines.append({QStringLiteral("Сводная ведомость"), total.Cipher, total.Named, QStringLiteral("итог"),
                          QString::number(total.Before), QString::number(total.After),
                          QString::number(total.Difference())});
    return lines;
}
