#pragma once

#include "replaceeverywhere.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

// "Просмотр" of a replacement or removal, before anything is written: each
// chosen parent with the part's line before and after, the totals of the
// old and the new part in the products above before and after (as the
// summary statement counts them), and what refuses the change. "Записать"
// closes it accepted; it is disabled while the plan is refused.
class TFormReplacePreview : public QDialog
{
    Q_OBJECT
public:
    explicit TFormReplacePreview(const TReplacePlan &plan, QWidget *parent = nullptr);

    QTreeWidget *Lines() const { return m_lines; }
    QTreeWidget *Totals() const { return m_totals; }
    QLabel *Problems() const { return m_problems; }
    QPushButton *WriteButton() const { return m_write; }

private:
    QTreeWidget *m_lines;
    QTreeWidget *m_totals;
    QLabel *m_problems;
    QPushButton *m_write;
};
