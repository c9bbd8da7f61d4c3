/*
 * A dialog that replaces one part by another, or removes it, in the units that contain it. The
 * posted Initialize message fills the two choosers; picking a part reads its rows into m_replace,
 * and picking a new part adds the replacement to it. The widgets hold the user's choices, and
 * Plan() computes a plan from them and m_replace each time it is needed: for the new-quantity
 * column, for the preview and for writing. Write() is the only step that changes the database, and
 * it closes the dialog only on success.
 */
#include "formreplace.h"

#include "formreplacepreview.h"
#include "itemchooser.h"
#include "reportwindow.h"

#include "app/iconset.h"
#include "app/treeimages.h"

#include "model/busycursor.h"
#include "model/izd.h"
#include "model/windowmessages.h"

#include "db/connectionpool.h"
#include "db/odbcerror.h"
#include "db/sessionconnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

const QString kReplaceEverywhereAlias = QStringLiteral("Заменить везде…");
const QString kRemoveEverywhereAlias = QStringLiteral("Удалить везде…");

namespace {

// The order must match the header labels, the column widths and the texts given to each item in
// showRows.
enum TRowColumn { ColKind, ColParent, ColNum, ColZone, ColPosition, ColNew };

const QList<TItemKind> &replaceableKinds()
{
    static const QList<TItemKind> kinds = Schema::ChildKinds();
    return kinds;
}

const QStringList &kindCaptions()
{
    // In the order of Schema::ChildKinds().
    static const QStringList captions{QStringLiteral("СЕ"),       QStringLiteral("Деталь"),
                                      QStringLiteral("Ст. дет"),  QStringLiteral("Материал"),
                                      QStringLiteral("Покупное"), QStringLiteral("Документация")};
    return captions;
}

TItemChooser *newChooser(const QString &filterLabel, const QString &title)
{
    QStringList captions;
    // The caption is found by the kind's place in Schema::ChildKinds(); a kind added there without
    // a caption here gets an empty one, since value() returns a default when the index is out of
    // range.
    for (TItemKind kind : replaceableKinds())
        captions.append(kindCaptions().value(int(Schema::ChildKinds().indexOf(kind))));
    return new TItemChooser(filterLabel, title, replaceableKinds(), captions);
}

QList<TChoiceRow> readChoices(TItemKind kind, const QString &filter)
{
    TPooledConnection connection(cuDontUse);
    if (!connection)
        throw EODBCFatalError(QStringLiteral("Нет соединения с базой данных"));
    return ReadChoiceRows(*connection.get(), kind, filter);
}

template <class Read>
void withConnection(Read read)
{
    // Both locals last for the whole read. The throw for a missing connection ends up in the catch
    // blocks of ReadPart and ReadNewPart, which show it.
    TBusyCursor busy;
    TPooledConnection connection(cuDontUse);
    if (!connection)
        throw EODBCFatalError(QStringLiteral("Нет соединения с базой данных"));
    read(*connection.get());
}

} // namespace

// Returns a reference to the stored function, so a caller can assign another one to take the place
// of the modal exec(). The function must return a dialog code, as Preview() compares it with
// QDialog::Accepted.
std::function<int(TFormReplacePreview &preview)> &TFormReplace::ShowPreview()
{
    static std::function<int(TFormReplacePreview &)> show = [](TFormReplacePreview &preview) { return preview.exec(); };
    return show;
}

TShowDecision TFormReplace::ShowMode(const TResultCallback &)
{
    return {true, smModal};
}

// One form serves both commands, told apart by Alias(). The titles of the first chooser depend on
// m_remove, and members are initialised in the order of their declaration, so m_remove must stay
// declared before m_part.
TFormReplace::TFormReplace(QWidget *parent)
    : TRForm(parent), m_remove(Alias() == kRemoveEverywhereAlias),
      m_part(newChooser(QStringLiteral("Наименование или шифр ДСЕ"),
                        m_remove ? QStringLiteral("Удаляемая ДСЕ") : QStringLiteral("Заменяемая ДСЕ"))),
      m_rows(new QTreeWidget),
      m_with(newChooser(QStringLiteral("Наименование или шифр новой ДСЕ"), QStringLiteral("Новая ДСЕ"))),
      m_factor(new QLineEdit(QStringLiteral("1"))), m_keep(new QCheckBox(QStringLiteral("Сохранить зону и позицию"))),
      m_addToHeld(new QCheckBox(QStringLiteral("Где узел уже содержит новую ДСЕ, сложить количества"))),
      m_reason(new QLineEdit), m_preview(new QPushButton(QStringLiteral("Просмотр"))),
      m_write(new QPushButton(QStringLiteral("Записать")))
{
    if (windowTitle().isEmpty())
        setWindowTitle(m_remove ? kRemoveEverywhereAlias : kReplaceEverywhereAlias);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_part);

    layout->addWidget(new QLabel(QStringLiteral("Узлы, в которые входит ДСЕ (снимите отметку, чтобы не менять):")));
    m_rows->setObjectName(QStringLiteral("Rows"));
    m_rows->setRootIsDecorated(false);
    m_rows->setUniformRowHeights(true);
    m_rows->setHeaderLabels({QStringLiteral("Вид"), QStringLiteral("Узел"), QStringLiteral("Кол-во"),
                             QStringLiteral("Зона"), QStringLiteral("Позиция"),
                             m_remove ? QStringLiteral("Станет") : QStringLiteral("Новое кол-во")});
    const QList<int> widths{180, 420, 70, 70, 70, 110};
    for (int i = 0; i < widths.size(); ++i)
        m_rows->setColumnWidth(i, widths[i]);
    layout->addWidget(m_rows, 1);

    auto *options = new QGridLayout;
    if (!m_remove) {
        layout->addWidget(m_with);
        options->addWidget(new QLabel(QStringLiteral("Множитель количества")), 0, 0);
        m_factor->setObjectName(QStringLiteral("Factor"));
        // Takes one to seven digits, then optionally a point or comma with up to six more: "1,5"
        // and "2." fit, ".5" does not. Zero fits too, and the field can be empty while it is being
        // edited, so the plan receives the text as it stands.
        m_factor->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,7}([.,][0-9]{0,6})?")), m_factor));
        m_factor->setMaximumWidth(120);
        m_factor->setToolTip(QStringLiteral("Новое количество — прежнее, умноженное на множитель и округлённое до целого"));
        options->addWidget(m_factor, 0, 1);
        m_keep->setChecked(true);
        options->addWidget(m_keep, 0, 2);
        options->addWidget(m_addToHeld, 1, 2);
    } else {
        m_with->hide();
        m_factor->hide();
        m_keep->hide();
        m_addToHeld->hide();
    }
    options->addWidget(new QLabel(QStringLiteral("Причина")), 2, 0);
    m_reason->setObjectName(QStringLiteral("Reason"));
    m_reason->setPlaceholderText(QStringLiteral("Обязательно: например, номер извещения об изменении"));
    options->addWidget(m_reason, 2, 1, 1, 2);
    options->setColumnStretch(2, 1);
    layout->addLayout(options);

    auto *buttons = new QDialogButtonBox;
    buttons->addButton(m_preview, QDialogButtonBox::ActionRole);
    buttons->addButton(m_write, QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отказ"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(m_preview, &QPushButton::clicked, this, &TFormReplace::Preview);
    // The button has the accept role, but the box's accepted signal is not connected: a click only
    // runs Write(), so a refused or failed write leaves the dialog open.
    connect(m_write, &QPushButton::clicked, this, &TFormReplace::Write);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_factor, &QLineEdit::textChanged, this, &TFormReplace::showNewQuantities);
    connect(m_keep, &QCheckBox::toggled, this, &TFormReplace::showNewQuantities);
    // The check boxes sit in ColKind, so only a change in that column can alter which rows are
    // chosen.
    connect(m_rows, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *, int column) {
        if (column == ColKind)
            showNewQuantities();
    });
    resize(1000, 660);
    // Posted, not sent, so the first reads run from the event loop after the constructor has
    // returned.
    PostInitialize(this);
}

bool TFormReplace::event(QEvent *event)
{
    // Every window message ends here, and only Initialize has an effect; other events go on to
    // TRForm.
    if (const TMessageEvent *message = AsMessage(event)) {
        if (message->Msg() == Msg::Initialize)
            initialise();
        return true;
    }
    return TRForm::event(event);
}

void TFormReplace::initialise()
{
    const auto onError = [this](const std::exception &error) { showError(error); };
    // The callbacks are set before the first Reload, as that is what needs them to read and to
    // report errors.
    m_part->Read = readChoices;
    m_part->OnReadError = onError;
    m_with->Read = readChoices;
    m_with->OnReadError = onError;
    m_part->OnChanged = [this] { ReadPart(); };
    m_with->OnChanged = [this] { ReadNewPart(); };
    // Opened for a node of the tree: that part, found by its marking.
    const TIzdNode *node = NodeValue() ? &NodeValue()->Item : nullptr;
    const std::optional<TItemKind> kind = node ? Schema::KindFromTableName(node->TableName) : std::nullopt;
    if (kind && replaceableKinds().contains(*kind)) {
        m_part->SetKind(*kind);
        // Standard parts and materials are searched by name, the other kinds by cipher. The filter
        // may match several items, so SelectId then picks the node's own one.
        const bool byName = *kind == TItemKind::Standartes || *kind == TItemKind::Materiales;
        m_part->Filter()->setText(byName ? node->Named : node->Cipher);
        m_part->Reload();
        m_part->SelectId(node->Id);
        // The new part is offered from the same kind at first; the user can still change it.
        m_with->SetKind(*kind);
    } else {
        m_part->Reload();
    }
    if (!m_remove) {
        // No new part until one is picked: the first of the list may well be the part itself.
        m_with->Reload();
        m_with->List()->setCurrentIndex(-1);
        // Called directly, so the replacement is brought into line with the empty choice whether
        // or not the index change raised OnChanged.
        ReadNewPart();
    }
}

void TFormReplace::showError(const std::exception &error)
{
    TReportWindow::ErrorBox()(this, error);
}

void TFormReplace::ReadPart()
{
    const int id = m_part->CurrentId();
    // Emptied before the read, so that a failure or an empty choice leaves no rows of the former
    // part to be written by mistake.
    m_replace = {};
    try {
        if (id > 0)
            withConnection([&](TODBCConnection &connection) {
                m_replace = TReplaceEverywhere::Read(connection, m_part->Kind(), id);
            });
    } catch (const std::exception &error) {
        showError(error);
    }
    showRows();
    // The assignment above also dropped the replacement, so the new part has to be read again for
    // the part now chosen.
    ReadNewPart();
}

void TFormReplace::ReadNewPart()
{
    // Cleared first: with no new part picked, in removal or after a failed read, the plan must not
    // keep the previous replacement.
    m_replace.ClearReplacement();
    const int id = m_with->CurrentId();
    try {
        // The replacement is read into the m_replace that already holds the part, so ReadPart has
        // to come first; without a found part there is nothing to replace.
        if (!m_remove && id > 0 && m_replace.PartFound())
            withConnection([&](TODBCConnection &connection) { m_replace.ReadReplacement(connection, m_with->Kind(), id); });
    } catch (const std::exception &error) {
        showError(error);
    }
    showNewQuantities();
}

void TFormReplace::showRows()
{
    const QSignalBlocker block(m_rows);
    m_rows->clear();
    QList<QTreeWidgetItem *> items;
    // Items are added in the order of Rows(), so the top-level index equals the row index.
    // choice() and showNewQuantities() rely on that; sorting the tree would tie ticks and
    // quantities to the wrong rows.
    for (const TReplaceRow &row : m_replace.Rows()) {
        // A missing zone and a missing or zero position are shown as empty cells. The last text
        // stays empty until showNewQuantities() fills it.
        auto *item = new QTreeWidgetItem(QStringList{
            Schema::RussianName(row.ParentKind), row.ParentLabel(), QString::number(row.Read.Num),
            row.Read.Zone.value_or(QString()),
            row.Read.Position && *row.Read.Position > 0 ? QString::number(*row.Read.Position) : QString(), QString()});
        item->setIcon(ColKind, QIcon(Icons::TreeImage(TreeImages::StateImage(row.ParentKind))));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Each row starts ticked, so reading the part again forgets the ticks the user had
        // removed.
        item->setCheckState(ColKind, Qt::Checked);
        for (int column : {ColNum, ColPosition, ColNew})
            item->setTextAlignment(column, Qt::AlignCenter);
        items.append(item);
    }
    m_rows->addTopLevelItems(items);
    showNewQuantities();
}

TReplaceChoice TFormReplace::choice() const
{
    // The factor and the two options are read in removal as well, where their widgets are hidden
    // but still exist; Remove tells the plan which operation is meant.
    TReplaceChoice c;
    c.Remove = m_remove;
    c.Factor = m_factor->text();
    c.KeepZoneAndPosition = m_keep->isChecked();
    c.AddToHeld = m_addToHeld->isChecked();
    c.Reason = m_reason->text();
    // One flag for each row, in row order: three rows with the second unticked give true, false,
    // true.
    for (int i = 0; i < m_rows->topLevelItemCount(); ++i)
        c.Chosen.append(m_rows->topLevelItem(i)->checkState(ColKind) == Qt::Checked);
    return c;
}

TReplacePlan TFormReplace::Plan() const
{
    // Nothing is cached, so a plan reflects the widgets at the moment of the call and has to be
    // made again after any change to them.
    return m_replace.Plan(choice());
}

void TFormReplace::showNewQuantities()
{
    // setText raises itemChanged, which is kept quiet here. When showRows calls this, signals are
    // already blocked, and the inner blocker restores that state rather than unblocking them.
    const QSignalBlocker block(m_rows);
    const TReplacePlan plan = Plan();
    // Each row first gets a dash, which remains where the plan has no line for it. If row 0 has a
    // line with NewNum 6 and row 1 has none, the column shows 6 and a dash.
    for (int i = 0; i < m_rows->topLevelItemCount(); ++i)
        m_rows->topLevelItem(i)->setText(ColNew, QStringLiteral("—"));
    // A line without NewNum reads as deleted in removal and as a question mark in replacement,
    // where the quantity could not be given. topLevelItem returns null for an index outside the
    // tree, hence the test.
    for (const TReplaceLine &line : plan.Lines)
        if (QTreeWidgetItem *item = m_rows->topLevelItem(line.Row))
            item->setText(ColNew, line.NewNum ? QString::number(*line.NewNum)
                                              : m_remove ? QStringLiteral("удалено") : QStringLiteral("?"));
}

void TFormReplace::Preview()
{
    TFormReplacePreview preview(Plan(), this);
    // Accepting the preview does not write the plan it showed: Write() makes its own from the same
    // widgets and may still ask or refuse.
    if (ShowPreview()(preview) == QDialog::Accepted)
        Write();
}

bool TFormReplace::Write()
{
    TReplacePlan plan = Plan();
    // Units that already hold the new part are offered for adding up before the refusal test,
    // since a yes can remove that obstacle. No is the default answer and ends the write with
    // nothing changed.
    if (plan.OffersAddToHeld() && !m_addToHeld->isChecked()) {
        QStringList held;
        for (const TReplaceProblem &problem : plan.Problems)
            if (problem.Kind == TReplaceProblem::Held)
                held.append(problem.Text);
        const auto answer = QMessageBox::question(
            this, windowTitle(), held.join(u'\n') + QStringLiteral("\n\nСложить количества с уже имеющимися строками?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return false;
        m_addToHeld->setChecked(true);
        // The first plan was made without the option, so it must be replaced after the box is
        // ticked. The tick stays set for later attempts.
        plan = Plan();
    }
    // Tested on the latest plan, so problems other than the one just answered still stop the
    // write.
    if (plan.Refused()) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Ничего не записано:\n") + plan.ProblemText());
        return false;
    }
    try {
        // The cursor object and the writer are both created inside the try: a failed connection is
        // shown like any other error, and unwinding has destroyed the two before the error box
        // opens.
        TBusyCursor busy;
        TLinkRowWriter writer(SessionConnectionString());
        ApplyReplacePlan(writer, plan);
    } catch (const std::exception &error) {
        showError(error);
        // The dialog stays open with its choices, so the user can try again.
        return false;
    }
    done(QDialog::Accepted);
    return true;
}
