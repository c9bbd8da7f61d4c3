#include "whereused.h"

#include "russianorder.h"
#include "structuregraph.h"
#include "walktotals.h"

#include <algorithm>

const QStringList &WhereUsedColumnTitles()
{
    static const QStringList titles{QStringLiteral("Вид"), QStringLiteral("Обозначение"),
                                    QStringLiteral("Наименование"), QStringLiteral("Количество")};
    return titles;
}

QString WhereUsedKindText(TItemKind kind)
{
    return kind == TItemKind::Izdelie ? QStringLiteral("Изделие") : QStringLiteral("Сборочная единица");
}

QStringList WhereUsedRowTexts(const TWhereUsedRow &row)
{
    return {WhereUsedKindText(row.Kind), row.Cipher, row.Named, QString::number(row.Quantity)};
}

TWhereUsed FindWhereUsed(TODBCConnection &connection, TItemKind partKind, int partId, const TWalkControl &control)
{
    const TStructureGraph graph = ReadStructureAbove(connection, partKind, partId, control);
    TWhereUsed result;
    result.PartKind = partKind;
    result.PartId = partId;
    result.PartFound = graph.OwnerFound;
    result.UnitsRead = graph.UnitsRead;
    result.Queries = graph.Queries;
    if (!graph.OwnerFound)
        return result;
    result.PartCipher = graph.Items.front().Cipher;
    result.PartNamed = graph.Items.front().Named;
    const std::vector<TPieceCount> totals = TotalsAbove(graph);

    // One parent of every item on the way up, for the paths: one from which
    // a product is reached when there is one.
    std::vector<int> starts;
    for (int i = 1; i < int(graph.Items.size()); ++i)
        starts.push_back(i);
    std::vector<int> parent(graph.Items.size(), -1);
    std::vector<bool> reachesProduct(graph.Items.size(), false);
    for (int unit : UnitOrder(graph, starts)) { // holders before what they hold
        if (graph.Items[size_t(unit)].Kind == TItemKind::Izdelie)
            reachesProduct[size_t(unit)] = true;
        for (const TWalkLink &link : graph.Links[size_t(unit)]) {
            const size_t child = size_t(link.Child);
            if (parent[child] < 0 || (reachesProduct[size_t(unit)] && !reachesProduct[child])) {
                parent[child] = unit;
                reachesProduct[child] = reachesProduct[size_t(unit)];
            }
        }
    }

    for (int index = 1; index < int(graph.Items.size()); ++index) {
        const TWalkItem &item = graph.Items[size_t(index)];
        if (totals[size_t(index)].Overflow())
            throw EQuantityOverflow(graph.Label(index));
        TWhereUsedRow row{item.Kind, item.Id, item.Cipher, item.Named, totals[size_t(index)].Value(), {}};
        for (int up = index; up > 0; up = parent[size_t(up)])
            row.Path.append({Schema::TableName(graph.Items[size_t(up)].Kind), graph.Items[size_t(up)].Id});
        result.Rows.append(row);
    }
    const TRussianOrder russian;
    std::stable_sort(result.Rows.begin(), result.Rows.end(), [&](const TWhereUsedRow &a, const TWhereUsedRow &b) {
        if (a.Kind != b.Kind)
            return a.Kind == TItemKind::Izdelie;
        const int order = russian.Compare(a.Cipher, b.Cipher);
        return order != 0 ? order < 0 : a.Id < b.Id;
    });
    return result;
}
