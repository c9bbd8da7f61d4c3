#pragma once

#include "fixedversion.h"
#include "paststructure.h"

#include "reports/reportwindow.h"

#include <functional>
#include <optional>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QTreeWidget;

// "Структура на момент": the whole structure of a product or an assembly
// unit as it was at a moment, rebuilt from the change journal and shown
// read-only as the tree shows it (every level, with quantity, zone and
// position), or as one of its fixed versions holds it; "Зафиксировать
// версию…" stores the structure as it is now under a name. Opened for a node
// of the tree; the window parameter seq names the journal entry after which
// to show it (the history's line), else the moment typed is taken.
class TFPastStructure : public TReportWindow
{
    Q_OBJECT
public:
    explicit TFPastStructure(QWidget *parent = nullptr);

    QDateTimeEdit *Moment() const { return m_moment; }
    // "На момент", then the versions, newest first.
    QComboBox *Source() const { return m_source; }
    const QList<TFixedVersion> &Versions() const { return m_versions; }
    // Stores the structure now as a version under the name asked for; false
    // (and a message) when refused.
    bool FixVersion();
    // Asks for a version's name; replaceable by tests (empty: cancelled).
    static std::function<QString(QWidget *parent)> &AskVersionName();
    // Opens "Сравнение структур": what is shown against the item now.
    void OpenComparison();
    // "Спецификация…" and "Сводная ведомость…": what is shown printed as the
    // live structure prints, in their previews; false (and a message) when
    // nothing is shown or printing is not available.
    bool PrintSpecification();
    bool PrintSummary();
    // The item shown and what it is: "ИЗД.1 Насос, версия «Выпуск 1»".
    QString ShownText() const;
    QTreeWidget *Tree() const { return m_tree; }
    QLabel *Heading() const { return m_heading; }
    const TPastStructure &Structure() const { return m_structure; }

    // The column texts of every node, depth first, each line indented by
    // two spaces per level (tests, and what the tree shows).
    QStringList NodeLines() const;

protected:
    TWalk PrepareWalk() override;
    void Initialise() override;

private:
    void show(const TPastStructure &structure);
    void readVersions();

    std::optional<std::pair<TItemKind, int>> m_owner;
    std::optional<qint64> m_seq; // from the parameters, until the moment is changed
    TPastStructure m_structure;
    QLabel *m_heading;
    QDateTimeEdit *m_moment;
    QComboBox *m_source;
    QList<TFixedVersion> m_versions;
    QAction *m_fix;
    QList<QAction *> m_printActions;
    QTreeWidget *m_tree;
};
