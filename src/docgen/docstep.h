#pragma once

#include <QString>

// How a step of a run ended: done, declined by the user (the large
// selection question answered No), stopped, or failed with a message.
struct TDocStep
{
    enum State { Done, Declined, Stopped, Failed };
    State state = Done;
    QString message;

    static TDocStep failed(const QString &message) { return TDocStep{Failed, message}; }
    bool ok() const { return state == Done; }
    explicit operator bool() const { return ok(); }
};
