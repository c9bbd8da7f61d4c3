#pragma once

#include "odbcinstaller.h"

#include <QString>

// The keys of a SQLite database reached through the SQLite3 ODBC driver:
// WAL journal, busy time-out and the LIKE extension that ignores letter case.

inline const QString kSqliteDriver = QStringLiteral("SQLite3");
// How long a writer waits for another connection's write transaction.
inline constexpr int kSqliteBusyTimeoutMs = 10000;

// Absolute path of the LIKE extension that ignores letter case (built with
// the program).
QString SqliteLikeExtensionPath();

// Database=FILE, JournalMode=WAL, Timeout=, LoadExt= (FILE made absolute).
TDataSourceAttributes SqliteDataSourceKeys(const QString &file);
// "DRIVER={SQLite3};" followed by the keys above.
QString SqliteConnectionString(const QString &file);
