#pragma once

#include <QString>

#include <cstdio>
#include <cstdlib>

// A property of a fuzz target that failed: the message and an abort, which
// libFuzzer reports as a finding with the input that caused it.
[[noreturn]] inline void FuzzFailure(const QString &message)
{
    std::fprintf(stderr, "fuzz property failed: %s\n", message.toLocal8Bit().constData());
    std::abort();
}

inline void FuzzCheck(bool holds, const QString &message)
{
    if (!holds)
        FuzzFailure(message);
}
