#pragma once

#include "odbcerror.h"
#include "odbcstatement.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class EODBCQueryException : public EODBCException
{
public:
    using EODBCException::EODBCException;
};

// Sender is the query component, stmt the statement it runs.
using TConnectionEvent = std::function<void(QObject *sender, TODBCStatement *stmt)>;

// The result of replacing the placeholders of a query text.
struct TQueryExpansion
{
    QStringList lines;
    QString error; // empty when every variable could be used
};

// Replaces the placeholders of `query` by the values of `variables` (lines
// "name = value"; lines without "=" are skipped) in one pass from left to
// right: at each place the first variable, in list order, whose name stands
// there is replaced, and scanning goes on after the inserted value, so a
// value is never replaced again. Names match as plain, case-sensitive text
// (also inside a longer word), but only in code: never inside a string
// literal, a quoted name or a comment as either server reads the query
// (SQLite's [..] and `..`, PostgreSQL's $tag$..$tag$, E'..' and nested
// comments included). A value must be a number or a string literal in
// single quotes with its inner quotes doubled; any other value is refused
// (the lines are then the query unchanged and `error` names the variable),
// so that no value can change the structure of the statement.
TQueryExpansion ExpandQueryText(const QStringList &query, const QStringList &variables);

// An SQL text with "@" placeholders and the variables that fill them; reads
// its result row by row on a statement it creates per execution, on the
// connection that OnGetConnection sets or else on ODBCConnection.
class TODBCCustomQuery : public QObject
{
    Q_OBJECT
public:
    explicit TODBCCustomQuery(QObject *owner = nullptr);
    ~TODBCCustomQuery() override;

    const QStringList &Query() const { return m_query; }
    void setQuery(const QStringList &lines);
    const QStringList &Variables() const { return m_variables; }
    void setVariables(const QStringList &lines);
    // The expanded SQL, every line followed by CR LF. Writing it replaces the
    // expanded SQL until the next expansion.
    QString Text() const;
    void setText(const QString &text);
    TODBCConnection *ODBCConnection() const { return m_connection; }
    void setODBCConnection(TODBCConnection *connection) { m_connection = connection; }

    TConnectionEvent OnGetConnection;
    TConnectionEvent OnFreeConnection;

    // Adds "name = value"; with `quoted` the value becomes a string literal
    // with its inner quotes doubled. An unquoted value must be a number:
    // anything else raises EODBCQueryException and changes nothing. The
    // first call after an execution clears the earlier variables.
    void SetVariable(const QString &name, const QString &value, bool quoted);

    // Steps to the next row (executing the query first when it changed or
    // has ended); false after the last row, when the statement is handed to
    // OnFreeConnection and freed.
    bool Fetch();
    void FieldValue(const QString &name, QVariant &value) const;
    TODBCField *FieldByName(const QString &name) const;
    // Expands first when the query or its variables changed.
    QStringList ExpandedSQL();

private:
    void changed();
    void expand();
    void createStatement();
    void freeStatement();
    TODBCStatement &current() const;
    [[noreturn]] void fail(const QString &text) const;

    QStringList m_query;
    QStringList m_variables;
    QStringList m_expanded;
    QString m_expansionError;
    QPointer<TODBCConnection> m_connection;
    std::unique_ptr<TODBCStatement> m_statement;
    // The query or its variables changed since the last execution. The
    // expanded text itself follows every change at once.
    bool m_changed = true;
    bool m_resetVariables = false;
    bool m_firstRowPending = false;
};

// The component with its stored properties.
class TODBCQuery : public TODBCCustomQuery
{
    Q_OBJECT
    Q_PROPERTY(QStringList Query READ Query WRITE setQuery)
    Q_PROPERTY(QStringList Variables READ Variables WRITE setVariables)
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(TODBCConnection *ODBCConnection READ ODBCConnection WRITE setODBCConnection STORED false)
public:
    using TODBCCustomQuery::TODBCCustomQuery;
};
