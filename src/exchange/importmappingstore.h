#pragma once

#include "structureimport.h"

#include <QStringList>

#include <optional>

class TODBCConnection;

// The column mapping a user chose for a table file, remembered in the side
// table tavrel_import_mappings by the file's header (its titles, blanks at
// the ends and letter case aside), so that the next file with that header
// opens mapped. A database without the side table remembers nothing.

// The key of a header: a SHA-1 of its folded titles.
QString HeaderKey(const QStringList &header);

// The mapping remembered for the header; nullopt when none is (or the
// database has no such table).
std::optional<TImportMapping> RememberedMapping(TODBCConnection &connection, const QStringList &header);
// Remembers the mapping for the header, replacing an older one; false when
// the database has no such table.
bool RememberMapping(TODBCConnection &connection, const QStringList &header, const TImportMapping &mapping);
