/*
 * Lets the user type or choose the path of the drawing editor and stores it when the dialog is
 * accepted. The constructor loads the stored path into the field and keeps a copy; choosing a file
 * changes just the field, and done compares the field with the copy before it writes.
 */
#include "formeditorpath.h"

#include "rform.h"
#include "settings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString chooseProgram(QWidget *parent, const QString &startFolder)
{
    // Programs here are files with the executable bit, whatever their name:
    // the filter keeps its word and shows every file.
    QFileDialog dialog(parent, kEditorChooserTitle, startFolder);
    // A native dialog may ignore the executable filter set below; Qt's own applies it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Applications (*)"));
    dialog.setFilter(QDir::AllDirs | QDir::Executable | QDir::NoDotAndDotDot | QDir::Files);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

// The settings are held by reference and written when the dialog closes, so they must outlive it.
TFormEditorPath::TFormEditorPath(TTavrelSettings &settings, QWidget *parent) : QDialog(parent), m_settings(settings)
{
    setWindowTitle(QStringLiteral("Текущие настройки"));
    auto *label = new QLabel(kEditorPathLabel, this);
    edFileName = new QLineEdit(this);
    edFileName->setMinimumWidth(320);
    ChooseButton = new QToolButton(this);
    ChooseButton->setText(QStringLiteral("..."));
    ChooseButton->setToolTip(QStringLiteral("Выбрать"));
    auto *accept = new QPushButton(QStringLiteral("Принять"), this);
    accept->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отказ"), this);

    auto *row = new QHBoxLayout;
    row->addWidget(edFileName);
    row->addWidget(ChooseButton);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(row);
    layout->addLayout(buttons);

    ChooseFile = [this](const QString &startFolder) { return chooseProgram(this, startFolder); };
    connect(ChooseButton, &QToolButton::clicked, this, &TFormEditorPath::choose);
    connect(accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_original = m_settings.TavrelEditor();
    edFileName->setText(m_original);
}

QString TFormEditorPath::StartFolder() const
{
    const QString text = edFileName->text();
    // For "/opt/cad/run" this gives "/opt/cad". A relative path is resolved against the current
    // folder.
    return text.isEmpty() ? QDir::homePath() : QFileInfo(text).absolutePath();
}

void TFormEditorPath::choose()
{
    // An unset ChooseFile counts as a cancelled choice, and an empty answer leaves the typed text
    // alone.
    const QString chosen = ChooseFile ? ChooseFile(StartFolder()) : QString();
    if (!chosen.isEmpty())
        edFileName->setText(chosen);
}

void TFormEditorPath::done(int result)
{
    // Accepting and rejecting both end here, so one test covers each way of closing. Text edited
    // and then put back to the original is not written. The write comes before the base call, so
    // the new path is already set when QDialog sends its finished signals.
    if (IsAcceptedResult(result) && edFileName->text() != m_original)
        m_settings.SetTavrelEditor(edFileName->text());
    QDialog::done(result);
}
