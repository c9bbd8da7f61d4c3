/*
 * Builds a modal yes/no question with a check box that narrows the answer. The caller runs it with
 * exec(), takes Accepted as yes and then reads OnlyFromSpecification() while the dialog object
 * still exists. Closing it from the title bar counts as no.
 */
#include "fasktodel.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TFAskToDel::TFAskToDel(const QString &caption, const QString &question, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    m_question = new QPlainTextEdit(question, this);
    m_question->setReadOnly(true);
    // Room for three lines of text and 12 pixels more; a longer question scrolls.
    m_question->setFixedHeight(m_question->fontMetrics().lineSpacing() * 3 + 12);
    m_only = new QCheckBox(QStringLiteral("Удалить только из спецификации"), this);
    m_only->setChecked(true);
    auto *yes = new QPushButton(QStringLiteral("Да"), this);
    auto *no = new QPushButton(QStringLiteral("Нет"), this);
    yes->setDefault(true);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(no);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_question);
    layout->addWidget(m_only);
    layout->addLayout(buttons);
    resize(380, sizeHint().height());
    setFixedSize(size());
    // Centring follows setFixedSize() because rect() must already have the final size.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TFAskToDel::OnlyFromSpecification() const
{
    return m_only->isChecked();
}
