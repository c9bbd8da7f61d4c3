/*
 * Builds the shared pieces of the card windows and carries their talk with the user. Errors,
 * questions, opening a file and choosing one each look first at a replaceable function kept for
 * the whole process; a set one takes the call over, and an empty one lets the normal dialog or
 * desktop service run. A replacement stays in force until its setter is called again. RunReporting
 * joins a card's work to the error path, turning an exception into a message and a false result.
 */
#include "cardwidgets.h"

#include "app/settings.h"
#include "app/windowregistry.h"
#include "db/odbcerror.h"
#include "db/odbcexptinfoform.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStyle>
#include <QToolBar>
#include <QUrl>

TClickLabel::TClickLabel(const QString &text, int tag, QWidget *parent) : QLabel(text, parent), m_tag(tag)
{
    setCursor(Qt::PointingHandCursor);
    // Has Qt repaint the label when the mouse enters or leaves it.
    setAttribute(Qt::WA_Hover);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The label that took the press also gets the release, even when the pointer has moved off it.
    // The rect test therefore lets the user call off a click by dragging away before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(m_tag);
    QLabel::mouseReleaseEvent(event);
}

void TClickLabel::enterEvent(QEnterEvent *event)
{
    QPalette p = palette();
    // Only the text colour changes; the other roles keep what the copied palette holds.
    p.setColor(QPalette::WindowText, QColor(0, 128, 0));
    setPalette(p);
    QLabel::enterEvent(event);
}

void TClickLabel::leaveEvent(QEvent *event)
{
    // An empty palette drops the label's own colours, so it inherits from its parent again. No
    // earlier palette is saved, so one set on the label elsewhere is lost after the first hover.
    setPalette(QPalette());
    QLabel::leaveEvent(event);
}

namespace {

// There is no default case, so a compiler can warn when a new command lacks an icon. A value
// without a case gets an empty icon.
QIcon commandIcon(TCardCommand command)
{
    QStyle *style = QApplication::style();
    switch (command) {
    case TCardCommand::AddNew: return style->standardIcon(QStyle::SP_FileDialogNewFolder);
    case TCardCommand::Update: return style->standardIcon(QStyle::SP_DialogSaveButton);
    case TCardCommand::Delete: return style->standardIcon(QStyle::SP_TrashIcon);
    case TCardCommand::LookPicture: return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case TCardCommand::Exit: return style->standardIcon(QStyle::SP_DialogCloseButton);
    case TCardCommand::ChoosePeople: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case TCardCommand::ChooseFileName: return style->standardIcon(QStyle::SP_DirOpenIcon);
    case TCardCommand::ChangeBloom: return style->standardIcon(QStyle::SP_FileDialogListView);
    }
    return {};
}

// The static is made on the first call, so a setter may run at any time. The reference lets the
// setter assign into the same object the reporting functions read.
TCardErrorReporter &errorReporter()
{
    static TCardErrorReporter reporter;
    return reporter;
}

TCardQuestion &cardQuestion()
{
    static TCardQuestion question;
    return question;
}

TFileOpener &fileOpener()
{
    static TFileOpener opener;
    return opener;
}

TFileChooser &fileChooser()
{
    static TFileChooser chooser;
    return chooser;
}

} // namespace

QToolBar *MakeCardToolBar(const QList<TCardCommandInfo> &commands, QWidget *owner,
                          std::map<TCardCommand, QAction *> &actions)
{
    auto *bar = new QToolBar(owner);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    for (const TCardCommandInfo &info : commands) {
        // The tool bar owns the action; the map filled below only borrows the pointer, which is
        // valid as long as the bar lives.
        QAction *action = bar->addAction(commandIcon(info.Command), info.Hint);
        action->setObjectName(QString::fromLatin1(info.Name));
        action->setToolTip(info.Hint);
        action->setStatusTip(info.Hint);
        actions[info.Command] = action;
    }
    return bar;
}

void SetCardErrorReporter(TCardErrorReporter reporter)
{
    errorReporter() = std::move(reporter);
}

void ReportCardError(QWidget *parent, const std::exception &error)
{
    if (const TCardErrorReporter &reporter = errorReporter()) {
        reporter(parent, CardErrorText(error));
        return;
    }
    // The error's dynamic type picks the box. The inner cast passes null when the ODBC error has
    // no EODBCInfo part, so the details argument may be null.
    if (const auto *odbc = dynamic_cast<const EODBCException *>(&error)) {
        ShowODBCInfo(QString(), odbc->message(), dynamic_cast<const EODBCInfo *>(odbc), ibOK | ibDetails, ikError,
                     parent);
        return;
    }
    // Without a parent there is no window title to borrow, and the caption is empty.
    QMessageBox::warning(parent, parent ? parent->windowTitle() : QString(), CardErrorText(error));
}

void ReportCardMessage(QWidget *parent, const QString &text)
{
    if (const TCardErrorReporter &reporter = errorReporter()) {
        reporter(parent, text);
        return;
    }
    QMessageBox::warning(parent, parent ? parent->windowTitle() : QString(), text);
}

void SetCardQuestion(TCardQuestion question)
{
    cardQuestion() = std::move(question);
}

QMessageBox::StandardButton AskCardQuestion(QWidget *parent, const QString &caption, const QString &text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton)
{
    // The replacement is not told the default button; it sees only the buttons on offer.
    if (const TCardQuestion &question = cardQuestion())
        return question(parent, caption, text, buttons);
    QMessageBox box(QMessageBox::Question, caption, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    // Escape gives the box's escape button: Cancel where there is one, No in a Yes/No box. Callers
    // can thus treat closing the box as a refusal.
    return QMessageBox::StandardButton(box.exec());
}

void SetFileOpener(TFileOpener opener)
{
    fileOpener() = std::move(opener);
}

void OpenWithAssociatedProgram(const QString &path)
{
    if (const TFileOpener &opener = fileOpener()) {
        opener(path);
        return;
    }
    // fromLocalFile takes the text as a path, so a "#" or "%" in a file name is not read as URL
    // syntax.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SetFileChooser(TFileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

QString ChooseExistingFile(QWidget *parent, const TFileDialogStart &start)
{
    if (const TFileChooser &chooser = fileChooser())
        return chooser(parent, start);
    QFileDialog dialog(parent, QStringLiteral("Выберите файл с чертежом"), start.Folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Все файлы (*)"));
    // The name is joined to the start folder: "C:/Draw" and "a.dwg" preselect "C:/Draw/a.dwg".
    if (!start.Selected.isEmpty())
        dialog.selectFile(QDir(start.Folder).filePath(start.Selected));
    // An empty string stands for cancelling, and ChooseDrawingFile then leaves its box alone.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // Qt returns forward slashes; on Windows "C:/Draw/a.dwg" becomes "C:\Draw\a.dwg".
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

TSignerGroup MakeSignerGroup(QWidget *parent)
{
    TSignerGroup signers;
    signers.Group = new QGroupBox(QStringLiteral("Дополнительная информация"), parent);
    auto *form = new QFormLayout(signers.Group);
    // The loop index is the signer's tag. It picks the caption, the box name and both array slots,
    // and the label emits it on a click, so these must keep one order. The group is the parent of
    // the labels and boxes, so the returned pointers die with it.
    for (int tag = 0; tag < kSignerCount; ++tag) {
        auto *label = new TClickLabel(SignerCaption(tag), tag, signers.Group);
        label->setToolTip(kPersonLabelHint);
        auto *box = new QLineEdit(signers.Group);
        box->setObjectName(SignerBoxName(tag));
        box->setReadOnly(true);
        box->setMinimumWidth(260);
        form->addRow(label, box);
        signers.Labels[size_t(tag)] = label;
        signers.Boxes[size_t(tag)] = box;
    }
    return signers;
}

void OpenPeopleChooser(QWidget *caller, int currentId, const TResultCallback &apply)
{
    // The parameters live only until this function returns, so the form must not keep their
    // address.
    const TFormParams params = PeopleChooserParams(currentId);
    OpenTavrelForm(kChoosePeopleAlias, &params, nullptr, apply, caller);
}

void ChooseDrawingFile(QWidget *parent, QLineEdit *box)
{
    if (!box)
        return;
    const QString chosen = ChooseExistingFile(parent, DrawingDialogStart(box->text(), TTavrelSettings().TavrelEditor()));
    if (!chosen.isEmpty())
        box->setText(chosen);
}

void ViewDrawing(const QLineEdit *box)
{
    // A missing box or a blank path ends quietly, without a message.
    if (box && CanViewDrawing(box->text()))
        OpenWithAssociatedProgram(box->text());
}

// True means `work` ran to its end, so callers can hang later steps on it. Whatever `work` did
// before throwing is not undone here, and only exceptions derived from std::exception are caught.
bool RunReporting(QWidget *parent, const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const std::exception &error) {
        ReportCardError(parent, error);
        return false;
    }
}
