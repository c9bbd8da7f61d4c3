/*
 * Builds the link card's window and joins its boxes to the record kept by TLinkCardLogic. The
 * constructor lays out the widgets and sets the parent, then sends the initialisation message;
 * Initialise() answers it by making the record, binding its fields and loading it, in that order.
 * Commands pass the base class's checks in Execute() and reach Run(), which leaves the writing to
 * the logic and reports success in the status bar. The kind code decides which boxes take part:
 * short link kinds do without format, pages, date, file and signers.
 */
#include "fcardarticle.h"

#include "cardwidgets.h"
#include "conflictdialog.h"
#include "kvoedits.h"

#include "db/sessionconnection.h"
#include "model/windowmessages.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int kBoxWidth = 420;

// The card of the alias; the registry opens this class only under the link card's aliases.
const TLinkCardInfo &cardOf(const QString &alias)
{
    const TLinkCardInfo *card = LinkCardForAlias(alias);
    // An alias that isn't found gets the second entry (the index counts from 0), so the caller has
    // a card to refer to in either case.
    return card ? *card : LinkCards().at(1);
}

QGroupBox *boxGroup(const QString &caption, QWidget *box, QWidget *parent)
{
    auto *group = new QGroupBox(caption, parent);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(box);
    return group;
}

// A template, so that the box keeps its own type and the result can go straight into the matching
// member.
template <class Box>
Box *named(Box *box, const char *name)
{
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

// Alias() can be used in the initialiser list because the base class is complete before m_logic is
// built. There is no record yet, so nothing is bound here.
TFCardArticle::TFCardArticle(QWidget *parent)
    : TCardWindow(parent), m_logic(cardOf(Alias()), Alias()), m_question(this)
{
    setObjectName(QStringLiteral("TFCardArticle"));
    const int kind = m_logic.Card().KindCode;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    MakeToolBar(layout, LinkCardCommands());
    // The signer and file commands have no button: their labels raise them.
    AddCommand(CardCommand(TCardCommand::ChoosePeople));
    AddCommand(CardCommand(TCardCommand::ChooseFileName));

    Tabs = new QTabWidget(this);
    layout->addWidget(Tabs);

    // The page is made without a parent; addTab() below hands it to the tab widget, which then
    // owns it.
    auto *spec = new QWidget;
    auto *specLayout = new QVBoxLayout(spec);
    EditRoot = named(new QLineEdit(spec), "EditRoot");
    EditRoot->setReadOnly(true);
    RootGroup = boxGroup(QStringLiteral("Сборочная единица верхнего уровня"), EditRoot, spec);
    RootGroup->setEnabled(false);
    specLayout->addWidget(RootGroup);
    EditCipher = named(new TKVOLineEdit(spec), "EditCipher");
    EditCipher->setMinimumWidth(kBoxWidth);
    CipherGroup = boxGroup(QStringLiteral("Шифр чертежа"), EditCipher, spec);
    specLayout->addWidget(CipherGroup);
    EditNamed = named(new TKVOLineEdit(spec), "EditNamed");
    NamedGroup = boxGroup(QStringLiteral("Наименование входящего узла"), EditNamed, spec);
    // Kinds 1 and 2 keep the caption given above; the others take theirs from the card's entry.
    if (kind != 1 && kind != 2)
        NamedGroup->setTitle(m_logic.Card().NamedCaption);
    specLayout->addWidget(NamedGroup);

    dseFormat = named(new TKVOLineEdit(spec), "dseFormat");
    dseZone = named(new TKVOLineEdit(spec), "dseZone");
    dsePosition = named(new TKVONumberEdit(9, spec), "dsePosition");
    // The spin box itself holds the quantity between 1 and kCardQuantityMax, so 0 can't be
    // entered.
    SENum = named(new TKVOSpinBox(1, kCardQuantityMax, spec), "SENum");
    auto *link = new QHBoxLayout;
    for (const auto &[caption, box] : {std::pair<QString, QWidget *>{QStringLiteral("Формат"), dseFormat},
                                       {QStringLiteral("Зона"), dseZone},
                                       {QStringLiteral("Позиция"), dsePosition},
                                       {QStringLiteral("Количество"), SENum}}) {
        auto *column = new QVBoxLayout;
        column->addWidget(new QLabel(caption, spec));
        column->addWidget(box);
        link->addLayout(column);
    }
    specLayout->addLayout(link);
    auto *descLabel = new QLabel(QStringLiteral("Примечание"), spec);
    dseDescription = named(new TKVOLineEdit(spec), "dseDescription");
    specLayout->addWidget(descLabel);
    specLayout->addWidget(dseDescription);
    specLayout->addStretch();
    Tabs->addTab(spec, QStringLiteral("Для спецификации"));

    auto *more = new QWidget;
    auto *moreLayout = new QVBoxLayout(more);
    const TSignerGroup signers = MakeSignerGroup(more);
    PersonLabels = signers.Labels;
    // This array belongs to the base class, which looks there for the signer box with the focus.
    PersonBoxes = signers.Boxes;
    for (TClickLabel *label : PersonLabels)
        connect(label, &TClickLabel::clicked, this, &TCardWindow::ChoosePeople);
    moreLayout->addWidget(signers.Group);
    auto *form = new QFormLayout;
    DateEdit1 = named(new TKVODateEdit(more), "DateEdit1");
    form->addRow(QStringLiteral("Дата выпуска"), DateEdit1);
    SpinPages = named(new TKVOSpinBox(0, kPagesMax, more), "SpinPages");
    form->addRow(QStringLiteral("Листов"), SpinPages);
    FileNameLabel = new TClickLabel(QStringLiteral("Путь к файлу с чертежем"), 0, more);
    edFileName = named(new TKVOLineEdit(more), "edFileName");
    FileBox = edFileName;
    form->addRow(FileNameLabel, edFileName);
    // Going through Execute() makes the label obey the action's state: where the command is
    // disabled, a click does nothing.
    connect(FileNameLabel, &TClickLabel::clicked, this, [this] { Execute(TCardCommand::ChooseFileName); });
    moreLayout->addLayout(form);
    moreLayout->addStretch();
    Tabs->addTab(more, QStringLiteral("Дополнительные сведения"));

    if (CipherDisabled(kind))
        CipherGroup->setEnabled(false);
    // A card opened without a node gets a null parent. The parent's text can be shown already now,
    // before the record exists.
    m_logic.SetParent(NodeValue() ? &NodeValue()->Item : nullptr);
    EditRoot->setText(m_logic.ParentText());
    // Sent last, when the widgets that Initialise() binds have been made.
    SendInitialize(this);
}

TFCardArticle::~TFCardArticle() = default;

void TFCardArticle::Initialise()
{
    RunReporting(this, [this] {
        const int kind = m_logic.Card().KindCode;
        // The record has to exist before Record() is used and the boxes are bound. An exception
        // anywhere in this sequence skips the remaining steps and is reported.
        m_logic.MakeRecord(SessionConnectionString(), &m_question);
        TDependent &record = m_logic.Record();
        record.cipher.Bind(EditCipher);
        record.named.Bind(EditNamed);
        record.quantity.Bind(SENum);
        record.position.Bind(dsePosition);
        record.zone.Bind(dseZone);
        record.description.Bind(dseDescription);
        // A short link kind hides the second tab and leaves its boxes unbound. Index 1 is the
        // order of the addTab() calls in the constructor, so a tab inserted before it would change
        // what is hidden. The actions are disabled as well, because the tool bar and Execute()
        // don't depend on the tab.
        if (IsShortLinkKind(kind)) {
            Tabs->setTabVisible(1, false);
            for (TCardCommand command :
                 {TCardCommand::ChoosePeople, TCardCommand::ChooseFileName, TCardCommand::LookPicture})
                Action(command)->setEnabled(false);
            dseFormat->setEnabled(false);
            EditCipher->setEnabled(false);
        } else {
            record.format.Bind(dseFormat);
            record.pages.Bind(SpinPages);
            // Set only where the box is bound, like DateBox below: the base class checks both
            // before a write, and on a short link kind they stay null and have nothing to check.
            PagesBox = SpinPages;
            record.fdate.Bind(DateEdit1);
            DateBox = DateEdit1;
            record.FileName.Bind(edFileName);
        }
        // Outside change mode both ids are 0 and the parameters aren't read, so a new link doesn't
        // pick up the id of a stored one.
        const int idItem = m_logic.ChangeMode() ? IntParam(QStringLiteral("id_item")) : 0;
        const int idTree = m_logic.ChangeMode() ? IntParam(QStringLiteral("id_tree")) : 0;
        // Loading follows the binding, so that the values have boxes to appear in.
        m_logic.Initialise(Params(), idItem, idTree);
        EditRoot->setText(m_logic.ParentText());
        if (!IsShortLinkKind(kind))
            ShowSignerNames();
    });
}

void TFCardArticle::Run(TCardCommand command)
{
    switch (command) {
    // Success takes two things: no exception, and a record id above 0 afterwards. If AddNew()
    // returns normally but the id is still 0, the status bar says nothing. cleanText() gives the
    // quantity without prefix, suffix or outer spaces.
    case TCardCommand::AddNew:
        if (RunReporting(this, [this] {
                m_logic.CheckNamed();
                m_logic.AddNew(SENum->cleanText());
            }) && m_logic.Record().id.Value() > 0)
            TellSaved(m_logic.SavedStatus(command));
        break;
    case TCardCommand::Update:
        // With an id of 0 the condition stops before RunSaving(). After a conflict RunSaving() may
        // call this function again, so its steps must bear being repeated; the name is then
        // checked anew too.
        if (m_logic.Record().id.Value() > 0 && RunSaving(this, [this] {
                m_logic.CheckNamed();
                m_logic.Update(SENum->cleanText());
            }))
            TellSaved(m_logic.SavedStatus(command));
        break;
    case TCardCommand::Delete:
        // The steps are passed as functions, so that the record isn't deleted before the user has
        // answered.
        DeleteAsking([this] { return m_logic.DeleteQuestion(); },
                     [this] { return m_logic.SavedStatus(TCardCommand::Delete); }, [this] { m_logic.Delete(); });
        break;
    // Commands that neither write nor open a dictionary are carried out by Execute() in the base
    // class.
    default:
        break;
    }
}
