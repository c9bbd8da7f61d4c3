#pragma once

#include <QString>

#include <functional>

struct TLikeExtensionProblem;

// Logon on a SQLite data source whose connections cannot load the LIKE
// extension: says so through `tell`, and for a user data source asks
// through `ask` whether to point it at the extension that outlives a build
// tree; after a repair the data source is tried again. True when it was
// repaired and now loads the extension.
bool OfferLikeExtensionRepair(const TLikeExtensionProblem &problem, const QString &connectionString,
                              const std::function<bool(const QString &question)> &ask,
                              const std::function<void(const QString &message)> &tell);
