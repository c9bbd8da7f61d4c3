/*
 * Lets the user pick, add or rename the values of one text column, with widgets that show what
 * m_logic reads and writes. The rows are read when the Initialize message reaches event, and after
 * that adding goes through AddNewValue and renaming through edited. A row carries its key and its
 * last known stored text as item data, and edited compares the cell with that text to see whether
 * there is anything to write. Writes to items made by code raise m_filling, because itemChanged
 * does not tell them from typing.
 */
#include "formreference.h"

#include "cardwidgets.h"
#include "conflictdialog.h"

#include "db/sessionconnection.h"
#include "model/windowmessages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kKeyRole = Qt::UserRole;
// The text a rename starts from; it moves on once a rename succeeds or the other side's text is
// taken.
constexpr int kOldTextRole = Qt::UserRole + 1;

} // namespace

TFormReference::TFormReference(QWidget *parent) : TRForm(parent), m_logic(SessionConnectionString())
{
    setObjectName(QStringLiteral("TFormReference"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    LV = new QTreeWidget(this);
    LV->setObjectName(QStringLiteral("LV"));
    LV->setColumnCount(1);
    LV->setHeaderLabels({QStringLiteral("Наименование")});
    LV->setRootIsDecorated(false);
    LV->setColumnWidth(0, 275);
    LV->setMinimumSize(300, 260);
    // Double click is left out of the triggers because it picks the value through Choose(false).
    LV->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);

    EdNew = new QLineEdit(this);
    EdNew->setObjectName(QStringLiteral("EdNew"));
    AddValue = new QPushButton(QStringLiteral("Добавить"), this);
    AddValue->setObjectName(QStringLiteral("AddValue"));
    AddValue->setToolTip(QStringLiteral("Добавить новое значение в справочник"));
    // EdNew starts empty and textChanged has not fired yet, so the initial state is set by hand.
    AddValue->setEnabled(false);
    // Push buttons in a dialog are auto-default, so with the focus this one would take Enter from
    // ChooseButton.
    AddValue->setAutoDefault(false);
    ChooseButton = new QPushButton(QStringLiteral("Выбрать"), this);
    ChooseButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отказ"), this);
    CancelButton->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LV);
    layout->addWidget(new QLabel(QStringLiteral("Новое значение"), this));
    auto *row = new QHBoxLayout;
    row->addWidget(EdNew);
    row->addWidget(AddValue);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ChooseButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(EdNew, &QLineEdit::textChanged, this, [this](const QString &text) { AddValue->setEnabled(!text.isEmpty()); });
    connect(AddValue, &QPushButton::clicked, this, &TFormReference::AddNewValue);
    connect(ChooseButton, &QPushButton::clicked, this, [this] { Choose(true); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // A click can also deselect the row (Ctrl+click) while it stays the current item; the box is
    // then emptied, which switches AddValue off through textChanged.
    connect(LV, &QTreeWidget::itemClicked, this, [this] {
        const QTreeWidgetItem *item = LV->currentItem();
        EdNew->setText(item && item->isSelected() ? item->text(0) : QString());
    });
    connect(LV, &QTreeWidget::itemDoubleClicked, this, [this] { Choose(false); });
    connect(LV, &QTreeWidget::itemChanged, this, &TFormReference::edited);
    // Comes last, when the widgets and connections that initialise relies on exist.
    SendInitialize(this);
}

TShowDecision TFormReference::ShowMode(const TResultCallback &)
{
    return {true, smModal};
}

qint64 TFormReference::RowKey(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kKeyRole).toLongLong() : 0;
}

bool TFormReference::event(QEvent *event)
{
    // A message event counts as handled whatever its number; other events go on to TRForm.
    if (const TMessageEvent *message = AsMessage(event)) {
        if (message->Msg() == Msg::Initialize)
            initialise();
        return true;
    }
    return TRForm::event(event);
}

QTreeWidgetItem *TFormReference::appendRow(const TReferenceRow &row)
{
    // Setting the data and the flags emits itemChanged, which edited would otherwise take for a
    // rename by the user.
    m_filling = true;
    auto *item = new QTreeWidgetItem(LV, {row.Text});
    item->setData(0, kKeyRole, row.Key);
    item->setData(0, kOldTextRole, row.Text);
    if (TReferenceLogic::CanEdit(row.Key))
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_filling = false;
    return item;
}

QTreeWidgetItem *TFormReference::rowWithKey(qint64 key) const
{
    for (int i = 0; i < LV->topLevelItemCount(); ++i)
        if (RowKey(LV->topLevelItem(i)) == key)
            return LV->topLevelItem(i);
    return nullptr;
}

void TFormReference::initialise()
{
    const TReferenceParams params{StrParam(QStringLiteral("TableName")), StrParam(QStringLiteral("FieldName")),
                                  StrParam(QStringLiteral("IdFieldName")), IntParam(QStringLiteral("Id"))};
    RunReporting(this, [&] {
        m_logic.Open(params);
        for (const TReferenceRow &row : m_logic.ReadAll()) {
            QTreeWidgetItem *item = appendRow(row);
            // An Id of 0 or below preselects nothing.
            if (params.Id > 0 && row.Key == params.Id)
                LV->setCurrentItem(item);
        }
        // Sorting is switched on after the filling, so the rows read are ordered in one go and a
        // row added or renamed later moves to its place by itself.
        LV->sortItems(0, Qt::AscendingOrder);
        LV->setSortingEnabled(true);
        LV->sortByColumn(0, Qt::AscendingOrder);
    });
}

void TFormReference::AddNewValue()
{
    // The button is off for an empty box, but this method is public and can be called without it.
    if (EdNew->text().isEmpty())
        return;
    RunReporting(this, [this] {
        // The rows read back hold the same text stored before as well: those are listed already.
        for (const TReferenceRow &row : m_logic.Add(EdNew->text())) {
            // If Add gives back keys 5 and 9 and the list has 5, row 5 becomes current, then 9 is
            // appended and ends as the current row.
            QTreeWidgetItem *listed = rowWithKey(row.Key);
            LV->setCurrentItem(listed ? listed : appendRow(row));
        }
    });
}

// Writes a cell the user changed, or puts the cell back. Leaving the loop by break means the
// rename succeeded; the other ways out return from inside it.
void TFormReference::edited(QTreeWidgetItem *item)
{
    if (m_filling || !item)
        return;
    const QString old = item->data(0, kOldTextRole).toString();
    const QString text = item->text(0);
    const auto restore = [&] {
        m_filling = true;
        item->setText(0, old);
        m_filling = false;
    };
    if (text.isEmpty()) { // an empty text keeps the old one
        restore();
        return;
    }
    if (text == old)
        return;
    // The text the rename is based on. Say the row was read as "A", someone stored "B" and the
    // user types "C": Rename(key, "A", "C") is refused, and after WriteMine the next round calls
    // Rename(key, "B", "C").
    QString read = old;
    for (;;) {
        try {
            m_logic.Rename(RowKey(item), read, text);
            break;
        } catch (const ERowConflict &refused) {
            const TRowConflict &conflict = refused.Conflict();
            const QString theirs = conflict.Columns.isEmpty() ? read : conflict.Columns.constFirst().Theirs.toString();
            switch (AskConflictChoice(this, conflict)) {
            case TConflictChoice::WriteMine: read = theirs; continue;
            case TConflictChoice::TakeTheirs:
                // Cell and stored text change together, so the next edit is compared with their
                // value.
                m_filling = true;
                item->setText(0, theirs);
                item->setData(0, kOldTextRole, theirs);
                m_filling = false;
                return;
            default: // the value typed stays in the box, still being edited
                // Item data keeps the old text, so committing the reopened editor runs through
                // edited again. EdNew is no child of LV, so the search below cannot return it; a
                // deleted row gets no editor.
                restore();
                if (!conflict.Deleted) {
                    LV->editItem(item, 0);
                    if (auto *box = LV->findChild<QLineEdit *>())
                        box->setText(text);
                }
                return;
            }
        } catch (const std::exception &error) {
            ReportCardError(this, error);
            restore();
            return;
        }
    }
    // Reached after a successful rename; a custom role emits itemChanged too, hence the flag.
    m_filling = true;
    item->setData(0, kOldTextRole, text);
    m_filling = false;
}

void TFormReference::Choose(bool close)
{
    const QTreeWidgetItem *item = LV->currentItem();
    // The current item may be unselected; then no result value is set, though the dialog still
    // closes when asked to.
    if (item && item->isSelected()) {
        const QStringList results = ReferenceResults({item->text(0), RowKey(item)});
        for (int i = 0; i < results.size(); ++i)
            SetResult(i, results.at(i));
    }
    if (close)
        accept();
}
