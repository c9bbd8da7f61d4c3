#include "structuregraph.h"

#include "walkrows_p.h"

#include "model/fieldvalue.h"

#include "db/odbcstatement.h"

#include <algorithm>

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
        if (graph.Items.empty())
            readText(graph.Items[size_t(graph.Add({kind, id, {}, {}, {}}))], s);
    });
    graph.OwnerFound = !graph.Items.empty();
    return graph.OwnerFound;
}

// Whether a set of `wanted` rows of a table is read faster by reading the
// whole table once than by batches of ids: asked only for large sets.
bool readWhole(TODBCConnection &connection, TStructureGraph &graph, const QString &table, size_t wanted,
               const TWalkControl &control)
{
    if (wanted <= size_t(4 * kWalkBatch))
        return false;
    qint64 rows = 0;
    ++graph.Queries;
    ForEachWalkRow(connection, QStringLiteral("SELECT COUNT(*) FROM ") + table, control,
                   [&](const TODBCStatement &s) { rows = FieldInteger(*s.Fields(0)); });
    return qint64(wanted) * 4 > rows;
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
    return m_index.value(itemKey(kind, id), -1);
}

int TStructureGraph::Add(const TWalkItem &item, bool *added)
{
    const quint64 key = itemKey(item.Kind, item.Id);
    const auto found = m_index.constFind(key);
    if (found != m_index.constEnd()) {
        if (added)
            *added = false;
        return *found;
    }
    const int index = int(Items.size());
    Items.push_back(item);
    Links.emplace_back();
    m_index.insert(key, index);
    if (added)
        *added = true;
    return index;
}

QString ItemLabel(const TWalkItem &item)
{
    const QString cipher = item.Cipher.trimmed();
    const QString named = item.Named.trimmed();
    if (cipher.isEmpty() && named.isEmpty())
        return Schema::TableName(item.Kind) + QStringLiteral(" id ") + QString::number(item.Id);
    return cipher.isEmpty() ? named : named.isEmpty() ? cipher : cipher + u' ' + named;
}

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

    // The units first, level by level through CE_CE_tree (below a product
    // owner, its Izdelie_CE_tree), only units that exist.
    std::vector<int> units;
    std::vector<int> level{0}; // indexes of the units whose links are read next
    while (!level.empty()) {
        const TItemKind parentKind = graph.Items[size_t(level.front())].Kind; // one kind per level
        std::vector<int> ids;
        ids.reserve(level.size());
        for (int index : level)
            ids.push_back(graph.Items[size_t(index)].Id);
        std::vector<int> next;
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
        units.insert(units.end(), level.begin(), level.end());
        level = std::move(next);
    }
    std::vector<std::pair<int, size_t>> first;
    for (int unit : units)
        first.push_back({unit, 0});
    orderNewLinks(graph, first);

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
