/*
 * Asks the driver for its escape text and puts it before the characters that a catalogue pattern
 * would otherwise read specially.
 */
#include "cataloguepattern.h"

#include "odbcconnection.h"
#include "odbcwide.h"

#include <sqlext.h>

QString SearchPatternEscape(TODBCConnection &connection)
{
    connection.Connect();
    SQLWCHAR buffer[8] = {};
    SQLSMALLINT length = 0;
    connection.Check(SQLGetInfoW(connection.Handle(), SQL_SEARCH_PATTERN_ESCAPE, buffer, sizeof buffer, &length),
                     "SQLGetInfo");
    return odbcwide::fromWide(buffer);
}

QString ExactCataloguePattern(const QString &name, const QString &escape)
{
    if (escape.isEmpty())
        return name;
    QString pattern;
    pattern.reserve(name.size() * 2);
    for (const QChar c : name) {
        // With the escape "\", "CE_tree" becomes "CE\_tree", and a backslash in the name is
        // doubled.
        if (c == u'_' || c == u'%' || escape.contains(c))
            pattern += escape;
        pattern += c;
    }
    return pattern;
}
