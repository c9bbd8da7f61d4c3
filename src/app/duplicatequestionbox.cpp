/*
 * Asks through a modal message box and turns the button pressed into the answer the caller
 * expects.
 */
#include "duplicatequestionbox.h"

#include <QMessageBox>

TQuestionAnswer TDuplicateQuestionBox::Ask(const QString &text, const QString &caption)
{
    switch (QMessageBox::question(m_parent, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return TQuestionAnswer::Yes;
    case QMessageBox::No:
        return TQuestionAnswer::No;
    // Escape and closing the box end here too.
    default:
        return TQuestionAnswer::Cancel;
    }
}
