#include "fcarditem.h"

#include "cardwidgets.h"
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

TFCardItem::TFCardItem(TItemKind kind, QWidget *parent) : TRForm(parent), m_logic(ItemCard(kind), Alias())
{
    setObjectName(ItemCard(kind).ClassName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    QToolBar *toolBar = MakeCardToolBar(ItemCardCommands(m_logic.Card()), this, m_actions);
    layout->setMenuBar(toolBar);
    // Every button stays visible: the card is never narrower than its tool bar.
    setMinimumWidth(toolBar->sizeHint().width() + 12);
    for (const auto &[command, action] : m_actions)
        connect(action, &QAction::triggered, this, [this, command = command] { Execute(command); });
    if (m_logic.Card().Full)
        buildFull(layout);
    else
        buildShort(layout);
    SendInitialize(this);
}

TFCardItem::~TFCardItem() = default;

void TFCardItem::buildShort(QVBoxLayout *layout)
{
    auto *form = new QFormLayout;
    form->setContentsMargins(9, 6, 9, 0);
    Edit2 = textBox(this, QStringLiteral("Edit2"));
    form->addRow(QStringLiteral("Обозначение"), Edit2);
    if (m_logic.Card().NameBox) {
        Edit1 = textBox(this, QStringLiteral("Edit1"));
        form->addRow(QStringLiteral("Наименование "), Edit1);
    }
    layout->addLayout(form);
    layout->addStretch();
}

void TFCardItem::buildFull(QVBoxLayout *layout)
{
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
        connect(label, &TClickLabel::clicked, this, &TFCardItem::ChoosePeople);
    form->addRow(signers.Group);

    DateEdit1 = new TKVODateEdit(page);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    dseFormat = new TKVOLineEdit(page);
    dseFormat->setObjectName(QStringLiteral("dseFormat"));
    dseFormat->setMaximumWidth(80);
    SpinPages = new TKVOSpinBox(0, 99999, page);
    SpinPages->setObjectName(QStringLiteral("SpinPages"));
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
    form->addRow(FileNameLabel, edFileName);
    connect(FileNameLabel, &TClickLabel::clicked, this, [this] { Execute(TCardCommand::ChooseFileName); });

    if (Tabs) {
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->addLayout(form);
        pageLayout->addStretch();
        auto *blank = new QWidget;
        auto *blankForm = new QFormLayout(blank);
        Edit3 = new QLineEdit(blank);
        Edit3->setObjectName(QStringLiteral("Edit3"));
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

    if (m_logic.Card().Kind == TItemKind::Izdelie) {
        Action(TCardCommand::LookPicture)->setEnabled(false);
        connect(edFileName, &QLineEdit::textChanged, this,
                [this](const QString &text) { Action(TCardCommand::LookPicture)->setEnabled(!text.isEmpty()); });
    }
}

QAction *TFCardItem::Action(TCardCommand command) const
{
    const auto it = m_actions.find(command);
    return it == m_actions.end() ? nullptr : it->second;
}

bool TFCardItem::event(QEvent *event)
{
    if (const TMessageEvent *message = AsMessage(event)) {
        if (message->Msg() == Msg::Initialize)
            initialise();
        return true;
    }
    return TRForm::event(event);
}

void TFCardItem::showEvent(QShowEvent *event)
{
    TRForm::showEvent(event);
    // The standard part card opens in the top left corner of the child-window area.
    if (!m_placed && m_logic.Card().Kind == TItemKind::Standartes)
        if (QMdiSubWindow *frame = SubWindow())
            frame->move(0, 0);
    m_placed = true;
}

void TFCardItem::initialise()
{
    run([this] {
        m_logic.MakeRecord(SessionConnectionString());
        bind();
        m_logic.Load(IntParam(QStringLiteral("id_item")));
        showSignerNames();
    });
}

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
        record.named.Bind(Edit2);
    }
}

void TFCardItem::showSignerNames()
{
    if (!m_logic.Card().Full)
        return;
    for (int tag = 0; tag < kSignerCount; ++tag)
        PersonBoxes[size_t(tag)]->setText(m_logic.SignerNames()[size_t(tag)]);
}

void TFCardItem::run(const std::function<void()> &work)
{
    RunReporting(this, work);
}

void TFCardItem::Execute(TCardCommand command)
{
    if (QAction *action = Action(command); action && !action->isEnabled())
        return;
    if (!m_logic.HasRecord() && command != TCardCommand::Exit)
        return;
    switch (command) {
    case TCardCommand::AddNew:
        run([this] { m_logic.AddNew(); });
        break;
    case TCardCommand::Update:
        run([this] { m_logic.Update(); });
        break;
    case TCardCommand::Delete:
        run([this] { m_logic.Delete(); });
        break;
    case TCardCommand::Exit:
        CloseWindow();
        break;
    case TCardCommand::ChoosePeople:
        break; // only a click on a signer's label chooses
    case TCardCommand::ChooseFileName:
        chooseFileName();
        break;
    case TCardCommand::LookPicture:
        lookThroughPicture();
        break;
    case TCardCommand::ChangeBloom:
        changeBloom();
        break;
    }
}

void TFCardItem::ChoosePeople(int tag)
{
    if (!m_logic.HasRecord() || tag < 0 || tag >= kSignerCount)
        return;
    run([this, tag] {
        OpenPeopleChooser(this, m_logic.Signer(tag).Value(), [this, tag](const QStringList &results) {
            if (m_logic.ApplyPerson(tag, results))
                PersonBoxes[size_t(tag)]->setText(m_logic.SignerNames()[size_t(tag)]);
        });
    });
}

void TFCardItem::chooseFileName()
{
    ChooseDrawingFile(this, edFileName);
}

void TFCardItem::lookThroughPicture()
{
    ViewDrawing(edFileName);
}

void TFCardItem::changeBloom()
{
    if (!Edit3)
        return;
    run([this] {
        const TFormParams params = BlankTypeParams();
        OpenTavrelForm(kReferenceAlias, &params, nullptr, [this](const QStringList &results) {
            if (const std::optional<QString> value = FirstResult(results))
                Edit3->setText(*value);
        }, this);
    });
}
