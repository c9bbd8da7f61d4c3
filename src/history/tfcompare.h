#pragma once

#include "structurecompare.h"

#include "reports/reportwindow.h"

#include <functional>
#include <optional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// "Сравнение структур": a product or an assembly unit as it was (after a
// journal entry, window parameter seq, or as a fixed version, parameter
// version with its id) against the same item now. One tree of the
// differences, every row marked (added, removed, quantity, zone or
// position, texts, something inside), the unchanged branches folded; beside
// it the summary totals that differ (part, before, after, difference); the
// differences saved as CSV.
class TFCompare : public TReportWindow
{
    Q_OBJECT
public:
    explicit TFCompare(QWidget *parent = nullptr);

    const TStructureComparison &Comparison() const { return m_comparison; }
    QTreeWidget *Tree() const { return m_tree; }
    QTreeWidget *Totals() const { return m_totals; }
    QLabel *Heading() const { return m_heading; }
    // The rows of the tree as shown (expanded ones with their children),
    // "  " per level, the columns joined by "|".
    QStringList NodeLines() const;

    // Writes the differences as CSV (as tavrel-cli compare writes them).
    bool SaveCsv(const QString &path);

protected:
    TWalk PrepareWalk() override;
    void Initialise() override;

private:
    void show(const TStructureComparison &comparison, const QString &beforeText);
    void fill(QTreeWidgetItem *item, int unit, int depth);

    std::optional<std::pair<TItemKind, int>> m_owner;
    std::optional<qint64> m_seq;
    std::optional<int> m_version;
    TStructureComparison m_comparison;
    int m_shown = 0; // rows made, against runaway expansion of shared units
    QLabel *m_heading;
    QTreeWidget *m_tree;
    QTreeWidget *m_totals;
};
