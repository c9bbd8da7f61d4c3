/*
 * Builds a modal dialog that collects a data source name and a database file path, but creates
 * neither; both texts stay in the public edits for the caller. Each change of either text runs
 * updateButtons. ChooseFile writes into the file edit, so a picked path goes through the same
 * check as a typed one.
 */
#include "formdsnquick.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormDSNQuick::TFormDSNQuick(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Создание Источника данных"));
    setModal(true);

    edDSN = new QLineEdit(QStringLiteral("Tavrel"), this);
    edFileName = new QLineEdit(this);
    btFile = new QPushButton(QStringLiteral("..."), this);
    btFile->setFlat(true);
    btFile->setStyleSheet(QStringLiteral("color: red;"));
    // Push buttons in a dialog are auto-default, so Enter would press the focused one; without
    // that, Enter goes to BTOK.
    btFile->setAutoDefault(false);
    BTOK = new QPushButton(QStringLiteral("Принять"), this);
    BTOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отказ"), this);
    btCancel->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Название Источника Данных"), this), 0, 0);
    grid->addWidget(edDSN, 0, 1, 1, 2);
    // The database files of this platform are SQLite files.
    grid->addWidget(new QLabel(QStringLiteral("Файл (*.db)"), this), 1, 0);
    grid->addWidget(edFileName, 1, 1);
    grid->addWidget(btFile, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BTOK);
    buttons->addWidget(btCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // A fixed dialog border: the size follows the contents, at least 290 x 77.
    setMinimumSize(290, 77);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(edDSN, &QLineEdit::textChanged, this, &TFormDSNQuick::updateButtons);
    connect(edFileName, &QLineEdit::textChanged, this, &TFormDSNQuick::updateButtons);
    connect(btFile, &QPushButton::clicked, this, &TFormDSNQuick::ChooseFile);
    connect(BTOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The name was filled in before the signals were connected and the file text is empty, so this
    // call gives BTOK its disabled starting state.
    updateButtons();
}

void TFormDSNQuick::ChooseFile()
{
    QFileDialog dialog(this, QStringLiteral("Выберите файл базы данных"), QDir::homePath(),
                       QStringLiteral("SQLite (*.db *.sqlite *.sqlite3);;* (*)"));
    // Save mode lets the user name a file that does not exist yet. An existing database may be
    // picked as well, so the overwrite question is turned off.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edFileName->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

void TFormDSNQuick::updateButtons()
{
    // Tests for emptiness only; the file need not exist, as it may be a new one.
    BTOK->setEnabled(!edDSN->text().isEmpty() && !edFileName->text().isEmpty());
}
