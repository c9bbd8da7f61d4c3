/*
 * Builds the card of one item, in a short or a full form as its TItemCardInfo says, and joins it
 * to the record in m_logic. The constructor makes the tool bar and the boxes and then sends the
 * initialisation message; Initialise() creates the record, binds the boxes and loads the item.
 * Run() gets the commands that Execute() lets through and leaves the writes to the logic. The
 * names Edit1 and Edit2 don't settle what a box holds: bind() does, and it must agree with the
 * build method that ran.
 */
#include "fcarditem.h"

#include "cardwidgets.h"
#include "conflictdialog.h"
#include "kvoedits.h"

#include "app/windowregistry.h"
#include "db/sessionconnection.h"
#include "model/windowmessages.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int kBoxWidth = 380;

TKVOLineEdit *textBox(QWidget *parent, const QString &name)
{
    auto *box = new TKVOLineEdit(parent);
    box->setObjectName(name);
    box->setMinimumWidth(kBoxWidth);
    return box;
}

} // namespace

TFCardItem::TFCardItem(TItemKind kind, QWidget *parent) : TCardWindow(parent), m_logic(ItemCard(kind), Alias())
{
    setObjectName(ItemCard(kind).ClassName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    MakeToolBar(layout, ItemCardCommands(m_logic.Card()));
    // The stored item's history, from the change journal.
    auto *history = new QAction(QStringLiteral("История изменений"), this);
    history->setObjectName(QStringLiteral("ShowHistory"));
    connect(history, &QAction::triggered, this, [this, kind] {
        // This action bypasses Execute() and its checks, so it has its own: without a stored item
        // there is no id whose history could be shown.
        if (!m_logic.ShowsStoredItem())
            return;
        const TFormParams params{NamedParam(QStringLiteral("TableName"), Schema::TableName(kind)),
                                 NamedParam(QStringLiteral("id_item"), int(m_logic.Record().id.SavedValue()))};
        OpenTavrelForm(QStringLiteral("История изменений"), &params, nullptr, {}, this);
    });
    // The cast isn't checked at run time. It relies on MakeToolBar() having set its bar as the
    // layout's menu bar, so it has to come after that call and change along with it.
    static_cast<QToolBar *>(layout->menuBar())->addAction(history);
    if (m_logic.Card().Full)
        buildFull(layout);
    else
        buildShort(layout);
    // Sent last, because Initialise() binds the boxes that the build methods have just made.
    SendInitialize(this);
}

TFCardItem::~TFCardItem() = default;

void TFCardItem::buildShort(QVBoxLayout *layout)
{
    auto *form = new QFormLayout;
    form->setContentsMargins(9, 6, 9, 0);
    Edit2 = textBox(this, QStringLiteral("Edit2"));
    form->addRow(QStringLiteral("Обозначение"), Edit2);
    // Without a name box the card has just Edit2, and bind() then puts the record's name there,
    // not its cipher.
    if (m_logic.Card().NameBox) {
        Edit1 = textBox(this, QStringLiteral("Edit1"));
        form->addRow(QStringLiteral("Наименование "), Edit1);
    }
    layout->addLayout(form);
    layout->addStretch();
}

void TFCardItem::buildFull(QVBoxLayout *layout)
{
    // The form's widgets are children of this page. It is the card itself, except for Detailes,
    // where it becomes the first tab and a second tab is added below.
    QWidget *page = this;
    if (m_logic.Card().Kind == TItemKind::Detailes) {
        Tabs = new QTabWidget(this);
        page = new QWidget;
        Tabs->addTab(page, QStringLiteral("Свойства детали"));
        layout->addWidget(Tabs);
    }
    auto *form = new QFormLayout;
    form->setContentsMargins(9, 6, 9, 0);
    Edit2 = textBox(page, QStringLiteral("Edit2"));
    form->addRow(QStringLiteral("Шифр чертежа"), Edit2);
    Edit1 = textBox(page, QStringLiteral("Edit1"));
    form->addRow(QStringLiteral("Наименование "), Edit1);

    const TSignerGroup signers = MakeSignerGroup(page);
    PersonLabels = signers.Labels;
    PersonBoxes = signers.Boxes;
    for (TClickLabel *label : PersonLabels)
        connect(label, &TClickLabel::clicked, this, &TCardWindow::ChoosePeople);
    form->addRow(signers.Group);

    DateEdit1 = new TKVODateEdit(page);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    // The base class checks DateBox and PagesBox before a write. buildShort() sets neither, so a
    // short card has nothing to check there.
    DateBox = DateEdit1;
    dseFormat = new TKVOLineEdit(page);
    dseFormat->setObjectName(QStringLiteral("dseFormat"));
    dseFormat->setMaximumWidth(80);
    SpinPages = new TKVOSpinBox(0, kPagesMax, page);
    SpinPages->setObjectName(QStringLiteral("SpinPages"));
    PagesBox = SpinPages;
    auto *row = new QHBoxLayout;
    row->addWidget(DateEdit1);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Формат"), page));
    row->addWidget(dseFormat);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Листов"), page));
    row->addWidget(SpinPages);
    row->addStretch();
    form->addRow(QStringLiteral("Дата выпуска"), row);

    edDesc = textBox(page, QStringLiteral("edDesc"));
    form->addRow(QStringLiteral("Примечание"), edDesc);
    FileNameLabel = new TClickLabel(QStringLiteral("Путь к файлу с чертежем"), 0, page);
    edFileName = textBox(page, QStringLiteral("edFileName"));
    FileBox = edFileName;
    form->addRow(FileNameLabel, edFileName);
    // Through Execute(), so that the click passes the same checks as a command from the tool bar.
    connect(FileNameLabel, &TClickLabel::clicked, this, [this] { Execute(TCardCommand::ChooseFileName); });

    // Tabs serves as the flag of the tabbed form: there the form goes into the page's own layout,
    // otherwise straight under the tool bar.
    if (Tabs) {
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->addLayout(form);
        pageLayout->addStretch();
        auto *blank = new QWidget;
        auto *blankForm = new QFormLayout(blank);
        Edit3 = new QLineEdit(blank);
        Edit3->setObjectName(QStringLiteral("Edit3"));
        // 380 - 40 = 340 pixels, less than the other boxes, as the button shares this row.
        Edit3->setMinimumWidth(kBoxWidth - 40);
        auto *choose = new QPushButton(QStringLiteral("Тип заготовки"), blank);
        choose->setObjectName(QStringLiteral("ChangeBloomButton"));
        connect(choose, &QPushButton::clicked, this, [this] { Execute(TCardCommand::ChangeBloom); });
        auto *blankRow = new QHBoxLayout;
        blankRow->addWidget(Edit3);
        blankRow->addWidget(choose);
        blankForm->addRow(QStringLiteral("Материал (вещество)"), blankRow);
        Tabs->addTab(blank, QStringLiteral("Заготовка"));
    } else {
        layout->addLayout(form);
        layout->addStretch();
    }

    // For this kind the picture command follows the path: off at first, on while the box has text.
    // The connection is made before Initialise() runs, so a path that loading puts into the box
    // switches the command on too.
    if (m_logic.Card().Kind == TItemKind::Izdelie) {
        Action(TCardCommand::LookPicture)->setEnabled(false);
        connect(edFileName, &QLineEdit::textChanged, this,
                [this](const QString &text) { Action(TCardCommand::LookPicture)->setEnabled(!text.isEmpty()); });
    }
}

void TFCardItem::showEvent(QShowEvent *event)
{
    TCardWindow::showEvent(event);
    // The standard part card opens in the top left corner of the child-window area.
    if (!m_placed && m_logic.Card().Kind == TItemKind::Standartes)
        if (QMdiSubWindow *frame = SubWindow())
            frame->move(0, 0);
    // Set on the first show whatever the kind, so that a later show leaves the window where the
    // user has moved it.
    m_placed = true;
}

void TFCardItem::Initialise()
{
    // The order matters: bind() needs the record, and Load() comes after it so that the values
    // have boxes to appear in. A failing step skips the rest and is reported. A short card has no
    // signer boxes, so their names are left out.
    RunReporting(this, [this] {
        m_logic.MakeRecord(SessionConnectionString());
        bind();
        m_logic.Load(IntParam(QStringLiteral("id_item")));
        if (m_logic.Card().Full)
            ShowSignerNames();
    });
}

// Pairs the fields with the boxes that were built: seven for a full card, cipher and name for a
// short card with a name box, the name alone otherwise. A field bound here needs its box made in
// the matching build method.
void TFCardItem::bind()
{
    TIzdCustom &record = m_logic.Record();
    const TItemCardInfo &card = m_logic.Card();
    if (card.Full) {
        record.cipher.Bind(Edit2);
        record.named.Bind(Edit1);
        record.fdate.Bind(DateEdit1);
        record.format.Bind(dseFormat);
        record.pages.Bind(SpinPages);
        record.description.Bind(edDesc);
        record.FileName.Bind(edFileName);
    } else if (card.NameBox) {
        record.cipher.Bind(Edit2);
        record.named.Bind(Edit1);
    } else {
        // The card's one box holds the name; the cipher stays unbound.
        record.named.Bind(Edit2);
    }
}

void TFCardItem::Run(TCardCommand command)
{
    switch (command) {
    case TCardCommand::AddNew: {
        std::optional<TCardQuestionText> same;
        // The checks run before the question: if one fails, the error is reported and the user
        // isn't asked about a repeated cipher. The question itself stands outside the reported
        // steps.
        if (!RunReporting(this, [&] {
                m_logic.CheckNamed();
                same = m_logic.SameCipher();
            }))
            break;
        // Evaluated left to right: a "no" to the question skips AddNew(), and an error in AddNew()
        // skips the message in the status bar.
        if (ConfirmSameCipher(same) && RunReporting(this, [this] { m_logic.AddNew(); }))
            TellSaved(m_logic.SavedStatus(command));
        break;
    }
    case TCardCommand::Update:
        // An item that isn't stored has id 0 and is passed over. RunSaving() may call the function
        // a second time after a conflict, so the name check and the update stay together in it.
        if (m_logic.Record().id.Value() != 0 && RunSaving(this, [this] {
                m_logic.CheckNamed();
                m_logic.Update();
            }))
            TellSaved(m_logic.SavedStatus(command));
        break;
    case TCardCommand::Delete:
        // Given as functions, so that the deletion waits for the answer to the question.
        DeleteAsking([this] { return m_logic.DeleteQuestion(); },
                     [this] { return m_logic.SavedStatus(TCardCommand::Delete); }, [this] { m_logic.Delete(); });
        break;
    case TCardCommand::ChangeBloom:
        changeBloom();
        break;
    default: // a signer is chosen only by a click on its label
        break;
    }
}

void TFCardItem::changeBloom()
{
    // Edit3 is made only on the tabbed card; on the others there is no box to receive the choice.
    if (!Edit3)
        return;
    RunReporting(this, [this] {
        const TFormParams params = BlankTypeParams();
        // The choice arrives through the callback. When FirstResult() finds no value, Edit3 keeps
        // the text it had.
        OpenTavrelForm(kReferenceAlias, &params, nullptr, [this](const QStringList &results) {
            if (const std::optional<QString> value = FirstResult(results))
                Edit3->setText(*value);
        }, this);
    });
}
