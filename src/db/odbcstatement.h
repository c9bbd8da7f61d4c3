#pragma once

#include "odbcconnection.h"
#include "odbcerror.h"
#include "odbcfield.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

enum TODBCCursorType { ctFORWARD_ONLY, ctSTATIC, ctDYNAMIC, ctKEYSET_DRIVEN };
enum TODBCConcurrency { ocREAD_ONLY, ocLOCK, ocROWVER, ocVALUES };
enum TODBCExecuteMethod { emExecDirect, emPrepareThenExecute };
enum TODBCAsyncCall { acAsyncOff, acAsyncOn };
enum TODBCScanEscape { seScanOff, seScanOn };
enum TODBCRetrieveData { rdRD_ON, rdRD_OFF };
enum TODBCSimulateCursor { scNon_Unique, scTry_Unique, scUnique };
enum TODBCBookMarks { bm_BookMarkOff, bm_BookMarkOn };
enum TODBCUniqueIndex { uiSQL_INDEX_UNIQUE, uiSQL_INDEX_ALL };
enum TODBCAccuracy { acSQL_QUICK, acSQL_ENSURE };

// A column override: replaces the label, display size and visibility of the
// result column of that name.
struct TColumnObj
{
    QString Caption;
    int Width = 10;
    bool Visible = true;
};
// Sorted by column name, duplicates ignored.
using TColumnEx = std::map<QString, TColumnObj>;

class TODBCStatement;
class TExecThread;
using TODBCNotifyEvent = std::function<void(TODBCStatement *sender)>;
// Called on the worker thread when an asynchronous execution fails.
using TODBCAsyncErrorEvent = std::function<void(TODBCStatement *sender, const EODBCException &error)>;
using TODBCExceptionEvent = std::function<void(QObject *sender, bool isError, const EODBCInfo &info, bool &reRaise)>;

// Asked when the server connection is lost during an execution in
// auto-commit mode: true to retry, false to give up (the error is raised).
// The window layer installs a message box; without one the error is raised.
using TLostConnectionPrompt = std::function<bool()>;
void SetLostConnectionPrompt(TLostConnectionPrompt prompt);
inline const QString kLostConnectionText = QStringLiteral(
    "Нет связи с сервером. Востановите связь, затем нажмите Retry, либо Ignore, чтобы прервать работу сейчас.");

// SQL kept as lines: the text is every line followed by CR LF; a text is cut
// at its line ends (CR LF or LF) outside literals and quoted names, whose
// contents stay as typed; a final line end makes no empty last line.
QString SQLLinesText(const QStringList &lines);
QStringList SQLTextLines(const QString &text);

// A parameter value of ExecSQLParams that brings its own buffer: bound with
// its C type, buffer and buffer length, and its own length indicator.
// Pass it as QVariant::fromValue(&param).
struct TODBCParam
{
    SQLSMALLINT CType = SQL_C_DEFAULT;
    SQLPOINTER Buffer = nullptr;
    SQLLEN BufferLength = 0;
    SQLLEN Indicator = 0;
};
Q_DECLARE_METATYPE(TODBCParam *)

// Executes one SQL text on a connection and exposes its result as a cursor
// over typed fields, fetched in blocks (row sets) with bound column arrays,
// or forward-only one row per fetch.
class TODBCStatement : public QObject, public TODBCConnectionDependent
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE setActive)
    Q_PROPERTY(bool IgnoreWarnings READ IgnoreWarnings WRITE setIgnoreWarnings)
    Q_PROPERTY(QStringList SQL READ SQL WRITE setSQL)
    Q_PROPERTY(bool UseDataBuffers READ UseDataBuffers WRITE setUseDataBuffers)
    Q_PROPERTY(bool UniDirectional READ UniDirectional WRITE setUniDirectional)
    Q_PROPERTY(int CursorType READ cursorTypeValue WRITE setCursorTypeValue)
    Q_PROPERTY(int Concurrency READ concurrencyValue WRITE setConcurrencyValue)
    Q_PROPERTY(int RowSetSize READ RowSetSize WRITE setRowSetSize)
    Q_PROPERTY(int ActualRowSetSize READ ActualRowSetSize)
    Q_PROPERTY(int ActualRowCount READ ActualRowCount)
    Q_PROPERTY(int KeySetSize READ KeySetSize WRITE setKeySetSize)
    Q_PROPERTY(int ExecuteMethod READ executeMethodValue WRITE setExecuteMethodValue)
    Q_PROPERTY(int TimeOut READ TimeOut WRITE setTimeOut)
    Q_PROPERTY(int AsyncCall READ asyncCallValue WRITE setAsyncCallValue)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)
    Q_PROPERTY(int MaxRows READ MaxRows WRITE setMaxRows)
    Q_PROPERTY(int ScanEscape READ scanEscapeValue WRITE setScanEscapeValue)
    Q_PROPERTY(int RetrieveData READ retrieveDataValue WRITE setRetrieveDataValue)
    Q_PROPERTY(int SimulateCursor READ simulateCursorValue WRITE setSimulateCursorValue)
    Q_PROPERTY(int BookMarks READ bookMarksValue WRITE setBookMarksValue)
    Q_PROPERTY(int UniqueIndex READ uniqueIndexValue WRITE setUniqueIndexValue)
    Q_PROPERTY(int Accuracy READ accuracyValue WRITE setAccuracyValue)
    Q_PROPERTY(bool Terminated READ Terminated WRITE setTerminated STORED false)
    Q_PROPERTY(QString CursorName READ CursorName WRITE setCursorName)
    Q_PROPERTY(int BufSizeForText READ BufSizeForText WRITE setBufSizeForText)
    Q_PROPERTY(bool ReadTextAsBlob READ ReadTextAsBlob WRITE setReadTextAsBlob)

public:
    explicit TODBCStatement(QObject *owner = nullptr);
    ~TODBCStatement() override;

    // Execution
    void Open();
    void ExecSQL();
    void Close();

    // With AsyncCall acAsyncOn: executes on a worker thread and returns at
    // once; OnOpenedAsync (or OnAsyncError) is called on that thread when
    // the result is open. Close, Active false or Terminated true stop a
    // running execution (SQLCancel) without the completion call; the
    // statement is inactive and unprepared afterwards. While it runs, only
    // AsyncRunning, Close, setActive(false) and setTerminated are allowed.
    // With acAsyncOff it is Open.
    void OpenAsync();
    bool AsyncRunning() const { return m_asyncRunning.load(std::memory_order_acquire); }
    // The return code of the last asynchronous call; SQL_STILL_EXECUTING
    // while one runs.
    SQLRETURN LastReturnCode() const { return m_lastReturn.load(); }
    // The message of the error that ended the last asynchronous execution.
    QString AsyncError() const;

    // Executes the prepared SQL (ExecuteMethod emPrepareThenExecute) with
    // values[0..last] bound to its "?" markers: integers, booleans, QChar,
    // QString, double (by the parameter's type: date, time, timestamp or
    // floating), QDate/QTime/QDateTime, QByteArray (raw bytes), a
    // QIODevice* (sent in pieces with SQLPutData), a TODBCParam*, or an
    // invalid QVariant for NULL.
    void ExecSQLParams(const QVariantList &values, int last);
    void ExecSQLParams(const QVariantList &values) { ExecSQLParams(values, int(values.size()) - 1); }

    // Catalogue listings (SQLTables, SQLColumns); an empty text is no
    // restriction. The result is open afterwards; read it with First and
    // Next by the standard column names (TABLE_NAME, COLUMN_NAME, DATA_TYPE).
    void Tables(const QString &catalog, const QString &schema, const QString &table, const QString &tableType);
    void Columns(const QString &catalog, const QString &schema, const QString &table, const QString &column);

    // Cursor
    void First();
    void Next();
    void Prior();
    int MoveBy(int count);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecNo() const { return m_recNo; }
    // Rows of the open result as the driver reports them; after ExecSQL the
    // rows the command changed (-1 when the driver cannot tell).
    SQLLEN RowCount() const { return m_rowCount; }

    // Fields
    TODBCField *FieldByName(const QString &name) const;
    TODBCField *FindField(const QString &name) const;
    TODBCField *Fields(int index) const;
    int FieldCount() const { return int(m_fields.size()); }
    void GetFieldValue(const QString &name, QVariant &value) const;

    // Transactions of the connection (only while its AutoCommit is off).
    void Commit();
    void Rollback();

    // Forward-only read of one text on the given connection. With values the
    // text is prepared and values[0..] (numbers, texts, dates, NULL) are
    // bound to its "?" markers in order, as ExecSQLParams binds them; they
    // stay bound until the text changes.
    bool OpenQuery(const QString &sql, TODBCConnection *connection, const QVariantList &values = {});
    bool FetchRow();

    // Published properties
    TODBCConnection *ODBCConnection() const { return m_connection; }
    void setODBCConnection(TODBCConnection *connection);
    bool Active() const { return m_active; }
    void setActive(bool active);
    bool IgnoreWarnings() const { return m_ignoreWarnings; }
    void setIgnoreWarnings(bool value) { m_ignoreWarnings = value; }
    const QStringList &SQL() const { return m_sql; }
    void setSQL(const QStringList &lines);
    // Replaces the lines with the lines of one text.
    void setSQLText(const QString &text);
    // The text sent to the driver: every line followed by CR LF.
    QString SQLText() const;
    bool UseDataBuffers() const { return m_useDataBuffers; }
    void setUseDataBuffers(bool value) { m_useDataBuffers = value; }
    bool UniDirectional() const { return m_uniDirectional; }
    void setUniDirectional(bool value);
    TODBCCursorType CursorType() const { return m_cursorType; }
    void setCursorType(TODBCCursorType type) { m_cursorType = type; }
    TODBCConcurrency Concurrency() const { return m_concurrency; }
    void setConcurrency(TODBCConcurrency value) { m_concurrency = value; }
    int RowSetSize() const { return m_rowSetSize; }
    void setRowSetSize(int size);
    int ActualRowSetSize() const { return int(m_fetched); }
    int ActualRowCount() const { return m_actualRowCount; }
    int KeySetSize() const { return m_keySetSize; }
    void setKeySetSize(int size) { m_keySetSize = size; }
    TODBCExecuteMethod ExecuteMethod() const { return m_executeMethod; }
    void setExecuteMethod(TODBCExecuteMethod method);
    int TimeOut() const { return m_timeOut; }
    void setTimeOut(int seconds) { m_timeOut = seconds; }
    TODBCAsyncCall AsyncCall() const { return m_asyncCall; }
    void setAsyncCall(TODBCAsyncCall value) { m_asyncCall = value; }
    int MaxLength() const { return m_maxLength; }
    void setMaxLength(int value) { m_maxLength = value; }
    int MaxRows() const { return m_maxRows; }
    void setMaxRows(int value) { m_maxRows = value; }
    TODBCScanEscape ScanEscape() const { return m_scanEscape; }
    void setScanEscape(TODBCScanEscape value) { m_scanEscape = value; }
    TODBCRetrieveData RetrieveData() const { return m_retrieveData; }
    void setRetrieveData(TODBCRetrieveData value) { m_retrieveData = value; }
    TODBCSimulateCursor SimulateCursor() const { return m_simulateCursor; }
    void setSimulateCursor(TODBCSimulateCursor value) { m_simulateCursor = value; }
    TODBCBookMarks BookMarks() const { return m_bookMarks; }
    void setBookMarks(TODBCBookMarks value) { m_bookMarks = value; }
    TODBCUniqueIndex UniqueIndex() const { return m_uniqueIndex; }
    void setUniqueIndex(TODBCUniqueIndex value) { m_uniqueIndex = value; }
    TODBCAccuracy Accuracy() const { return m_accuracy; }
    void setAccuracy(TODBCAccuracy value) { m_accuracy = value; }
    bool Terminated() const { return m_terminated; }
    void setTerminated(bool value);
    const QString &CursorName() const { return m_cursorName; }
    void setCursorName(const QString &name) { m_cursorName = name; }
    int BufSizeForText() const { return m_bufSizeForText; }
    void setBufSizeForText(int bytes);
    bool ReadTextAsBlob() const { return m_readTextAsBlob; }
    void setReadTextAsBlob(bool value) { m_readTextAsBlob = value; }
    const TColumnEx &ColumnEx() const { return m_columnEx; }
    void setColumnEx(const TColumnEx &overrides) { m_columnEx = overrides; }
    void AddColumnEx(const QString &name, const TColumnObj &column) { m_columnEx.emplace(name, column); }

    TODBCNotifyEvent OnChange;
    TODBCExceptionEvent OnODBCException;
    TODBCNotifyEvent OnRefresh;
    TODBCNotifyEvent OnThread;
    TODBCNotifyEvent OnOpenedAsync;
    TODBCAsyncErrorEvent OnAsyncError;

    // For the fields.
    SQLHSTMT Handle() const { return m_handle; }
    int CurrentIndex() const { return m_index; }
    // Positions the driver on the current row (for reads with SQLGetData).
    void PositionDriver();
    // Hands rc to the error check with this statement's handles and text;
    // `call` names the ODBC function for an error without diagnostics.
    void Check(SQLRETURN rc, const char *call = nullptr);

    // TODBCConnectionDependent
    void ConnectionDestroying() override;
    void ConnectionClosing() override;
    void EnvironmentChanging() override;

private:
    enum class Mode { Query, Command, Async };
    struct TParamSlot;
    friend class TExecThread;

    void execute(Mode mode);
    void executeOnce(Mode mode);
    void allocate();
    void splitBatch();
    void runLeading(const QVariantList *values, int last, int &used);
    void prepare(Mode mode);
    int prepareExecution(Mode mode, const QVariantList *values = nullptr, int last = -1);
    void unprepare();
    void describe();
    void bindFields();
    void markOpened(SQLLEN rows);
    void checkActive(bool expected) const;
    bool atEndsWithoutResult();
    void checkBidirectional() const;
    void checkConnection() const;
    SQLRETURN fetch(SQLSMALLINT orientation, SQLLEN offset, SQLLEN blockStart);
    void completeTexts(SQLLEN blockStart);
    void afterBlockFetch();
    bool rowSkipped(int index) const;
    void skipForward();
    void skipBackward();
    void changed();
    void connectForAsync();
    void asyncBody(TExecThread &worker);
    void stopAsync();
    void finishWorker();
    void dropHandle();
    void checkOn(SQLHSTMT handle, SQLRETURN rc, const char *call = nullptr);
    void bindParameter(SQLHSTMT handle, SQLUSMALLINT number, TParamSlot &slot, const QVariant &value);
    void putStream(SQLHSTMT handle, std::vector<TParamSlot> &bound, int index);
    void executeBound(SQLHSTMT handle, std::vector<TParamSlot> &bound, const QVariantList &values, int from,
                      int count);
    void openCatalogue(const std::function<SQLRETURN(SQLHSTMT, bool)> &call, const char *name);

    TODBCConnection *m_connection = nullptr;
    SQLHSTMT m_handle = SQL_NULL_HSTMT;
    bool m_prepared = false;
    bool m_active = false;
    bool m_ignoreWarnings = true;
    QStringList m_sql;
    QString m_preparedText;
    bool m_useDataBuffers = false;
    bool m_uniDirectional = false;
    TODBCCursorType m_cursorType = ctSTATIC;
    TODBCConcurrency m_concurrency = ocREAD_ONLY;
    int m_rowSetSize = 100;
    int m_keySetSize = 1;
    TODBCExecuteMethod m_executeMethod = emPrepareThenExecute;
    int m_timeOut = 0;
    TODBCAsyncCall m_asyncCall = acAsyncOff;
    int m_maxLength = 0;
    int m_maxRows = 0;
    TODBCScanEscape m_scanEscape = seScanOff;
    TODBCRetrieveData m_retrieveData = rdRD_ON;
    TODBCSimulateCursor m_simulateCursor = scUnique;
    TODBCBookMarks m_bookMarks = bm_BookMarkOff;
    TODBCUniqueIndex m_uniqueIndex = uiSQL_INDEX_UNIQUE;
    TODBCAccuracy m_accuracy = acSQL_QUICK;
    std::atomic<bool> m_terminated{false};
    QString m_cursorName;
    int m_bufSizeForText = 4096;
    bool m_readTextAsBlob = false;
    TColumnEx m_columnEx;

    std::vector<std::unique_ptr<TODBCField>> m_fields;
    std::vector<SQLUSMALLINT> m_rowStatus;
    SQLULEN m_fetched = 0;
    int m_blockRows = 100;   // rows per fetch of the current result
    SQLLEN m_blockStart = 0; // absolute number (from 1) of the block's first row
    int m_actualRowCount = 0;
    int m_index = 0;
    int m_positioned = -1;  // row the driver was last positioned on
    bool m_eof = false;
    bool m_bof = false;
    bool m_lastBlockReached = false;
    int m_recNo = -1;
    SQLLEN m_rowCount = 0;
    bool m_notify = true;
    bool m_firstRowPending = false;

    // The last statement of a batch, whose result is read (also by the
    // worker), and the statements that run before it.
    QString m_execText;
    QStringList m_leading;
    // The result came from a catalogue call: the next execution starts anew.
    bool m_catalogue = false;
    std::shared_ptr<TExecThread> m_worker;
    std::atomic<bool> m_asyncRunning{false};
    std::atomic<SQLRETURN> m_lastReturn{0};
    std::vector<TParamSlot> m_paramSlots;
    // Bound to the markers of the text before each execution of a query.
    QVariantList m_openValues;

    int cursorTypeValue() const { return m_cursorType; }
    void setCursorTypeValue(int v) { m_cursorType = TODBCCursorType(v); }
    int concurrencyValue() const { return m_concurrency; }
    void setConcurrencyValue(int v) { m_concurrency = TODBCConcurrency(v); }
    int executeMethodValue() const { return m_executeMethod; }
    void setExecuteMethodValue(int v) { setExecuteMethod(TODBCExecuteMethod(v)); }
    int asyncCallValue() const { return m_asyncCall; }
    void setAsyncCallValue(int v) { m_asyncCall = TODBCAsyncCall(v); }
    int scanEscapeValue() const { return m_scanEscape; }
    void setScanEscapeValue(int v) { m_scanEscape = TODBCScanEscape(v); }
    int retrieveDataValue() const { return m_retrieveData; }
    void setRetrieveDataValue(int v) { m_retrieveData = TODBCRetrieveData(v); }
    int simulateCursorValue() const { return m_simulateCursor; }
    void setSimulateCursorValue(int v) { m_simulateCursor = TODBCSimulateCursor(v); }
    int bookMarksValue() const { return m_bookMarks; }
    void setBookMarksValue(int v) { m_bookMarks = TODBCBookMarks(v); }
    int uniqueIndexValue() const { return m_uniqueIndex; }
    void setUniqueIndexValue(int v) { m_uniqueIndex = TODBCUniqueIndex(v); }
    int accuracyValue() const { return m_accuracy; }
    void setAccuracyValue(int v) { m_accuracy = TODBCAccuracy(v); }
};
