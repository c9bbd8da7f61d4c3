/*
 * Builds a form from a parameter list, checks what was typed and hands the accepted values back by
 * name. m_params and m_fields run in parallel, the field of a parameter at the same index, and
 * Fill() and Values() rely on that. Ask() is the modal path: it runs the dialog, and Fill() must
 * accept before the caller's values change.
 */
#include "formdocparams.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

TFormDocParams::TFormDocParams(const QString &templateName, const QList<TTemplateParam> &params,
                               const QHash<QString, QString> &values, QWidget *parent)
    : QDialog(parent)
    , m_params(params)
{
    setWindowTitle(QStringLiteral("Параметры документа"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("Запросы шаблона «%1» берут эти значения:").arg(templateName));
    layout->addWidget(intro);
    auto *form = new QFormLayout;
    for (const TTemplateParam &p : params) {
        auto *field = new QLineEdit(values.value(p.Name));
        // Field() finds the line by this name.
        field->setObjectName(p.Name);
        field->setPlaceholderText(templateparams::typeHint(p.Type));
        field->setToolTip(templateparams::typeHint(p.Type));
        field->setMinimumWidth(260);
        form->addRow(p.Name + u':', field);
        m_fields << field;
    }
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox;
    QPushButton *fill = buttons->addButton(QStringLiteral("Заполнить"), QDialogButtonBox::AcceptRole);
    fill->setDefault(true);
    buttons->addButton(QStringLiteral("Отказ"), QDialogButtonBox::RejectRole);
    // Wired to Fill() and not to accept(), so a wrong value keeps the dialog open.
    connect(fill, &QPushButton::clicked, this, &TFormDocParams::Fill);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QLineEdit *TFormDocParams::Field(const QString &name) const
{
    for (QLineEdit *field : m_fields)
        if (field->objectName() == name)
            return field;
    return nullptr;
}

QHash<QString, QString> TFormDocParams::Values() const
{
    QHash<QString, QString> values;
    for (int i = 0; i < m_params.size(); ++i)
        values.insert(m_params[i].Name, m_fields[i]->text());
    return values;
}

bool TFormDocParams::Fill()
{
    for (int i = 0; i < m_params.size(); ++i) {
        // Overwritten for each parameter, so a corrected value clears the earlier message; the
        // loop stops at the first bad one.
        m_error = templateparams::valueError(m_params[i], m_fields[i]->text());
        if (!m_error.isEmpty()) {
            m_fields[i]->setFocus();
            m_fields[i]->selectAll();
            QMessageBox::warning(this, windowTitle(), m_error);
            return false;
        }
    }
    accept();
    return true;
}

bool TFormDocParams::Ask(QWidget *parent, const QString &templateName, const QList<TTemplateParam> &params,
                         QHash<QString, QString> &values)
{
    TFormDocParams dialog(templateName, params, values, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Replaces the whole table: entries for names this dialog did not ask about are gone. A cancel
    // leaves it untouched.
    values = dialog.Values();
    return true;
}
