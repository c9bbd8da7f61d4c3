/*
 * Converts a rebuilt structure into the inputs of the live printing code. PastSpecSectionRows
 * lists the owner's direct children by section, AssemblePastSpecification feeds them to
 * AssembleSpecification, and PastSummaryPrint goes through the summary graph instead, which covers
 * the deeper levels.
 */
#include "pastprint.h"

#include <algorithm>

TSpecSectionRows PastSpecSectionRows(const TPastStructure &structure)
{
    TSpecSectionRows sections;
    if (!structure.OwnerFound || structure.Links.empty())
        return sections;
    const TPastItem &owner = structure.Items.front();
    for (const TPastLink &link : structure.Links.front()) {
        const TPastItem &child = structure.Items[size_t(link.Child)];
        const int section = SpecSectionIndex(child.Kind);
        // A negative index means the kind has no section in a specification, so the child is left
        // out.
        if (section < 0)
            continue;
        TSpecListRow row;
        row.Item.Id = child.Id;
        row.Item.TableName = Schema::TableName(child.Kind);
        row.Item.Cipher = child.Cipher();
        row.Item.Named = child.Named();
        row.Item.Format = child.Fields.value(QStringLiteral("format"));
        row.Item.FileName = child.Fields.value(QStringLiteral("filename"));
        row.Item.Description = child.Description();
        row.Item.IdTree = link.LinkId;
        row.Item.IdParent = owner.Id;
        row.Item.IdChild = child.Id;
        row.Item.Num = int(link.Num);
        row.Item.TreeTableName = link.Table;
        row.Zone = link.Zone;
        // Position 0 means none and prints as a blank cell.
        row.Position = link.Position > 0 ? QString::number(link.Position) : QString();
        row.Quantity = QString::number(link.Num);
        sections[size_t(section)].append(row);
    }
    for (QList<TSpecListRow> &rows : sections)
        std::stable_sort(rows.begin(), rows.end(), [](const TSpecListRow &a, const TSpecListRow &b) {
            // A blank position converts to 0, so rows without one come first; the stable sort
            // keeps their link order.
            return a.Position.toInt() < b.Position.toInt();
        });
    return sections;
}

void AssemblePastSpecification(const TPastStructure &structure, TSpecification &spec)
{
    // The owner is read unconditionally, so the structure must hold at least item 0.
    const TPastItem &owner = structure.Items.front();
    AssembleSpecification(owner.Cipher(), owner.Named(), PastSpecSectionRows(structure), spec);
}

TSummaryPrint PastSummaryPrint(const TPastStructure &structure, const QString &ownerText)
{
    TSummaryPrint print;
    // The kind falls back to Izdelie only for a structure without items; an owner that did not
    // exist still gives its kind, with no rows.
    print.OwnerKind = structure.Items.empty() ? TItemKind::Izdelie : structure.Items.front().Kind;
    print.OwnerText = ownerText;
    if (structure.OwnerFound)
        print.Rows = SummaryRows(structure.SummaryGraph());
    return print;
}
