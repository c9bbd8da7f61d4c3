/*
 * Runs a child process to its end and returns its exit code with both output streams decoded as
 * UTF-8.
 */
#include "programrun.h"

#include <QProcess>

TRun RunProgram(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(timeoutMs);
    // A program that could not start also gives -1, since waitForFinished() is false then.
    return {finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}
