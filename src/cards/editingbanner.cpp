/*
 * Holds at most one editing mark, for the item its card shows, and shows the mark's other users as
 * text, read again on the Beaten signal.
 */
#include "editingbanner.h"

#include "model/editingmarks.h"

TEditingBanner::TEditingBanner(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("EditingBanner"));
    setStyleSheet(QStringLiteral("QLabel { background: #fff3c4; color: #4d3b00; border-bottom: 1px solid #e0c869; "
                                 "padding: 4px 9px; }"));
    setTextFormat(Qt::PlainText);
    hide();
}

TEditingBanner::~TEditingBanner() = default;

void TEditingBanner::Follow(const QString &connectionString, const QString &table, qint64 rowId)
{
    if (rowId <= 0 || connectionString.isEmpty()) {
        m_mark.reset();
        Refresh();
        return;
    }
    if (m_mark && m_mark->Table() == table && m_mark->RowId() == rowId)
        return;
    // Released first: plain assignment would build the new mark while the old one still stood.
    m_mark.reset();
    std::shared_ptr<TEditingMarks> marks = TEditingMarks::ForSession(connectionString);
    // ForSession may hand out the same marks again; the unique connection keeps one Refresh per
    // beat.
    connect(marks.get(), &TEditingMarks::Beaten, this, &TEditingBanner::Refresh, Qt::UniqueConnection);
    m_mark = std::make_unique<TEditingMark>(std::move(marks), table, rowId);
    Refresh();
}

void TEditingBanner::Refresh()
{
    const QString text = m_mark ? EditingNotice(m_mark->Others()) : QString();
    setText(text);
    setVisible(!text.isEmpty());
}
