#include "structuregraph.h"

#include "walkrows_p.h"

#include "model/fieldvalue.h"

#include "db/odbcstatement.h"

#include <algorithm>
#include <optional>

namespace {

quint64 itemKey(TItemKind kind, int id)
{
    return (quint64(kind) << 32) | quint32(id);
}

// The link rows of `linkTable` whose `end` column (id_parent or id_child)
// is among the ids; with an `itemTable`, only those whose item at the other
// end exists there. The rows come in no particular order: the walk orders
// them by link id.
QString linkRows(const QString &linkTable, const QString &itemTable, bool byParent, const QString &ids)
{
    const QString end = byParent ? QStringLiteral("id_parent") : QStringLiteral("id_child");
    const QString other = byParent ? QStringLiteral("id_child") : QStringLiteral("id_parent");
    QString sql = QStringLiteral("SELECT T.id, T.id_parent, T.id_child, T.num FROM ") + linkTable + QStringLiteral(" T");
    if (itemTable.isEmpty())
        sql += QStringLiteral(" WHERE T.") + end + QStringLiteral(" IN (") + ids + u')';
    else
        sql += QStringLiteral(", ") + itemTable + QStringLiteral(" L WHERE T.") + end + QStringLiteral(" IN (") + ids
               + QStringLiteral(") AND L.id = T.") + other;
    // A unit linked directly to itself is left out here; longer loops do enter the graph.
    if (linkTable == Schema::LinkTableName(TItemKind::CE, TItemKind::CE))
        sql += QStringLiteral(" AND T.id_parent <> T.id_child");
    return sql;
}

struct TLinkRow
{
    int LinkId;
    int Parent;
    int Child;
    qint64 Num;
};

// Fields are read by position, so each link statement has to select id, id_parent, id_child and
// num in this order.
TLinkRow readLinkRow(const TODBCStatement &s)
{
    return {FieldInteger(*s.Fields(0)), FieldInteger(*s.Fields(1)), FieldInteger(*s.Fields(2)),
            FieldInteger(*s.Fields(3))};
}

QString itemTexts(TItemKind kind, const QString &ids)
{
    return QStringLiteral("SELECT id, cipher, named, description FROM ") + Schema::TableName(kind)
           + QStringLiteral(" WHERE id IN (") + ids + u')';
}

void readText(TWalkItem &item, const TODBCStatement &s)
{
    item.Cipher = FieldText(*s.Fields(1));
    item.Named = FieldText(*s.Fields(2));
    item.Description = FieldText(*s.Fields(3));
}

// Reads item 0 of a graph; false when it does not exist.
bool readFirstItem(TODBCConnection &connection, TStructureGraph &graph, TItemKind kind, int id,
                   const TWalkControl &control)
{
    ++graph.Queries;
    ForEachWalkRow(connection, itemTexts(kind, QString::number(id)), control, [&](const TODBCStatement &s) {
        // The graph must be empty on entry, so that the item gets index 0; readTexts and both
        // readers count on that.
        if (graph.Items.empty())
            readText(graph.Items[size_t(graph.Add({kind, id, {}, {}, {}}))], s);
    });
    graph.OwnerFound = !graph.Items.empty();
    return graph.OwnerFound;
}

// Whether a set of `wanted` rows of a table is read faster by reading the
// whole table once than by batches of ids: asked only for large sets.
// The rows of the table are counted once per walk (`rows` keeps the count).
bool readWhole(TODBCConnection &connection, TStructureGraph &graph, const QString &table, size_t wanted,
               const TWalkControl &control, std::optional<qint64> &rows)
{
    if (wanted <= size_t(4 * kWalkBatch))
        return false;
    if (!rows) {
        ++graph.Queries;
        ForEachWalkRow(connection, QStringLiteral("SELECT COUNT(*) FROM ") + table, control,
                       [&](const TODBCStatement &s) { rows = FieldInteger(*s.Fields(0)); });
    }
    return qint64(wanted) * 4 > rows.value_or(0);
}

bool readWhole(TODBCConnection &connection, TStructureGraph &graph, const QString &table, size_t wanted,
               const TWalkControl &control)
{
    std::optional<qint64> rows;
    return readWhole(connection, graph, table, wanted, control, rows);
}

// The ciphers, names and notes of every item but item 0, one statement per
// kind and batch (or one for the whole table when most of it is wanted): an
// item shared by many parents is read once. Links to items that do not
// exist are dropped.
void readTexts(TODBCConnection &connection, TStructureGraph &graph, const TWalkControl &control)
{
    std::vector<bool> found(graph.Items.size(), false);
    found[0] = true;
    bool missing = false;
    for (TItemKind kind : Schema::AllKinds()) {
        std::vector<int> ids;
        for (size_t i = 1; i < graph.Items.size(); ++i)
            if (graph.Items[i].Kind == kind)
                ids.push_back(graph.Items[i].Id);
        if (ids.empty())
            continue;
        const auto read = [&](const TODBCStatement &s) {
            const int index = graph.Find(kind, FieldInteger(*s.Fields(0)));
            if (index > 0) {
                readText(graph.Items[size_t(index)], s);
                found[size_t(index)] = true;
            }
        };
        const QString table = Schema::TableName(kind);
        if (readWhole(connection, graph, table, ids.size(), control)) {
            ++graph.Queries;
            ForEachWalkRow(connection, QStringLiteral("SELECT id, cipher, named, description FROM ") + table, control, read);
        } else {
            for (size_t from = 0; from < ids.size(); from += kWalkBatch) {
                CheckWalkStop(control);
                ++graph.Queries;
                ForEachWalkRow(connection, itemTexts(kind, WalkIdList(ids, from, std::min(ids.size(), from + kWalkBatch))),
                               control, read);
            }
        }
    }
    for (bool f : found)
        missing = missing || !f;
    if (!missing)
        return;
    for (std::vector<TWalkLink> &links : graph.Links)
        links.erase(std::remove_if(links.begin(), links.end(),
                                   [&](const TWalkLink &link) { return !found[size_t(link.Child)]; }),
                    links.end());
}

// The links of one statement, appended to their holders' lists from
// `first` on, in link-id order.
void orderNewLinks(TStructureGraph &graph, const std::vector<std::pair<int, size_t>> &first)
{
    for (const auto &[holder, from] : first) {
        std::vector<TWalkLink> &links = graph.Links[size_t(holder)];
        // Only the tail from `from` on is sorted, so links added by earlier statements keep their
        // place ahead of it.
        std::sort(links.begin() + qsizetype(from), links.end(),
                  [](const TWalkLink &a, const TWalkLink &b) { return a.LinkId < b.LinkId; });
    }
}

void reportProgress(const TWalkControl &control, const TStructureGraph &graph)
{
    if (control.Progress)
        control.Progress(graph.UnitsRead);
}

} // namespace

// The first unit is repeated at the end to close the loop: A, B reads "A → B → A". An empty list
// gets no such ending, because first() needs an element.
EStructureCycle::EStructureCycle(const QStringList &units)
    : EWalkError(QStringLiteral("Сборочная единица входит сама в себя: ") + units.join(QStringLiteral(" → "))
                 + (units.isEmpty() ? QString() : QStringLiteral(" → ") + units.first())),
      m_units(units)
{
}

EQuantityOverflow::EQuantityOverflow(const QString &item)
    : EWalkError(QStringLiteral("Количество слишком велико для подсчёта: ") + item)
{
}

int TStructureGraph::Find(TItemKind kind, int id) const
{
    const std::vector<int> &dense = m_dense[size_t(kind) & 7];
    if (id >= 0 && size_t(id) < dense.size() && dense[size_t(id)] >= 0)
        return dense[size_t(id)];
    return m_sparse.isEmpty() ? -1 : m_sparse.value(itemKey(kind, id), -1);
}

int TStructureGraph::Add(const TWalkItem &item, bool *added)
{
    const int held = Find(item.Kind, item.Id);
    if (added)
        *added = held < 0;
    if (held >= 0)
        return held;
    const int index = int(Items.size());
    Items.push_back(item);
    Links.emplace_back();
    // The table may reach a little beyond four entries per item held, so
    // that its memory stays within a few times the graph's own.
    std::vector<int> &dense = m_dense[size_t(item.Kind) & 7];
    const size_t limit = 4 * Items.size() + 4096;
    if (item.Id >= 0 && size_t(item.Id) < limit) {
        if (size_t(item.Id) >= dense.size())
            dense.resize(std::min(limit, std::max(size_t(item.Id) + 1, 2 * dense.size())), -1);
        dense[size_t(item.Id)] = index;
    } else {
        m_sparse.insert(itemKey(item.Kind, item.Id), index);
    }
    return index;
}

QString ItemLabel(const TWalkItem &item)
{
    // Blank texts count as missing. With neither cipher nor name the label falls back to the table
    // name and the id, such as "... id 7", so an error message can still point to the row.
    const QString cipher = item.Cipher.trimmed();
    const QString named = item.Named.trimmed();
    if (cipher.isEmpty() && named.isEmpty())
        return Schema::TableName(item.Kind) + QStringLiteral(" id ") + QString::number(item.Id);
    return cipher.isEmpty() ? named : named.isEmpty() ? cipher : cipher + u' ' + named;
}

namespace {

// The units below item 0 of a graph, level by level through CE_CE_tree
// (below a product owner, its Izdelie_CE_tree), only units that exist, each
// read once; their links to one another in link-id order. Returns the units
// read, item 0 first.
// The link rows of CE_CE_tree (without the self-links) by parent and link
// id, with the ids of the units that exist: the unit links of a walk that
// reaches most units, read in two statements instead of by batches.
struct TWholeUnitLinks
{
    std::vector<TLinkRow> Rows;
    std::vector<int> Units; // sorted

    static TWholeUnitLinks Read(TODBCConnection &connection, TStructureGraph &graph, const TWalkControl &control)
    {
        TWholeUnitLinks whole;
        const QString table = Schema::LinkTableName(TItemKind::CE, TItemKind::CE);
        graph.Queries += 2;
        ForEachWalkRow(connection, QStringLiteral("SELECT id, id_parent, id_child, num FROM ") + table, control,
                       [&](const TODBCStatement &s) {
                           const TLinkRow row = readLinkRow(s);
                           if (row.Parent != row.Child)
                               whole.Rows.push_back(row);
                       });
        ForEachWalkRow(connection, QStringLiteral("SELECT id FROM ") + Schema::TableName(TItemKind::CE), control,
                       [&](const TODBCStatement &s) { whole.Units.push_back(FieldInteger(*s.Fields(0))); });
        std::sort(whole.Rows.begin(), whole.Rows.end(), [](const TLinkRow &a, const TLinkRow &b) {
            return a.Parent != b.Parent ? a.Parent < b.Parent : a.LinkId < b.LinkId;
        });
        std::sort(whole.Units.begin(), whole.Units.end());
        return whole;
    }
    bool Exists(int unit) const { return std::binary_search(Units.begin(), Units.end(), unit); }
    // The rows held by one unit.
    std::pair<std::vector<TLinkRow>::const_iterator, std::vector<TLinkRow>::const_iterator> Below(int unit) const
    {
        const auto first = std::lower_bound(Rows.begin(), Rows.end(), unit,
                                            [](const TLinkRow &row, int parent) { return row.Parent < parent; });
        auto last = first;
        while (last != Rows.end() && last->Parent == unit)
            ++last;
        return {first, last};
    }
};

// The units below item 0 of a graph, level by level through CE_CE_tree
// (below a product owner, its Izdelie_CE_tree), only units that exist, each
// read once; their links to one another in link-id order. Levels are read by
// batches of units until the units reached are most of the table's; then
// the rest of the walk runs over CE_CE_tree read whole. Returns the units
// read, item 0 first.
std::vector<int> readUnitsBelow(TODBCConnection &connection, TStructureGraph &graph, const TWalkControl &control)
{
    std::vector<int> units;
    std::vector<int> level{0}; // indexes of the units whose links are read next
    std::optional<TWholeUnitLinks> whole;
    std::optional<qint64> unitCount;
    while (!level.empty()) {
        const TItemKind parentKind = graph.Items[size_t(level.front())].Kind; // one kind per level
        std::vector<int> next;
        const size_t reached = graph.Items.size() - 1;
        if (!whole && parentKind == TItemKind::CE
            && readWhole(connection, graph, Schema::TableName(TItemKind::CE), reached, control, unitCount))
            whole = TWholeUnitLinks::Read(connection, graph, control);
        if (whole) {
            CheckWalkStop(control);
            for (int parent : level) {
                const auto [first, last] = whole->Below(graph.Items[size_t(parent)].Id);
                for (auto row = first; row != last; ++row) {
                    if (!whole->Exists(row->Child))
                        continue;
                    bool added = false;
                    const int child = graph.Add({TItemKind::CE, row->Child, {}, {}, {}}, &added);
                    graph.Links[size_t(parent)].push_back({row->LinkId, child, row->Num});
                    if (added)
                        next.push_back(child);
                }
            }
            graph.UnitsRead += int(level.size());
            reportProgress(control, graph);
        } else {
            std::vector<int> ids;
            ids.reserve(level.size());
            for (int index : level)
                ids.push_back(graph.Items[size_t(index)].Id);
            for (size_t from = 0; from < ids.size(); from += kWalkBatch) {
                CheckWalkStop(control);
                const size_t to = std::min(ids.size(), from + size_t(kWalkBatch));
                const QString sql = linkRows(Schema::LinkTableName(parentKind, TItemKind::CE),
                                             Schema::TableName(TItemKind::CE), true, WalkIdList(ids, from, to));
                ++graph.Queries;
                ForEachWalkRow(connection, sql, control, [&](const TODBCStatement &s) {
                    const TLinkRow row = readLinkRow(s);
                    bool added = false;
                    const int child = graph.Add({TItemKind::CE, row.Child, {}, {}, {}}, &added);
                    graph.Links[size_t(graph.Find(parentKind, row.Parent))].push_back({row.LinkId, child, row.Num});
                    if (added)
                        next.push_back(child);
                });
                graph.UnitsRead += int(to - from);
                reportProgress(control, graph);
            }
        }
        units.insert(units.end(), level.begin(), level.end());
        level = std::move(next);
    }
    std::vector<std::pair<int, size_t>> first;
    for (int unit : units)
        first.push_back({unit, 0});
    orderNewLinks(graph, first);
    return units;
}

} // namespace

TStructureGraph ReadStructureBelow(TODBCConnection &connection, TItemKind ownerKind, int ownerId,
                                   const QList<TItemKind> &childKinds, const TWalkControl &control)
{
    TStructureGraph graph;
    CheckWalkStop(control);
    if (!Schema::IsParentKind(ownerKind) || !readFirstItem(connection, graph, ownerKind, ownerId, control))
        return graph;
    QList<TItemKind> kinds{TItemKind::CE};
    for (TItemKind kind : childKinds)
        if (!kinds.contains(kind) && kind != TItemKind::Izdelie)
            kinds.append(kind);
    const std::vector<int> units = readUnitsBelow(connection, graph, control);
    std::vector<std::pair<int, size_t>> first;
    for (int unit : units)
        first.push_back({unit, 0});

    // Then the parts of each kind below every unit reached: by batches of
    // units, or, when the units are most of the table's, by reading the link
    // table whole and keeping the rows of those units.
    const auto addPart = [&](TItemKind kind, TItemKind parentKind, const TLinkRow &row) {
        const int parent = graph.Find(parentKind, row.Parent);
        if (parent < 0)
            return;
        const int child = graph.Add({kind, row.Child, {}, {}, {}}); // may move the lists
        graph.Links[size_t(parent)].push_back({row.LinkId, child, row.Num});
    };
    const bool wide = kinds.size() > 1
                      && readWhole(connection, graph, Schema::TableName(TItemKind::CE), units.size(), control);
    for (TItemKind kind : kinds.mid(1)) {
        for (auto &[unit, from] : first)
            from = graph.Links[size_t(unit)].size();
        for (TItemKind parentKind : Schema::ParentKinds()) {
            std::vector<int> ids;
            for (int unit : units)
                if (graph.Items[size_t(unit)].Kind == parentKind)
                    ids.push_back(graph.Items[size_t(unit)].Id);
            if (ids.empty())
                continue;
            const QString linkTable = Schema::LinkTableName(parentKind, kind);
            const auto add = [&](const TODBCStatement &s) { addPart(kind, parentKind, readLinkRow(s)); };
            CheckWalkStop(control);
            if (wide && parentKind == TItemKind::CE) {
                ++graph.Queries;
                ForEachWalkRow(connection, QStringLiteral("SELECT id, id_parent, id_child, num FROM ") + linkTable,
                               control, add);
                continue;
            }
            for (size_t from = 0; from < ids.size(); from += kWalkBatch) {
                CheckWalkStop(control);
                ++graph.Queries;
                ForEachWalkRow(connection,
                               linkRows(linkTable, {}, true, WalkIdList(ids, from, std::min(ids.size(), from + kWalkBatch))),
                               control, add);
            }
        }
        orderNewLinks(graph, first);
    }
    readTexts(connection, graph, control);
    return graph;
}

TStructureGraph ReadStructureToPart(TODBCConnection &connection, TItemKind ownerKind, int ownerId, TItemKind partKind,
                                    int partId, const TWalkControl &control)
{
    TStructureGraph graph;
    CheckWalkStop(control);
    if (!Schema::IsParentKind(ownerKind) || !readFirstItem(connection, graph, ownerKind, ownerId, control))
        return graph;
    const std::vector<int> units = readUnitsBelow(connection, graph, control);
    if (Schema::IsParentKind(partKind))
        return graph;
    // The part's own link rows, from every kind of unit read, kept where the
    // unit is in the graph; none when the part does not exist.
    for (TItemKind parentKind : Schema::ParentKinds()) {
        const bool held = std::any_of(units.begin(), units.end(),
                                      [&](int unit) { return graph.Items[size_t(unit)].Kind == parentKind; });
        const QString linkTable = Schema::LinkTableName(parentKind, partKind);
        if (!held || linkTable.isEmpty())
            continue;
        CheckWalkStop(control);
        ++graph.Queries;
        int child = -1;
        const QString sql = QStringLiteral("SELECT T.id, T.id_parent, T.id_child, T.num FROM ") + linkTable
                            + QStringLiteral(" T, ") + Schema::TableName(partKind) + QStringLiteral(" L WHERE T.id_child = ")
                            + QString::number(partId) + QStringLiteral(" AND L.id = T.id_child");
        ForEachWalkRow(connection, sql, control, [&](const TODBCStatement &s) {
                           const TLinkRow row = readLinkRow(s);
                           const int parent = graph.Find(parentKind, row.Parent);
                           if (parent < 0)
                               return;
                           if (child < 0)
                               child = graph.Add({partKind, partId, {}, {}, {}});
                           graph.Links[size_t(parent)].push_back({row.LinkId, child, row.Num});
                       });
    }
    return graph;
}

void ReadItemTexts(TODBCConnection &connection, TStructureGraph &graph, const TWalkControl &control)
{
    readTexts(connection, graph, control);
}

TStructureGraph ReadStructureAbove(TODBCConnection &connection, TItemKind partKind, int partId,
                                   const TWalkControl &control)
{
    TStructureGraph graph;
    CheckWalkStop(control);
    if (!readFirstItem(connection, graph, partKind, partId, control) || partKind == TItemKind::Izdelie)
        return graph;
    std::vector<int> level{0};
    while (!level.empty()) {
        const TItemKind childKind = graph.Items[size_t(level.front())].Kind;
        std::vector<int> ids;
        for (int index : level)
            ids.push_back(graph.Items[size_t(index)].Id);
        std::vector<int> next;
        for (size_t from = 0; from < ids.size(); from += kWalkBatch) {
            const size_t to = std::min(ids.size(), from + size_t(kWalkBatch));
            const QString list = WalkIdList(ids, from, to);
            for (TItemKind parentKind : Schema::ParentKinds()) {
                const QString linkTable = Schema::LinkTableName(parentKind, childKind);
                if (linkTable.isEmpty())
                    continue;
                CheckWalkStop(control);
                ++graph.Queries;
                ForEachWalkRow(connection, linkRows(linkTable, Schema::TableName(parentKind), false, list), control,
                               [&](const TODBCStatement &s) {
                                   const TLinkRow row = readLinkRow(s);
                                   const int child = graph.Find(childKind, row.Child);
                                   bool added = false;
                                   const int parent = graph.Add({parentKind, row.Parent, {}, {}, {}}, &added);
                                   graph.Links[size_t(parent)].push_back({row.LinkId, child, row.Num});
                                   if (added && parentKind == TItemKind::CE)
                                       next.push_back(parent);
                               });
            }
            graph.UnitsRead += int(to - from);
            reportProgress(control, graph);
        }
        level = std::move(next);
    }
    readTexts(connection, graph, control);
    return graph;
}

// Reads all link tables row by row and returns the number of rows. The numbers are converted as
// well, so the run includes the cost of fetching the fields. An empty control is passed, so the
// caller has no way to stop it.
qint64 ReadEveryLinkRow(TODBCConnection &connection)
{
    qint64 rows = 0;
    qint64 sum = 0;
    for (const QString &table : Schema::LinkTableNames()) {
        ForEachWalkRow(connection, QStringLiteral("SELECT id, id_parent, id_child, num FROM ") + table, {},
                   [&](const TODBCStatement &s) {
                       ++rows;
                       sum += FieldInteger(*s.Fields(1)) + FieldInteger(*s.Fields(2)) + FieldInteger(*s.Fields(3));
                   });
    }
    return sum == -1 ? -1 : rows; // the sum keeps the reads from being dropped
}
