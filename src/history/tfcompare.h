#pragma once

#include "compareprint.h"
#include "noticedialog.h"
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
// differences saved as CSV or printed (preview, printer, PDF) through the
// document generator, and the change notice "Извещение об изменении" made
// from them.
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

    // What the printed comparison shows.
    TComparePrint PrintData() const;
    // "Печать…": the comparison in the document generator's preview.
    bool Print();
    // "Сохранить в PDF…": the printed comparison straight into a file.
    bool SavePdf(const QString &path);
    // "Извещение об изменении…": the notice of the differences shown, with
    // the answers given, in the preview.
    bool ShowNotice(const TNoticeAnswers &answers);

    // The questions the commands ask; replaceable by tests.
    static std::function<std::optional<TNoticeAnswers>(QWidget *parent, const QString &itemText)> &AskNotice();
    static std::function<QString(QWidget *parent, const QString &suggested)> &AskPdfFilePath();

protected:
    TWalk PrepareWalk() override;
    void Initialise() override;

private:
    void show(const TStructureComparison &comparison, const QString &beforeText);
    void fill(QTreeWidgetItem *item, int unit, int depth);
    // Runs the template with the host queries answered by `setup`; false
    // (and a message) when the template is missing or the run fails.
    std::function<void(TDoc &, const QString &)> comparisonSetup() const;
    bool runDocument(const QString &templateName, const std::function<void(TDoc &, const QString &)> &setup,
                     const QString &pdfPath);

    std::optional<std::pair<TItemKind, int>> m_owner;
    std::optional<qint64> m_seq;
    std::optional<int> m_version;
    TStructureComparison m_comparison;
    QString m_beforeText; // the version or moment compared
    QList<QAction *> m_printActions;
    int m_shown = 0; // rows made, against runaway expansion of shared units
    QLabel *m_heading;
    QTreeWidget *m_tree;
    QTreeWidget *m_totals;
};
