/*
 * Declares the connection as a set of stored settings around one ODBC handle, with the interface
 * through which statements learn that the handle is about to change. The order of use is
 * setODBCEnvironment, the setters, Connect, and then work on Handle(). Most setters only store a
 * value that the next Connect sends, so changing them on an open connection does nothing until it
 * is reopened. Enum settings are mirrored as int properties by the private value functions.
 */
#pragma once

#include "dialect.h"
#include "odbcenvironment.h"

#include <QObject>
#include <QString>

#include <sql.h>

// The numbers of these enums are visible outside as the int properties of TODBCConnection, so
// reordering them changes the meaning of values set through a property.
enum TConnectionMethod { cmConnect, cmDriverConnect };
enum TODBCCursorLibraryUsage { cuDontUse, cuUse, cuUseIfNeeded };
enum TODBCTraceOption { toTraceOff, toTraceOn };
enum TODBCTransIsolation { tiReadUnCommitted, tiReadCommitted, tiRepeatable, tiSerializable, tiVersioning };
enum TODBCAccessMode { amRead_Only, amRead_Write };
// On comes first and is 0, so the int property AutoCommit reads 0 when autocommit is on and 1 when
// it is off.
enum TODBCAutoCommit { acAutoCommit_On, acAutoCommit_Off };

// Base of everything that lives on a connection (the statements).
class TODBCConnectionDependent
{
public:
    virtual ~TODBCConnectionDependent() = default;
    // Sent by the connection's destructor after the other two; the handle has been given up by
    // then, so an implementation must not make ODBC calls through it and should only forget the
    // connection.
    virtual void ConnectionDestroying() = 0;
    // Sent at the start of Disconnect, before the handle is closed, and only if the connection was
    // open.
    virtual void ConnectionClosing() = 0;
    // Sent when the connection leaves its environment: already disconnected, but with the
    // connection handle not yet freed. Handles allocated on it have to be released here.
    virtual void EnvironmentChanging() = 0;
};

// One ODBC connection handle on an environment, opened either with a data
// source, user and password (cmConnect) or with a complete driver
// connection string (cmDriverConnect). The options are sent while
// connecting; AutoCommit is also applied to an open handle at once, so that
// a writer that switches it off really runs its batch in one transaction.
class TODBCConnection : public QObject, public TODBCEnvironmentDependent
{
    Q_OBJECT
    Q_PROPERTY(bool Connected READ Connected WRITE setConnected)
    Q_PROPERTY(int ConnectionMethod READ connectionMethodValue WRITE setConnectionMethodValue)
    Q_PROPERTY(QString ConnectionString READ ConnectionString WRITE setConnectionString)
    Q_PROPERTY(QString UserId READ UserId WRITE setUserId)
    Q_PROPERTY(QString Password READ Password WRITE setPassword STORED false)
    Q_PROPERTY(QString DataSourceName READ DataSourceName WRITE setDataSourceName)
    Q_PROPERTY(bool IgnoreWarnings READ IgnoreWarnings WRITE setIgnoreWarnings)
    Q_PROPERTY(int ODBCCursorLibrary READ cursorLibraryValue WRITE setCursorLibraryValue)
    Q_PROPERTY(QString TraceFileName READ TraceFileName WRITE setTraceFileName)
    Q_PROPERTY(int TraceOption READ traceOptionValue WRITE setTraceOptionValue)
    Q_PROPERTY(int TransIsolation READ transIsolationValue WRITE setTransIsolationValue)
    Q_PROPERTY(int LoginTimeOut READ LoginTimeOut WRITE setLoginTimeOut)
    Q_PROPERTY(int AccessMode READ accessModeValue WRITE setAccessModeValue)
    Q_PROPERTY(int AutoCommit READ autoCommitValue WRITE setAutoCommitValue)
    Q_PROPERTY(bool UseQualifier READ UseQualifier WRITE setUseQualifier)
    Q_PROPERTY(QString Qualifier READ Qualifier WRITE setQualifier)
    Q_PROPERTY(bool UsePacketSize READ UsePacketSize WRITE setUsePacketSize)
    Q_PROPERTY(int PacketSize READ PacketSize WRITE setPacketSize)
    Q_PROPERTY(QString SQLDriveDll READ SQLDriveDll WRITE setSQLDriveDll)
    Q_PROPERTY(bool DllTranslate READ DllTranslate WRITE setDllTranslate)
    Q_PROPERTY(int TranslateOption READ TranslateOption WRITE setTranslateOption)
    Q_PROPERTY(QString ODBCDriver READ ODBCDriver)
    Q_PROPERTY(int APILevel READ APILevel)
    Q_PROPERTY(QString ConnectFunctions READ ConnectFunctions)
    Q_PROPERTY(QString DriverODBCVer READ DriverODBCVer)
    Q_PROPERTY(int FileUsage READ FileUsage)
    Q_PROPERTY(QString FileExtns READ FileExtns)
    Q_PROPERTY(int SQLLevel READ SQLLevel)
    Q_PROPERTY(int DirectConnect READ DirectConnect)

public:
    // A new connection has no environment and no handle; Connect throws EODBCFatalError until
    // setODBCEnvironment has been called.
    explicit TODBCConnection(QObject *owner = nullptr);
    ~TODBCConnection() override;

    // Does nothing when already connected. Throws EODBCFatalError without an environment, and
    // EODBCError when an option or the connect call is refused.
    void Connect();
    // Closes the connection but keeps handle, environment and settings, so Connect can follow
    // again.
    void Disconnect();

    bool Connected() const { return m_connected; }
    void setConnected(bool connected);

    TConnectionMethod ConnectionMethod() const { return m_connectionMethod; }
    // Decides which settings count: cmConnect uses the data source name, user and password,
    // cmDriverConnect only the connection string.
    void setConnectionMethod(TConnectionMethod method) { m_connectionMethod = method; }
    const QString &ConnectionString() const { return m_connectionString; }
    void setConnectionString(const QString &text) { m_connectionString = text; }
    const QString &UserId() const { return m_userId; }
    void setUserId(const QString &text) { m_userId = text; }
    const QString &Password() const { return m_password; }
    void setPassword(const QString &text) { m_password = text; }
    TODBCEnvironment *ODBCEnvironment() const { return m_environment; }
    // The environment is not owned. Changing it disconnects first and replaces the handle, so a
    // value taken from Handle() earlier is no longer valid.
    void setODBCEnvironment(TODBCEnvironment *environment);
    const QString &DataSourceName() const { return m_dataSourceName; }
    // With cmDriverConnect, Connect overwrites this name by the one in the connection string, if
    // that has a "DSN=".
    void setDataSourceName(const QString &text) { m_dataSourceName = text; }
    bool IgnoreWarnings() const { return m_ignoreWarnings; }
    void setIgnoreWarnings(bool value) { m_ignoreWarnings = value; }
    TODBCCursorLibraryUsage ODBCCursorLibrary() const { return m_cursorLibrary; }
    // Throws EODBCFatalError while connected, even for the value already set, because the choice
    // is made before the connection opens.
    void setODBCCursorLibrary(TODBCCursorLibraryUsage usage);
    const QString &TraceFileName() const { return m_traceFileName; }
    void setTraceFileName(const QString &text) { m_traceFileName = text; }
    TODBCTraceOption TraceOption() const { return m_traceOption; }
    void setTraceOption(TODBCTraceOption option) { m_traceOption = option; }
    TODBCTransIsolation TransIsolation() const { return m_transIsolation; }
    void setTransIsolation(TODBCTransIsolation isolation) { m_transIsolation = isolation; }
    int LoginTimeOut() const { return m_loginTimeOut; }
    void setLoginTimeOut(int seconds) { m_loginTimeOut = seconds; }
    TODBCAccessMode AccessMode() const { return m_accessMode; }
    void setAccessMode(TODBCAccessMode mode) { m_accessMode = mode; }
    TODBCAutoCommit AutoCommit() const { return m_autoCommit; }
    // Unlike the plain setters this one reaches an open connection at once, and throws EODBCError
    // if the driver refuses.
    void setAutoCommit(TODBCAutoCommit mode);
    bool UseQualifier() const { return m_useQualifier; }
    void setUseQualifier(bool value) { m_useQualifier = value; }
    const QString &Qualifier() const { return m_qualifier; }
    // An empty name also switches UseQualifier off; a name that is not empty does not switch it
    // on.
    void setQualifier(const QString &text);
    bool UsePacketSize() const { return m_usePacketSize; }
    void setUsePacketSize(bool value) { m_usePacketSize = value; }
    int PacketSize() const { return m_packetSize; }
    // Sent only when UsePacketSize is on; otherwise the driver keeps its own size.
    void setPacketSize(int size) { m_packetSize = size; }
    // Kept in m_translateDll. Connect sends it, with TranslateOption, only when DllTranslate is on
    // and the name is not empty.
    const QString &SQLDriveDll() const { return m_translateDll; }
    void setSQLDriveDll(const QString &text) { m_translateDll = text; }
    bool DllTranslate() const { return m_dllTranslate; }
    void setDllTranslate(bool value) { m_dllTranslate = value; }
    int TranslateOption() const { return m_translateOption; }
    void setTranslateOption(int value) { m_translateOption = value; }

    // Driver information: shown by windows, never queried from the driver.
    QString ODBCDriver() const { return QString(); }
    int APILevel() const { return 0; }
    QString ConnectFunctions() const { return QStringLiteral("NNN"); }
    QString DriverODBCVer() const { return QString(); }
    int FileUsage() const { return -1; }
    QString FileExtns() const { return QString(); }
    int SQLLevel() const { return 0; }
    int DirectConnect() const { return 0; }

    // Null without an environment. It exists before Connect and after Disconnect too, so a handle
    // that is not null does not mean an open connection; ask Connected() for that.
    SQLHDBC Handle() const { return m_handle; }
    // True when the driver knows that the server connection is gone.
    bool ConnectionDead() const;
    // The SQL dialect of the connected database (known after Connect).
    const TDialect &Dialect() const { return m_dialect; }
    // True when statements, catalogue arguments and column names go to the
    // driver through the narrow calls in UTF-8 (known after Connect): the
    // SQLite3 driver has no wide calls.
    bool NarrowCalls() const { return m_narrowCalls; }

    // The pointer is kept but not owned: a dependant has to unregister before it is destroyed, or
    // a later notification calls into freed memory.
    void RegisterDependent(TODBCConnectionDependent *statement);
    void UnregisterDependent(TODBCConnectionDependent *statement);

    // Raises EODBCError with the source text "<ODBCConnection>" on SQL_ERROR;
    // `call` names the ODBC function for an error without diagnostics.
    void Check(SQLRETURN rc, const char *call = nullptr) const;

    // The data-source name that a driver connection string names, or a null
    // QString when it has no "DSN=".
    static QString dataSourceFromConnectionString(const QString &connectionString);

    // SQL.LOG in the home folder. The constructor sets it, and Connect returns to it when tracing
    // is on and the name is empty.
    static QString defaultTraceFileName();

    // Called from the destructor of the environment; disconnects and detaches, after which the
    // connection can be given another environment.
    void EnvironmentDestroying() override;

private:
    void useOneBusyWait();
    // The overloads differ in how the value travels: a number inside the pointer argument, a text
    // as a pointer to zero-terminated wide characters. Int settings are cast to SQLULEN by the
    // caller.
    void setOption(SQLINTEGER attribute, SQLULEN value);
    void setOption(SQLINTEGER attribute, const QString &value);
    void notifyStatements(void (TODBCConnectionDependent::*notification)());

    int connectionMethodValue() const { return m_connectionMethod; }
    // The int setters cast without a range check. For isolation and cursor library an unknown
    // number ends in the default after the switch in odbcconnection.cpp.
    void setConnectionMethodValue(int v) { setConnectionMethod(TConnectionMethod(v)); }
    int cursorLibraryValue() const { return m_cursorLibrary; }
    void setCursorLibraryValue(int v) { setODBCCursorLibrary(TODBCCursorLibraryUsage(v)); }
    int traceOptionValue() const { return m_traceOption; }
    void setTraceOptionValue(int v) { setTraceOption(TODBCTraceOption(v)); }
    int transIsolationValue() const { return m_transIsolation; }
    void setTransIsolationValue(int v) { setTransIsolation(TODBCTransIsolation(v)); }
    int accessModeValue() const { return m_accessMode; }
    void setAccessModeValue(int v) { setAccessMode(TODBCAccessMode(v)); }
    int autoCommitValue() const { return m_autoCommit; }
    void setAutoCommitValue(int v) { setAutoCommit(TODBCAutoCommit(v)); }

    TODBCEnvironment *m_environment = nullptr;
    // Allocated and freed only by setODBCEnvironment, not by Connect and Disconnect.
    SQLHDBC m_handle = SQL_NULL_HDBC;
    bool m_connected = false;
    TConnectionMethod m_connectionMethod = cmConnect;
    QString m_connectionString;
    QString m_userId;
    QString m_password;
    QString m_dataSourceName;
    bool m_ignoreWarnings = true;
    TODBCCursorLibraryUsage m_cursorLibrary = cuDontUse;
    QString m_traceFileName;
    TODBCTraceOption m_traceOption = toTraceOff;
    TODBCTransIsolation m_transIsolation = tiSerializable;
    // In seconds, sent before the connect call because it limits that call.
    int m_loginTimeOut = 15;
    TODBCAccessMode m_accessMode = amRead_Write;
    TODBCAutoCommit m_autoCommit = acAutoCommit_On;
    bool m_useQualifier = false;
    QString m_qualifier = QStringLiteral("b1");
    bool m_usePacketSize = false;
    int m_packetSize = 1024;
    QString m_translateDll;
    bool m_dllTranslate = false;
    int m_translateOption = 0;
    // Set by Connect, as is m_narrowCalls. Disconnect does not reset them, so they describe the
    // last database connected to.
    TDialect m_dialect;
    bool m_narrowCalls = false;
    // In order of registration; notifications run through a copy from the end, so the newest
    // dependant hears first.
    QList<TODBCConnectionDependent *> m_dependents;
};
