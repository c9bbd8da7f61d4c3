#pragma once

#include "qbuildersql.h"

#include <QString>
#include <QStringList>

class TODBCConnection;

// Reads a query of the visual query builder from its vqb_ tables and makes
// the server batch of it. The reading queries run on a connection of the
// builder's own, opened from the document's connection string.
class TQBilderDM
{
public:
    // The batch of the builder query `name`, as lines. Raises EDocError when
    // there is no such query or a name in its description is not a plain
    // identifier, and EODBCError when the database refuses a reading query.
    static QStringList Build(const QString &name, const QString &connectionString);

    // The description read on an open connection.
    static TQBQuery Read(const QString &name, TODBCConnection &connection);
};
