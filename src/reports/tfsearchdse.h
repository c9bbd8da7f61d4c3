#pragma once

#include "reportwindow.h"
#include "summarystatement.h"

class QTreeWidget;
class TItemChooser;

// "Сводная ведомость": every assembly unit, detail, standard part and
// material below a product or an assembly unit, once, with its total.
class TFSearchDSE : public TReportWindow
{
    Q_OBJECT
public:
    explicit TFSearchDSE(QWidget *parent = nullptr);

    // The start command: "Составить ведомость".
    static QString StartText();

    TItemChooser *Parents() const { return m_parents; }
    QTreeWidget *List() const { return m_list; }
    QAction *PrintAction() const { return m_print; }
    // The statement the list shows (no rows before the first walk and after
    // a change of the owner).
    const TSummaryStatement &Statement() const { return m_statement; }
    // "Печать списка": runs the document component on the template
    // "Список.tpl" with the rows shown (tests put a recorder here).
    std::function<void()> Print;

protected:
    TWalk PrepareWalk() override;
    void Initialise() override;
    void WalkEnded() override;

private:
    void ownerChanged();
    void show(const TSummaryStatement &statement);
    void preparePrinting();

    TItemChooser *m_parents;
    QTreeWidget *m_list;
    QAction *m_print;
    class TDoc *m_doc = nullptr;
    bool m_printable = false; // the template was found
    TSummaryStatement m_statement;
};
