#pragma once

#include <QDialog>

class QPlainTextEdit;

// The text editor "Редактор" of the document editor: a multi-line box
// with a vertical scroll bar, "OK" and "Отмена".
class TMemoFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TMemoFrm(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QPlainTextEdit *memo() const { return m_memo; }

    // Opens it modally on the text; true and the new text on "OK".
    static bool edit(QWidget *parent, QString &text);

private:
    QPlainTextEdit *m_memo;
};
