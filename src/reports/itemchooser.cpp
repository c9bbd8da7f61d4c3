/*
 * Fills a drop-down list through a Read function set by the caller and remembers which entry
 * should be selected. Enter in the filter and a click on a kind go through reloadAsked to Reload,
 * which reads, refills the list, lets PickChoice select and then calls OnChanged. m_preferred
 * carries the wanted item from one read to the next. Read and the callbacks have to be set before
 * the first Reload to take part in it.
 */
#include "itemchooser.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TItemChooser::TItemChooser(const QString &filterLabel, const QString &groupTitle, const QList<TItemKind> &kinds,
                           const QStringList &kindCaptions, QWidget *parent)
    : QWidget(parent), m_kindList(kinds), m_filter(new QLineEdit), m_list(new QComboBox), m_kinds(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(filterLabel));
    m_filter->setPlaceholderText(QStringLiteral("Фильтр"));
    m_filter->setToolTip(QStringLiteral("Фильтр"));
    filterRow->addWidget(m_filter, 1);
    layout->addLayout(filterRow);

    auto *group = new QGroupBox(groupTitle);
    auto *groupLayout = new QVBoxLayout(group);
    m_list->setMinimumContentsLength(40);
    m_list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    groupLayout->addWidget(m_list);
    auto *kindRow = new QHBoxLayout;
    for (int i = 0; i < kinds.size(); ++i) {
        auto *button = new QRadioButton(kindCaptions.value(i));
        m_kinds->addButton(button, i);
        kindRow->addWidget(button);
    }
    kindRow->addStretch(1);
    groupLayout->addLayout(kindRow);
    layout->addWidget(group);
    // setChecked does not emit idClicked, so neither this line nor SetKind reads the list; the
    // caller has to run Reload.
    if (!kinds.isEmpty())
        m_kinds->button(0)->setChecked(true);

    connect(m_kinds, &QButtonGroup::idClicked, this, [this] { reloadAsked(); });
    connect(m_filter, &QLineEdit::returnPressed, this, [this] { reloadAsked(); });
    connect(m_list, &QComboBox::activated, this, [this] {
        if (CurrentId() > 0)
            m_preferred = TChoiceItem{Kind(), CurrentId()};
        if (OnChanged)
            OnChanged();
    });
}

void TItemChooser::SetPreferred(TItemKind kind, int id)
{
    m_preferred = TChoiceItem{kind, id};
}

void TItemChooser::reloadAsked()
{
    if (Reload() && m_pick.Ask && isVisible())
        m_list->showPopup();
}

bool TItemChooser::Reload()
{
    QList<TChoiceRow> rows;
    bool ok = true;
    // A failed read ends with an empty list rather than entries of an earlier kind or filter, and
    // OnChanged still runs.
    try {
        if (Read)
            rows = Read(Kind(), m_filter->text());
    } catch (const std::exception &error) {
        ok = false;
        if (OnReadError)
            OnReadError(error);
    }
    m_list->clear();
    for (const TChoiceRow &row : rows)
        m_list->addItem(row.Text, row.Id);
    // The preferred id counts only under its own kind; under another kind 0 is passed instead.
    m_pick = PickChoice(rows, m_filter->text(), m_preferred && m_preferred->Kind == Kind() ? m_preferred->Id : 0);
    m_list->setCurrentIndex(m_pick.Index);
    if (OnChanged)
        OnChanged();
    return ok;
}

TItemKind TItemChooser::Kind() const
{
    // checkedId is -1 when no button is checked; the first kind is then taken.
    return m_kindList.value(qMax(0, m_kinds->checkedId()));
}

void TItemChooser::SetKind(TItemKind kind)
{
    const int index = int(m_kindList.indexOf(kind));
    if (index >= 0)
        m_kinds->button(index)->setChecked(true);
}

int TItemChooser::CurrentId() const
{
    return m_list->currentIndex() < 0 ? 0 : m_list->currentData().toInt();
}

QString TItemChooser::CurrentText() const
{
    return m_list->currentIndex() < 0 ? QString() : m_list->currentText();
}

bool TItemChooser::SelectId(int id)
{
    const int index = m_list->findData(id);
    if (index < 0)
        return false;
    // setCurrentIndex does not emit activated, so the preference and OnChanged are handled here by
    // hand.
    m_list->setCurrentIndex(index);
    m_preferred = TChoiceItem{Kind(), id};
    if (OnChanged)
        OnChanged();
    return true;
}
