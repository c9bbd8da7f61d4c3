/*
 * Runs a modal form in a single call and hands back the trimmed entries, or nothing when the user
 * backs out. The signer fields are created from NoticeSignerRoles, so a signer's name and role are
 * paired only by position.
 */
#include "noticedialog.h"

#include "compareprint.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

std::optional<TNoticeAnswers> AskChangeNotice(QWidget *parent, const QString &itemText)
{
    // The dialog lives on the stack and its layouts pass the fields to it as children, so the
    // field pointers stay readable after exec() returns, until the function ends.
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Извещение об изменении"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *about = new QLabel(QStringLiteral("Извещение об изменении %1 по найденным различиям.").arg(itemText));
    about->setWordWrap(true);
    layout->addWidget(about);
    auto *form = new QFormLayout;
    auto *number = new QLineEdit;
    auto *change = new QLineEdit(QStringLiteral("1"));
    auto *reason = new QLineEdit;
    form->addRow(QStringLiteral("Номер извещения"), number);
    form->addRow(QStringLiteral("Изм."), change);
    form->addRow(QStringLiteral("Причина"), reason);
    QList<QLineEdit *> signers;
    for (const QString &role : NoticeSignerRoles()) {
        signers.append(new QLineEdit);
        form->addRow(role, signers.last());
    }
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("Сформировать"));
    // textChanged fires only on a change, so the button must start disabled to match the empty
    // number field.
    ok->setEnabled(false);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    // The text is trimmed here as it is in the answer: a number of spaces alone leaves the button
    // disabled.
    QObject::connect(number, &QLineEdit::textChanged, ok,
                     [ok](const QString &text) { ok->setEnabled(!text.trimmed().isEmpty()); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(460, dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    TNoticeAnswers answers;
    answers.Number = number->text().trimmed();
    answers.Change = change->text().trimmed();
    answers.Reason = reason->text().trimmed();
    // Empty names are appended too; skipping one would shift the later names to other roles.
    for (const QLineEdit *signer : signers)
        answers.Signers.append(signer->text().trimmed());
    return answers;
}
