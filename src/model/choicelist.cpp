/*
 * Turns query rows into list entries that each own their id object.
 */
#include "choicelist.h"

void FillChoiceList(TChoiceList &list, const TQueryTable &table, int textColumn, int idColumn)
{
    // Row 0 is skipped, so a one-row table adds nothing.
    for (qsizetype row = 1; row < table.size(); ++row) {
        const QVariantList &values = table.at(row);
        list.push_back({values.value(textColumn).toString(), std::make_unique<TId_item>(values.value(idColumn).toInt())});
    }
}

void ClearChoiceList(TChoiceList &list)
{
    list.clear();
}
