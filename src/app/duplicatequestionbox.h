#pragma once

#include "model/duplicatequestion.h"

class QWidget;

// The duplicate question of the link record as a message box: question
// icon, buttons Yes, No and Cancel. Windows that save through TDependent
// hand one to their record.
class TDuplicateQuestionBox : public TDuplicateQuestion
{
public:
    explicit TDuplicateQuestionBox(QWidget *parent = nullptr) : m_parent(parent) {}
    TQuestionAnswer Ask(const QString &text, const QString &caption) override;

private:
    QWidget *m_parent;
};
