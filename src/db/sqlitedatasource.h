#pragma once

#include "installlayout.h"
#include "odbcinstaller.h"

#include <QString>

// The keys of a SQLite database reached through the SQLite3 ODBC driver:
// WAL journal, busy time-out and the LIKE extension that ignores letter case.

inline const QString kSqliteDriver = QStringLiteral("SQLite3");
// How long a writer waits for another connection's write transaction.
inline constexpr int kSqliteBusyTimeoutMs = 10000;

// The keys a data source stores: Database=FILE (made absolute),
// JournalMode=WAL, Timeout=, and LoadExt= naming the extension by a path that
// outlives a build tree (StableLikeExtension).
TDataSourceAttributes SqliteDataSourceKeys(const QString &file);
// "DRIVER={SQLite3};" followed by the same keys, for a connection of this
// program only: LoadExt= names the extension the program ships.
QString SqliteConnectionString(const QString &file);
// The same without a journal mode, for a connection that only reads: the
// file is opened as it is, neither converted to WAL nor written to.
QString SqliteReadingConnectionString(const QString &file);
