#pragma once

#include <QString>
#include <QStringList>

// What a program run by a test answered.
struct TRun
{
    int exitCode = -1; // -1 when it crashed or did not end in time
    QString out;
    QString err;
};

// Runs a program of the build to its end, for at most `timeoutMs`.
TRun RunProgram(const QString &program, const QStringList &arguments, int timeoutMs = 60000);
