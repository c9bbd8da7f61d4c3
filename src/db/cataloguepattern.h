#pragma once

#include <QString>

class TODBCConnection;

// The schema and table arguments of the catalogue calls (SQLColumns,
// SQLTables) are search patterns: "_" stands for any one character and "%"
// for any run of them, so a table named "CE_tree" would also bring the
// columns of "CEXtree". A name is passed as a pattern that matches only
// itself by putting the driver's escape character before each of them.

// The driver's escape character for catalogue patterns (SQLGetInfo
// SQL_SEARCH_PATTERN_ESCAPE); connects the connection when it is not
// connected. Empty when the driver has none.
QString SearchPatternEscape(TODBCConnection &connection);

// `name` with the escape before every "_", "%" and escape character; the
// name itself when there is no escape.
QString ExactCataloguePattern(const QString &name, const QString &escape);
