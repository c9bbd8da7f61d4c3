#pragma once

#include "templateparams.h"

#include <QDialog>
#include <QHash>
#include <QList>

class QLineEdit;

// "Параметры документа": one field for every parameter a template's queries
// take, with the kind of value it expects. "Заполнить" accepts only values
// of each parameter's type; a wrong one is named and its field keeps the
// focus.
class TFormDocParams : public QDialog
{
    Q_OBJECT
public:
    TFormDocParams(const QString &templateName, const QList<TTemplateParam> &params,
                   const QHash<QString, QString> &values, QWidget *parent = nullptr);

    // The field of a parameter (its object name is the parameter's name).
    QLineEdit *Field(const QString &name) const;
    QHash<QString, QString> Values() const;
    // "Заполнить": true (and the dialog accepted) when every value fits.
    bool Fill();
    // The message of the last refused value; empty when none.
    const QString &Error() const { return m_error; }

    // Asks for the values; false when the user cancels. `values` brings the
    // values shown first and takes the ones accepted.
    static bool Ask(QWidget *parent, const QString &templateName, const QList<TTemplateParam> &params,
                    QHash<QString, QString> &values);

private:
    QList<TTemplateParam> m_params;
    QList<QLineEdit *> m_fields;
    QString m_error;
};
