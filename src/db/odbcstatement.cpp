/*
 * Runs one SQL text, a batch or a catalogue call on an ODBC statement handle and lets the caller
 * walk its rows through a block cursor. An execution passes prepareExecution, which allocates the
 * handle, cuts the batch, runs its leading statements and prepares the last one; describe then
 * makes the fields and bindFields hands their buffers to the driver. The driver writes later
 * fetches straight into those buffers, m_rowStatus and m_fetched, so whatever replaces them must
 * bind them again. The cursor moves work on the block in memory and fetch when they leave it. An
 * asynchronous execution gives just the last statement to a worker thread, and the two sides
 * coordinate through TExecThread. Closing stops a running worker before the handle is freed.
 */
#include "odbcstatement.h"

#include "odbcwide.h"
#include "sqllexer.h"
#include "storabletext.h"

#include <QBuffer>
#include <QIODevice>
#include <QScopeGuard>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

std::mutex promptLock;
TLostConnectionPrompt lostConnectionPrompt;

// The prompt is copied under the lock and called after the lock is released, so it may stay open
// for long, or set another prompt itself, without blocking other threads at promptLock. Without a
// prompt the answer is false and the caller raises its error.
bool askRetry()
{
    TLostConnectionPrompt prompt;
    {
        std::lock_guard guard(promptLock);
        prompt = lostConnectionPrompt;
    }
    return prompt ? prompt() : false;
}

SQLULEN cursorTypeOption(TODBCCursorType type)
{
    switch (type) {
    case ctFORWARD_ONLY: return SQL_CURSOR_FORWARD_ONLY;
    case ctSTATIC: return SQL_CURSOR_STATIC;
    case ctDYNAMIC: return SQL_CURSOR_DYNAMIC;
    case ctKEYSET_DRIVEN: return SQL_CURSOR_KEYSET_DRIVEN;
    }
    // Reached when the value is none of the enumerators, for instance after a cast from a stored
    // number.
    return SQL_CURSOR_STATIC;
}

// The arrays start zeroed and the length passed leaves out one character, so the text ends in a
// zero even when the driver fills the buffer. The return code is not looked at: a driver that does
// not know the attribute leaves the array empty and the result is an empty text.
QString attributeText(SQLHSTMT handle, SQLUSMALLINT column, SQLUSMALLINT field, bool narrow)
{
    SQLSMALLINT length = 0;
    if (narrow) {
        SQLCHAR text[1024] = {};
        SQLColAttribute(handle, column, field, text, sizeof text - 1, &length, nullptr);
        return QString::fromUtf8(reinterpret_cast<const char *>(text));
    }
    SQLWCHAR text[256] = {};
    // SQLColAttributeW takes the buffer length in bytes, unlike SQLDescribeColW in describe, which
    // takes it in characters.
    SQLColAttributeW(handle, column, field, text, sizeof text - sizeof(SQLWCHAR), &length, nullptr);
    return odbcwide::fromWide(text);
}

SQLLEN attributeNumber(SQLHSTMT handle, SQLUSMALLINT column, SQLUSMALLINT field)
{
    // A failed call leaves the zero, so describe reads an unknown attribute as 0 or false.
    SQLLEN value = 0;
    SQLColAttributeW(handle, column, field, nullptr, 0, nullptr, &value);
    return value;
}

// psqlODBC reports a dropped server connection as HY000, so the driver's
// own knowledge of a dead connection counts as well as the SQLSTATEs.
bool lostConnection(const EODBCError &error, bool connectFailed, const TODBCConnection &connection)
{
    const QString &text = error.message();
    return text.contains(QLatin1String("08S01")) || (connectFailed && text.contains(QLatin1String("08001")))
        || connection.ConnectionDead();
}

} // namespace

// The worker of one asynchronous execution. The statement and the worker
// meet under the worker's lock: the worker marks the time it spends inside
// the driver's execute call (so that the statement cancels only then), the
// end of its body, and its completion call, which the statement can cancel
// until it has begun.
class TExecThread
{
public:
    // The last reference can be dropped on either side. If the statement lets go first, the
    // reference held by the thread's lambda is the last one and this destructor runs on the worker
    // itself, which cannot join itself, so it detaches. Otherwise the join returns once the lambda
    // has ended.
    ~TExecThread()
    {
        if (m_thread.joinable()) {
            if (onWorkerThread())
                m_thread.detach();
            else
                m_thread.join();
        }
    }

    void start(const std::shared_ptr<TExecThread> &self, TODBCStatement *statement)
    {
        // The lambda holds a reference to the worker object, so lock, flags and condition outlive
        // the statement's own reference. The thread records its id first, because the assignment
        // to m_thread on the calling thread may not be finished when the body, or a handler called
        // from it, asks onWorkerThread.
        m_thread = std::thread([self, statement] {
            self->m_id.store(std::this_thread::get_id());
            statement->asyncBody(*self);
        });
    }

    bool onWorkerThread() const { return m_id.load() == std::this_thread::get_id(); }

    // Worker side.
    bool enterExecute(const std::atomic<bool> &terminated)
    {
        std::lock_guard guard(m_lock);
        // The flag is tested under the same lock that stop takes. stopAsync sets the flag before
        // it calls stop, so the worker either sees it here and stays out of the driver, or has
        // already set m_executing and gets cancelled.
        if (terminated.load())
            return false;
        m_executing = true;
        return true;
    }
    void leaveExecute()
    {
        std::lock_guard guard(m_lock);
        m_executing = false;
    }
    void bodyEnded(const QString &error)
    {
        // The error is stored before the flag and under one lock, so a thread woken by m_bodyDone
        // finds the final text.
        std::lock_guard guard(m_lock);
        m_error = error;
        m_bodyDone = true;
        m_changed.notify_all();
    }
    bool beginCompletion()
    {
        // Competes with cancelCompletion for the lock. If the cancel came first, the handler is
        // not called; if this came first, m_completing is set and waitCompletion holds the other
        // side until the handler has returned.
        std::lock_guard guard(m_lock);
        if (m_cancelled)
            return false;
        m_completing = true;
        return true;
    }
    void endCompletion()
    {
        std::lock_guard guard(m_lock);
        m_completing = false;
        m_changed.notify_all();
    }

    // Statement side.
    void cancelCompletion()
    {
        std::lock_guard guard(m_lock);
        m_cancelled = true;
    }
    // Cancels the driver call until the body has ended. A cancel that comes
    // just before the worker enters the driver is lost, so it is repeated.
    void stop(SQLHSTMT handle)
    {
        std::unique_lock guard(m_lock);
        while (!m_bodyDone) {
            // The lock is held during SQLCancel. leaveExecute needs the same lock, so the cancel
            // cannot reach the handle after the worker has left the execute call and gone on to
            // describe the result. The wait below releases the lock, which lets the worker
            // proceed.
            if (m_executing)
                SQLCancel(handle);
            m_changed.wait_for(guard, std::chrono::milliseconds(50));
        }
    }
    void waitCompletion()
    {
        // Must not be called on the worker thread: from inside the handler it would wait for an
        // endCompletion that can come only after the handler returns. finishWorker checks this
        // first.
        std::unique_lock guard(m_lock);
        m_changed.wait(guard, [this] { return !m_completing; });
    }
    QString error() const
    {
        std::lock_guard guard(m_lock);
        return m_error;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_executing = false;
    bool m_bodyDone = false;
    bool m_cancelled = false;
    bool m_completing = false;
    QString m_error;
    // The default id equals no running thread, so onWorkerThread answers false until the thread
    // has stored its own.
    std::atomic<std::thread::id> m_id{};
    std::thread m_thread;
};

// Storage of one bound parameter; it lives until the execution has ended.
struct TODBCStatement::TParamSlot
{
    // The driver keeps the addresses of data and indicator from SQLBindParameter until it
    // executes, so a slot must neither move nor be freed in between.
    QByteArray data;
    SQLLEN indicator = 0;
    QIODevice *stream = nullptr;
    qint64 streamSize = 0;
};

void SetLostConnectionPrompt(TLostConnectionPrompt prompt)
{
    std::lock_guard guard(promptLock);
    lostConnectionPrompt = std::move(prompt);
}

QString SQLLinesText(const QStringList &lines)
{
    // The last line gets its CR LF too; SQLTextLines takes exactly one final line end off again,
    // so lines without inner line ends survive the round trip.
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1String("\r\n");
    return text;
}

QStringList SQLTextLines(const QString &text)
{
    // A line end typed inside a literal or a quoted name is part of it; the
    // final line end ends the last line also after an unclosed literal.
    qsizetype size = text.size();
    if (text.endsWith(u'\n'))
        size -= text.endsWith(QLatin1String("\r\n")) ? 2 : 1;
    const QString body = text.left(size);
    // For "SELECT 'a\nb'\r\nFROM t\r\n" the final CR LF is cut off first, the LF inside the
    // literal carries kSqlInQuoted and is passed over, and the result is the two lines "SELECT
    // 'a\nb'" and "FROM t".
    const QByteArray classes = SqlCharacterClasses(body);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body.at(i) != u'\n' || (classes.at(i) & kSqlInQuoted))
            continue;
        // A CR directly before the LF belongs to the line end. The test i > start keeps the look
        // back inside the current line, so an empty line at the very start does not read before
        // the text.
        const qsizetype end = i > start && body.at(i - 1) == u'\r' ? i - 1 : i;
        lines.append(body.mid(start, end - start));
        start = i + 1;
    }
    // Runs for an empty text as well, so the result has at least one line, possibly an empty one.
    lines.append(body.mid(start));
    return lines;
}

TODBCStatement::TODBCStatement(QObject *owner) : QObject(owner) {}

TODBCStatement::~TODBCStatement()
{
    // unprepare stops a running worker body, and finishWorker then waits for a completion handler
    // that has already begun. The order matters: finishWorker alone does not stop a body that is
    // still using the handle. When the destructor runs inside that handler, finishWorker skips the
    // wait.
    try {
        unprepare();
    } catch (const EODBCException &) {
        // Closing a cursor of a dead connection may fail; the handle goes anyway.
    }
    finishWorker();
    if (m_connection)
        m_connection->UnregisterDependent(this);
}

// --- properties ------------------------------------------------------------

void TODBCStatement::setODBCConnection(TODBCConnection *connection)
{
    if (connection == m_connection)
        return;
    // The handle belongs to the old connection, so it is freed while that connection is still set
    // and this statement is still registered with it.
    unprepare();
    if (m_connection)
        m_connection->UnregisterDependent(this);
    m_connection = connection;
    if (m_connection)
        m_connection->RegisterDependent(this);
}

void TODBCStatement::setActive(bool active)
{
    if (!active) {
        Close();
        return;
    }
    // An open statement is reported as Open reports it.
    checkActive(false);
    if (m_asyncCall == acAsyncOn)
        OpenAsync();
    else
        Open();
}

void TODBCStatement::setSQL(const QStringList &lines)
{
    // The handle and the prepared text belong to the old SQL. The values kept for Open are dropped
    // with it, because they were meant for the markers of the old text.
    unprepare();
    m_sql = lines;
    m_openValues.clear();
}

void TODBCStatement::setSQLText(const QString &text)
{
    setSQL(SQLTextLines(text));
}

QString TODBCStatement::SQLText() const
{
    return SQLLinesText(m_sql);
}

void TODBCStatement::setUniDirectional(bool value)
{
    if (value == m_uniDirectional)
        return;
    checkActive(false);
    m_uniDirectional = value;
    // Forward-only reading uses plain SQLFetch, one row at a time. Turning the property off again
    // leaves the size at 1 until setRowSetSize changes it.
    if (value)
        m_rowSetSize = 1;
}

void TODBCStatement::setRowSetSize(int size)
{
    if (size <= 0)
        throw EODBCFatalError(QStringLiteral("Очень мало значение RowSetSize в ODBCStatement"));
    if (size == m_rowSetSize)
        return;
    // Only the wish is stored here. The size in use is m_blockRows, which bindFields computes when
    // a result is described, so a statement that stays prepared keeps its old block size until it
    // is described again.
    checkActive(false);
    m_rowSetSize = size;
}

void TODBCStatement::setExecuteMethod(TODBCExecuteMethod method)
{
    if (method == m_executeMethod)
        return;
    unprepare();
    m_executeMethod = method;
}

void TODBCStatement::setTerminated(bool value)
{
    // Setting the flag before Close lets a worker that has not yet entered the driver see it.
    // Setting false just clears the flag and reopens nothing.
    m_terminated = value;
    if (value)
        Close();
}

void TODBCStatement::setBufSizeForText(int bytes)
{
    if (bytes >= 0)
        m_bufSizeForText = bytes;
}

// --- checks ----------------------------------------------------------------

void TODBCStatement::Check(SQLRETURN rc, const char *call)
{
    checkOn(m_handle, rc, call);
}

// A null handle reads the connection's diagnostics: the call was made on it.
void TODBCStatement::checkOn(SQLHSTMT handle, SQLRETURN rc, const char *call)
{
    // Just SQL_ERROR counts as a failure. SQL_NO_DATA, SQL_NEED_DATA and SQL_SUCCESS_WITH_INFO
    // come back to the caller, and fetch, executeBound and wholeText test for them.
    if (rc != SQL_ERROR)
        return;
    const EODBCError error(m_connection && m_connection->ODBCEnvironment() ? m_connection->ODBCEnvironment()->Handle()
                                                                           : SQL_NULL_HENV,
                           m_connection ? m_connection->Handle() : SQL_NULL_HDBC, handle, SQLText(), call);
    // A handler that clears reRaise makes this function return normally, so the code after a Check
    // can run although the call has failed. The handler runs on the thread that made the call,
    // which for an asynchronous execution is the worker.
    bool reRaise = true;
    if (OnODBCException)
        OnODBCException(this, true, error, reRaise);
    if (reRaise)
        throw error;
}

void TODBCStatement::checkActive(bool expected) const
{
    // While a worker runs, both expectations fail: neither a cursor move nor a property change may
    // touch the handle that the worker is using.
    if (AsyncRunning())
        throw EODBCFatalError(QStringLiteral("Не могу выполнить при открытом SQL предложении"));
    if (m_active == expected)
        return;
    throw EODBCFatalError(m_active ? QStringLiteral("Не могу выполнить при открытом SQL предложении")
                                   : QStringLiteral("Не могу выполнить при неактивном SQL предложении"));
}

void TODBCStatement::checkBidirectional() const
{
    if (m_uniDirectional)
        throw EODBCFatalError(QStringLiteral("Не могу выполнить при unidirectional SQL предложении"));
}

void TODBCStatement::checkConnection() const
{
    if (!m_connection)
        throw EODBCFatalError(QStringLiteral("Не определен ODBCConnection"));
}

// --- preparation -----------------------------------------------------------

void TODBCStatement::allocate()
{
    checkActive(false);
    checkConnection();
    m_connection->Connect();
    // A handle left by an earlier attempt that failed during preparation is used again; the
    // attributes below are then set anew.
    if (!m_handle) {
        SQLHSTMT handle = SQL_NULL_HSTMT;
        m_connection->Check(SQLAllocHandle(SQL_HANDLE_STMT, m_connection->Handle(), &handle), "SQLAllocHandle");
        m_handle = handle;
    }
    // Return codes are ignored on purpose of leniency towards drivers: one that refuses an
    // attribute keeps its own setting and the statement still runs.
    const auto set = [this](SQLINTEGER attribute, SQLULEN value) {
        SQLSetStmtAttrW(m_handle, attribute, reinterpret_cast<SQLPOINTER>(value), 0);
    };
    set(SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN);
    set(SQL_ATTR_CONCURRENCY, SQLULEN(m_concurrency) + 1);
    set(SQL_ATTR_CURSOR_TYPE, cursorTypeOption(m_uniDirectional ? ctFORWARD_ONLY : m_cursorType));
    if (m_cursorType == ctKEYSET_DRIVEN)
        set(SQL_ATTR_KEYSET_SIZE, SQLULEN(m_keySetSize));
    set(SQL_ATTR_QUERY_TIMEOUT, SQLULEN(m_timeOut));
    // Lengths from 1 to 253 are not sent to the driver. A value of 0 means no limit in ODBC and is
    // sent.
    if (m_maxLength == 0 || m_maxLength >= 254)
        set(SQL_ATTR_MAX_LENGTH, SQLULEN(m_maxLength));
    set(SQL_ATTR_MAX_ROWS, SQLULEN(m_maxRows));
    set(SQL_ATTR_NOSCAN, m_scanEscape == seScanOn ? SQL_NOSCAN_ON : SQL_NOSCAN_OFF);
    set(SQL_ATTR_RETRIEVE_DATA, m_retrieveData == rdRD_ON ? SQL_RD_ON : SQL_RD_OFF);
    set(SQL_ATTR_SIMULATE_CURSOR, SQLULEN(m_simulateCursor));
    set(SQL_ATTR_USE_BOOKMARKS, m_bookMarks == bm_BookMarkOn ? SQL_UB_ON : SQL_UB_OFF);
}

// Cuts the text into the statements of its batch; the last one is the
// statement whose result is read, the leading ones run before it at every
// execution.
void TODBCStatement::splitBatch()
{
    // Needs the connection, because its dialect decides where a statement ends. A batch of three
    // statements a, b and c gives m_leading = {a, b} and m_execText = c; a text without any
    // statement gives an empty m_execText and no leading ones.
    m_preparedText = SQLText();
    CheckStorableText(m_preparedText);
    QStringList statements = m_connection->Dialect().statements(m_preparedText);
    m_execText = statements.isEmpty() ? QString() : statements.takeLast();
    m_leading = statements;
}

// Runs the leading statements of the batch, each on a handle of its own so
// that the prepared last statement stays prepared. With values, each takes
// the values of its own "?" markers, in order, starting at `used`.
void TODBCStatement::runLeading(const QVariantList *values, int last, int &used)
{
    for (const QString &statement : std::as_const(m_leading)) {
        SQLHSTMT handle = SQL_NULL_HSTMT;
        m_connection->Check(SQLAllocHandle(SQL_HANDLE_STMT, m_connection->Handle(), &handle), "SQLAllocHandle");
        // Declared before the parameter slots, so on leaving the loop body, also by an exception,
        // the slots go first and then the handle to which they were bound.
        const auto freeHandle = qScopeGuard([handle] { SQLFreeHandle(SQL_HANDLE_STMT, handle); });
        SQLSetStmtAttrW(handle, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(m_timeOut)), 0);
        odbcwide::DriverText text(statement, m_connection->NarrowCalls());
        const int count = values ? m_connection->Dialect().parameterCount(statement) : 0;
        // Without values or markers the text is executed directly, which saves a prepare on a
        // handle that is used once.
        if (count == 0) {
            checkOn(handle, odbcwide::execDirect(handle, text), "SQLExecDirect");
            continue;
        }
        checkOn(handle, odbcwide::prepare(handle, text), "SQLPrepare");
        // With five values (last = 4) and a leading statement of two markers, available = min(2,
        // 5) = 2 and used becomes 2, which leaves values 2 to 4 for the statements after it. When
        // fewer values remain than there are markers, just the remaining ones are bound.
        const int available = qBound(0, last + 1 - used, count);
        std::vector<TParamSlot> bound;
        executeBound(handle, bound, *values, used, available);
        used += available;
    }
}

// Prepares (or with emExecDirect executes) the last statement of the batch
// on the statement's own handle and describes its result.
void TODBCStatement::prepare(Mode mode)
{
    if (m_prepared)
        return;
    odbcwide::DriverText text(m_execText, m_connection->NarrowCalls());
    // For the Async mode SQLPrepare and describe still run here on the caller's thread, and the
    // worker then calls SQLExecute. With emExecDirect nothing has been sent yet, so m_prepared
    // stays false, and that tells asyncBody to execute the text and describe it afterwards.
    if (m_executeMethod == emPrepareThenExecute) {
        Check(odbcwide::prepare(m_handle, text), "SQLPrepare");
    } else if (mode == Mode::Async) {
        return; // the worker executes the text and then describes the result
    } else {
        // A direct execution that fails half-way is still dropped by the
        // next attempt's unprepare.
        m_prepared = true;
        Check(odbcwide::execDirect(m_handle, text), "SQLExecDirect");
    }
    // A command is not described: m_fields and m_rowStatus stay empty, and atEndsWithoutResult
    // recognises the statement by that.
    if (mode != Mode::Command)
        describe();
    else
        m_bof = m_eof = true;
    m_prepared = true;
}

void TODBCStatement::describe()
{
    m_fields.clear();
    SQLSMALLINT columns = 0;
    Check(SQLNumResultCols(m_handle, &columns), "SQLNumResultCols");
    const bool narrow = m_connection->NarrowCalls();
    for (SQLUSMALLINT column = 1; column <= SQLUSMALLINT(columns); ++column) {
        SQLSMALLINT nameLength = 0, sqlType = 0, decimals = 0, nullable = 0;
        SQLULEN size = 0;
        TODBCColumnDescription d;
        if (narrow) {
            SQLCHAR name[1024] = {};
            Check(SQLDescribeCol(m_handle, column, name, sizeof name - 1, &nameLength, &sqlType, &size, &decimals,
                                 &nullable),
                  "SQLDescribeCol");
            d.Name = QString::fromUtf8(reinterpret_cast<const char *>(name));
        } else {
            SQLWCHAR name[256] = {};
            // The length is 255 characters in an array of 256, which leaves the last zero in
            // place.
            Check(SQLDescribeColW(m_handle, column, name, 255, &nameLength, &sqlType, &size, &decimals, &nullable),
                  "SQLDescribeCol");
            d.Name = odbcwide::fromWide(name);
        }
        d.SqlType = sqlType;
        d.ColumnNumber = column;
        // Drivers give very large sizes for columns without a limit. Anything above 1048576
        // becomes 0, so 2147483647 gives 0 while 255 stays 255, and the cast to int cannot
        // overflow.
        d.Size = size > SQLULEN(1 << 20) ? 0 : int(size);
        d.AutoIncrement = attributeNumber(m_handle, column, SQL_COLUMN_AUTO_INCREMENT) != 0;
        d.CaseSensitive = attributeNumber(m_handle, column, SQL_COLUMN_CASE_SENSITIVE) != 0;
        d.DisplaySize = int(attributeNumber(m_handle, column, SQL_COLUMN_DISPLAY_SIZE));
        d.Label = attributeText(m_handle, column, SQL_COLUMN_LABEL, narrow);
        d.Length = int(attributeNumber(m_handle, column, SQL_COLUMN_LENGTH));
        d.Money = attributeNumber(m_handle, column, SQL_COLUMN_MONEY) != 0;
        d.OwnerName = attributeText(m_handle, column, SQL_COLUMN_OWNER_NAME, narrow);
        d.QualifierName = attributeText(m_handle, column, SQL_COLUMN_QUALIFIER_NAME, narrow);
        d.Searchable = attributeNumber(m_handle, column, SQL_COLUMN_SEARCHABLE) != 0;
        d.BaseTableName = attributeText(m_handle, column, SQL_COLUMN_TABLE_NAME, narrow);
        d.Unsigned = attributeNumber(m_handle, column, SQL_COLUMN_UNSIGNED) != 0;
        d.Updatable = attributeNumber(m_handle, column, SQL_COLUMN_UPDATABLE) != 0;
        if (sqlType == SQL_LONGVARCHAR)
            d.DisplaySize = 20;
        if (d.Length < 0 || d.Length > (1 << 20))
            d.Length = 0;
        // The overrides are looked up by the column name exactly as the driver returned it, and
        // they come last so that they win over the driver's label and width.
        const auto override = m_columnEx.find(d.Name);
        if (override != m_columnEx.end()) {
            d.Label = override->second.Caption;
            d.DisplaySize = override->second.Width;
            d.Visible = override->second.Visible;
        }
        m_fields.push_back(CreateODBCField(this, d, m_readTextAsBlob, m_bufSizeForText));
    }
    bindFields();
}

void TODBCStatement::bindFields()
{
    if (m_fields.empty()) {
        // An empty m_rowStatus is the mark of a result without columns; First, Prior and
        // atEndsWithoutResult rely on it.
        m_rowStatus.clear();
        m_bof = m_eof = true;
        return;
    }
    // The SQLite driver reads long columns of a wider row set from the wrong
    // rows, so a result with unbound columns is fetched one row at a time.
    bool unbound = false;
    for (const auto &field : m_fields)
        unbound = unbound || field->BufferSize() == 0;
    m_blockRows = m_uniDirectional ? 1 : m_rowSetSize;
    if (unbound && m_connection->Dialect().kind() == TDialect::SQLite)
        m_blockRows = 1;
    SQLSetStmtAttrW(m_handle, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(m_blockRows)), 0);
    for (auto &field : m_fields) {
        if (field->BufferSize() <= 0)
            continue;
        // Buffers are allocated for the whole block before their addresses go to the driver.
        // Fields with buffer size 0 are left unbound and get no buffer here.
        field->AllocateBuffers(m_blockRows);
        Check(SQLBindCol(m_handle, SQLUSMALLINT(field->ColumnNumber()), field->CType(), field->DataBuffer(),
                         SQLLEN(field->BufferSize()), field->Indicators()),
              "SQLBindCol");
    }
    // The vector gets its size before its address is given to the driver. Resizing it later
    // without setting the attribute again would leave the driver writing to freed memory.
    // m_fetched is a member for the same reason: its address must stay valid for later fetches.
    m_rowStatus.assign(size_t(m_blockRows), SQL_ROW_NOROW);
    SQLSetStmtAttrW(m_handle, SQL_ATTR_ROW_STATUS_PTR, m_rowStatus.data(), 0);
    SQLSetStmtAttrW(m_handle, SQL_ATTR_ROWS_FETCHED_PTR, &m_fetched, 0);
    m_bof = true;
    m_eof = false;
}

void TODBCStatement::unprepare()
{
    if (!m_prepared && !m_handle)
        return;
    try {
        // If a worker is running, Close ends in stopAsync, which has already dropped the handle;
        // the second dropHandle then finds a null handle and merely resets the fields again.
        Close();
    } catch (const EODBCException &) {
        // The handle is dropped below in any case.
    }
    dropHandle();
}

void TODBCStatement::dropHandle()
{
    // Returns the statement to its unprepared state. The SQL lines, the connection, the values for
    // Open and the worker object are left alone.
    m_active = false;
    m_rowStatus.clear();
    m_fields.clear();
    if (m_handle)
        SQLFreeHandle(SQL_HANDLE_STMT, m_handle);
    m_handle = SQL_NULL_HSTMT;
    m_preparedText.clear();
    m_execText.clear();
    m_leading.clear();
    m_prepared = false;
    m_catalogue = false;
    m_fetched = 0;
    m_index = 0;
    m_positioned = -1;
}

// --- execution -------------------------------------------------------------

// A direct text and a catalogue result are made again for every execution;
// a prepared text is kept. Every statement of a batch runs at every
// execution, the leading ones first (their results are dropped).
int TODBCStatement::prepareExecution(Mode mode, const QVariantList *values, int last)
{
    // Returns how many values the leading statements consumed, so the caller knows where those of
    // the last statement start. A retained prepared text skips allocation and splitting, but its
    // leading statements still run again.
    checkActive(false);
    if (m_executeMethod == emExecDirect || m_catalogue)
        unprepare();
    if (!m_prepared) {
        allocate();
        splitBatch();
    }
    int used = 0;
    runLeading(values, last, used);
    prepare(mode);
    return used;
}

void TODBCStatement::executeOnce(Mode mode)
{
    // The values of a query go to the markers of its statements in order,
    // those of the leading statements of a batch first.
    const bool withValues = mode == Mode::Query && m_executeMethod == emPrepareThenExecute && !m_openValues.isEmpty();
    const int last = int(m_openValues.size()) - 1;
    const int used = prepareExecution(mode, withValues ? &m_openValues : nullptr, last);
    if (withValues) {
        // The old bindings point into m_paramSlots, which executeBound is about to refill, so the
        // driver has to forget them first. The slots are a member here because the opened cursor
        // outlives this call.
        SQLFreeStmt(m_handle, SQL_RESET_PARAMS);
        executeBound(m_handle, m_paramSlots, m_openValues, used, last + 1 - used);
    } else if (m_executeMethod == emPrepareThenExecute) {
        // With emExecDirect this branch is not taken, since prepare has already executed the text.
        Check(SQLExecute(m_handle), "SQLExecute");
    }
    m_recNo = -1;
    if (mode == Mode::Query) {
        SQLLEN rows = 0;
        SQLRowCount(m_handle, &rows);
        markOpened(rows);
    } else if (mode == Mode::Command) {
        // The rows a command changed; -1 when the driver cannot tell.
        SQLLEN rows = -1;
        if (!SQL_SUCCEEDED(SQLRowCount(m_handle, &rows)))
            rows = -1;
        m_rowCount = rows;
    }
}

// A result is open: before its first row, at its end at once when it has no columns.
void TODBCStatement::markOpened(SQLLEN rows)
{
    // Called once the fields are known, because their absence decides m_eof. No row has been
    // fetched yet; First or Next does that.
    m_rowCount = rows;
    m_bof = true;
    m_eof = m_fields.empty();
    m_active = true;
}

// Repeats the execution until it succeeds, fails for another reason than a lost connection, or the
// prompt declines. The decision rests on SQLSTATE texts in the error message and on the driver's
// own view of the connection.
void TODBCStatement::execute(Mode mode)
{
    checkConnection();
    for (;;) {
        bool connectFailed = false;
        if (!m_connection->Connected()) {
            try {
                m_connection->Connect();
            } catch (const EODBCError &) {
                // The error is not reported here. When the statement has to be prepared, allocate
                // connects again inside executeOnce and a lasting failure arises there; the flag
                // then makes 08001 count as a lost connection too.
                connectFailed = true;
            }
        }
        try {
            executeOnce(mode);
            return;
        } catch (const EODBCError &error) {
            // Inside a transaction the work done before the failure is gone
            // with the connection: the whole batch fails, nothing is retried.
            if (!lostConnection(error, connectFailed, *m_connection) || m_connection->AutoCommit() == acAutoCommit_Off)
                throw;
            if (!askRetry())
                throw;
            m_connection->Disconnect();
            try {
                m_connection->Connect();
            } catch (const EODBCException &) {
                // The next attempt reports it.
            }
        }
    }
}

void TODBCStatement::Open()
{
    execute(Mode::Query);
}

void TODBCStatement::ExecSQL()
{
    execute(Mode::Command);
    m_bof = m_eof = true;
    // A command leaves nothing to read; the statement is ready for the next.
    if (m_handle)
        SQLFreeStmt(m_handle, SQL_CLOSE);
}

void TODBCStatement::Close()
{
    if (m_worker) {
        // A closed result wants no completion call, also when it is late.
        m_worker->cancelCompletion();
        // A running execution cannot be closed with SQLFreeStmt while the worker is inside the
        // driver, so it is cancelled and its handle dropped.
        if (AsyncRunning()) {
            stopAsync();
            return;
        }
    }
    if (!m_active)
        return;
    // The flags change before the driver call, so the statement counts as closed even when
    // SQLFreeStmt fails and Check raises.
    m_terminated = true;
    m_active = false;
    Check(SQLFreeStmt(m_handle, SQL_CLOSE), "SQLFreeStmt");
}

// --- cursor ----------------------------------------------------------------

void TODBCStatement::changed()
{
    if (m_notify && OnChange)
        OnChange(this);
}

// blockStart is the number, counted from 1, of the first row that this fetch should bring in;
// completeTexts needs it to read the same block again. Every fetch loses the driver's row
// position, so m_positioned is reset and PositionDriver sets it anew on demand.
SQLRETURN TODBCStatement::fetch(SQLSMALLINT orientation, SQLLEN offset, SQLLEN blockStart)
{
    SQLRETURN rc;
    do {
        rc = m_uniDirectional ? SQLFetch(m_handle) : SQLFetchScroll(m_handle, orientation, offset);
    } while (rc == SQL_STILL_EXECUTING);
    Check(rc, m_uniDirectional ? "SQLFetch" : "SQLFetchScroll");
    m_positioned = -1;
    if (rc != SQL_NO_DATA)
        completeTexts(blockStart);
    return rc;
}

namespace {

QString wholeText(TODBCStatement &statement, SQLUSMALLINT column)
{
    QString text;
    std::vector<SQLWCHAR> buffer(4096);
    const SQLLEN bytes = SQLLEN(buffer.size() * sizeof(SQLWCHAR));
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(statement.Handle(), column, SQL_C_WCHAR, buffer.data(), bytes, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        statement.Check(rc, "SQLGetData");
        if (indicator == SQL_NULL_DATA)
            return QString();
        // The driver reports the bytes that remained before this call. With two-byte characters
        // the buffer holds 8192 bytes, so 10000 characters come as 4095, 4095 and 1810: a filled
        // buffer loses one character to the closing zero, and the last indicator, 3620, is below
        // 8192.
        const bool more = rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator >= bytes);
        const qsizetype got = more ? qsizetype(buffer.size()) - 1 : qsizetype(indicator) / qsizetype(sizeof(SQLWCHAR));
        text += odbcwide::fromWide(buffer.data(), got);
        if (!more)
            break;
    }
    return text;
}

} // namespace

// A text that the driver cut to its buffer is read whole: a one-row fetch
// reads it apart, a block is fetched again with buffers of the size the
// values need. Nothing is ever cut silently.
void TODBCStatement::completeTexts(SQLLEN blockStart)
{
    std::vector<std::pair<TODBCStringField *, qsizetype>> cut;
    for (auto &field : m_fields) {
        auto *text = dynamic_cast<TODBCStringField *>(field.get());
        if (!text)
            continue;
        // The whole value kept from the previous row must go first, otherwise the field could show
        // it for the new row.
        text->ClearWholeValue();
        const int rows = m_blockRows == 1 ? 1 : int(m_fetched);
        if (const qsizetype need = text->NeededCapacity(rows))
            cut.emplace_back(text, need);
    }
    if (cut.empty())
        return;
    if (m_blockRows == 1) {
        for (const auto &[text, need] : cut)
            text->SetWholeValue(wholeText(*this, SQLUSMALLINT(text->ColumnNumber())));
        return;
    }
    // A forward-only cursor cannot return to the block, so the cut text cannot be read again and
    // the caller is told. The limit named excludes the closing zero: a buffer of 512 bytes with
    // two-byte characters reads 255.
    if (m_cursorType == ctFORWARD_ONLY)
        throw EODBCFatalError(QStringLiteral("Значение поля '%1' длиннее %2 символов, которые читает блок строк; "
                                             "прочтите результат по одной строке")
                                  .arg(cut.front().first->Name())
                                  .arg(cut.front().first->BufferSize() / qsizetype(sizeof(SQLWCHAR)) - 1));
    for (const auto &[text, need] : cut) {
        // Growing changes the buffer's address and the distance between its rows, so the column
        // has to be bound again before the block is fetched.
        text->Grow(need);
        text->AllocateBuffers(m_blockRows);
        Check(SQLBindCol(m_handle, SQLUSMALLINT(text->ColumnNumber()), text->CType(), text->DataBuffer(),
                         SQLLEN(text->BufferSize()), text->Indicators()),
              "SQLBindCol");
    }
    SQLRETURN rc;
    do {
        // Calls the driver directly instead of fetch, which would enter completeTexts a second
        // time.
        rc = SQLFetchScroll(m_handle, SQL_FETCH_ABSOLUTE, blockStart);
    } while (rc == SQL_STILL_EXECUTING);
    Check(rc, "SQLFetchScroll");
}

bool TODBCStatement::rowSkipped(int index) const
{
    const SQLUSMALLINT status = m_rowStatus[size_t(index)];
    return status == SQL_ROW_DELETED || status == SQL_ROW_ERROR;
}

void TODBCStatement::afterBlockFetch()
{
    // A block shorter than asked for is the last one. With blocks of 10 rows, 25 rows give starts
    // 1, 11 and 21, and the third block has m_fetched = 5. With 20 rows the second block is full,
    // and the end shows only at the next fetch.
    m_lastBlockReached = int(m_fetched) < m_blockRows;
    m_actualRowCount = 0;
    for (int i = 0; i < int(m_fetched); ++i)
        m_actualRowCount += rowSkipped(i) ? 0 : 1;
}

void TODBCStatement::skipForward()
{
    // Stops at the last row of the block even if that one is skipped too, so First tests the row
    // again afterwards.
    while (m_index < int(m_fetched) - 1 && rowSkipped(m_index))
        ++m_index;
}

void TODBCStatement::skipBackward()
{
    while (m_index > 0 && rowSkipped(m_index))
        --m_index;
}

void TODBCStatement::PositionDriver()
{
    // Fetching does not need this; it aims driver calls that work on one row of a block. SQLSetPos
    // counts rows from 1, so m_index 0 becomes row 1. A block of one row needs no positioning, and
    // an unchanged index saves the call.
    if (m_blockRows > 1 && m_positioned != m_index && m_handle) {
        Check(SQLSetPos(m_handle, SQLSETPOSIROW(m_index + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE), "SQLSetPos");
        m_positioned = m_index;
    }
}

// An executed statement without result columns (a command) has no rows:
// the cursor moves stand at both ends instead of raising.
bool TODBCStatement::atEndsWithoutResult()
{
    // m_active is false after a command while m_prepared stays set. An open result, an unprepared
    // statement or a running worker returns false, and the caller goes on to its ordinary check.
    if (m_active || !m_prepared || !m_rowStatus.empty() || AsyncRunning())
        return false;
    m_bof = m_eof = true;
    return true;
}

void TODBCStatement::First()
{
    if (atEndsWithoutResult()) {
        m_recNo = -1;
        changed();
        return;
    }
    checkActive(true);
    // m_recNo counts usable rows from 0; -1 means that no row is current.
    m_recNo = -1;
    m_bof = true;
    m_index = 0;
    if (m_rowStatus.empty()) {
        m_eof = true;
    } else if (m_uniDirectional) {
        // SQLFetch can merely advance, so for a forward-only statement this is the first row just
        // after execution; a later call reads the next row instead of going back.
        m_fetched = 0;
        m_eof = fetch(SQL_FETCH_NEXT, 0, 1) == SQL_NO_DATA;
        if (!m_eof)
            m_recNo = 0;
    } else {
        m_fetched = 0;
        // A forward-only cursor knows no FIRST; straight after execution NEXT is the same.
        const SQLSMALLINT first = m_cursorType == ctFORWARD_ONLY ? SQL_FETCH_NEXT : SQL_FETCH_FIRST;
        m_eof = fetch(first, 0, 1) == SQL_NO_DATA || m_fetched == 0;
        m_blockStart = 1;
        afterBlockFetch();
        if (!m_eof) {
            skipForward();
            // A first block in which all rows are deleted or faulty counts as an empty result,
            // since later blocks are not searched here.
            m_eof = rowSkipped(m_index);
            if (!m_eof)
                m_recNo = 0;
        }
    }
    changed();
}

void TODBCStatement::Next()
{
    if (atEndsWithoutResult())
        return;
    checkActive(true);
    m_bof = false;
    if (m_uniDirectional) {
        if (!m_eof) {
            m_eof = fetch(SQL_FETCH_NEXT, 0, 1) == SQL_NO_DATA;
            if (!m_eof)
                ++m_recNo;
        }
        changed();
        return;
    }
    if (m_eof)
        return;
    const int before = m_index;
    // Goes round again as long as the row reached is deleted or faulty, across block borders if
    // needed. m_recNo grows once per call, so skipped rows are not counted.
    for (;;) {
        if (m_index < int(m_fetched) - 1) {
            ++m_index;
        } else if (m_lastBlockReached) {
            m_eof = true;
        } else {
            // A block starting at row 11 with 10 rows fetched is followed by one starting at 21.
            const SQLLEN next = m_blockStart + SQLLEN(m_fetched);
            const SQLULEN fetchedBefore = m_fetched;
            if (fetch(SQL_FETCH_NEXT, 0, next) == SQL_NO_DATA || m_fetched == 0) {
                // The result ended exactly at a block boundary: keep the last
                // block current, as after a short last block. A forward-only
                // cursor cannot fetch it again; its buffers still hold it.
                m_eof = true;
                if (m_cursorType != ctFORWARD_ONLY) {
                    fetch(SQL_FETCH_ABSOLUTE, m_blockStart, m_blockStart);
                    afterBlockFetch();
                } else {
                    // The driver has written the count of the failed fetch into m_fetched.
                    // Restoring the old count makes the rows still in the buffers reachable again.
                    m_fetched = fetchedBefore;
                }
                m_lastBlockReached = true;
                m_index = before;
            } else {
                m_blockStart = next;
                afterBlockFetch();
                m_index = 0;
            }
        }
        // At the end the cursor stays on the last usable row of the block, m_recNo keeps its value
        // and OnChange is not called.
        if (m_eof) {
            skipBackward();
            return;
        }
        if (!rowSkipped(m_index))
            break;
    }
    ++m_recNo;
    changed();
}

void TODBCStatement::Prior()
{
    if (atEndsWithoutResult())
        return;
    checkActive(true);
    checkBidirectional();
    if (m_rowStatus.empty()) { // open, but without result columns
        m_bof = m_eof = true;
        return;
    }
    m_eof = false;
    for (;;) {
        if (m_index > 0) {
            --m_index;
        } else if (m_blockStart <= 1) {
            m_bof = true;
        } else {
            // From a block starting at 21 with 10 rows, the previous start is 11. The lower limit
            // 1 keeps the absolute position from becoming zero or negative, which SQLFetchScroll
            // would count from the end.
            const SQLLEN previous = qMax<SQLLEN>(1, m_blockStart - m_blockRows);
            if (fetch(SQL_FETCH_ABSOLUTE, previous, previous) == SQL_NO_DATA || m_fetched == 0) {
                m_bof = true;
            } else {
                m_blockStart = previous;
                afterBlockFetch();
                // The block just left follows this one, so the end of the result has not been
                // reached, whatever the row count suggests. m_index goes to the last row because
                // the walk runs backwards.
                m_lastBlockReached = false;
                m_index = int(m_fetched) - 1;
            }
        }
        // No usable row lies before the current one. The index moves forward again to the first
        // usable row, and m_recNo stays as it was.
        if (m_bof) {
            skipForward();
            return;
        }
        if (!rowSkipped(m_index))
            break;
    }
    --m_recNo;
    changed();
}

int TODBCStatement::MoveBy(int count)
{
    checkBidirectional();
    if (count == 0 || (count > 0 && m_eof) || (count < 0 && m_bof))
        return 0;
    int moved = 0;
    // Notifications are held back during the single steps and sent once at the end if the cursor
    // moved. The flag is restored on an exception as well, otherwise OnChange would stay silent
    // for good.
    m_notify = false;
    m_bof = m_eof = false;
    try {
        while (count > 0) {
            Next();
            if (m_eof)
                break;
            --count;
            ++moved;
        }
        while (count < 0) {
            Prior();
            // The step that hits the start is not counted as a move. From the third row,
            // MoveBy(-5) makes two moves, the third Prior sets m_bof, and the result is -2.
            ++count;
            if (m_bof)
                break;
            --moved;
        }
    } catch (...) {
        m_notify = true;
        throw;
    }
    m_notify = true;
    if (moved != 0)
        changed();
    return moved;
}

// --- fields ----------------------------------------------------------------

TODBCField *TODBCStatement::FindField(const QString &name) const
{
    // An exact match anywhere wins over an earlier column that differs in case. Among columns of
    // the same name the first one is found.
    for (const auto &field : m_fields)
        if (field->Name() == name)
            return field.get();
    // PostgreSQL folds unquoted names and aliases to lower case.
    for (const auto &field : m_fields)
        if (field->Name().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

TODBCField *TODBCStatement::FieldByName(const QString &name) const
{
    TODBCField *field = FindField(name);
    if (!field)
        throw EODBCFatalError(QStringLiteral("В результирующем множестве нет поля с именем '") + name +
                              QLatin1Char('\''));
    return field;
}

TODBCField *TODBCStatement::Fields(int index) const
{
    if (index < 0 || index >= int(m_fields.size()))
        return nullptr;
    return m_fields[size_t(index)].get();
}

void TODBCStatement::GetFieldValue(const QString &name, QVariant &value) const
{
    TODBCField *field = FieldByName(name);
    value = field->IsNull() ? QVariant() : field->AsVariant();
}

// --- transactions ----------------------------------------------------------

// The transaction ends on the connection handle, so its diagnostics are
// the connection's, not those of the statement that ran last.
void TODBCStatement::Commit()
{
    // With automatic commit on, or without a connection, this does nothing and raises nothing.
    if (m_connection && m_connection->AutoCommit() == acAutoCommit_Off)
        checkOn(SQL_NULL_HSTMT, SQLEndTran(SQL_HANDLE_DBC, m_connection->Handle(), SQL_COMMIT), "SQLEndTran (COMMIT)");
}

void TODBCStatement::Rollback()
{
    if (m_connection && m_connection->AutoCommit() == acAutoCommit_Off)
        checkOn(SQL_NULL_HSTMT, SQLEndTran(SQL_HANDLE_DBC, m_connection->Handle(), SQL_ROLLBACK),
                "SQLEndTran (ROLLBACK)");
}

// --- one-text reads --------------------------------------------------------

bool TODBCStatement::OpenQuery(const QString &sql, TODBCConnection *connection, const QVariantList &values)
{
    // The order of the calls matters: the cursor must be closed before setUniDirectional, which
    // refuses an open statement. The execute method follows from the values, since markers need a
    // prepared statement.
    Close();
    setUniDirectional(true);
    setCursorType(ctFORWARD_ONLY);
    setExecuteMethod(values.isEmpty() ? emExecDirect : emPrepareThenExecute);
    setODBCConnection(connection);
    setSQLText(sql);
    // Has to come after setSQLText, because setSQL clears m_openValues.
    m_openValues = values;
    Open();
    m_firstRowPending = true;
    return true;
}

bool TODBCStatement::FetchRow()
{
    // Open leaves the cursor before the first row, so the first call goes through First and later
    // ones through Next. If that move raises, the flag stays set.
    if (m_firstRowPending)
        First();
    else
        Next();
    m_firstRowPending = false;
    // Close leaves m_eof untouched, so the result below still tells whether a row was read.
    if (m_eof)
        Close();
    return !m_eof;
}

// --- connection notifications ----------------------------------------------

void TODBCStatement::ConnectionClosing()
{
    unprepare();
}

void TODBCStatement::EnvironmentChanging()
{
    unprepare();
}

void TODBCStatement::ConnectionDestroying()
{
    unprepare();
    m_connection = nullptr;
}

// --- asynchronous execution ------------------------------------------------

void TODBCStatement::connectForAsync()
{
    for (;;) {
        try {
            m_connection->Connect();
            return;
        } catch (const EODBCError &error) {
            // Unlike execute, this retries on 08S01 alone, and it covers just the connecting; a
            // connection lost later is reported as an asynchronous error.
            if (!error.message().contains(QLatin1String("08S01")) || !askRetry())
                throw;
            m_connection->Disconnect();
        }
    }
}

void TODBCStatement::finishWorker()
{
    if (!m_worker)
        return;
    // Does not end a running body, so callers first make sure there is none. A completion call
    // that has begun is waited for, except on the worker thread, where the wait would never end.
    m_worker->cancelCompletion();
    if (!m_worker->onWorkerThread())
        m_worker->waitCompletion();
    m_worker.reset();
}

void TODBCStatement::OpenAsync()
{
    if (m_asyncCall != acAsyncOn) {
        Open();
        return;
    }
    if (AsyncRunning())
        return;
    finishWorker();
    checkConnection();
    connectForAsync();
    // Close sets this flag, and the worker would not enter the driver while it is set. It is
    // cleared before prepareExecution, which also runs the leading statements of a batch on the
    // caller's thread.
    m_terminated = false;
    // Errors of the preparation are raised here, on the caller's thread.
    prepareExecution(Mode::Async);
    m_recNo = -1;
    m_lastReturn = SQL_STILL_EXECUTING;
    // Set before the thread starts. A fast worker can clear it before start returns, and setting
    // it afterwards would leave the statement marked as running for good.
    m_asyncRunning.store(true);
    auto worker = std::make_shared<TExecThread>();
    try {
        worker->start(worker, this);
    } catch (const std::system_error &error) {
        m_asyncRunning.store(false);
        m_lastReturn = 0;
        throw EODBCException(QString::fromLocal8Bit(error.what()));
    }
    m_worker = std::move(worker);
}

void TODBCStatement::asyncBody(TExecThread &worker)
{
    // The exception is copied under its caught type, the more derived EODBCError first, so that
    // the OnAsyncError handler can still tell it from a plain EODBCException.
    std::unique_ptr<EODBCException> failure;
    bool opened = false;
    try {
        odbcwide::DriverText text(m_execText, m_connection->NarrowCalls());
        SQLRETURN rc = SQL_STILL_EXECUTING;
        // Neither driver executes asynchronously: each call returns when the
        // statement has run or has been cancelled.
        while (rc == SQL_STILL_EXECUTING && worker.enterExecute(m_terminated)) {
            rc = m_prepared ? SQLExecute(m_handle) : odbcwide::execDirect(m_handle, text);
            worker.leaveExecute();
            m_lastReturn = rc;
            // An error caused by the cancel itself is not raised, because m_terminated is already
            // set at that point.
            if (rc == SQL_ERROR && !m_terminated)
                Check(rc, m_prepared ? "SQLExecute" : "SQLExecDirect");
        }
        if (!m_terminated) {
            if (!m_prepared) {
                m_prepared = true;
                describe();
            }
            SQLLEN rows = 0;
            while (SQLRowCount(m_handle, &rows) == SQL_STILL_EXECUTING) {
            }
            markOpened(rows);
            opened = true;
        }
    } catch (const EODBCError &error) {
        failure = std::make_unique<EODBCError>(error);
    } catch (const EODBCException &error) {
        failure = std::make_unique<EODBCException>(error);
    } catch (const std::exception &error) {
        failure = std::make_unique<EODBCException>(QString::fromLocal8Bit(error.what()));
    }
    // Read while the owner still regards the statement as running. Once m_asyncRunning is false,
    // the owner may start another execution and clear the flag.
    const bool terminated = m_terminated;
    // Cleared before bodyEnded wakes a waiting stop, so that the thread which stops the worker
    // finds AsyncRunning false when it goes on.
    m_asyncRunning.store(false, std::memory_order_release);
    worker.bodyEnded(failure && !terminated ? failure->message() : QString());

    // From here on the owner may close or free the statement; only the
    // completion call, unless it has been cancelled, touches it.
    if (terminated || !(opened || failure) || !worker.beginCompletion())
        return;
    try {
        if (opened && OnOpenedAsync)
            OnOpenedAsync(this);
        else if (failure && OnAsyncError)
            OnAsyncError(this, *failure);
    } catch (...) {
        // A handler's exception has nowhere to go on this thread.
    }
    worker.endCompletion();
}

void TODBCStatement::stopAsync()
{
    // The flag comes first, so the worker does not enter the driver again after a cancel. stop
    // returns when the body has ended, and just then may the handle be freed.
    m_terminated = true;
    m_worker->stop(m_handle);
    // The body has ended; the handle goes with whatever it had made.
    dropHandle();
    m_lastReturn = 0;
}

QString TODBCStatement::AsyncError() const
{
    // The worker object is kept after its body has ended, so the text stays readable until the
    // next OpenAsync. It is empty after a success or a termination.
    return m_worker ? m_worker->error() : QString();
}

// --- execution with parameters ---------------------------------------------

namespace {

template <typename T>
QByteArray bytesOf(const T &value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
}

SQL_DATE_STRUCT dateStruct(const QDate &date)
{
    return {SQLSMALLINT(date.year()), SQLUSMALLINT(date.month()), SQLUSMALLINT(date.day())};
}

SQL_TIME_STRUCT timeStruct(const QTime &time)
{
    // The ODBC time structure has no fraction, so milliseconds are dropped.
    return {SQLUSMALLINT(time.hour()), SQLUSMALLINT(time.minute()), SQLUSMALLINT(time.second())};
}

SQL_TIMESTAMP_STRUCT timestampStruct(const QDateTime &moment)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    // The fraction is given in nanoseconds: 250 ms become 250000000.
    return {SQLSMALLINT(d.year()),   SQLUSMALLINT(d.month()),  SQLUSMALLINT(d.day()),
            SQLUSMALLINT(t.hour()),  SQLUSMALLINT(t.minute()), SQLUSMALLINT(t.second()),
            SQLUINTEGER(t.msec()) * 1000000u};
}

EODBCFatalError parameterError()
{
    return EODBCFatalError(QStringLiteral("Parameter error"));
}

} // namespace

void TODBCStatement::bindParameter(SQLHSTMT handle, SQLUSMALLINT number, TParamSlot &slot, const QVariant &value)
{
    SQLSMALLINT described = SQL_UNKNOWN_TYPE, digits = 0, nullable = 0;
    SQLULEN size = 0;
    // The type the driver reports for the marker is preferred. If it cannot describe the
    // parameter, each branch below supplies a type that fits the value.
    if (!SQL_SUCCEEDED(SQLDescribeParam(handle, number, &described, &size, &digits, &nullable)))
        described = SQL_UNKNOWN_TYPE; // the value's own type decides below
    SQLSMALLINT cType = SQL_C_DEFAULT;
    SQLSMALLINT sqlType = described;
    SQLPOINTER buffer = nullptr;
    SQLLEN bufferLength = 0;
    SQLLEN *indicator = &slot.indicator;
    const auto fixed = [&](SQLSMALLINT c, SQLSMALLINT fallback, const QByteArray &bytes) {
        cType = c;
        slot.data = bytes;
        bufferLength = slot.data.size();
        slot.indicator = 0;
        if (sqlType == SQL_UNKNOWN_TYPE)
            sqlType = fallback;
    };

    const QMetaType type = value.metaType();
    // Only an invalid or nullptr variant becomes NULL. A variant holding a null QString is valid
    // and is sent as an empty text.
    if (!value.isValid() || type.id() == QMetaType::Nullptr) {
        slot.indicator = SQL_NULL_DATA;
        if (sqlType == SQL_UNKNOWN_TYPE)
            sqlType = SQL_VARCHAR;
    } else if (type.id() == QMetaType::Bool) {
        fixed(SQL_C_BIT, SQL_BIT, bytesOf(SQLCHAR(value.toBool() ? 1 : 0)));
    } else if (type.id() == QMetaType::Int || type.id() == QMetaType::Short || type.id() == QMetaType::UShort
               || type.id() == QMetaType::SChar || type.id() == QMetaType::UChar) {
        fixed(SQL_C_SLONG, SQL_INTEGER, bytesOf(SQLINTEGER(value.toInt())));
    } else if (type.id() == QMetaType::UInt || type.id() == QMetaType::LongLong || type.id() == QMetaType::ULongLong
               || type.id() == QMetaType::Long || type.id() == QMetaType::ULong) {
        fixed(SQL_C_SBIGINT, SQL_BIGINT, bytesOf(SQLBIGINT(value.toLongLong())));
    } else if (type.id() == QMetaType::QChar || type.id() == QMetaType::QString) {
        // Wide characters, as every text of the layer, so that Cyrillic
        // reaches both drivers unchanged.
        const QString text = value.toString();
        if (const QString reason = UnstorableTextReason(text); !reason.isEmpty())
            throw ETextRefused(
                QStringLiteral("Значение параметра %1 нельзя передать базе данных: в нём %2.").arg(number).arg(reason));
        cType = SQL_C_WCHAR;
        // Includes the closing zero: "ab" takes 6 bytes and is announced by SQL_NTS. A QChar is
        // announced by its size instead, so that the character zero also counts as one character.
        slot.data = QByteArray(reinterpret_cast<const char *>(text.utf16()), (text.size() + 1) * 2);
        bufferLength = slot.data.size();
        slot.indicator = type.id() == QMetaType::QChar ? SQLLEN(sizeof(SQLWCHAR)) : SQL_NTS;
        if (sqlType == SQL_UNKNOWN_TYPE)
            sqlType = SQL_WVARCHAR;
        // The size never falls below the length of the text and is at least 1: "abc" with a
        // described size of 0 gives 3, with 10 it stays 10, and an empty text gives 1.
        size = qMax<SQLULEN>(size, SQLULEN(qMax<qsizetype>(text.size(), 1)));
    } else if (type.id() == QMetaType::QByteArray) {
        cType = SQL_C_BINARY;
        slot.data = value.toByteArray();
        bufferLength = slot.data.size();
        slot.indicator = slot.data.size();
        if (sqlType == SQL_UNKNOWN_TYPE)
            sqlType = SQL_LONGVARBINARY;
        size = qMax<SQLULEN>(size, SQLULEN(qMax<qsizetype>(slot.data.size(), 1)));
    } else if (type.id() == QMetaType::QDate) {
        fixed(SQL_C_TYPE_DATE, SQL_TYPE_DATE, bytesOf(dateStruct(value.toDate())));
    } else if (type.id() == QMetaType::QTime) {
        fixed(SQL_C_TYPE_TIME, SQL_TYPE_TIME, bytesOf(timeStruct(value.toTime())));
    } else if (type.id() == QMetaType::QDateTime) {
        fixed(SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, bytesOf(timestampStruct(value.toDateTime())));
    } else if (type.id() == QMetaType::Double || type.id() == QMetaType::Float) {
        // A floating value is a TDateTime for date and time parameters.
        const double x = value.toDouble();
        // Decided by what the driver described, not by the fallback: a parameter of unknown type
        // is sent as a plain double.
        switch (described) {
        case SQL_DATE:
        case SQL_TYPE_DATE: fixed(SQL_C_TYPE_DATE, SQL_TYPE_DATE, bytesOf(dateStruct(DateTimeToQDate(x)))); break;
        case SQL_TIME:
        case SQL_TYPE_TIME:
            fixed(SQL_C_TYPE_TIME, SQL_TYPE_TIME, bytesOf(timeStruct(DateTimeToQDateTime(x).time())));
            break;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            fixed(SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, bytesOf(timestampStruct(DateTimeToQDateTime(x))));
            break;
        default: fixed(SQL_C_DOUBLE, SQL_DOUBLE, bytesOf(double(x))); break;
        }
    } else if (type == QMetaType::fromType<TODBCParam *>()) {
        TODBCParam *param = value.value<TODBCParam *>();
        if (!param)
            throw parameterError();
        cType = param->CType;
        // Buffer and indicator belong to the caller's object and are not copied, so that object
        // has to live until the execution has ended.
        buffer = param->Buffer;
        bufferLength = param->BufferLength;
        indicator = &param->Indicator;
        if (sqlType == SQL_UNKNOWN_TYPE)
            sqlType = SQL_VARCHAR;
    } else if (type.flags().testFlag(QMetaType::PointerToQObject)
               && qobject_cast<QIODevice *>(value.value<QObject *>())) {
        QIODevice *stream = qobject_cast<QIODevice *>(value.value<QObject *>());
        auto *memory = qobject_cast<QBuffer *>(stream);
        slot.stream = stream;
        // A QBuffer is sent whole, whatever its position. Other streams are sent from the current
        // position: a file of 1000 bytes standing at 200 gives 800. A sequential stream gives what
        // is available now.
        slot.streamSize = memory ? memory->data().size()
                                 : (stream->isSequential() ? stream->bytesAvailable() : stream->size() - stream->pos());
        cType = SQL_C_BINARY;
        // The token that SQLParamData hands back is the parameter number.
        buffer = reinterpret_cast<SQLPOINTER>(quintptr(number));
        // Tells the driver that the bytes come during execution. The macro encodes the length as a
        // negative number: 800 bytes become -900.
        slot.indicator = SQL_LEN_DATA_AT_EXEC(SQLLEN(slot.streamSize));
        size = SQLULEN(slot.streamSize);
        if (sqlType == SQL_UNKNOWN_TYPE)
            sqlType = SQL_LONGVARBINARY;
    } else {
        throw parameterError();
    }
    // Taken after slot.data has its final content, since an assignment could move the bytes. An
    // empty byte array keeps a null buffer with length 0, which differs from NULL by its
    // indicator.
    if (!buffer && !slot.data.isEmpty())
        buffer = slot.data.data();
    checkOn(handle,
            SQLBindParameter(handle, number, SQL_PARAM_INPUT, cType, sqlType, size, digits, buffer, bufferLength,
                             indicator),
            "SQLBindParameter");
}

void TODBCStatement::putStream(SQLHSTMT handle, std::vector<TParamSlot> &bound, int index)
{
    if (index < 0 || index >= int(bound.size()) || !bound[size_t(index)].stream)
        throw parameterError();
    TParamSlot &slot = bound[size_t(index)];
    auto *memory = qobject_cast<QBuffer *>(slot.stream);
    // The whole value goes in one SQLPutData call and is therefore held in memory at once.
    QByteArray bytes = memory ? memory->data() : slot.stream->read(slot.streamSize);
    checkOn(handle, SQLPutData(handle, bytes.data(), SQLLEN(bytes.size())), "SQLPutData");
}

// Binds values[from .. from + count - 1] to the markers 1 .. count of the
// prepared statement on `handle` and executes it, sending streamed values.
void TODBCStatement::executeBound(SQLHSTMT handle, std::vector<TParamSlot> &bound, const QVariantList &values,
                                  int from, int count)
{
    // All slots are created before the first bind. Growing the vector later would move them while
    // the driver holds their addresses.
    bound.assign(size_t(qMax(count, 0)), TParamSlot());
    for (int i = 0; i < count; ++i)
        bindParameter(handle, SQLUSMALLINT(i + 1), bound[size_t(i)], values.at(from + i));
    SQLRETURN rc = SQLExecute(handle);
    checkOn(handle, rc, "SQLExecute");
    // With a stream at marker 2, SQLExecute returns SQL_NEED_DATA, SQLParamData hands back token
    // 2, and putStream sends slot 1. The next SQLParamData finds no more streams, runs the
    // statement and returns its real result, which ends the loop.
    while (rc == SQL_NEED_DATA) {
        SQLPOINTER token = nullptr;
        rc = SQLParamData(handle, &token);
        checkOn(handle, rc, "SQLParamData");
        if (rc == SQL_NEED_DATA)
            putStream(handle, bound, int(reinterpret_cast<quintptr>(token)) - 1);
    }
}

void TODBCStatement::ExecSQLParams(const QVariantList &values, int last)
{
    if (m_executeMethod != emPrepareThenExecute)
        throw EODBCFatalError(QStringLiteral("Для этой операции требуется ExecuteMethod = emPrepareAndExecute"));
    // last is the index of the last value to use, not a count: with five values, last = 4 uses
    // them all and -1 uses none.
    if (last >= int(values.size()))
        throw parameterError();
    checkConnection();
    const auto clear = [this] {
        // The cursor is closed and the bindings are released before the slots are freed, so the
        // driver is not left with addresses of freed memory. This runs after a failure as well.
        SQLFreeStmt(m_handle, SQL_CLOSE);
        SQLFreeStmt(m_handle, SQL_RESET_PARAMS);
        m_paramSlots.clear();
    };
    try {
        // The leading statements of a batch take the values of their own markers.
        const int used = prepareExecution(Mode::Command, &values, last);
        SQLFreeStmt(m_handle, SQL_RESET_PARAMS);
        // If the leading statements took two values and last is 4, values 2 to 4 go to markers 1
        // to 3 of the last statement.
        executeBound(m_handle, m_paramSlots, values, used, last + 1 - used);
        // The rows the statement changed; -1 when the driver cannot tell.
        SQLLEN rows = -1;
        if (!SQL_SUCCEEDED(SQLRowCount(m_handle, &rows)))
            rows = -1;
        m_rowCount = rows;
    } catch (...) {
        clear();
        throw;
    }
    clear();
    m_bof = m_eof = true;
}

// --- catalogue -------------------------------------------------------------

namespace {

// An empty text is no restriction: a null pointer with length 0.
class TCatalogueText
{
public:
    TCatalogueText(const QString &text, bool narrow) : m_empty(text.isEmpty()), m_text(text, narrow)
    {
        CheckStorableText(text);
    }
    SQLWCHAR *wide() { return m_empty ? nullptr : m_text.wide(); }
    SQLCHAR *utf8() { return m_empty ? nullptr : m_text.utf8(); }
    SQLSMALLINT length() const { return m_empty ? 0 : SQLSMALLINT(m_text.length()); }

private:
    bool m_empty;
    odbcwide::DriverText m_text;
};

// SQLTables and SQLColumns: four texts (catalog, schema, table, and a type
// or column), each with its length.
using TNarrowCatalogueCall = SQLRETURN (*)(SQLHSTMT, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT, SQLCHAR *,
                                           SQLSMALLINT, SQLCHAR *, SQLSMALLINT);
using TWideCatalogueCall = SQLRETURN (*)(SQLHSTMT, SQLWCHAR *, SQLSMALLINT, SQLWCHAR *, SQLSMALLINT, SQLWCHAR *,
                                         SQLSMALLINT, SQLWCHAR *, SQLSMALLINT);

// The call with its texts, narrow or wide as the driver takes them.
std::function<SQLRETURN(SQLHSTMT, bool)> catalogueCall(TNarrowCatalogueCall narrowCall, TWideCatalogueCall wideCall,
                                                       const QString &catalog, const QString &schema,
                                                       const QString &table, const QString &last)
{
    // The four texts are captured by reference, so the function must be called while they exist;
    // openCatalogue does so at once. The conversion waits until the call because NarrowCalls is
    // asked after allocate has connected.
    return [=, &catalog, &schema, &table, &last](SQLHSTMT handle, bool narrow) {
        TCatalogueText c(catalog, narrow), s(schema, narrow), t(table, narrow), k(last, narrow);
        return narrow ? narrowCall(handle, c.utf8(), c.length(), s.utf8(), s.length(), t.utf8(), t.length(),
                                   k.utf8(), k.length())
                      : wideCall(handle, c.wide(), c.length(), s.wide(), s.length(), t.wide(), t.length(), k.wide(),
                                 k.length());
    };
}

} // namespace

void TODBCStatement::openCatalogue(const std::function<SQLRETURN(SQLHSTMT, bool)> &call, const char *name)
{
    unprepare();
    allocate();
    // Set after unprepare, which clears it. The mark makes the next prepareExecution drop this
    // handle, so the catalogue result is not mistaken for a prepared SQL text.
    m_catalogue = true;
    Check(call(m_handle, m_connection->NarrowCalls()), name);
    describe();
    m_prepared = true;
    m_recNo = -1;
    // The driver is not asked for a row count here, so it is reported as 0 even when rows follow.
    markOpened(0);
}

void TODBCStatement::Tables(const QString &catalog, const QString &schema, const QString &table,
                            const QString &tableType)
{
    openCatalogue(catalogueCall(SQLTables, SQLTablesW, catalog, schema, table, tableType), "SQLTables");
}

void TODBCStatement::Columns(const QString &catalog, const QString &schema, const QString &table,
                             const QString &column)
{
    openCatalogue(catalogueCall(SQLColumns, SQLColumnsW, catalog, schema, table, column), "SQLColumns");
}
