#pragma once

#include <QString>

// The question that TDependent asks before it links an item that already
// exists. The window layer answers it with a message box (question icon,
// buttons Yes, No and Cancel); tests answer it themselves.
enum class TQuestionAnswer { Yes, No, Cancel };

class TDuplicateQuestion
{
public:
    virtual ~TDuplicateQuestion() = default;
    virtual TQuestionAnswer Ask(const QString &text, const QString &caption) = 0;
};
