#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// A failure while reading, building or writing a template or document; the
// message is the one shown to the user.
class EDocError : public std::runtime_error
{
public:
    explicit EDocError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The outcome of reading or writing a file: a message when it failed, and
// warnings (for instance an unknown paper size) when it worked.
struct TFileResult
{
    bool ok = true;
    QString message;
    QStringList warnings;

    static TFileResult failure(const QString &message) { return TFileResult{false, message, {}}; }
    explicit operator bool() const { return ok; }
};
