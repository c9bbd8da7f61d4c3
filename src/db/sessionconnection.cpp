/*
 * Keeps one string behind a mutex; readers get their own copy, which a later set does not change.
 */
#include "sessionconnection.h"

#include <mutex>

namespace {

std::mutex sessionLock;
QString sessionConnectionString;

} // namespace

QString SessionConnectionString()
{
    std::lock_guard guard(sessionLock);
    return sessionConnectionString;
}

void SetSessionConnectionString(const QString &connectionString)
{
    std::lock_guard guard(sessionLock);
    sessionConnectionString = connectionString;
}
