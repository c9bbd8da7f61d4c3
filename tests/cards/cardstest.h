#pragma once

#include "mainwindowfixture.h"

#include "app/rform.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

// Hears every notification as an extra receiver and logs it as "08dd 12"
// (0x0432 as "0432 CE:2 CE:1 Izdelie:1", or "0432 0").
class TMessageLog : public QObject
{
public:
    QStringList entries;
    // The entries with one of the numbers (as logged, "0957").
    QStringList only(const QStringList &numbers) const;

protected:
    bool event(QEvent *event) override;
};

// A main window on a fresh demo database with the card windows registered
// and the session started; what the cards report is recorded here.
class CardsTest : public MainWindowTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a window by alias as a caller does and returns the window made
    // (null when none appeared).
    template <class Form>
    Form *openForm(const QString &alias, const TFormParams *params = nullptr, const TTreeNodeValue *node = nullptr)
    {
        return qobject_cast<Form *>(openWindow(alias, params, node));
    }
    TRForm *openWindow(const QString &alias, const TFormParams *params, const TTreeNodeValue *node);
    // The child windows open now.
    QList<TRForm *> childForms() const;

    // Runs `act` and answers the first message box it shows with `button`;
    // returns the box's text (empty when none was shown).
    QString answerBox(QMessageBox::StandardButton button, const std::function<void()> &act);
    // Runs `act`, which opens a modal dialog, and hands that dialog to
    // `handle` once it is shown and `ready` says so (a dialog that reads
    // its list lets events through while it reads).
    void withModal(const std::function<void()> &act, const std::function<void(QWidget *dialog)> &handle,
                   const std::function<bool(QWidget *dialog)> &ready = {});

    // Runs `act` and closes every modal window that appears meanwhile
    // beyond the first `expected` ones, which go to `handle`; returns the
    // captions of the unexpected ones (a test fails on them instead of
    // waiting forever for a dialog nobody answers).
    QStringList withModalWatch(int expected, const std::function<void()> &act,
                               const std::function<void(QWidget *dialog)> &handle);

    // Runs `act` and answers the conflict dialog it shows with the button of
    // that name (TakeTheirs, WriteMine, BackToEditing); returns the dialog's
    // headline and details, one per line (empty when none was shown).
    QString answerConflict(const QString &button, const std::function<void()> &act);

    QStringList m_reported; // texts the cards reported
    TMessageLog m_log;
    bool m_ownReceivers = false;
};
