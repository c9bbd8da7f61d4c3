#pragma once

#include "cardcommon.h"

#include "app/rform.h"

#include <QStringList>

#include <array>
#include <map>

class QAction;
class QLineEdit;
class QVBoxLayout;
class TKVOSpinBox;

// What the item cards and the link card share as windows: the tool bar of
// their commands, the start-up work on the initialisation message, the
// commands' common checks and the choice of a signer.
class TCardWindow : public TRForm
{
    Q_OBJECT
public:
    QAction *Action(TCardCommand command) const;
    // Runs the command unless its action is disabled or the card has no
    // record yet (only "Выход" works then).
    void Execute(TCardCommand command);
    // A click on a signer's label (tags 0 to 3).
    void ChoosePeople(int tag);

    std::array<QLineEdit *, kSignerCount> PersonBoxes{}; // edAuthor, edAuditor, edChecker, edSupervisor
    QLineEdit *FileBox = nullptr; // edFileName: the drawing's path
    TKVOSpinBox *PagesBox = nullptr; // SpinPages, when bound: checked before a write

protected:
    explicit TCardWindow(QWidget *parent) : TRForm(parent) {}

    // The tool bar of the commands above the layout; the card is never
    // narrower than it.
    void MakeToolBar(QVBoxLayout *layout, const QList<TCardCommandInfo> &commands);
    // A command without a button (raised by a label).
    void AddCommand(const TCardCommandInfo &info);

    virtual bool HasRecord() const = 0;
    virtual TCardSigners &Signers() = 0;
    // The start-up work, when the initialisation message arrives.
    virtual void Initialise() = 0;
    // The commands that write or open a dictionary; Execute does the rest.
    virtual void Run(TCardCommand command) = 0;

    void ShowSignerNames();
    bool event(QEvent *event) override;

private:
    std::map<TCardCommand, QAction *> m_actions;
};
