/*
 * Carries a card's commands from its buttons and actions through Execute, which stops disabled
 * ones, checks the boxes before a write and hands the rest to Run. After a command, and after
 * initialising, the editing banner is pointed at the item the card now holds. Closing asks about
 * unsaved changes and may itself run a write through Execute. A deletion notice from another
 * session sets m_deletedElsewhere, which ends both further notices and the question about saving.
 */
#include "cardwindow.h"

#include "cardwidgets.h"
#include "editingbanner.h"
#include "kvoedits.h"

#include <QStringList>

#include "app/shellservices.h"
#include "db/sessionconnection.h"
#include "model/windowmessages.h"

#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kUnsavedQuestion = QStringLiteral("Изменения не записаны. Записать их перед закрытием?");

} // namespace

TCardWindow::TCardWindow(QWidget *parent) : TRForm(parent)
{
    OnCloseQuery = [this] { return confirmClose(); };
}

// True lets the window close, false keeps it open.
bool TCardWindow::confirmClose()
{
    // What the card holds of a deleted item can no longer be written.
    if (!HasRecord() || m_deletedElsewhere || !HasUnsavedChanges())
        return true;
    switch (AskCardQuestion(this, windowTitle().trimmed(), kUnsavedQuestion,
                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save)) {
    case QMessageBox::Save:
        // Saving goes through Execute, so the same box checks apply as for the buttons. A stored
        // item is updated; one not yet stored is added.
        Execute(ShowsStoredItem() ? TCardCommand::Update : TCardCommand::AddNew);
        // Execute returns no result, so success is read from the card's state. A refused page
        // count, for example, leaves the changes unsaved and the window open.
        return !HasUnsavedChanges();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

// On "No" the card stays open with m_deletedElsewhere still set, so the question does not come
// back.
void TCardWindow::offerToClose()
{
    const TCardQuestionText question = DeletedInOtherSessionQuestion(windowTitle().trimmed());
    if (AskCardQuestion(this, question.Caption, question.Text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes)
        CloseWindow();
}

// Works in three steps: prepare the texts, ask, remove. When `question` gives nothing, `remove`
// still runs, but unasked and without a status note.
void TCardWindow::DeleteAsking(const std::function<std::optional<TCardQuestionText>()> &question,
                               const std::function<QString()> &status, const std::function<void()> &remove)
{
    std::optional<TCardQuestionText> asked;
    QString said;
    // Both texts are made before the removal, while the card still holds the item they describe.
    // An error in making them is reported and nothing is removed.
    if (!RunReporting(this, [&] {
            asked = question();
            said = status();
        }))
        return;
    // Cancel is the default button, so a stray Enter does not delete.
    if (asked
        && AskCardQuestion(this, asked->Caption, asked->Text, QMessageBox::Ok | QMessageBox::Cancel,
                           QMessageBox::Cancel)
               != QMessageBox::Ok)
        return;
    if (RunReporting(this, remove) && asked)
        TellSaved(said);
}

bool TCardWindow::ConfirmSameCipher(const std::optional<TCardQuestionText> &question)
{
    // No question means no item with the same cipher was found, and the add goes ahead.
    return !question
           || AskCardQuestion(this, question->Caption, question->Text, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No)
                  == QMessageBox::Yes;
}

void TCardWindow::TellSaved(const QString &status)
{
    ShowStatusNote(status);
}

void TCardWindow::MakeToolBar(QVBoxLayout *layout, const QList<TCardCommandInfo> &commands)
{
    // This call fills m_actions, and the at() lookups below rely on it.
    QToolBar *toolBar = MakeCardToolBar(commands, this, m_actions);
    // The menu bar slot puts the tool bar above the layout's contents, outside their margins.
    layout->setMenuBar(toolBar);
    m_editing = new TEditingBanner(this);
    layout->addWidget(m_editing);
    // Every button stays visible.
    setMinimumWidth(toolBar->sizeHint().width() + 12);
    // The command is copied into the lambda because `info` refers to a list element that may be
    // gone when the action fires.
    for (const TCardCommandInfo &info : commands)
        connect(m_actions.at(info.Command), &QAction::triggered, this, [this, c = info.Command] { Execute(c); });
}

// Gives a command an action without a tool button. It goes into the same map, so Execute honours
// its enabled state too.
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
    // find adds no null entry for a command the card lacks, as operator[] would.
    const auto it = m_actions.find(command);
    return it == m_actions.end() ? nullptr : it->second;
}

void TCardWindow::Execute(TCardCommand command)
{
    // confirmClose calls this directly, past the action, so the enabled state is checked here as
    // well. A command without an action passes.
    if (QAction *action = Action(command); action && !action->isEnabled())
        return;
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
    case TCardCommand::ChoosePeople:
        ChoosePeople(ChosenSignerTag());
        break;
    case TCardCommand::AddNew:
    case TCardCommand::Update:
        // A refused value throws inside RunReporting, is shown to the user, and Run is not
        // reached. Cards without a pages or date box skip that check.
        if (RunReporting(this, [this] {
                if (PagesBox)
                    CheckPagesText(PagesBox->cleanText());
                if (DateBox)
                    CheckDateText(DateBox->text(), DateBox->IsValidDate());
            }))
            Run(command);
        break;
    // Delete and ChangeBloom come here and need no box checks.
    default:
        Run(command);
        break;
    }
    // A write can change which item the card holds, for example when an add gives it a new id.
    followEditedItem();
}

void TCardWindow::followEditedItem()
{
    // The banner exists only after MakeToolBar.
    if (!m_editing || !HasRecord())
        return;
    const auto [table, id] = EditedItem();
    m_editing->Follow(SessionConnectionString(), table, id);
}

int TCardWindow::ChosenSignerTag() const
{
    // focusWidget() still names the signer box after a click on a button that takes no focus. With
    // no signer box focused, the signer chosen last is used.
    for (int tag = 0; tag < kSignerCount; ++tag)
        if (PersonBoxes[size_t(tag)] && PersonBoxes[size_t(tag)] == focusWidget())
            return tag;
    return m_signerTag;
}

void TCardWindow::ChoosePeople(int tag)
{
    const QAction *choose = Action(TCardCommand::ChoosePeople);
    // Repeats Execute's gates for callers that come here directly; the range test keeps the array
    // index within 0 to 3.
    if (!HasRecord() || (choose && !choose->isEnabled()) || tag < 0 || tag >= kSignerCount)
        return;
    m_signerTag = tag;
    RunReporting(this, [this, tag] {
        OpenPeopleChooser(this, Signers().Signer(tag).Value(), [this, tag](const QStringList &results) {
            if (Signers().ApplyPerson(tag, results))
                PersonBoxes[size_t(tag)]->setText(Signers().SignerNames()[size_t(tag)]);
        });
    });
}

void TCardWindow::ShowSignerNames()
{
    // Signers() is asked only for boxes that exist, so a card without signer boxes can call this
    // too.
    for (int tag = 0; tag < kSignerCount; ++tag)
        if (PersonBoxes[size_t(tag)])
            PersonBoxes[size_t(tag)]->setText(Signers().SignerNames()[size_t(tag)]);
}

bool TCardWindow::event(QEvent *event)
{
    if (const TMessageEvent *message = AsMessage(event)) {
        if (message->Msg() == Msg::Initialize) {
            Initialise();
            // Comes after Initialise, when the card knows its item.
            followEditedItem();
        } else if (HasRecord() && !m_deletedElsewhere) {
            const auto [table, id] = EditedItem();
            if (DeletedInOtherSession(message->Msg(), message->WParam(), message->LParam(), table, id)) {
                // Set before the question is queued, so a second notice cannot queue another.
                m_deletedElsewhere = true;
                // Asked once the notification has gone round all windows.
                QMetaObject::invokeMethod(this, &TCardWindow::offerToClose, Qt::QueuedConnection);
            }
        }
        // Messages end here, whether or not the card acted on them; the base class sees only other
        // events.
        return true;
    }
    return TRForm::event(event);
}
