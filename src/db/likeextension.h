#pragma once

#include <QString>

#include <optional>

class TODBCConnection;

// The LIKE extension of a SQLite data source (LoadExt=). When the driver
// cannot load it, it only warns and connects, and LIKE then compares
// letters beyond ASCII with regard to case: "вал" no longer finds "Вал".

struct TLikeExtensionProblem
{
    QString DataSource;
    // The extension the data source names; empty when it names none.
    QString LoadExt;
    // A user data source, whose keys the program may rewrite; a system one
    // is the administrator's.
    bool UserDataSource = false;
};

// Whether LIKE on the connected connection ignores Cyrillic letter case.
bool LikeIgnoresCase(TODBCConnection &connection);

// Checks the data source of a session, connecting with the session's
// connection string: nothing when it is not a SQLite data source, when it
// cannot be connected to (the session's own reads report that) or when its
// LIKE ignores letter case. A data source that names the per-user copy of
// the extension gets that copy brought up to date before it is tried.
std::optional<TLikeExtensionProblem> FindLikeExtensionProblem(const QString &dataSource,
                                                              const QString &connectionString);

// Points LoadExt of the user data source at StableLikeExtension() and
// leaves its other keys alone; false with a one-line reason.
bool RepairLikeExtension(const QString &dataSource, QString *error = nullptr);
