#include "odbcstatement.h"

#include "odbcwide.h"

#include <mutex>

namespace {

std::mutex promptLock;
TLostConnectionPrompt lostConnectionPrompt;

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
    return SQL_CURSOR_STATIC;
}

QString attributeText(SQLHSTMT handle, SQLUSMALLINT column, SQLUSMALLINT field)
{
    SQLWCHAR text[256] = {};
    SQLSMALLINT length = 0;
    SQLColAttributeW(handle, column, field, text, sizeof text - sizeof(SQLWCHAR), &length, nullptr);
    return odbcwide::fromWide(text);
}

SQLLEN attributeNumber(SQLHSTMT handle, SQLUSMALLINT column, SQLUSMALLINT field)
{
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

void SetLostConnectionPrompt(TLostConnectionPrompt prompt)
{
    std::lock_guard guard(promptLock);
    lostConnectionPrompt = std::move(prompt);
}

TODBCStatement::TODBCStatement(QObject *owner) : QObject(owner) {}

TODBCStatement::~TODBCStatement()
{
    try {
        unprepare();
    } catch (const EODBCException &) {
        // Closing a cursor of a dead connection may fail; the handle goes anyway.
    }
    if (m_connection)
        m_connection->UnregisterDependent(this);
}

// --- properties ------------------------------------------------------------

void TODBCStatement::setODBCConnection(TODBCConnection *connection)
{
    if (connection == m_connection)
        return;
    unprepare();
    if (m_connection)
        m_connection->UnregisterDependent(this);
    m_connection = connection;
    if (m_connection)
        m_connection->RegisterDependent(this);
}

void TODBCStatement::setActive(bool active)
{
    if (active == m_active)
        return;
    if (active)
        Open();
    else
        Close();
}

void TODBCStatement::setSQL(const QStringList &lines)
{
    unprepare();
    m_sql = lines;
}

void TODBCStatement::setSQLText(const QString &text)
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = normalized.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    setSQL(lines);
}

QString TODBCStatement::SQLText() const
{
    QString text;
    for (const QString &line : m_sql)
        text += line + QLatin1String("\r\n");
    return text;
}

void TODBCStatement::setUniDirectional(bool value)
{
    if (value == m_uniDirectional)
        return;
    checkActive(false);
    m_uniDirectional = value;
    if (value)
        m_rowSetSize = 1;
}

void TODBCStatement::setRowSetSize(int size)
{
    if (size <= 0)
        throw EODBCFatalError(QStringLiteral("Очень мало значение RowSetSize в ODBCStatement"));
    if (size == m_rowSetSize)
        return;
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

void TODBCStatement::Check(SQLRETURN rc)
{
    if (rc != SQL_ERROR)
        return;
    const EODBCError error(m_connection && m_connection->ODBCEnvironment() ? m_connection->ODBCEnvironment()->Handle()
                                                                           : SQL_NULL_HENV,
                           m_connection ? m_connection->Handle() : SQL_NULL_HDBC, m_handle, SQLText());
    bool reRaise = true;
    if (OnODBCException)
        OnODBCException(this, true, error, reRaise);
    if (reRaise)
        throw error;
}

void TODBCStatement::checkActive(bool expected) const
{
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
    if (!m_handle) {
        SQLHSTMT handle = SQL_NULL_HSTMT;
        m_connection->Check(SQLAllocHandle(SQL_HANDLE_STMT, m_connection->Handle(), &handle));
        m_handle = handle;
    }
    const auto set = [this](SQLINTEGER attribute, SQLULEN value) {
        SQLSetStmtAttrW(m_handle, attribute, reinterpret_cast<SQLPOINTER>(value), 0);
    };
    set(SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN);
    set(SQL_ATTR_CONCURRENCY, SQLULEN(m_concurrency) + 1);
    set(SQL_ATTR_CURSOR_TYPE, cursorTypeOption(m_uniDirectional ? ctFORWARD_ONLY : m_cursorType));
    if (m_cursorType == ctKEYSET_DRIVEN)
        set(SQL_ATTR_KEYSET_SIZE, SQLULEN(m_keySetSize));
    set(SQL_ATTR_QUERY_TIMEOUT, SQLULEN(m_timeOut));
    if (m_maxLength == 0 || m_maxLength >= 254)
        set(SQL_ATTR_MAX_LENGTH, SQLULEN(m_maxLength));
    set(SQL_ATTR_MAX_ROWS, SQLULEN(m_maxRows));
    set(SQL_ATTR_NOSCAN, m_scanEscape == seScanOn ? SQL_NOSCAN_ON : SQL_NOSCAN_OFF);
    set(SQL_ATTR_RETRIEVE_DATA, m_retrieveData == rdRD_ON ? SQL_RD_ON : SQL_RD_OFF);
    set(SQL_ATTR_SIMULATE_CURSOR, SQLULEN(m_simulateCursor));
    set(SQL_ATTR_USE_BOOKMARKS, m_bookMarks == bm_BookMarkOn ? SQL_UB_ON : SQL_UB_OFF);
}

void TODBCStatement::prepare(Mode mode)
{
    if (m_prepared)
        return;
    allocate();
    m_preparedText = SQLText();
    const QStringList statements = m_connection->Dialect().statements(m_preparedText);
    // Every statement of a batch but the last runs at once; the last one is
    // the statement whose result is read.
    for (qsizetype i = 0; i + 1 < statements.size(); ++i) {
        odbcwide::WideText text(statements.at(i));
        Check(SQLExecDirectW(m_handle, text.data(), SQL_NTS));
        SQLFreeStmt(m_handle, SQL_CLOSE);
    }
    odbcwide::WideText text(statements.isEmpty() ? QString() : statements.last());
    if (m_executeMethod == emPrepareThenExecute) {
        Check(SQLPrepareW(m_handle, text.data(), SQL_NTS));
    } else {
        // A direct execution that fails half-way is still dropped by the
        // next attempt's unprepare.
        m_prepared = true;
        Check(SQLExecDirectW(m_handle, text.data(), SQL_NTS));
    }
    if (mode == Mode::Query)
        describe();
    else
        m_bof = m_eof = true;
    m_prepared = true;
}

void TODBCStatement::describe()
{
    m_fields.clear();
    SQLSMALLINT columns = 0;
    Check(SQLNumResultCols(m_handle, &columns));
    for (SQLUSMALLINT column = 1; column <= SQLUSMALLINT(columns); ++column) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, sqlType = 0, decimals = 0, nullable = 0;
        SQLULEN size = 0;
        Check(SQLDescribeColW(m_handle, column, name, 255, &nameLength, &sqlType, &size, &decimals, &nullable));
        TODBCColumnDescription d;
        d.Name = odbcwide::fromWide(name);
        d.SqlType = sqlType;
        d.ColumnNumber = column;
        d.Size = size > SQLULEN(1 << 20) ? 0 : int(size);
        d.AutoIncrement = attributeNumber(m_handle, column, SQL_COLUMN_AUTO_INCREMENT) != 0;
        d.CaseSensitive = attributeNumber(m_handle, column, SQL_COLUMN_CASE_SENSITIVE) != 0;
        d.DisplaySize = int(attributeNumber(m_handle, column, SQL_COLUMN_DISPLAY_SIZE));
        d.Label = attributeText(m_handle, column, SQL_COLUMN_LABEL);
        d.Length = int(attributeNumber(m_handle, column, SQL_COLUMN_LENGTH));
        d.Money = attributeNumber(m_handle, column, SQL_COLUMN_MONEY) != 0;
        d.OwnerName = attributeText(m_handle, column, SQL_COLUMN_OWNER_NAME);
        d.QualifierName = attributeText(m_handle, column, SQL_COLUMN_QUALIFIER_NAME);
        d.Searchable = attributeNumber(m_handle, column, SQL_COLUMN_SEARCHABLE) != 0;
        d.BaseTableName = attributeText(m_handle, column, SQL_COLUMN_TABLE_NAME);
        d.Unsigned = attributeNumber(m_handle, column, SQL_COLUMN_UNSIGNED) != 0;
        d.Updatable = attributeNumber(m_handle, column, SQL_COLUMN_UPDATABLE) != 0;
        if (sqlType == SQL_LONGVARCHAR)
            d.DisplaySize = 20;
        if (d.Length < 0 || d.Length > (1 << 20))
            d.Length = 0;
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
        field->AllocateBuffers(m_blockRows);
        Check(SQLBindCol(m_handle, SQLUSMALLINT(field->ColumnNumber()), field->CType(), field->DataBuffer(),
                         SQLLEN(field->BufferSize()), field->Indicators()));
    }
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
        Close();
    } catch (const EODBCException &) {
        // The handle is dropped below in any case.
    }
    m_active = false;
    m_rowStatus.clear();
    m_fields.clear();
    if (m_handle)
        SQLFreeHandle(SQL_HANDLE_STMT, m_handle);
    m_handle = SQL_NULL_HSTMT;
    m_preparedText.clear();
    m_prepared = false;
    m_fetched = 0;
    m_index = 0;
    m_positioned = -1;
}

// --- execution -------------------------------------------------------------

void TODBCStatement::executeOnce(Mode mode)
{
    checkActive(false);
    if (m_executeMethod == emExecDirect)
        unprepare();
    prepare(mode);
    if (m_executeMethod == emPrepareThenExecute)
        Check(SQLExecute(m_handle));
    m_recNo = -1;
    m_terminated = false;
    if (mode == Mode::Query) {
        SQLLEN rows = 0;
        SQLRowCount(m_handle, &rows);
        m_rowCount = rows;
        m_active = true;
        m_bof = true;
        m_eof = m_fields.empty();
    }
}

void TODBCStatement::execute(Mode mode)
{
    checkConnection();
    for (;;) {
        bool connectFailed = false;
        if (!m_connection->Connected()) {
            try {
                m_connection->Connect();
            } catch (const EODBCError &) {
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
    if (!m_active)
        return;
    m_terminated = true;
    m_active = false;
    Check(SQLFreeStmt(m_handle, SQL_CLOSE));
}

// --- cursor ----------------------------------------------------------------

void TODBCStatement::changed()
{
    if (m_notify && OnChange)
        OnChange(this);
}

SQLRETURN TODBCStatement::fetch(SQLSMALLINT orientation, SQLLEN offset)
{
    SQLRETURN rc;
    do {
        rc = m_uniDirectional ? SQLFetch(m_handle) : SQLFetchScroll(m_handle, orientation, offset);
    } while (rc == SQL_STILL_EXECUTING);
    Check(rc);
    m_positioned = -1;
    return rc;
}

bool TODBCStatement::rowSkipped(int index) const
{
    const SQLUSMALLINT status = m_rowStatus[size_t(index)];
    return status == SQL_ROW_DELETED || status == SQL_ROW_ERROR;
}

void TODBCStatement::afterBlockFetch()
{
    m_lastBlockReached = int(m_fetched) < m_blockRows;
    m_actualRowCount = 0;
    for (int i = 0; i < int(m_fetched); ++i)
        m_actualRowCount += rowSkipped(i) ? 0 : 1;
}

void TODBCStatement::skipForward()
{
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
    if (m_blockRows > 1 && m_positioned != m_index && m_handle) {
        Check(SQLSetPos(m_handle, SQLSETPOSIROW(m_index + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE));
        m_positioned = m_index;
    }
}

void TODBCStatement::First()
{
    checkActive(true);
    m_recNo = -1;
    m_bof = true;
    m_index = 0;
    if (m_rowStatus.empty()) {
        m_eof = true;
    } else if (m_uniDirectional) {
        m_fetched = 0;
        m_eof = fetch(SQL_FETCH_NEXT, 0) == SQL_NO_DATA;
        if (!m_eof)
            m_recNo = 0;
    } else {
        m_fetched = 0;
        // A forward-only cursor knows no FIRST; straight after execution NEXT is the same.
        const SQLSMALLINT first = m_cursorType == ctFORWARD_ONLY ? SQL_FETCH_NEXT : SQL_FETCH_FIRST;
        m_eof = fetch(first, 0) == SQL_NO_DATA || m_fetched == 0;
        m_blockStart = 1;
        afterBlockFetch();
        if (!m_eof) {
            skipForward();
            m_eof = rowSkipped(m_index);
            if (!m_eof)
                m_recNo = 0;
        }
    }
    changed();
}

void TODBCStatement::Next()
{
    checkActive(true);
    m_bof = false;
    if (m_uniDirectional) {
        if (!m_eof) {
            m_eof = fetch(SQL_FETCH_NEXT, 0) == SQL_NO_DATA;
            if (!m_eof)
                ++m_recNo;
        }
        changed();
        return;
    }
    if (m_eof)
        return;
    const int before = m_index;
    for (;;) {
        if (m_index < int(m_fetched) - 1) {
            ++m_index;
        } else if (m_lastBlockReached) {
            m_eof = true;
        } else {
            const SQLLEN next = m_blockStart + SQLLEN(m_fetched);
            const SQLULEN fetchedBefore = m_fetched;
            if (fetch(SQL_FETCH_NEXT, 0) == SQL_NO_DATA || m_fetched == 0) {
                // The result ended exactly at a block boundary: keep the last
                // block current, as after a short last block. A forward-only
                // cursor cannot fetch it again; its buffers still hold it.
                m_eof = true;
                if (m_cursorType != ctFORWARD_ONLY) {
                    fetch(SQL_FETCH_ABSOLUTE, m_blockStart);
                    afterBlockFetch();
                } else {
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
    checkActive(true);
    checkBidirectional();
    m_eof = false;
    for (;;) {
        if (m_index > 0) {
            --m_index;
        } else if (m_blockStart <= 1) {
            m_bof = true;
        } else {
            const SQLLEN previous = qMax<SQLLEN>(1, m_blockStart - m_blockRows);
            if (fetch(SQL_FETCH_ABSOLUTE, previous) == SQL_NO_DATA || m_fetched == 0) {
                m_bof = true;
            } else {
                m_blockStart = previous;
                afterBlockFetch();
                m_lastBlockReached = false;
                m_index = int(m_fetched) - 1;
            }
        }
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

void TODBCStatement::Commit()
{
    if (m_connection && m_connection->AutoCommit() == acAutoCommit_Off)
        Check(SQLEndTran(SQL_HANDLE_DBC, m_connection->Handle(), SQL_COMMIT));
}

void TODBCStatement::Rollback()
{
    if (m_connection && m_connection->AutoCommit() == acAutoCommit_Off)
        Check(SQLEndTran(SQL_HANDLE_DBC, m_connection->Handle(), SQL_ROLLBACK));
}

// --- one-text reads --------------------------------------------------------

bool TODBCStatement::OpenQuery(const QString &sql, TODBCConnection *connection)
{
    Close();
    setUniDirectional(true);
    setCursorType(ctFORWARD_ONLY);
    setExecuteMethod(emExecDirect);
    setODBCConnection(connection);
    setSQLText(sql);
    Open();
    m_firstRowPending = true;
    return true;
}

bool TODBCStatement::FetchRow()
{
    if (m_firstRowPending)
        First();
    else
        Next();
    m_firstRowPending = false;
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
