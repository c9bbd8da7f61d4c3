#include "structuregraph.h"

#include "walkrows_p.h"

#include "model/fieldvalue.h"

#include "db/odbcstatement.h"

namespace {

quint64 itemKey(TItemKind kind, int id)
{
    return (quint64(kind) << 32) | quint32(id);
}

QString idList(const std::vector<int> &ids, size_t from, size_t to)
{
    QString list;
    list.reserve(int(to - from) * 8);
    for (size_t i = from; i < to; ++i) {
        if (i > from)
            list += u',';
        list += QString::number(ids[i]);
    }
    return list;
}

// The link rows of `linkTable` whose `end` column (id_parent or id_child)
// is among the ids, with the item at the other end read from `itemTable`.
QString linkRows(const QString &linkTable, const QString &itemTable, bool byParent, const QString &ids)
{
    QString sql = QStringLiteral("SELECT T.id, T.id_parent, T.id_child, T.num, L.cipher, L.named, L.description FROM ")
                  + itemTable + QStringLiteral(" L, ") + linkTable + QStringLiteral(" T WHERE T.")
                  + (byParent ? QStringLiteral("id_parent") : QStringLiteral("id_child")) + QStringLiteral(" IN (")
                  + ids + QStringLiteral(") AND L.id = T.") + (byParent ? QStringLiteral("id_child") : QStringLiteral("id_parent"));
    if (linkTable == Schema::LinkTableName(TItemKind::CE, TItemKind::CE))
        sql += QStringLiteral(" AND T.id_parent <> T.id_child");
    return sql + QStringLiteral(" ORDER BY T.") + (byParent ? QStringLiteral("id_parent") : QStringLiteral("id_child"))
           + QStringLiteral(", T.id");
}

struct TLinkRow
{
    int LinkId;
    int Parent;
    int Child;
    qint64 Num;
    TWalkItem Other; // the item at the far end
};

TLinkRow readLinkRow(const TODBCStatement &s, TItemKind otherKind, bool byParent)
{
    TLinkRow row{FieldInteger(*s.Fields(0)), FieldInteger(*s.Fields(1)), FieldInteger(*s.Fields(2)),
                 FieldInteger(*s.Fields(3)), {}};
    row.Other.Kind = otherKind;
    row.Other.Id = byParent ? row.Child : row.Parent;
    row.Other.Cipher = FieldText(*s.Fields(4));
    row.Other.Named = FieldText(*s.Fields(5));
    row.Other.Description = FieldText(*s.Fields(6));
    return row;
}

// Reads item 0 of a graph; false when it does not exist.
bool readFirstItem(TODBCConnection &connection, TStructureGraph &graph, TItemKind kind, int id,
                   const TWalkControl &control)
{
    const QString sql = QStringLiteral("SELECT id, cipher, named, description FROM ") + Schema::TableName(kind)
                        + QStringLiteral(" WHERE id = ") + QString::number(id);
    ++graph.Queries;
    ForEachWalkRow(connection, sql, control, [&](const TODBCStatement &s) {
        if (!graph.Items.empty())
            return;
        graph.Add({kind, id, FieldText(*s.Fields(1)), FieldText(*s.Fields(2)), FieldText(*s.Fields(3))});
    });
    graph.OwnerFound = !graph.Items.empty();
    return graph.OwnerFound;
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

    std::vector<int> level{0}; // indexes of the units whose links are read next
    while (!level.empty()) {
        const TItemKind parentKind = graph.Items[size_t(level.front())].Kind; // one kind per level
        std::vector<int> ids;
        ids.reserve(level.size());
        for (int index : level)
            ids.push_back(graph.Items[size_t(index)].Id);
        std::vector<int> next;
        for (size_t from = 0; from < ids.size(); from += kWalkBatch) {
            const size_t to = std::min(ids.size(), from + size_t(kWalkBatch));
            const QString list = idList(ids, from, to);
            for (TItemKind kind : kinds) {
                CheckWalkStop(control);
                const QString sql = linkRows(Schema::LinkTableName(parentKind, kind), Schema::TableName(kind), true, list);
                ++graph.Queries;
                ForEachWalkRow(connection, sql, control, [&](const TODBCStatement &s) {
                    TLinkRow row = readLinkRow(s, kind, true);
                    const int parent = graph.Find(parentKind, row.Parent);
                    bool added = false;
                    const int child = graph.Add(row.Other, &added);
                    graph.Links[size_t(parent)].push_back({row.LinkId, child, row.Num});
                    if (added && kind == TItemKind::CE)
                        next.push_back(child);
                });
            }
            graph.UnitsRead += int(to - from);
            reportProgress(control, graph);
        }
        level = std::move(next);
    }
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
            const QString list = idList(ids, from, to);
            for (TItemKind parentKind : Schema::ParentKinds()) {
                const QString linkTable = Schema::LinkTableName(parentKind, childKind);
                if (linkTable.isEmpty())
                    continue;
                CheckWalkStop(control);
                ++graph.Queries;
                ForEachWalkRow(connection, linkRows(linkTable, Schema::TableName(parentKind), false, list), control,
                           [&](const TODBCStatement &s) {
                               TLinkRow row = readLinkRow(s, parentKind, false);
                               const int child = graph.Find(childKind, row.Child);
                               bool added = false;
                               const int parent = graph.Add(row.Other, &added);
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
