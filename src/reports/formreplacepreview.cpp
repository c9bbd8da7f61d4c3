/*
 * Builds the window that shows a finished replace plan and lets the user accept or close it. The
 * constructor does all the work once from the plan passed in: a list with a line for each changed
 * row, a list of totals whose columns come from ReplaceTotalTitles, and the refusal text. It keeps
 * no reference to the plan and writes nothing itself; the caller learns the decision from the
 * dialog result.
 */
#include "formreplacepreview.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QTreeWidget *newList(const QStringList &titles)
{
    auto *list = new QTreeWidget;
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHeaderLabels(titles);
    list->header()->setStretchLastSection(true);
    return list;
}

// Measures the items present at the call, so it has to run after the rows were added.
void fitColumns(QTreeWidget *list)
{
    for (int i = 0; i < list->columnCount(); ++i)
        list->resizeColumnToContents(i);
}

} // namespace

TFormReplacePreview::TFormReplacePreview(const TReplacePlan &plan, QWidget *parent)
    : QDialog(parent), m_lines(newList({QStringLiteral("Узел"), QStringLiteral("Было"), QStringLiteral("Станет")})),
      m_totals(newList(ReplaceTotalTitles(plan))), m_problems(new QLabel), m_write(new QPushButton(QStringLiteral("Записать")))
{
    setWindowTitle(QStringLiteral("Просмотр"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(plan.Remove ? QStringLiteral("Прежняя ДСЕ: %1 — удаляется из узлов:").arg(plan.PartLabel)
                                           : QStringLiteral("Прежняя ДСЕ: %1\nНовая ДСЕ: %2\nЗамена в узлах:")
                                                 .arg(plan.PartLabel, plan.NewLabel));
    heading->setWordWrap(true);
    layout->addWidget(heading);

    QList<QTreeWidgetItem *> lines;
    for (const TReplaceLine &line : plan.Lines)
        lines.append(new QTreeWidgetItem(QStringList{line.Parent, line.Before, line.After}));
    m_lines->addTopLevelItems(lines);
    fitColumns(m_lines);
    layout->addWidget(m_lines, 3);

    layout->addWidget(new QLabel(QStringLiteral("Итоги сводной ведомости в изделиях, которые содержат эти узлы:")));
    QList<QTreeWidgetItem *> totals;
    for (const TReplaceTotal &total : plan.Totals) {
        auto *item = new QTreeWidgetItem(ReplaceTotalTexts(plan, total));
        // Column 0 holds the owner's label and keeps its default alignment; the counts beside it,
        // two for a removal and four for a replacement, are centred.
        for (int column = 1; column < m_totals->columnCount(); ++column)
            item->setTextAlignment(column, Qt::AlignCenter);
        totals.append(item);
    }
    m_totals->addTopLevelItems(totals);
    fitColumns(m_totals);
    // Overrides what newList set: the last column here is a count and stays at its fitted width.
    m_totals->header()->setStretchLastSection(false);
    layout->addWidget(m_totals, 2);

    m_problems->setObjectName(QStringLiteral("Problems"));
    m_problems->setWordWrap(true);
    m_problems->setStyleSheet(QStringLiteral("color: #b00000"));
    m_problems->setText(plan.Refused() ? QStringLiteral("Изменение не будет записано:\n") + plan.ProblemText()
                                       : QString());
    // Hidden when there is nothing to report, so that the empty label takes no room in the layout.
    m_problems->setVisible(plan.Refused());
    layout->addWidget(m_problems);

    auto *buttons = new QDialogButtonBox;
    m_write->setEnabled(!plan.Refused());
    buttons->addButton(m_write, QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(1180, 600);
}
