#pragma once

#include "cardcommon.h"

#include "app/rform.h"

#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>

class QAction;
class QLineEdit;
class QVBoxLayout;
class TEditingBanner;
class TKVODateEdit;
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
    // "Выбор персоны": the signer whose box has the focus (else the one
    // chosen last, else "Разработчик").
    int ChosenSignerTag() const;

    std::array<QLineEdit *, kSignerCount> PersonBoxes{}; // edAuthor, edAuditor, edChecker, edSupervisor
    QLineEdit *FileBox = nullptr; // edFileName: the drawing's path
    TKVOSpinBox *PagesBox = nullptr; // SpinPages, when bound: checked before a write
    TKVODateEdit *DateBox = nullptr; // DateEdit1, when bound: checked before a write

protected:
    explicit TCardWindow(QWidget *parent);

    // The tool bar of the commands above the layout; the card is never
    // narrower than it.
    void MakeToolBar(QVBoxLayout *layout, const QList<TCardCommandInfo> &commands);
    // A command without a button (raised by a label).
    void AddCommand(const TCardCommandInfo &info);

    virtual bool HasRecord() const = 0;
    // Closing asks while the boxes hold what is not written; "Записать"
    // runs "Изменить" for a stored item and "Добавить" otherwise.
    virtual bool HasUnsavedChanges() = 0;
    virtual bool ShowsStoredItem() const = 0;
    // The item table and id the card shows stored (id 0: none); its mark
    // follows it after the start-up work and after every command.
    virtual std::pair<QString, qint64> EditedItem() const = 0;
    virtual TCardSigners &Signers() = 0;
    // The start-up work, when the initialisation message arrives.
    virtual void Initialise() = 0;
    // The commands that write or open a dictionary; Execute does the rest.
    virtual void Run(TCardCommand command) = 0;

    void ShowSignerNames();
    bool event(QEvent *event) override;

    // "Удалить": asks the question (none when no item is shown), deletes on
    // OK and tells the status bar.
    void DeleteAsking(const std::function<std::optional<TCardQuestionText>()> &question,
                      const std::function<QString()> &status, const std::function<void()> &remove);
    // Asks before a second item with the same cipher is added; true to go on.
    bool ConfirmSameCipher(const std::optional<TCardQuestionText> &question);
    // The main window's status bar says what was written.
    void TellSaved(const QString &status);

private:
    bool confirmClose();
    void followEditedItem();
    // Another program deleted the item shown: says so and offers to close.
    void offerToClose();

    std::map<TCardCommand, QAction *> m_actions;
    int m_signerTag = 0;
    TEditingBanner *m_editing = nullptr;
    bool m_deletedElsewhere = false;
};
