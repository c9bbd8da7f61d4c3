#pragma once

#include <QString>

// Points the program's own session (the connection pool's parameters and the
// session's connection string) at a test database for the object's lifetime.
// Going away closes the pool's connections and leaves no session behind, so
// the next test starts as the program does before a logon.
class TProgramSession
{
public:
    explicit TProgramSession(const QString &connectionString);
    ~TProgramSession();

    TProgramSession(const TProgramSession &) = delete;
    TProgramSession &operator=(const TProgramSession &) = delete;
};
