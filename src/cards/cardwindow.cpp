/*
 * Puts a shared gate between the user's actions and the work of a concrete card. A triggered
 * action, whether from a tool-bar button or from AddCommand, reaches Execute, which checks the
 * action and the record, handles closing and the drawing file itself and passes the rest to the
 * derived class's Run. The derived class fills the actions and box pointers while building; the
 * initialisation message then calls its Initialise.
 */
#include "cardwindow.h"

#include "cardwidgets.h"
#include "kvoedits.h"

#include <QStringList>

#include "model/windowmessages.h"

#include <QAction>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

void TCardWindow::MakeToolBar(QVBoxLayout *layout, const QList<TCardCommandInfo> &commands)
{
    QToolBar *toolBar = MakeCardToolBar(commands, this, m_actions);
    layout->setMenuBar(toolBar);
    // Every button stays visible.
    setMinimumWidth(toolBar->sizeHint().width() + 12);
    // The command is copied into the lambda because info no longer exists when the button is
    // pressed.
    for (const TCardCommandInfo &info : commands)
        connect(m_actions.at(info.Command), &QAction::triggered, this, [this, c = info.Command] { Execute(c); });
}

void TCardWindow::AddCommand(const TCardCommandInfo &info)
{
    auto *action = new QAction(info.Hint, this);
    action->setObjectName(QString::fromLatin1(info.Name));
    action->setToolTip(info.Hint);
    m_actions[info.Command] = action;
    connect(action, &QAction::triggered, this, [this, c = info.Command] { Execute(c); });
}

QAction *TCardWindow::Action(TCardCommand command) const
{
    const auto it = m_actions.find(command);
    return it == m_actions.end() ? nullptr : it->second;
}

void TCardWindow::Execute(TCardCommand command)
{
    if (QAction *action = Action(command); action && !action->isEnabled())
        return;
    // Closing stays possible without a record, so a failed start-up does not trap the user.
    if (!HasRecord() && command != TCardCommand::Exit)
        return;
    switch (command) {
    case TCardCommand::Exit:
        CloseWindow();
        break;
    case TCardCommand::ChooseFileName:
        ChooseDrawingFile(this, FileBox);
        break;
    case TCardCommand::LookPicture:
        ViewDrawing(FileBox);
        break;
    case TCardCommand::AddNew:
    case TCardCommand::Update:
        // A null PagesBox skips the check; otherwise an error from CheckPagesText is reported and
        // Run is not reached.
        if (!PagesBox || RunReporting(this, [this] { CheckPagesText(PagesBox->cleanText()); }))
            Run(command);
        break;
    default:
        Run(command);
        break;
    }
}

void TCardWindow::ChoosePeople(int tag)
{
    const QAction *choose = Action(TCardCommand::ChoosePeople);
    // Label clicks arrive here without passing Execute, so its checks are repeated, and the tag is
    // limited before it indexes PersonBoxes.
    if (!HasRecord() || (choose && !choose->isEnabled()) || tag < 0 || tag >= kSignerCount)
        return;
    RunReporting(this, [this, tag] {
        OpenPeopleChooser(this, Signers().Signer(tag).Value(), [this, tag](const QStringList &results) {
            if (Signers().ApplyPerson(tag, results))
                PersonBoxes[size_t(tag)]->setText(Signers().SignerNames()[size_t(tag)]);
        });
    });
}

void TCardWindow::ShowSignerNames()
{
    for (int tag = 0; tag < kSignerCount; ++tag)
        if (PersonBoxes[size_t(tag)])
            PersonBoxes[size_t(tag)]->setText(Signers().SignerNames()[size_t(tag)]);
}

bool TCardWindow::event(QEvent *event)
{
    if (const TMessageEvent *message = AsMessage(event)) {
        if (message->Msg() == Msg::Initialize)
            Initialise();
        // Other message events are consumed too; the base class never sees them.
        return true;
    }
    return TRForm::event(event);
}
