#pragma once

#include <QString>

// The session connection string: the process-wide text from which every
// connection of the program is opened. Empty means that no session exists.
QString SessionConnectionString();
void SetSessionConnectionString(const QString &connectionString);
