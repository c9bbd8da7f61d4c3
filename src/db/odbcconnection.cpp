/*
 * Carries one ODBC connection handle through its life: setODBCEnvironment allocates it, Connect
 * sends the stored options and opens it, Disconnect closes it but keeps it for another Connect,
 * and a change of environment or the destructor frees it. Failing option and connect calls leave
 * through Check as exceptions. After the connect the name of the database system selects the
 * dialect, which in turn decides on narrow calls and the SQLite wait setting. Registered
 * statements are told before each step that takes something away from them.
 */
#include "odbcconnection.h"

#include "odbcerror.h"
#include "odbcwide.h"

#include <QDir>

#include <sqlext.h>

namespace {

SQLULEN isolationValue(TODBCTransIsolation isolation)
{
    switch (isolation) {
    case tiReadUnCommitted: return SQL_TXN_READ_UNCOMMITTED;
    case tiReadCommitted: return SQL_TXN_READ_COMMITTED;
    case tiRepeatable: return SQL_TXN_REPEATABLE_READ;
    case tiSerializable: return SQL_TXN_SERIALIZABLE;
    case tiVersioning: return 16; // SQL_TXN_VERSIONING of the ODBC 2 headers
    }
    // Reached for a number outside the enum, which the int property setter can cast in; the
    // strictest level is the answer then.
    return SQL_TXN_SERIALIZABLE;
}

SQLULEN cursorLibraryOption(TODBCCursorLibraryUsage usage)
{
    switch (usage) {
    case cuDontUse: return SQL_CUR_USE_DRIVER;
    case cuUse: return SQL_CUR_USE_ODBC;
    case cuUseIfNeeded: return SQL_CUR_USE_IF_NEEDED;
    }
    return SQL_CUR_USE_DRIVER;
}

} // namespace

TODBCConnection::TODBCConnection(QObject *owner)
    : QObject(owner), m_traceFileName(defaultTraceFileName())
{
}

// The order matters: closing and freeing the handle send their own notifications first, so
// ConnectionDestroying is the last thing a statement hears, when the handle is already detached.
// The catch keeps an exception from leaving the destructor.
TODBCConnection::~TODBCConnection()
{
    Disconnect();
    try {
        setODBCEnvironment(nullptr);
    } catch (const EODBCException &) {
        // A handle that cannot be freed is lost with the connection.
    }
    notifyStatements(&TODBCConnectionDependent::ConnectionDestroying);
}

QString TODBCConnection::defaultTraceFileName()
{
    return QDir::homePath() + QStringLiteral("/SQL.LOG");
}

void TODBCConnection::Check(SQLRETURN rc, const char *call) const
{
    CheckODBCResult(m_environment ? m_environment->Handle() : SQL_NULL_HENV, m_handle, SQL_NULL_HSTMT,
                    kConnectionSource, rc, call);
}

// The number itself travels in the pointer argument; nothing is dereferenced, so no storage has to
// outlive the call.
void TODBCConnection::setOption(SQLINTEGER attribute, SQLULEN value)
{
    Check(SQLSetConnectAttrW(m_handle, attribute, reinterpret_cast<SQLPOINTER>(value), 0), "SQLSetConnectAttr");
}

void TODBCConnection::setOption(SQLINTEGER attribute, const QString &value)
{
    odbcwide::WideText text(value);
    Check(SQLSetConnectAttrW(m_handle, attribute, text.data(), SQL_NTS), "SQLSetConnectAttr");
}

// Takes at most 99 characters from "DSN=" on, cuts at the first ';' and then at a second '='.
// "DRIVER=x;DSN=Sales;UID=me" gives "Sales", and "DSN=a=b" gives "a". The search is
// case-sensitive, so "dsn=" is not found.
QString TODBCConnection::dataSourceFromConnectionString(const QString &connectionString)
{
    const qsizetype at = connectionString.indexOf(QLatin1String("DSN="));
    if (at < 0)
        return QString();
    QString piece = connectionString.mid(at, 99);
    piece = piece.left(piece.indexOf(QLatin1Char(';')) < 0 ? piece.size() : piece.indexOf(QLatin1Char(';')));
    piece = piece.mid(piece.indexOf(QLatin1Char('=')) + 1);
    const qsizetype further = piece.indexOf(QLatin1Char('='));
    return further < 0 ? piece : piece.left(further);
}

void TODBCConnection::Connect()
{
    if (m_connected)
        return;
    if (!m_environment)
        throw EODBCFatalError(QStringLiteral("Не определен ODBCEnvironment"));

    // Tracing comes first, so that the options after it can already appear in the trace.
    if (m_traceOption == toTraceOn) {
        setOption(SQL_ATTR_TRACE, SQL_OPT_TRACE_ON);
        if (m_traceFileName.isEmpty())
            m_traceFileName = defaultTraceFileName();
        setOption(SQL_ATTR_TRACEFILE, m_traceFileName);
    } else {
        setOption(SQL_ATTR_TRACE, SQL_OPT_TRACE_OFF);
    }
    setOption(SQL_ATTR_TXN_ISOLATION, isolationValue(m_transIsolation));
    setOption(SQL_ATTR_LOGIN_TIMEOUT, SQLULEN(m_loginTimeOut));
    setOption(SQL_ATTR_AUTOCOMMIT, m_autoCommit == acAutoCommit_On ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF);
    setOption(SQL_ATTR_ACCESS_MODE, m_accessMode == amRead_Only ? SQL_MODE_READ_ONLY : SQL_MODE_READ_WRITE);
    // An empty name gets here when UseQualifier is switched on after setQualifier cleared the name
    // and switched it off. The replacement is stored, so Qualifier() shows it afterwards.
    if (m_useQualifier) {
        if (m_qualifier.isEmpty())
            m_qualifier = QStringLiteral("b2");
        setOption(SQL_ATTR_CURRENT_CATALOG, m_qualifier);
    }
    if (m_usePacketSize)
        setOption(SQL_ATTR_PACKET_SIZE, SQLULEN(m_packetSize));
    setOption(SQL_ATTR_QUIET_MODE, 0);

    // The connect calls go narrow, in UTF-8: unixODBC's wide connect calls
    // keep only the low byte of every character, so a Cyrillic data-source
    // name, file name or password would arrive broken.
    const auto utf8 = [](const QString &text) { return text.toUtf8(); };
    // The pointer leads into the byte array, so the arrays below are named locals that live until
    // the connect call returns; a temporary would leave it dangling.
    const auto chars = [](QByteArray &bytes) { return reinterpret_cast<SQLCHAR *>(bytes.data()); };
    if (m_connectionMethod == cmConnect) {
        // Only this branch sends the cursor library; with cmDriverConnect the setting has no
        // effect.
        setOption(SQL_ATTR_ODBC_CURSORS, cursorLibraryOption(m_cursorLibrary));
        QByteArray dsn = utf8(m_dataSourceName), user = utf8(m_userId), password = utf8(m_password);
        Check(SQLConnect(m_handle, chars(dsn), SQL_NTS, chars(user), SQL_NTS, chars(password), SQL_NTS),
              "SQLConnect");
    } else {
        // Keeps DataSourceName() in step with the string actually used. A string without "DSN="
        // leaves the earlier name in place.
        const QString dsn = dataSourceFromConnectionString(m_connectionString);
        if (!dsn.isNull())
            m_dataSourceName = dsn;
        QByteArray in = utf8(m_connectionString);
        // The completed connection string is required by the call's signature but not used.
        // NOPROMPT makes the driver fail instead of asking for missing details in a dialog.
        SQLCHAR out[256];
        SQLSMALLINT outLength = 0;
        Check(SQLDriverConnect(m_handle, nullptr, chars(in), SQL_NTS, out, 255, &outLength, SQL_DRIVER_NOPROMPT),
              "SQLDriverConnect");
    }

    // Translation belongs to an open connection, so these two options follow the connect call,
    // unlike those above.
    if (m_dllTranslate && !m_translateDll.isEmpty()) {
        setOption(SQL_ATTR_TRANSLATE_LIB, m_translateDll);
        setOption(SQL_ATTR_TRANSLATE_OPTION, SQLULEN(m_translateOption));
    }

    // The length is given in bytes and leaves out the last element, which stays zero. The result
    // is not checked: if the call fills in nothing, the zeroed buffer reads as an empty name.
    SQLWCHAR dbms[128] = {};
    SQLSMALLINT dbmsLength = 0;
    SQLGetInfoW(m_handle, SQL_DBMS_NAME, dbms, sizeof dbms - sizeof(SQLWCHAR), &dbmsLength);
    m_dialect = TDialect::fromDbmsName(odbcwide::fromWide(dbms));
    m_narrowCalls = m_dialect.kind() == TDialect::SQLite;
    if (m_dialect.kind() == TDialect::SQLite)
        useOneBusyWait();
    m_connected = true;
}

void TODBCConnection::useOneBusyWait()
{
    // The SQLite3 driver waits for a lock twice: in the busy handler it
    // gives SQLite, then again in its own retry of the statement, each time
    // for its Timeout. Without SQLite's handler the driver's retry alone
    // waits, once, as long as the data source says.
    SQLHSTMT statement = SQL_NULL_HSTMT;
    // A failure here is not reported: the connection works without this setting, only with the
    // longer wait.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_handle, &statement)))
        return;
    SQLExecDirect(statement, const_cast<SQLCHAR *>(reinterpret_cast<const SQLCHAR *>("PRAGMA busy_timeout = 0")),
                  SQL_NTS);
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

// Asks for the state the driver has recorded. A driver that cannot answer counts as alive, and so
// does a connection that was never opened.
bool TODBCConnection::ConnectionDead() const
{
    if (!m_connected || !m_handle)
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN rc = SQLGetConnectAttrW(m_handle, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
}

void TODBCConnection::Disconnect()
{
    if (!m_connected)
        return;
    // Told before SQLDisconnect, while the handle is still open and Connected() still true, so
    // that statements can finish with it.
    notifyStatements(&TODBCConnectionDependent::ConnectionClosing);
    if (m_handle)
        SQLDisconnect(m_handle);
    m_connected = false;
}

void TODBCConnection::setConnected(bool connected)
{
    if (connected)
        Connect();
    else
        Disconnect();
}

// Closes the connection, frees the handle made on the old environment and allocates one on the
// new. Null only detaches; the same environment again changes nothing, not even an open
// connection.
void TODBCConnection::setODBCEnvironment(TODBCEnvironment *environment)
{
    if (environment == m_environment)
        return;
    Disconnect();
    if (m_environment) {
        notifyStatements(&TODBCConnectionDependent::EnvironmentChanging);
        // The members are cleared before the handle is freed, so that an exception from the check
        // leaves the object detached and not holding a stale handle. The locals keep what the free
        // call and its diagnostics still need.
        const SQLHDBC handle = m_handle;
        m_handle = SQL_NULL_HDBC;
        m_environment->RemoveDependent(this);
        TODBCEnvironment *old = m_environment;
        m_environment = nullptr;
        CheckODBCResult(old->Handle(), handle, SQL_NULL_HSTMT, kConnectionSource,
                        SQLFreeHandle(SQL_HANDLE_DBC, handle), "SQLFreeHandle");
    }
    m_environment = environment;
    if (m_environment) {
        SQLHDBC handle = SQL_NULL_HDBC;
        m_environment->Check(SQLAllocHandle(SQL_HANDLE_DBC, m_environment->Handle(), &handle), "SQLAllocHandle");
        m_handle = handle;
        m_environment->AddDependent(this);
    }
}

void TODBCConnection::setODBCCursorLibrary(TODBCCursorLibraryUsage usage)
{
    if (m_connected)
        throw EODBCFatalError(QStringLiteral("Не могу выполнить при открытом соединении"));
    m_cursorLibrary = usage;
}

void TODBCConnection::setAutoCommit(TODBCAutoCommit mode)
{
    if (mode == m_autoCommit)
        return;
    // The open handle is switched before the member, so when the driver refuses, the exception
    // leaves AutoCommit() with the mode still in force.
    if (m_connected)
        setOption(SQL_ATTR_AUTOCOMMIT, mode == acAutoCommit_On ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF);
    m_autoCommit = mode;
}

void TODBCConnection::setQualifier(const QString &text)
{
    m_qualifier = text;
    if (text.isEmpty())
        m_useQualifier = false;
}

// Registering twice has no effect, so one removal is enough and each notification arrives once.
void TODBCConnection::RegisterDependent(TODBCConnectionDependent *statement)
{
    if (!m_dependents.contains(statement))
        m_dependents.append(statement);
}

void TODBCConnection::UnregisterDependent(TODBCConnectionDependent *statement)
{
    m_dependents.removeOne(statement);
}

void TODBCConnection::notifyStatements(void (TODBCConnectionDependent::*notification)())
{
    // Last registered first; a statement may unregister itself while told.
    const QList<TODBCConnectionDependent *> statements = m_dependents;
    for (auto it = statements.crbegin(); it != statements.crend(); ++it)
        ((*it)->*notification)();
}

// Runs inside the environment's destructor, before its handle is freed: the connection handle has
// to go first, since it was allocated on that environment.
void TODBCConnection::EnvironmentDestroying()
{
    Disconnect();
    setODBCEnvironment(nullptr);
}
