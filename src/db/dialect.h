#pragma once

#include <QString>
#include <QStringList>

// The program builds its SQL texts in the dialect of the servers it was
// written for ("+" joins strings, LIKE ignores letter case). TDialect adapts
// such a text to the connected database just before it is sent; error
// messages and SourceText keep the text as the program built it.
class TDialect
{
public:
    enum Kind { Generic, SQLite, PostgreSQL };

    TDialect() = default;
    explicit TDialect(Kind kind) : m_kind(kind) {}

    // Chooses the dialect from SQLGetInfo(SQL_DBMS_NAME).
    static TDialect fromDbmsName(const QString &dbmsName);

    Kind kind() const { return m_kind; }
    QString name() const;

    // The text as this database understands it.
    QString adapt(const QString &sql) const;

    // Splits a batch into the statements that the driver runs one by one
    // (the SQLite driver runs one statement per call). Other databases get
    // the adapted text back as one statement.
    QStringList statements(const QString &sql) const;

    // The "?" parameter markers of one statement, outside quoting and comments.
    int parameterCount(const QString &statement) const;

    // Stored procedures: the call of one with its arguments (SQL literals)
    // as this database runs it: "EXEC name a, b" on the servers the program
    // was written for, a set-returning function on PostgreSQL. SQLite has
    // none: empty text, and hasStoredProcedures() is false. The name must
    // be a plain identifier.
    bool hasStoredProcedures() const { return m_kind != SQLite; }
    QString procedureCall(const QString &name, const QStringList &arguments) const;
    // Letters, digits and "_", not starting with a digit.
    static bool isPlainIdentifier(const QString &name);

private:
    Kind m_kind = Generic;
};
