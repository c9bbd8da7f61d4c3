#pragma once

#include "itemhistory.h"

#include "reports/reportwindow.h"

#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QTreeWidget;

// "История изменений": the history of one item, newest first, filtered by
// a period and a user, saved as CSV. Opened for a node of the tree or with
// the window parameters TableName and id_item (the cards, the list of
// lists); for a product or an assembly unit it opens "Структура на
// момент" for the moment of the line chosen.
class TFHistory : public TReportWindow
{
    Q_OBJECT
public:
    explicit TFHistory(QWidget *parent = nullptr);

    const TItemHistory &History() const { return m_history; }
    // The lines shown, after the filter.
    const QList<THistoryRow> &Shown() const { return m_shown; }
    QTreeWidget *List() const { return m_list; }
    QDateEdit *From() const { return m_from; }
    QDateEdit *To() const { return m_to; }
    QComboBox *User() const { return m_user; }
    QLabel *Heading() const { return m_heading; }

    // Writes the lines shown as CSV to the file; false (and a message) when
    // it cannot be written.
    bool SaveCsv(const QString &path);
    // Opens "Структура на момент" at the line's time (the current line
    // when row is -1).
    void OpenStructureAt(int row = -1);

protected:
    TWalk PrepareWalk() override;
    void Initialise() override;

private:
    void show(const TItemHistory &history);
    void applyFilter();

    std::optional<std::pair<TItemKind, int>> m_item;
    TItemHistory m_history;
    QList<THistoryRow> m_shown;
    QLabel *m_heading;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_user;
    QTreeWidget *m_list;
    QAction *m_structure;
};
