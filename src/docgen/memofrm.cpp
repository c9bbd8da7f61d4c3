/*
 * Lets the user edit a text in a modal dialog and translates its line breaks on the way: CR LF
 * outside, a bare LF inside the memo box. The static edit fills the dialog, runs it and writes the
 * result back on acceptance, so a caller needs no other call.
 */
#include "memofrm.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TMemoFrm::TMemoFrm(QWidget *parent)
    : QDialog(parent)
    , m_memo(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Редактор"));
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(false);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_memo, 1);
    layout->addWidget(buttons);
    resize(480, 300);
}

QString TMemoFrm::text() const
{
    // toPlainText separates lines with a bare LF, so "a", LF, "b" leaves here as "a", CR LF, "b".
    QString text = m_memo->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// Texts of the page break their lines with CR LF, as the files do.
void TMemoFrm::setText(const QString &text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_memo->setPlainText(plain);
}

bool TMemoFrm::edit(QWidget *parent, QString &text)
{
    TMemoFrm frm(parent);
    frm.setText(text);
    // Cancelling or closing the window leaves the caller's text untouched.
    if (frm.exec() != QDialog::Accepted)
        return false;
    text = frm.text();
    return true;
}
