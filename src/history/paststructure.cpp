/*
 * Rebuilds a structure by reading the rows of today and undoing the journal entries written since.
 * PastSeqAt turns a moment into an entry number, ReadStructureAt collects the entries after that
 * number, and readStructure does the work; ReadStructureNow calls it with no entries. The link
 * rows are undone first, because the parent a row had then decides where the walk finds it. The
 * walk then goes down from the owner level by level, the items' columns are restored after it, and
 * links to items that did not exist are dropped last.
 */
#include "paststructure.h"

#include "model/fieldvalue.h"
#include "model/journal.h"

#include "db/odbcconnection.h"
#include "db/odbcstatement.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace {

// The largest number of ids put in one IN list; longer lists are split over several queries.
constexpr qsizetype kBatch = 500;

// Packs kind and id into one key: the kind in the upper 32 bits, the id in the lower. A kind of
// value 2 with id 5 gives 2 * 2^32 + 5 = 8589934597. The cast to quint32 keeps the sign bits of a
// negative id out of the kind's half.
quint64 itemKey(TItemKind kind, int id)
{
    return (quint64(kind) << 32) | quint32(id);
}

// The columns of a link row that the walk needs. The defaults matter: undoing a deletion starts
// from them, so a column the journal entry lacks ends up 0 or empty.
struct TLinkState
{
    int Parent = 0;
    int Child = 0;
    qint64 Num = 0;
    QString Zone;
    int Position = 0;
};

// Text that is empty, not a number or out of range for int gives 0.
int intOf(const QString &text)
{
    return text.trimmed().toInt();
}

// Puts the columns of a journal object over a link row's state.
void applyLinkFields(TLinkState &state, const TRowFields &fields)
{
    // Only the columns present in the object are overwritten, so an update entry that holds just
    // its changed columns leaves the others as they are. The names are compared in lower case.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it.key() == u"id_parent")
            state.Parent = intOf(it.value());
        else if (it.key() == u"id_child")
            state.Child = intOf(it.value());
        else if (it.key() == u"num")
            state.Num = it.value().trimmed().toLongLong();
        else if (it.key() == u"zone")
            state.Zone = it.value();
        else if (it.key() == u"position")
            state.Position = intOf(it.value());
    }
}

// Undoes the entries of one row, newest first: an insertion leaves no row
// before it, a deletion leaves the row it deleted, an update the values it
// changed. `current` is the row now (none when it is gone).
template<class State, class Apply>
std::optional<State> undo(std::optional<State> state, const std::vector<const TJournalEntry *> &entries,
                          const Apply &apply)
{
    // The entries must come in ascending order, since they are walked backwards. For a quantity of
    // 5 now, with updates from 2 to 3 and then from 3 to 5, the first step restores 3 and the
    // second 2.
    for (auto e = entries.crbegin(); e != entries.crend(); ++e) {
        const TJournalEntry &entry = **e;
        if (entry.Action == Journal::Insert) {
            state.reset();
        } else if (entry.Action == Journal::Delete) {
            // Whatever the state was, the deleted row is rebuilt from a blank one, so nothing of a
            // later row with the same id leaks into it.
            state = State();
            apply(*state, JournalFields(entry.Before));
        } else if (state) {
            // An update can only be undone on a row that exists at this point of the walk back;
            // with no row it is skipped.
            apply(*state, JournalFields(entry.Before));
        }
    }
    return state;
}

// Joins at most kBatch ids starting at `from`: of 1200 ids, `from` = 1000 gives the last 200.
QString idList(const QList<int> &ids, qsizetype from)
{
    QStringList list;
    for (qsizetype i = from; i < std::min(ids.size(), from + kBatch); ++i)
        list.append(QString::number(ids.at(i)));
    return list.join(u',');
}

TLinkState readLinkState(const TODBCStatement &s)
{
    TLinkState state;
    state.Parent = intOf(FieldText(*s.FieldByName(QStringLiteral("id_parent"))));
    state.Child = intOf(FieldText(*s.FieldByName(QStringLiteral("id_child"))));
    state.Num = FieldText(*s.FieldByName(QStringLiteral("num"))).trimmed().toLongLong();
    const TODBCField &zone = *s.FieldByName(QStringLiteral("zone"));
    // A null zone becomes an empty text, the same form JournalValueText gives a null from the
    // journal.
    state.Zone = zone.IsNull() ? QString() : FieldText(zone);
    state.Position = intOf(FieldText(*s.FieldByName(QStringLiteral("position"))));
    return state;
}

// The link rows of the tables named, by id, read in batches; `where` is
// "id" or "id_parent".
void readLinkRows(TODBCConnection &connection, const QString &table, const QString &where, const QList<int> &ids,
                  const std::function<void(int linkId, const TLinkState &)> &onRow)
{
    // No ids means no query at all, which also avoids an empty IN list.
    for (qsizetype from = 0; from < ids.size(); from += kBatch) {
        TODBCStatement statement;
        statement.OpenQuery(QStringLiteral("SELECT id, id_parent, id_child, num, zone, position FROM ") + table
                                + QStringLiteral(" WHERE ") + where + QStringLiteral(" IN (") + idList(ids, from)
                                + u')',
                            &connection);
        while (statement.FetchRow())
            onRow(intOf(FieldText(*statement.FieldByName(QStringLiteral("id")))), readLinkState(statement));
        statement.Close();
    }
}

} // namespace

int TPastStructure::Find(TItemKind kind, int id) const
{
    return m_index.value(itemKey(kind, id), -1);
}

// Returns the index of a known item or appends a new one with empty fields. Items, Links and
// m_index grow together here, so Links always has an entry for each item. Appending may reallocate
// both vectors: hold indexes across a call, not references.
int TPastStructure::Add(TItemKind kind, int id)
{
    const quint64 key = itemKey(kind, id);
    if (const auto found = m_index.constFind(key); found != m_index.constEnd())
        return *found;
    Items.push_back({kind, id, {}});
    Links.emplace_back();
    m_index.insert(key, int(Items.size() - 1));
    return int(Items.size() - 1);
}

TStructureGraph TPastStructure::SummaryGraph() const
{
    static const QList<TItemKind> kinds{TItemKind::CE, TItemKind::Detailes, TItemKind::Standartes,
                                        TItemKind::Materiales};
    TStructureGraph graph;
    graph.OwnerFound = OwnerFound;
    if (!OwnerFound)
        return graph;
    // Maps an index in Items to one in the graph, -1 until the item is added. The two differ as
    // soon as an item of another kind is skipped.
    std::vector<int> index(Items.size(), -1);
    const auto add = [&](int i) {
        if (index[size_t(i)] < 0) {
            const TPastItem &item = Items[size_t(i)];
            index[size_t(i)] = graph.Add({item.Kind, item.Id, item.Cipher(), item.Named(), item.Description()});
        }
        return index[size_t(i)];
    };
    // The owner is added before the loop so that it gets the first place in the graph whatever its
    // kind.
    add(0);
    for (size_t i = 0; i < Items.size(); ++i) {
        if (Items[i].Kind != TItemKind::Izdelie && !kinds.contains(Items[i].Kind))
            continue;
        const int from = add(int(i));
        for (const TPastLink &link : Links[i]) {
            if (!kinds.contains(Items[size_t(link.Child)].Kind))
                continue;
            // add() may grow the graph, so the child's index is taken before graph.Links is
            // indexed.
            const int child = add(link.Child);
            graph.Links[size_t(from)].push_back({link.LinkId, child, link.Num});
        }
    }
    return graph;
}

qint64 PastSeqAt(TODBCConnection &connection, const QDateTime &moment)
{
    if (!connection.Connected())
        connection.Connect();
    if (!JournalPresent(connection))
        throw EPastOutOfReach(QStringLiteral("В базе данных нет журнала изменений: прежнее состояние структуры "
                                             "восстановить нельзя. Журнал добавляет tavrel-initdb --upgrade."));
    const TJournalEntry first = FirstJournalEntry(connection);
    // An entry number of 0 stands for an empty journal.
    if (first.Seq == 0)
        throw EPastOutOfReach(QStringLiteral("Журнал изменений пуст: изменений, которые можно отменить, нет."));
    // The moment is written in UTC with fixed-width fields, largest unit first, so comparing it
    // with a journal time as text also compares them in time. 15:00 local time at UTC+3 is looked
    // up as 12:00.
    const QString time = moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    if (time < first.Time)
        throw EPastOutOfReach(QStringLiteral("Журнал изменений ведётся с %1: структуру на более ранний момент "
                                             "восстановить нельзя, изменения до начала журнала не записаны.")
                                  .arg(QDateTime::fromString(first.Time, Qt::ISODateWithMs)
                                           .toLocalTime()
                                           .toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))));
    return JournalSeqAt(connection, time);
}

namespace {

// The structure now with the entries given undone (none: as it is now).
TPastStructure readStructure(TODBCConnection &connection, TItemKind ownerKind, int ownerId,
                             const QList<TJournalEntry> &entries)
{
    // What changed since: per link row and per item row, ascending.
    std::map<std::pair<QString, int>, std::vector<const TJournalEntry *>> linkEntries;
    // The pointers lead into `entries`, which must stay unchanged while both maps are in use.
    // Entries are added in the journal's order, which is the order undo() relies on.
    std::map<std::pair<TItemKind, int>, std::vector<const TJournalEntry *>> itemEntries;
    const QStringList linkTables = Schema::LinkTableNames();
    for (const TJournalEntry &e : entries) {
        // Entries of tables that are neither link tables nor item tables are passed over.
        if (linkTables.contains(e.Table))
            linkEntries[{e.Table, int(e.RowId)}].push_back(&e);
        else if (const auto kind = Schema::KindFromTableName(e.Table))
            itemEntries[{*kind, int(e.RowId)}].push_back(&e);
    }

    // The touched link rows as they were: now, then undone.
    std::map<std::pair<QString, int>, std::optional<TLinkState>> touched;
    for (const QString &table : linkTables) {
        QList<int> ids;
        // The map is ordered by table and then by id, so the rows of one table lie together and
        // the loop stops at the first key of another.
        for (auto it = linkEntries.lower_bound({table, 0}); it != linkEntries.end() && it->first.first == table; ++it)
            ids.append(it->first.second);
        if (ids.isEmpty())
            continue;
        std::map<int, TLinkState> now;
        readLinkRows(connection, table, QStringLiteral("id"), ids,
                     [&](int linkId, const TLinkState &state) { now.emplace(linkId, state); });
        // A row missing from `now` has been deleted since and starts with no state; undoing its
        // deletion brings it back. A row inserted since ends with no state.
        for (int id : ids) {
            const auto found = now.find(id);
            touched[{table, id}] =
                undo(found == now.end() ? std::optional<TLinkState>() : std::optional(found->second),
                     linkEntries.at({table, id}), applyLinkFields);
        }
    }
    // Then by the parent they had.
    std::map<std::pair<QString, int>, std::vector<std::pair<int, TLinkState>>> touchedByParent;
    // A link moved from parent 7 to parent 9 since then is filed under 7, where the walk will look
    // for it. Rows that did not exist then are left out.
    for (const auto &[key, state] : touched)
        if (state)
            touchedByParent[{key.first, state->Parent}].push_back({key.second, *state});

    TPastStructure past;
    past.Add(ownerKind, ownerId);
    if (Schema::IsParentKind(ownerKind)) {
        // Indexes into past.Items of the units whose children are read next, beginning with the
        // owner.
        std::vector<int> level{0};
        while (!level.empty()) {
            std::vector<int> next;
            // The order of the two kind loops sets the order of a parent's links: by child kind,
            // and by link id within one kind.
            for (TItemKind parentKind : Schema::ParentKinds()) {
                QList<int> ids;
                for (int index : level)
                    if (past.Items[size_t(index)].Kind == parentKind)
                        ids.append(past.Items[size_t(index)].Id);
                if (ids.isEmpty())
                    continue;
                for (TItemKind childKind : Schema::ChildKinds()) {
                    const QString table = Schema::LinkTableName(parentKind, childKind);
                    std::vector<std::tuple<int, int, TLinkState>> rows; // link id, parent index, state
                    const auto take = [&](int linkId, const TLinkState &state) {
                        if (childKind == TItemKind::CE && parentKind == TItemKind::CE && state.Child == state.Parent)
                            return; // a unit in itself is no structure
                        rows.emplace_back(linkId, past.Find(parentKind, state.Parent), state);
                    };
                    // A touched row is skipped because the query matched its present parent and
                    // returns its present values; its past state comes from touchedByParent below.
                    readLinkRows(connection, table, QStringLiteral("id_parent"), ids, [&](int linkId, const TLinkState &s) {
                        if (!touched.contains({table, linkId}))
                            take(linkId, s);
                    });
                    for (int id : ids)
                        if (const auto found = touchedByParent.find({table, id}); found != touchedByParent.end())
                            for (const auto &[linkId, state] : found->second)
                                take(linkId, state);
                    // The untouched and the restored rows arrive as two runs; sorting by link id
                    // merges them into the order the links are promised in.
                    std::sort(rows.begin(), rows.end(),
                              [](const auto &a, const auto &b) { return std::get<0>(a) < std::get<0>(b); });
                    for (const auto &[linkId, parent, state] : rows) {
                        // This must be asked before Add(), after which the item is always found.
                        // Only an item met for the first time goes to the next level, so a unit
                        // used in several places has its children read once and a cycle of units
                        // ends.
                        const bool known = past.Find(childKind, state.Child) >= 0;
                        const int child = past.Add(childKind, state.Child);
                        past.Links[size_t(parent)].push_back(
                            {table, linkId, child, state.Num, state.Zone, state.Position});
                        if (!known && Schema::IsParentKind(childKind))
                            next.push_back(child);
                    }
                }
            }
            level = std::move(next);
        }
    }

    // The items as they were; links to items that did not exist then go.
    std::vector<bool> existed(past.Items.size(), false);
    // The columns are restored only now, when the walk has found all the items, so each kind is
    // read together rather than item by item.
    for (TItemKind kind : Schema::AllKinds()) {
        QList<int> ids;
        for (const TPastItem &item : past.Items)
            if (item.Kind == kind)
                ids.append(item.Id);
        if (ids.isEmpty())
            continue;
        const std::map<int, TRowFields> now = ReadItemRows(connection, kind, ids);
        for (int id : ids) {
            const auto found = now.find(id);
            std::optional<TRowFields> state = found == now.end() ? std::nullopt : std::optional(found->second);
            // An item created since ends with no state, one deleted since comes back with the
            // columns its journal entry holds, and an item without entries keeps its present row.
            if (const auto changed = itemEntries.find({kind, id}); changed != itemEntries.end())
                state = undo(state, changed->second, [](TRowFields &fields, const TRowFields &over) {
                    for (auto it = over.begin(); it != over.end(); ++it)
                        fields.insert(it.key(), it.value());
                });
            const int index = past.Find(kind, id);
            if (state) {
                past.Items[size_t(index)].Fields = *state;
                existed[size_t(index)] = true;
            }
        }
    }
    // The owner was added first, so its index is 0.
    past.OwnerFound = existed[0];
    // Without an owner there is nothing below it, so the links are cleared; the items stay, and
    // callers can still read the owner's kind from item 0.
    if (!past.OwnerFound) {
        for (auto &links : past.Links)
            links.clear();
        return past;
    }
    // Only the links are removed. Erasing the items themselves would shift the indexes that Child
    // and m_index hold.
    for (auto &links : past.Links)
        links.erase(std::remove_if(links.begin(), links.end(),
                                   [&](const TPastLink &link) { return !existed[size_t(link.Child)]; }),
                    links.end());
    return past;
}

} // namespace

TPastStructure ReadStructureAt(TODBCConnection &connection, TItemKind ownerKind, int ownerId, qint64 seq)
{
    if (!connection.Connected())
        connection.Connect();
    if (!JournalPresent(connection))
        throw EPastOutOfReach(QStringLiteral("В базе данных нет журнала изменений: прежнее состояние структуры "
                                             "восстановить нельзя."));
    const TJournalEntry first = FirstJournalEntry(connection);
    // With a first entry numbered 10, seq 9 is accepted as the state just before it and seq 8 is
    // refused. An empty journal sets no limit.
    if (first.Seq > 0 && seq + 1 < first.Seq)
        throw EPastOutOfReach(QStringLiteral("Состояние до начала журнала изменений восстановить нельзя."));
    TPastStructure past = readStructure(connection, ownerKind, ownerId, ReadJournal(connection, seq));
    past.Seq = seq;
    // Asks for the one entry after seq - 1 and uses it only if it is seq itself. For the state
    // before the first entry the numbers differ, and Time stays empty.
    if (const QList<TJournalEntry> at = ReadJournal(connection, seq - 1, 1); !at.isEmpty() && at.front().Seq == seq)
        past.Time = at.front().Time;
    return past;
}

// With no entries nothing is undone, so this works without a journal; Seq is -1 to mark the
// present.
TPastStructure ReadStructureNow(TODBCConnection &connection, TItemKind ownerKind, int ownerId)
{
    if (!connection.Connected())
        connection.Connect();
    TPastStructure now = readStructure(connection, ownerKind, ownerId, {});
    now.Seq = -1;
    return now;
}
