/*
 * Works out what replacing or removing a part in its parents would change, then writes it. Read
 * and ReadReplacement load the link rows that hold the old and the new part and the graph of units
 * above each. Plan works from that loaded state without the database and edits a copy of the graph
 * to compare totals and find cycles. It collects refusals as problems instead of stopping at the
 * first, so a refused plan can still be shown. ApplyReplacePlan throws on a refused plan and
 * otherwise replays the writes in order through a TLinkRowWriter.
 */
#include "replaceeverywhere.h"

#include "walkrows_p.h"
#include "walktotals.h"

#include "model/fieldvalue.h"

#include "db/odbcstatement.h"
#include "db/storabletext.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <set>
#include <tuple>

namespace {

using K = TItemKind;

QString quoted(const QString &label)
{
    return QStringLiteral("«") + label + QStringLiteral("»");
}

// The link rows of every parent kind that hold the item, with the parents'
// ciphers and names.
QList<TReplaceRow> readHolderRows(TODBCConnection &connection, TItemKind kind, int id, const TWalkControl &control)
{
    QList<TReplaceRow> rows;
    // The link table depends on both the parent's and the child's kind, so there is one query per
    // parent kind; an empty table name means that this kind of parent cannot hold the item.
    for (TItemKind parentKind : Schema::ParentKinds()) {
        const QString linkTable = Schema::LinkTableName(parentKind, kind);
        if (linkTable.isEmpty())
            continue;
        QString sql = QStringLiteral("SELECT T.id, T.id_parent, T.num, T.zone, T.position, P.cipher, P.named FROM ")
                      + linkTable + QStringLiteral(" T, ") + Schema::TableName(parentKind)
                      + QStringLiteral(" P WHERE T.id_child = ") + QString::number(id)
                      + QStringLiteral(" AND P.id = T.id_parent");
        // Parent and child ids can be compared only when both are of one kind; the condition then
        // leaves out a row that links an item to itself.
        if (parentKind == kind)
            sql += QStringLiteral(" AND T.id_parent <> T.id_child");
        ForEachWalkRow(connection, sql, control, [&](const TODBCStatement &s) {
            TReplaceRow row;
            row.ParentKind = parentKind;
            row.LinkTable = linkTable;
            row.LinkId = FieldInteger(*s.Fields(0));
            row.Read.Parent = FieldInteger(*s.Fields(1));
            row.Read.Child = id;
            row.Read.Num = FieldInteger(*s.Fields(2));
            if (!s.Fields(3)->IsNull())
                row.Read.Zone = FieldText(*s.Fields(3));
            if (!s.Fields(4)->IsNull())
                row.Read.Position = FieldInteger(*s.Fields(4));
            row.ParentCipher = FieldText(*s.Fields(5));
            row.ParentNamed = FieldText(*s.Fields(6));
            rows.append(row);
        });
    }
    // Products come first, then ciphers without regard to case, then parent id and link id. The
    // last two keep the rows of one parent together when ciphers are equal and put its lowest link
    // id first, which decides the held row that Plan adds quantities to.
    std::stable_sort(rows.begin(), rows.end(), [](const TReplaceRow &a, const TReplaceRow &b) {
        if (a.ParentKind != b.ParentKind)
            return a.ParentKind == K::Izdelie;
        const int order = a.ParentCipher.compare(b.ParentCipher, Qt::CaseInsensitive);
        if (order != 0)
            return order < 0;
        return a.Read.Parent != b.Read.Parent ? a.Read.Parent < b.Read.Parent : a.LinkId < b.LinkId;
    });
    return rows;
}

std::optional<TWalkItem> partOf(const TStructureGraph &graph)
{
    if (!graph.OwnerFound)
        return std::nullopt;
    return graph.Items.front();
}

// The units above the old part and above the new one in one graph: item 0
// the old part, item 1 the new one (when there is one). Every link between
// two of its units is there: each unit was reached from a part it holds,
// and every row that holds a unit reached was read.
TStructureGraph mergeAbove(const TStructureGraph &old, const TStructureGraph *with)
{
    TStructureGraph merged;
    std::set<std::tuple<int, int, int>> seen; // (holder, link id, child): a link read by both walks once
    const auto add = [&](const TStructureGraph &graph) {
        // Each graph numbers its items on its own, so links are translated through this table of
        // merged indexes before they are added.
        std::vector<int> index(graph.Items.size());
        for (size_t i = 0; i < graph.Items.size(); ++i)
            index[i] = merged.Add(graph.Items[i]);
        for (size_t i = 0; i < graph.Items.size(); ++i)
            for (const TWalkLink &link : graph.Links[i]) {
                const int child = index[size_t(link.Child)];
                // A unit above both parts is read by both walks; without this test its links would
                // be counted twice in the totals.
                if (seen.insert({index[i], link.LinkId, child}).second)
                    merged.Links[size_t(index[i])].push_back({link.LinkId, child, link.Num});
            }
    };
    add(old);
    if (with)
        add(*with);
    merged.OwnerFound = old.OwnerFound;
    return merged;
}

// The total of the item `target` in every unit of the graph, by the rule of
// the summary statement. EStructureCycle when a unit contains itself.
std::vector<TPieceCount> totalsOf(const TStructureGraph &graph, int target)
{
    std::vector<int> starts;
    for (int i = 0; i < int(graph.Items.size()); ++i)
        starts.push_back(i);
    // Walked in reverse, this order gives a unit after the units it holds, so totals[link.Child]
    // is final when a holder reads it.
    const std::vector<int> order = UnitOrder(graph, starts);
    std::vector<TPieceCount> totals(graph.Items.size());
    for (auto unit = order.rbegin(); unit != order.rend(); ++unit) {
        TPieceCount total;
        for (const TWalkLink &link : graph.Links[size_t(*unit)]) {
            // A direct link adds its own quantity, and the target is not looked into further. With
            // 3 in a unit, a holder that takes the unit with a factor of 2 and also holds the
            // target once gets 3 × 2 + 1 = 7.
            if (link.Child == target)
                total += TPieceCount(link.Num);
            else if (graph.IsUnit(link.Child))
                total += totals[size_t(link.Child)] * AncestorFactor(link.Num);
        }
        totals[size_t(*unit)] = total;
    }
    return totals;
}

// Who holds each unit, in a graph read upward.
std::vector<std::vector<int>> holdersOf(const TStructureGraph &graph)
{
    // All links of one unit are seen before those of the next, so comparing with the last entry is
    // enough to list a holder once even when it has several rows for the child.
    std::vector<std::vector<int>> holders(graph.Items.size());
    for (size_t i = 0; i < graph.Items.size(); ++i)
        for (const TWalkLink &link : graph.Links[i])
            if (holders[size_t(link.Child)].empty() || holders[size_t(link.Child)].back() != int(i))
                holders[size_t(link.Child)].push_back(int(i));
    return holders;
}

// From a unit up to the nearest product, lowest first, as the tree opens it;
// up through the first holders to a topmost unit when no product holds it.
TPathList pathUp(const TStructureGraph &graph, const std::vector<std::vector<int>> &holders, int start)
{
    // -2 marks an item not reached yet and -1 the start; another value is the item below it on the
    // way up. The search goes level by level, so the first product met is one with the fewest
    // steps.
    std::vector<int> from(graph.Items.size(), -2);
    std::vector<int> queue{start};
    from[size_t(start)] = -1;
    int product = graph.Items[size_t(start)].Kind == K::Izdelie ? start : -1;
    for (size_t next = 0; next < queue.size() && product < 0; ++next)
        for (int holder : holders[size_t(queue[next])]) {
            if (from[size_t(holder)] != -2)
                continue;
            from[size_t(holder)] = queue[next];
            if (graph.Items[size_t(holder)].Kind == K::Izdelie) {
                product = holder;
                break;
            }
            queue.push_back(holder);
        }
    std::vector<int> chain;
    if (product >= 0) {
        for (int at = product; at != -1; at = from[size_t(at)])
            chain.insert(chain.begin(), at);
    } else {
        // met ends the climb when the first holders lead back to a unit already in the chain.
        std::vector<bool> met(graph.Items.size(), false);
        for (int at = start; at >= 0 && !met[size_t(at)];) {
            met[size_t(at)] = true;
            chain.push_back(at);
            at = holders[size_t(at)].empty() ? -1 : holders[size_t(at)].front();
        }
    }
    TPathList path;
    for (int index : chain)
        path.append({Schema::TableName(graph.Items[size_t(index)].Kind), graph.Items[size_t(index)].Id});
    return path;
}

// The products and topmost units above the given units.
std::vector<int> ownersAbove(const TStructureGraph &graph, const std::vector<std::vector<int>> &holders,
                             const std::vector<int> &units)
{
    std::vector<bool> met(graph.Items.size(), false);
    std::vector<int> queue;
    for (int unit : units)
        if (!met[size_t(unit)]) {
            met[size_t(unit)] = true;
            queue.push_back(unit);
        }
    std::vector<int> owners;
    for (size_t next = 0; next < queue.size(); ++next) {
        const int unit = queue[next];
        // An item that nothing in the graph holds is an owner; a chosen parent without holders is
        // thus its own owner.
        if (holders[size_t(unit)].empty())
            owners.push_back(unit);
        for (int holder : holders[size_t(unit)])
            if (!met[size_t(holder)]) {
                met[size_t(holder)] = true;
                queue.push_back(holder);
            }
    }
    std::sort(owners.begin(), owners.end(), [&](int a, int b) {
        const TWalkItem &x = graph.Items[size_t(a)];
        const TWalkItem &y = graph.Items[size_t(b)];
        if (x.Kind != y.Kind)
            return x.Kind == K::Izdelie;
        const int order = x.Cipher.compare(y.Cipher, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : x.Id < y.Id;
    });
    return owners;
}

qint64 countValue(const TPieceCount &count)
{
    return count.Overflow() ? -1 : count.Value();
}

} // namespace

QString TReplaceRow::ParentLabel() const
{
    return ItemLabel({ParentKind, Read.Parent, ParentCipher, ParentNamed, {}});
}

// Blank zones and positions of 0 or below are left out: quantity 2 with a blank zone and position
// 5 gives "X × 2, поз. 5".
QString ReplaceLinkText(const QString &item, int num, const std::optional<QString> &zone,
                        const std::optional<int> &position)
{
    QString text = item + QStringLiteral(" × ") + QString::number(num);
    if (zone && !zone->trimmed().isEmpty())
        text += QStringLiteral(", зона ") + zone->trimmed();
    if (position && *position > 0)
        text += QStringLiteral(", поз. ") + QString::number(*position);
    return text;
}

QStringList ReplaceTotalTitles(const TReplacePlan &plan)
{
    QStringList titles{QStringLiteral("Изделие"), QStringLiteral("Прежняя ДСЕ: было"),
                       QStringLiteral("Прежняя ДСЕ: станет")};
    if (!plan.Remove)
        titles << QStringLiteral("Новая ДСЕ: было") << QStringLiteral("Новая ДСЕ: станет");
    return titles;
}

QStringList ReplaceTotalTexts(const TReplacePlan &plan, const TReplaceTotal &total)
{
    // The totals after the change are unset when the changed structure has a cycle; a dash is
    // shown in their place.
    const auto after = [](const std::optional<qint64> &value) {
        return value ? QString::number(*value) : QStringLiteral("—");
    };
    QStringList texts{total.Owner, QString::number(total.OldBefore), after(total.OldAfter)};
    if (!plan.Remove)
        texts << QString::number(total.NewBefore) << after(total.NewAfter);
    return texts;
}

// ---- factor -----------------------------------------------------------------

std::optional<TReplaceFactor> TReplaceFactor::Parse(const QString &text)
{
    const QString t = text.trimmed();
    // The number is kept as whole units over a power of ten, so parsing rounds nothing: "1,5"
    // gives 15 over 10 and "2" gives 2 over 1. A sign, a space inside, a second separator, a
    // separator without digits on both sides or a value of zero gives null, which Plan reports as
    // BadFactor.
    qint64 units = 0;
    qint64 scale = 1;
    bool point = false;
    int digits = 0;
    for (QChar c : t) {
        if (c == u'.' || c == u',') {
            if (point || digits == 0)
                return std::nullopt;
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        if (point) {
            // Takes at most six digits after the separator.
            if (scale >= 1000000)
                return std::nullopt;
            scale *= 10;
        }
        // Checked before the next digit is added, which keeps units near 10^13 at most and well
        // inside qint64.
        if (units > 1000000000000LL)
            return std::nullopt;
        units = units * 10 + (c.unicode() - u'0');
        ++digits;
    }
    if (digits == 0 || units == 0 || (point && scale == 1))
        return std::nullopt;
    TReplaceFactor factor;
    factor.m_units = units;
    factor.m_scale = scale;
    return factor;
}

std::optional<int> TReplaceFactor::Apply(int num) const
{
    // (num * units + scale / 2) / scale, halves upward, without overflow.
    qint64 product = 0;
    if (num < 0 || __builtin_mul_overflow(qint64(num), m_units, &product))
        return std::nullopt;
    // 3 × 1.5 is 45 over 10: the quotient is 4, and the remainder 5 doubled reaches 10, so the
    // result is 5. 1 × 0.4 is 4 over 10 and gives 0, which Plan refuses.
    const qint64 result = product / m_scale + (product % m_scale * 2 >= m_scale ? 1 : 0);
    if (result > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(result);
}

QString TReplaceFactor::Text() const
{
    if (m_scale == 1)
        return QString::number(m_units);
    int decimals = 0;
    for (qint64 s = m_scale; s > 1; s /= 10)
        ++decimals;
    // Padding restores zeros lost from the remainder: 105 over 100 leaves 5, which becomes "05"
    // and so "1.05". Zeros at the end are then cut, so 150 over 100 reads "1.5".
    QString fraction = QString::number(m_units % m_scale).rightJustified(decimals, u'0');
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    return QString::number(m_units / m_scale) + (fraction.isEmpty() ? QString() : u'.' + fraction);
}

// ---- plan ---------------------------------------------------------------------

bool TReplacePlan::OffersAddToHeld() const
{
    return std::any_of(Problems.begin(), Problems.end(),
                       [](const TReplaceProblem &p) { return p.Kind == TReplaceProblem::Held; });
}

QString TReplacePlan::ProblemText() const
{
    QStringList lines;
    for (const TReplaceProblem &problem : Problems)
        lines.append(problem.Text);
    return lines.join(u'\n');
}

TReplaceEverywhere TReplaceEverywhere::Read(TODBCConnection &connection, TItemKind partKind, int partId,
                                            const TWalkControl &control)
{
    TReplaceEverywhere replace;
    // A kind that is not among the child kinds, or an id that is not found, gives an object
    // without a part or rows.
    if (!Schema::ChildKinds().contains(partKind))
        return replace;
    replace.m_above = ReadStructureAbove(connection, partKind, partId, control);
    replace.m_part = partOf(replace.m_above);
    if (replace.m_part)
        replace.m_rows = readHolderRows(connection, partKind, partId, control);
    return replace;
}

bool TReplaceEverywhere::ReadReplacement(TODBCConnection &connection, TItemKind kind, int id,
                                         const TWalkControl &control)
{
    // Cleared first, and m_with is set last: when a read throws or the item is not found, no
    // earlier replacement stays and Plan sees none chosen.
    ClearReplacement();
    TStructureGraph above = ReadStructureAbove(connection, kind, id, control);
    if (!above.OwnerFound)
        return false;
    m_withRows = readHolderRows(connection, kind, id, control);
    m_withAbove = std::move(above);
    m_with = partOf(m_withAbove);
    return true;
}

void TReplaceEverywhere::ClearReplacement()
{
    m_with.reset();
    m_withRows.clear();
    m_withAbove = {};
}

QList<bool> TReplaceEverywhere::ChooseParents(const QList<std::pair<TItemKind, int>> &parents,
                                              QList<std::pair<TItemKind, int>> *missing) const
{
    QList<bool> chosen;
    QSet<quint64> named;
    // Ids of different kinds may coincide, so kind and id are packed into one key with the kind in
    // the upper 32 bits. Plan builds its keys the same way and takes them apart again.
    for (const auto &[kind, id] : parents)
        named.insert((quint64(kind) << 32) | quint32(id));
    QSet<quint64> found;
    // Gives one answer per row in the order of m_rows, so a parent with two rows gets two.
    for (const TReplaceRow &row : m_rows) {
        const quint64 key = (quint64(row.ParentKind) << 32) | quint32(row.Read.Parent);
        chosen.append(named.contains(key));
        if (named.contains(key))
            found.insert(key);
    }
    // A parent asked for but without a row is reported once, even when it was named twice.
    if (missing)
        for (const auto &parent : parents)
            if (!found.contains((quint64(parent.first) << 32) | quint32(parent.second)) && !missing->contains(parent))
                missing->append(parent);
    return chosen;
}

TReplacePlan TReplaceEverywhere::Plan(const TReplaceChoice &choice) const
{
    TReplacePlan plan;
    plan.Remove = choice.Remove;
    plan.Reason = choice.Reason.trimmed();
    if (!m_part)
        return plan;
    const TWalkItem &part = *m_part;
    plan.PartLabel = ItemLabel(part);
    const auto problem = [&](TReplaceProblem::TKind kind, const QString &text) {
        plan.Problems.append({kind, text});
    };

    std::vector<int> chosen;
    // A row without an entry in Chosen counts as chosen, so an empty list means all rows.
    for (int i = 0; i < m_rows.size(); ++i)
        if (choice.Chosen.value(i, true))
            chosen.push_back(i);
    if (chosen.empty())
        problem(TReplaceProblem::NothingChosen,
                QStringLiteral("Не выбрано ни одного узла, в котором ") + quoted(plan.PartLabel)
                    + QStringLiteral(" нужно ") + (choice.Remove ? QStringLiteral("удалить.") : QStringLiteral("заменить.")));
    if (plan.Reason.isEmpty())
        problem(TReplaceProblem::NoReason, QStringLiteral("Не указана причина изменения."));
    else if (const QString unstorable = UnstorableTextReason(plan.Reason); !unstorable.isEmpty())
        problem(TReplaceProblem::NoReason,
                QStringLiteral("Причину изменения нельзя записать в базу данных: в ней ") + unstorable + u'.');

    const TWalkItem *with = choice.Remove || !m_with ? nullptr : &*m_with;
    std::optional<TReplaceFactor> factor = TReplaceFactor::Parse(choice.Factor);
    if (!choice.Remove) {
        if (!with)
            problem(TReplaceProblem::NoReplacement, QStringLiteral("Не выбрана ДСЕ, которая встанет на место ")
                                                        + quoted(plan.PartLabel) + u'.');
        else if (with->Kind == part.Kind && with->Id == part.Id)
            problem(TReplaceProblem::SamePart, QStringLiteral("Новая ДСЕ та же, что и заменяемая: ")
                                                   + quoted(plan.PartLabel) + u'.');
        if (!factor)
            problem(TReplaceProblem::BadFactor, QStringLiteral("Множитель количества «") + choice.Factor
                                                    + QStringLiteral("» не положительное число (например 2 или 1.5)."));
    }
    // New rows can be worked out only with a different part and a usable factor; without them a
    // replace plan still lists each chosen row as it is now, but plans no writes.
    const bool replacing = with && !(with->Kind == part.Kind && with->Id == part.Id) && factor;
    if (with)
        plan.NewLabel = ItemLabel(*with);

    // The graph before and after the change, for the totals and the cycle test.
    TStructureGraph before = mergeAbove(m_above, replacing ? &m_withAbove : nullptr);
    const int oldIndex = 0;
    // Looked up by kind and id rather than taken as 1: when the new part is itself a unit above
    // the old one, the first walk has met it already, possibly at a later index.
    const int newIndex = replacing ? before.Find(with->Kind, with->Id) : -1;
    // Only this copy is edited below; before and the holders built from it keep the structure as
    // it was read, for the paths, the owners and the old totals.
    TStructureGraph after = before;
    const std::vector<std::vector<int>> holders = holdersOf(before);

    // Rows of the new part that each parent holds already.
    QHash<quint64, const TReplaceRow *> heldNew;
    if (replacing)
        for (const TReplaceRow &row : m_withRows) {
            const quint64 key = (quint64(row.ParentKind) << 32) | quint32(row.Read.Parent);
            // Where a parent holds the new part in several rows, the first one, with the lowest
            // link id, takes the added quantity and the others stay as they are.
            if (!heldNew.contains(key))
                heldNew.insert(key, &row);
        }
    QList<quint64> parentOrder;
    QHash<quint64, std::vector<int>> rowsOfParent;
    for (int i : chosen) {
        const TReplaceRow &row = m_rows[i];
        const quint64 key = (quint64(row.ParentKind) << 32) | quint32(row.Read.Parent);
        if (!rowsOfParent.contains(key))
            parentOrder.append(key);
        rowsOfParent[key].push_back(i);
    }

    for (quint64 key : parentOrder) {
        const std::vector<int> &rows = rowsOfParent[key];
        const TReplaceRow &first = m_rows[rows.front()];
        const QString parentLabel = first.ParentLabel();
        const int unit = before.Find(first.ParentKind, first.Read.Parent);
        const QString newTable = replacing ? Schema::LinkTableName(first.ParentKind, with->Kind) : QString();
        if (replacing && newTable.isEmpty())
            problem(TReplaceProblem::KindNotHeld, quoted(parentLabel) + QStringLiteral(" не может содержать ")
                                                      + Schema::RussianName(with->Kind) + u' '
                                                      + quoted(plan.NewLabel) + u'.');
        const TReplaceRow *held = replacing ? heldNew.value(key, nullptr) : nullptr;
        if (held && !choice.AddToHeld)
            problem(TReplaceProblem::Held,
                    quoted(parentLabel) + QStringLiteral(" уже содержит ") + quoted(plan.NewLabel)
                        + QStringLiteral(" (количество ") + QString::number(held->Read.Num)
                        + QStringLiteral("): количества можно сложить."));
        // Kept in 64 bits so that the sum can pass the int range and be checked after the loop.
        // With 2 held and two rows of 3 at factor 2 it goes 2, 8, 14; each line shows its own
        // step, and one update writes 14.
        qint64 heldNum = held ? held->Read.Num : 0;
        int inserted = 0; // rows of the new part inserted into this parent so far
        std::vector<TWalkLink> noLinks;
        std::vector<TWalkLink> &links = unit >= 0 ? after.Links[size_t(unit)] : noLinks;
        for (int i : rows) {
            const TReplaceRow &row = m_rows[i];
            TReplaceLine line;
            line.Row = i;
            line.Parent = parentLabel;
            line.Before = ReplaceLinkText(plan.PartLabel, row.Read.Num, row.Read.Zone, row.Read.Position);
            const auto link = std::find_if(links.begin(), links.end(), [&](const TWalkLink &l) {
                return l.Child == oldIndex && l.LinkId == row.LinkId;
            });
            if (!replacing) {
                if (choice.Remove) {
                    line.After = QStringLiteral("удалено");
                    plan.Writes.push_back(TReplaceDelete{row.LinkTable, row.LinkId, row.Read});
                    if (link != links.end())
                        links.erase(link);
                }
                plan.Lines.append(line);
                continue;
            }
            const std::optional<int> num = factor->Apply(row.Read.Num);
            // A row that had 0 may stay 0; a positive quantity that rounds to 0 is refused, as is
            // one too large for int.
            if (!num || (row.Read.Num > 0 && *num == 0))
                problem(TReplaceProblem::Quantity,
                        QStringLiteral("В ") + quoted(parentLabel) + QStringLiteral(" количество ")
                            + QString::number(row.Read.Num) + QStringLiteral(" × ") + factor->Text()
                            + (num ? QStringLiteral(" даёт 0.") : QStringLiteral(" слишком велико.")));
            const int newNum = num.value_or(0);
            line.NewNum = newNum;
            TLinkRowValues now = row.Read;
            now.Child = with->Id;
            now.Num = newNum;
            if (!choice.KeepZoneAndPosition) {
                now.Zone = QString();
                now.Position.reset();
            }
            // The old row is deleted and its quantity moves to the held row, which keeps its own
            // zone and position whatever KeepZoneAndPosition says.
            if (held && choice.AddToHeld) {
                const qint64 was = heldNum;
                heldNum += newNum;
                line.After = QStringLiteral("сложено с ")
                             + ReplaceLinkText(plan.NewLabel, int(was), held->Read.Zone, held->Read.Position)
                             + QStringLiteral(" → ") + QString::number(heldNum);
                plan.Writes.push_back(TReplaceDelete{row.LinkTable, row.LinkId, row.Read});
                if (link != links.end())
                    links.erase(link);
            } else {
                line.After = ReplaceLinkText(plan.NewLabel, newNum, now.Zone, now.Position);
                // With the same link table the row keeps its id and changes in place. A part whose
                // links are in another table needs a delete there and an insert here; inserted
                // tells how many new rows this parent got before this one: 0, then 1.
                if (newTable == row.LinkTable)
                    plan.Writes.push_back(TReplaceUpdate{row.LinkTable, row.LinkId, row.Read, now});
                else if (!newTable.isEmpty()) {
                    plan.Writes.push_back(TReplaceDelete{row.LinkTable, row.LinkId, row.Read});
                    plan.Writes.push_back(TReplaceInsert{newTable, now, inserted++});
                }
                // In the graph the link keeps its old id even where the database row will be a new
                // one; the totals depend on child and quantity, not on the id.
                if (link != links.end() && !newTable.isEmpty()) {
                    link->Child = newIndex;
                    link->Num = newNum;
                }
            }
            plan.Lines.append(line);
        }
        if (held && choice.AddToHeld) {
            if (heldNum > std::numeric_limits<int>::max())
                problem(TReplaceProblem::Quantity, QStringLiteral("В ") + quoted(parentLabel)
                                                       + QStringLiteral(" сложенное количество слишком велико."));
            TLinkRowValues now = held->Read;
            // Clamped so that the sum fits an int; a sum that needed clamping has already added a
            // problem above.
            now.Num = int(qMin<qint64>(heldNum, std::numeric_limits<int>::max()));
            plan.Writes.push_back(TReplaceUpdate{held->LinkTable, held->LinkId, held->Read, now});
            for (TWalkLink &l : links)
                if (l.Child == newIndex && l.LinkId == held->LinkId)
                    l.Num = now.Num;
        }
        // One notice per parent, however many rows it had. newTable is empty for a removal, and
        // ApplyReplacePlan then announces only the part taken out.
        if (choice.Remove || replacing)
            plan.Notices.append({pathUp(before, holders, unit), first.LinkTable, part.Id, newTable,
                                 replacing ? with->Id : 0});
    }

    // Totals in the products above the chosen parents, before and after; a
    // unit that would contain itself refuses the change.
    std::vector<int> units;
    for (quint64 key : parentOrder)
        units.push_back(before.Find(TItemKind(key >> 32), int(quint32(key))));
    // These calls stand outside the try below: a cycle already present in the structure as read
    // leaves Plan as an exception, while one made by the change becomes a problem.
    const std::vector<TPieceCount> oldBefore = totalsOf(before, oldIndex);
    const std::vector<TPieceCount> newBefore =
        newIndex >= 0 ? totalsOf(before, newIndex) : std::vector<TPieceCount>(before.Items.size());
    std::optional<std::vector<TPieceCount>> oldAfter, newAfter;
    try {
        // A cycle arises when the new part contains a chosen parent: with N above P, putting N
        // into P makes N hold itself. Both calls order the same graph, so a cycle throws in the
        // first and leaves both results unset; the test of oldAfter below therefore covers
        // newAfter too.
        oldAfter = totalsOf(after, oldIndex);
        newAfter = newIndex >= 0 ? totalsOf(after, newIndex) : std::vector<TPieceCount>(after.Items.size());
    } catch (const EStructureCycle &cycle) {
        problem(TReplaceProblem::Cycle, cycle.message() + QStringLiteral(": ") + quoted(plan.NewLabel)
                                            + QStringLiteral(" не может войти сама в себя."));
    }
    for (int owner : ownersAbove(before, holders, units)) {
        TReplaceTotal total;
        total.OwnerKind = before.Items[size_t(owner)].Kind;
        total.OwnerId = before.Items[size_t(owner)].Id;
        total.Owner = before.Label(owner);
        total.OldBefore = countValue(oldBefore[size_t(owner)]);
        total.NewBefore = countValue(newBefore[size_t(owner)]);
        if (oldAfter) {
            total.OldAfter = countValue((*oldAfter)[size_t(owner)]);
            total.NewAfter = countValue((*newAfter)[size_t(owner)]);
        }
        plan.Totals.append(total);
    }
    return plan;
}

// ---- writing ------------------------------------------------------------------

void ApplyReplacePlan(TLinkRowWriter &writer, const TReplacePlan &plan)
{
    // Thrown before the writer is touched, with the problem texts joined as the message.
    if (plan.Refused())
        throw EReplaceRefused(plan.ProblemText());
    writer.SetReason(plan.Reason);
    writer.Apply([&] {
        // The order of Writes matters: the delete of a row that changes tables comes before its
        // insert, and the deletes of rows being added up come before the update of the held row
        // that receives their sum.
        for (const TReplaceWrite &write : plan.Writes) {
            if (const auto *update = std::get_if<TReplaceUpdate>(&write))
                writer.UpdateLink(update->LinkTable, update->LinkId, update->Read, update->Now);
            else if (const auto *remove = std::get_if<TReplaceDelete>(&write))
                writer.DeleteLink(remove->LinkTable, remove->LinkId, remove->Read);
            else if (const auto *insert = std::get_if<TReplaceInsert>(&write))
                writer.InsertLink(insert->LinkTable, insert->Values, insert->HeldBefore);
        }
        // Announced after all the writes, still inside Apply; an empty NewTable means that the
        // parent lost the part and got no other.
        for (const TReplaceNotice &notice : plan.Notices) {
            writer.AnnounceRemoved(notice.OldTable, notice.OldId, notice.Path);
            if (!notice.NewTable.isEmpty())
                writer.AnnounceUpdated(notice.NewTable, notice.NewId, notice.Path);
        }
    });
}
