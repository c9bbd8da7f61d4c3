#pragma once

#include "model/rowconflict.h"

#include <QDialog>

#include <functional>

class QLabel;

// The window of a refused write: who changed (or deleted) the row and when,
// what was read, typed and is there now, and the user's choices
// (rowconflict.h). Tests find its buttons by the names TakeTheirs,
// WriteMine and BackToEditing.
class TConflictDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit TConflictDialog(const TRowConflict &conflict, QWidget *parent = nullptr);
    // The choice made; going back to editing when the window was closed.
    TConflictChoice Choice() const { return m_choice; }

    QLabel *Headline = nullptr;
    QLabel *Details = nullptr;

private:
    TConflictChoice m_choice = TConflictChoice::BackToEditing;
};

// Shows the dialog modally and returns the choice.
TConflictChoice AskConflictChoice(QWidget *parent, const TRowConflict &conflict);

// Runs `save` (a card's, the link card's or the people list's write). When
// it meets a conflict the user chooses: take their values (the record's
// boxes show them; false), write over them (`save` runs again, journalled
// like any write, and may meet a new conflict), or go back to editing
// (false). Any other error is reported as RunReporting does. True when
// saved.
bool RunSaving(QWidget *parent, const std::function<void()> &save);
