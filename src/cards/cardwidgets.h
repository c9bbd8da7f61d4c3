#pragma once

#include "cardcommon.h"

#include "app/rform.h"

#include <QLabel>
#include <QMessageBox>
#include <QList>
#include <QString>

#include <array>
#include <exception>
#include <functional>
#include <map>

class QAction;
class QGroupBox;
class QLineEdit;
class QToolBar;
class QWidget;

// Pieces the card windows share: clickable labels, the tool bar made from
// a card's commands, and the way a card tells the user of an error.

// A label that acts like a link: hand cursor, green while the mouse is
// over it, clicked() on a left click. Its tag says which field it stands for.
class TClickLabel : public QLabel
{
    Q_OBJECT
public:
    TClickLabel(const QString &text, int tag, QWidget *parent = nullptr);
    int Tag() const { return m_tag; }

signals:
    void clicked(int tag);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_tag;
};

// Flat tool-bar buttons for the commands, each with its hint as text and
// tool tip; the actions are named after the commands and kept by command.
QToolBar *MakeCardToolBar(const QList<TCardCommandInfo> &commands, QWidget *owner,
                          std::map<TCardCommand, QAction *> &actions);

// The group "Дополнительная информация": the four signers' labels (tags 0
// to 3, clickable) with their read-only boxes.
struct TSignerGroup
{
    QGroupBox *Group = nullptr;
    std::array<TClickLabel *, kSignerCount> Labels{};
    std::array<QLineEdit *, kSignerCount> Boxes{};
};
TSignerGroup MakeSignerGroup(QWidget *parent);

// Opens the people chooser modally for a signer whose id is `currentId`;
// `apply` gets its result values when it closes with OK.
void OpenPeopleChooser(QWidget *caller, int currentId, const TResultCallback &apply);
// The drawing file dialog for the box (start folder from the box and the
// drawing-editor setting); the chosen file's full name goes into the box.
void ChooseDrawingFile(QWidget *parent, QLineEdit *box);
// Opens the box's file with its program unless the path is blank.
void ViewDrawing(const QLineEdit *box);

// Runs `work`; an error it raises is reported (ReportCardError). False then.
bool RunReporting(QWidget *parent, const std::function<void()> &work);

// Shows an error of a card's read or write: the database error box for an
// ODBC error, a warning box otherwise. Tests replace it.
using TCardErrorReporter = std::function<void(QWidget *parent, const QString &text)>;
void SetCardErrorReporter(TCardErrorReporter reporter);
void ReportCardError(QWidget *parent, const std::exception &error);
// A message that is no error (a refused value).
void ReportCardMessage(QWidget *parent, const QString &text);

// Asks a question in a message box with a question icon and returns the
// button chosen. Tests answer the boxes from a timer; replacing it serves
// only where no timer runs (closing what a test left open).
using TCardQuestion = std::function<QMessageBox::StandardButton(
    QWidget *parent, const QString &caption, const QString &text, QMessageBox::StandardButtons buttons)>;
void SetCardQuestion(TCardQuestion question);
QMessageBox::StandardButton AskCardQuestion(QWidget *parent, const QString &caption, const QString &text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton);

// Opens a file with the program associated with it, never through a
// shell. Tests replace it.
using TFileOpener = std::function<void(const QString &path)>;
void SetFileOpener(TFileOpener opener);
void OpenWithAssociatedProgram(const QString &path);

// Asks for an existing file in a folder, preselecting a name; empty when
// cancelled. Tests replace it.
using TFileChooser = std::function<QString(QWidget *parent, const TFileDialogStart &start)>;
void SetFileChooser(TFileChooser chooser);
QString ChooseExistingFile(QWidget *parent, const TFileDialogStart &start);
