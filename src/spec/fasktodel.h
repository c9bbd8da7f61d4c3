#pragma once

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;

// The delete question of the specification window: the question, the
// check box "Удалить только из спецификации" (set when it opens) and the
// buttons "Да" (accepts) and "Нет".
class TFAskToDel : public QDialog
{
    Q_OBJECT
public:
    TFAskToDel(const QString &caption, const QString &question, QWidget *parent = nullptr);

    bool OnlyFromSpecification() const;
    QCheckBox *OnlyFromSpecificationBox() const { return m_only; }
    QPlainTextEdit *QuestionBox() const { return m_question; }

private:
    QPlainTextEdit *m_question;
    QCheckBox *m_only;
};
