#pragma once

#include <QList>
#include <QString>

#include <sql.h>

#include <exception>

// Errors of the ODBC layer. Every ODBC call of the layer passes its return
// code through CheckODBCResult; SQL_ERROR becomes EODBCError carrying every
// diagnostic record of the failing handles.

class EODBCException : public std::exception
{
public:
    explicit EODBCException(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Misuse of the layer: missing environment or connection, wrong state, absent column.
class EODBCFatalError : public EODBCException
{
public:
    using EODBCException::EODBCException;
};

struct TODBCDetail
{
    QString SQLState;
    qint32 NativeError = 0;
    QString ErrorText;
};

// The message of an error is never empty: when the driver gives no record,
// it says which call failed (`call`, the ODBC function's name, when known).
class EODBCInfo : public EODBCException
{
public:
    // Collects the diagnostic records of the most specific handle given
    // (any may be null): the statement's, else the connection's, else the
    // environment's. A call made on a connection handle (SQLEndTran) is
    // therefore checked without a statement handle.
    EODBCInfo(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, const QString &sourceText, const char *call = nullptr);
    // Builds an exception from records gathered elsewhere.
    EODBCInfo(const QList<TODBCDetail> &details, const QString &sourceText, const char *call = nullptr);

    const QList<TODBCDetail> &Details() const { return m_details; }
    int DetailCount() const { return int(m_details.size()); }
    const TODBCDetail &Detail(int i) const { return m_details.at(i); }
    const QString &SourceText() const { return m_sourceText; }

    // The message form: for each record a space, the text, "(", SQLSTATE, ")".
    static QString composeMessage(const QList<TODBCDetail> &details);
    // The message of a failed call without diagnostic records.
    static QString noDiagnosticsMessage(const char *call);
    static QList<TODBCDetail> collect(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt);
    // A UTF-8 message handed over one byte per character (as unixODBC does
    // for the SQLite3 driver once a character lies outside the BMP, and
    // psqlODBC for any text that is not ASCII), decoded; a text that is not
    // such a run of UTF-8 bytes stays as it is.
    static QString undoByteWidening(const QString &text);

private:
    QList<TODBCDetail> m_details;
    QString m_sourceText;
};

class EODBCError : public EODBCInfo
{
public:
    using EODBCInfo::EODBCInfo;
};

// Declared for warnings; the layer raises none (SQL_SUCCESS_WITH_INFO is success).
class EODBCWarning : public EODBCInfo
{
public:
    using EODBCInfo::EODBCInfo;
};

// Raises EODBCError when rc is SQL_ERROR; every other code passes. `call`
// names the ODBC function for the message of an error without records.
void CheckODBCResult(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, const QString &sourceText, SQLRETURN rc,
                     const char *call = nullptr);

inline const QString kEnvironmentSource = QStringLiteral("<ODBCEnvironment>");
inline const QString kConnectionSource = QStringLiteral("<ODBCConnection>");
