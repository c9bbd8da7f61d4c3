/*
 * Runs a write and settles it with the user when the row turns out to be changed by somebody else.
 * RunSaving calls the caller's function; on ERowConflict it opens the dialog through
 * AskConflictChoice, and the answer either ends the attempt or sends the loop round again. The
 * dialog takes its texts and its set of buttons from the conflict, and the clicked button leaves
 * its choice in m_choice, which is read once exec() has returned.
 */
#include "conflictdialog.h"

#include "cardwidgets.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const char *buttonName(TConflictChoice choice)
{
    switch (choice) {
    case TConflictChoice::TakeTheirs: return "TakeTheirs";
    case TConflictChoice::WriteMine: return "WriteMine";
    default: return "BackToEditing";
    }
}

} // namespace

TConflictDialog::TConflictDialog(const TRowConflict &conflict, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TConflictDialog"));
    setWindowTitle(ConflictTitle(conflict));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    auto *texts = new QVBoxLayout;
    Headline = new QLabel(ConflictHeadline(conflict), this);
    Headline->setObjectName(QStringLiteral("Headline"));
    Headline->setWordWrap(true);
    texts->addWidget(Headline);
    texts->addSpacing(6);
    const QStringList lines = ConflictLines(conflict);
    Details = new QLabel(lines.join(u'\n'), this);
    Details->setObjectName(QStringLiteral("Details"));
    Details->setWordWrap(true);
    Details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // With no lines to list the label is hidden, so the layout gives it no room.
    Details->setVisible(!lines.isEmpty());
    texts->addWidget(Details);
    top->addLayout(texts, 1);
    layout->addLayout(top);
    layout->addSpacing(6);

    auto *buttons = new QDialogButtonBox(this);
    for (TConflictChoice choice : ConflictChoices(conflict)) {
        // The role decides where the platform places the button; the dialog is closed by the click
        // handler below.
        auto *button = buttons->addButton(ConflictChoiceCaption(choice), choice == TConflictChoice::BackToEditing
                                                                             ? QDialogButtonBox::RejectRole
                                                                             : QDialogButtonBox::AcceptRole);
        button->setObjectName(QString::fromLatin1(buttonName(choice)));
        // The choice is stored before the dialog closes, since the caller reads it afterwards. It
        // is captured by value because the loop variable is gone when the click comes.
        connect(button, &QPushButton::clicked, this, [this, choice] {
            m_choice = choice;
            if (choice == TConflictChoice::BackToEditing)
                reject();
            else
                accept();
        });
        if (choice == TConflictChoice::BackToEditing)
            button->setDefault(true);
    }
    layout->addWidget(buttons);
    setMinimumWidth(620);
}

TConflictChoice AskConflictChoice(QWidget *parent, const TRowConflict &conflict)
{
    TConflictDialog dialog(conflict, parent);
    dialog.exec();
    return dialog.Choice();
}

bool RunSaving(QWidget *parent, const std::function<void()> &save)
{
    for (;;) {
        try {
            save();
            return true;
        } catch (const ERowConflict &refused) {
            // The break after WriteMine leaves just the switch, so the loop calls save again; a
            // row changed once more in between brings the question back with the new conflict.
            switch (AskConflictChoice(parent, refused.Conflict())) {
            case TConflictChoice::TakeTheirs: TakeTheirs(refused.Conflict()); return false;
            case TConflictChoice::WriteMine: WriteMineOverTheirs(refused.Conflict()); break;
            default: return false;
            }
        } catch (const std::exception &error) {
            ReportCardError(parent, error);
            return false;
        }
    }
}
