/*
 * Generates a record's SQL from its tables and field descriptors and runs it on two connections,
 * one for reading and one for writing. A write passes through BuildSql, which fills m_generated
 * and m_generatedTables side by side, then through InTransaction, which runs the statements,
 * journals the changed rows and commits. The descriptors are marked saved only after the commit,
 * because updates and journal rows rely on their Changed flags until then. Notifications, journal
 * rows and follow-up steps collect in members while m_inTransaction is set, and a rollback drops
 * them together.
 */
#include "kvocustomobject.h"

#include "columnlimits.h"
#include "newkey.h"
#include "rowconflict.h"

#include "db/odbcerror.h"
#include "db/sqlliteral.h"

#include <memory>

namespace {

// The trailing "," of the last line becomes `replacement`.
void replaceLastComma(QStringList &lines, const QString &replacement)
{
    // Lines that do not end in a comma stay as they are, so the call does no harm on a finished
    // list.
    if (!lines.isEmpty() && lines.last().endsWith(QLatin1Char(',')))
        lines.last() = lines.last().chopped(1) + replacement;
}

} // namespace

TKVOCustomObject::TKVOCustomObject(const QString &connectionString) : m_connectionString(connectionString)
{
    // Members are destroyed in reverse order of declaration: the statements go first, then the
    // connections, then the environment they use. Keep that order in the header.
    for (TODBCConnection *connection : {&m_readConnection, &m_writeConnection}) {
        connection->setODBCEnvironment(&m_environment);
        connection->setConnectionMethod(cmDriverConnect);
        connection->setConnectionString(connectionString);
    }
    m_readStatement.setODBCConnection(&m_readConnection);
    m_writeStatement.setODBCConnection(&m_writeConnection);
    m_writeStatement.setExecuteMethod(emExecDirect);
}

TKVOCustomObject::~TKVOCustomObject() = default;

// --- statements --------------------------------------------------------------

void TKVOCustomObject::buildSelect()
{
    m_lines.clear();
    m_lines.append(QStringLiteral("SELECT"));
    for (qsizetype i = 0; i < m_selectColumns.size(); ++i)
        m_lines.append(m_selectColumns.at(i) + (i + 1 < m_selectColumns.size() ? QStringLiteral(",") : QString()));
    m_lines.append(QStringLiteral("FROM"));
    for (qsizetype i = 0; i < m_tables.size(); ++i) {
        // Empty table names are skipped. If the last name is empty, the one before it keeps its
        // comma: {"a", ""} gives "a,", which replaceLastComma below turns into "a ".
        if (!m_tables.at(i).isEmpty())
            m_lines.append(m_tables.at(i) + (i + 1 < m_tables.size() ? QStringLiteral(",") : QString()));
    }
    replaceLastComma(m_lines, QStringLiteral(" "));
    if (!m_conditions.isEmpty()) {
        m_lines.append(QStringLiteral("WHERE"));
        // The conditions are joined as they stand. AND binds tighter than OR, so a condition that
        // contains OR has to bring its own parentheses.
        for (qsizetype i = 0; i < m_conditions.size(); ++i)
            m_lines.append(m_conditions.at(i) + (i + 1 < m_conditions.size() ? QStringLiteral(" AND") : QString()));
    }
}

// The key comparisons of one table, for its WHERE part. Two keys give "k1 = 1 AND" and "k2 = 2";
// an empty list tells updateLines and deleteLines to generate nothing.
QStringList TKVOCustomObject::keyLines(const QString &table) const
{
    QStringList keys;
    for (TKVOType *field : m_fields) {
        if (field->IsKey() && field->TableName() == table)
            keys.append(field->SqlAssignment());
    }
    for (qsizetype i = 0; i + 1 < keys.size(); ++i)
        keys[i] += QStringLiteral(" AND");
    return keys;
}

// The fallback name serves inserts, which have to read the new key back even when the table
// declares no key descriptor.
QString TKVOCustomObject::keyColumn(const QString &table) const
{
    for (TKVOType *field : m_fields) {
        if (field->IsKey() && field->TableName() == table)
            return field->ColumnName();
    }
    return QStringLiteral("id");
}

TKVOType *TKVOCustomObject::keyField(const QString &table) const
{
    for (TKVOType *field : m_fields) {
        if (field->IsKey() && field->TableName() == table)
            return field;
    }
    return nullptr;
}

// Has to be called before a delete runs, while the row can still be read, but after an insert,
// when m_newId is known. An update's columns are found by their Changed flags, so MarkSaved must
// not have run yet.
TJournalChange TKVOCustomObject::journalChange(TSqlKind kind, qsizetype i)
{
    const QString &table = m_generatedTables.at(i);
    TJournalChange change;
    change.Table = table;
    TKVOType *key = keyField(table);
    auto *keyNumber = dynamic_cast<TKVOInteger *>(key);
    // A key that is missing or not an integer gives row id 0.
    change.RowId = kind == skInsert ? m_newId : (keyNumber ? keyNumber->Value() : 0);
    change.Action = kind == skInsert   ? Journal::Insert.toString()
                    : kind == skUpdate ? Journal::Update.toString()
                                       : Journal::Delete.toString();
    change.Message = JournalMessage(table, change.Action);
    // A row deleted without being read first is read now, for its values.
    bool loaded = false;
    for (TKVOType *field : m_fields)
        loaded = loaded || (!field->IsKey() && field->TableName() == table && field->Loaded());
    QJsonObject deleted;
    if (kind == skDelete && key && !loaded) {
        TODBCStatement row;
        // Read on the writing connection, so the row is seen as the open transaction has left it.
        row.OpenQuery(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + key->ColumnName()
                          + QStringLiteral(" = ") + QString::number(change.RowId),
                      &m_writeConnection);
        // compare() returns 0 for equal names, so this leaves out just the key column, whose value
        // is already in RowId.
        if (row.FetchRow())
            for (int c = 0; c < row.FieldCount(); ++c)
                if (const TODBCField *f = row.Fields(c); f->Name().compare(key->ColumnName(), Qt::CaseInsensitive))
                    deleted.insert(f->Name(), f->IsNull() ? QJsonValue() : QJsonValue::fromVariant(f->AsVariant()));
        row.Close();
    }
    for (TKVOType *field : m_fields) {
        if (field->IsKey() || field->TableName() != table)
            continue;
        switch (kind) {
        case skInsert: change.After.insert(field->ColumnName(), JournalValue(*field, false)); break;
        case skUpdate:
            // The same test as in updateLines, so the journal names the columns that the statement
            // set.
            if (field->Changed()) {
                change.Before.insert(field->ColumnName(), JournalValue(*field, true));
                change.After.insert(field->ColumnName(), JournalValue(*field, false));
            }
            break;
        default:
            if (loaded)
                change.Before.insert(field->ColumnName(), JournalValue(*field, true));
            break;
        }
    }
    // Filled only if no descriptor of the table was loaded, in which case Before is still empty
    // here.
    if (!deleted.isEmpty())
        change.Before = deleted;
    return change;
}

// Writes the table's non-key columns whether changed or not. For name and qty the lines are
// "INSERT INTO t (", "name,", "qty)", "VALUES (", "'x',", "5)". Both lists grow in the same loop,
// which keeps columns and values in step.
QStringList TKVOCustomObject::insertLines(const QString &table)
{
    QStringList columns;
    QStringList values;
    for (TKVOType *field : m_fields) {
        if (field->IsKey() || field->TableName() != table)
            continue;
        columns.append(field->ColumnName() + u',');
        values.append(field->SqlValue() + u',');
    }
    if (columns.isEmpty())
        return {};
    replaceLastComma(columns, QStringLiteral(")"));
    replaceLastComma(values, QStringLiteral(")"));
    return QStringList{QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")} + columns
           + QStringList{QStringLiteral("VALUES (")} + values;
}

// Sets only columns flagged as changed, for example "UPDATE t SET", "qty = 5 ", "Where ", "id =
// 7". BuildSql has called CountChanged before, so edits in bound controls are already flagged.
QStringList TKVOCustomObject::updateLines(const QString &table)
{
    QStringList sets;
    for (TKVOType *field : m_fields) {
        if (!field->IsKey() && field->TableName() == table && field->Changed())
            sets.append(field->SqlAssignment() + u',');
    }
    const QStringList keys = keyLines(table);
    // Without a key the statement would reach every row of the table.
    if (sets.isEmpty() || keys.isEmpty())
        return {};
    replaceLastComma(sets, QStringLiteral(" "));
    return QStringList{QStringLiteral("UPDATE ") + table + QStringLiteral(" SET")} + sets
           + QStringList{QStringLiteral("Where ")} + keys;
}

// A table without a key gets no statement, since a DELETE without a WHERE part would empty it.
QStringList TKVOCustomObject::deleteLines(const QString &table)
{
    const QStringList keys = keyLines(table);
    if (keys.isEmpty())
        return {};
    return QStringList{QStringLiteral("DELETE FROM ") + table, QStringLiteral("Where ")} + keys;
}

void TKVOCustomObject::BuildSql(int sqlKind, int tableCount)
{
    if (sqlKind == skSelect) {
        buildSelect();
        return;
    }
    // Cleared before the early return below, or Write would run the statements of the previous
    // call again.
    m_generated.clear();
    m_generatedTables.clear();
    // Inserts and updates write only a record in which something changed.
    if (sqlKind != skDelete && CountChanged() == 0)
        return;
    // With three tables and tableCount 2, first is 1 and the loop visits tables 2 and 1. A count
    // of 0 gives first = 3 and visits none.
    const qsizetype first = tableCount < 0 || tableCount >= m_tables.size() ? 0 : m_tables.size() - tableCount;
    for (qsizetype i = m_tables.size() - 1; i >= first; --i) {
        const QString &table = m_tables.at(i);
        if (table.isEmpty())
            continue;
        QStringList lines;
        switch (sqlKind) {
        case skInsert: lines = insertLines(table); break;
        case skUpdate: lines = updateLines(table); break;
        case skDelete: lines = deleteLines(table); break;
        default: break;
        }
        if (!lines.isEmpty()) {
            // Both lists grow together: Write and journalChange use one index for the statement
            // and its table.
            m_generated.append(lines);
            m_generatedTables.append(table);
        }
    }
}

QString TKVOCustomObject::DateLiteral(TDateTime date)
{
    return SqlDateLiteral(date);
}

// --- descriptors ---------------------------------------------------------------

void TKVOCustomObject::DeclareTable(const QString &table, std::initializer_list<TColumnDeclaration> columns,
                                    bool fullSet)
{
    for (const TColumnDeclaration &c : columns) {
        // The address comparison finds the first declaration, which becomes the key. Fields in the
        // else branch do not enter m_fields, so the loops over it pass them by.
        if (fullSet || c.inShortSet)
            DeclareColumn(c.field, c.column, table, &c == columns.begin());
        else
            c.field.SetColumn(c.column.toString(), table);
    }
    // The order of the DeclareTable calls matters: writes visit the tables from the last declared
    // to the first.
    AddTable(table);
}

void TKVOCustomObject::Revert()
{
    for (TKVOType *field : m_fields)
        field->Revert();
}

void TKVOCustomObject::MarkSaved()
{
    // The bound controls are not read again here, so text typed since the values were taken over
    // still counts as a change afterwards.
    for (TKVOType *field : m_fields)
        field->MarkSaved();
}

int TKVOCustomObject::CountChanged()
{
    int count = 0;
    // IsChanged compares values instead of reading the flag: a field set from 5 to 6 and back to 5
    // does not count, though its Changed flag stays set.
    for (TKVOType *field : m_fields)
        count += field->IsChanged() ? 1 : 0;
    return count;
}

// --- reading -------------------------------------------------------------------

bool TKVOCustomObject::OpenStatementLines()
{
    m_readStatement.Close();
    m_readStatement.setSQL(m_lines);
    m_readStatement.Open();
    m_readStatement.First();
    return !m_readStatement.Eof();
}

void TKVOCustomObject::ReadFields()
{
    // Columns are looked up by name alone, without the table, so the result needs a column for
    // every declared descriptor.
    for (TKVOType *field : m_fields)
        field->ReadField(*m_readStatement.FieldByName(field->ColumnName()));
}

void TKVOCustomObject::RefreshReading()
{
    // Without a statement text nothing has been read yet, as with a record that was only inserted.
    if (m_readStatement.SQL().isEmpty())
        return;
    const int row = m_readStatement.RecNo();
    m_readStatement.Close();
    m_readStatement.Open();
    m_readStatement.First();
    if (row > 0)
        m_readStatement.MoveBy(row);
}

// --- writing -------------------------------------------------------------------

void TKVOCustomObject::ExecWrite(const QStringList &lines)
{
    // One statement object serves all these writes, so its RowCount has to be read before the next
    // call.
    m_writeStatement.Close();
    m_writeStatement.setSQL(lines);
    m_writeStatement.ExecSQL();
}

void TKVOCustomObject::restoreAutoCommit()
{
    // The transaction is over either way; a failure here must not turn a
    // committed write into an error.
    try {
        m_writeConnection.setAutoCommit(acAutoCommit_On);
    } catch (const EODBCException &) {
    }
}

void TKVOCustomObject::sendHeld()
{
    // The list is emptied before sending, so a write set off by a notification starts with a list
    // of its own and nothing is sent twice.
    const auto held = std::exchange(m_held, {});
    for (const auto &[number, lParam] : held)
        SendNotification(number, lParam);
}

void TKVOCustomObject::Notify(quint32 number, TLParam lParam)
{
    if (m_inTransaction)
        m_held.emplace_back(number, lParam);
    else
        SendNotification(number, lParam);
}

void TKVOCustomObject::InTransaction(const std::function<void()> &body, const std::function<void()> &afterCommit)
{
    if (m_inTransaction) { // already inside one: it commits for both
        // An error in a joined body is not caught here; it travels up to the outer call, which
        // rolls back the work of both.
        body();
        if (afterCommit)
            m_afterCommit.push_back(afterCommit);
        return;
    }
    // Asked before the transaction starts: see JournalPresent.
    JournalPresent(m_writeConnection);
    m_writeConnection.setAutoCommit(acAutoCommit_Off);
    m_inTransaction = true;
    m_journal.clear();
    const auto rollBack = [this] {
        // State is reset before the rollback is tried, so a failing rollback cannot leave the
        // object marked as inside a transaction.
        m_inTransaction = false;
        m_held.clear();
        m_afterCommit.clear();
        m_journal.clear();
        try {
            m_writeStatement.Rollback();
        } catch (const EODBCException &) {
            // The first error is the one to report.
        }
        restoreAutoCommit();
    };
    try {
        body();
        // Written after the body and before the commit, so that rows and journal entries are kept
        // or lost together.
        WriteJournal(m_writeConnection, std::exchange(m_journal, {}));
        m_writeStatement.Commit();
    } catch (const ERowConflict &refused) {
        rollBack();
        // What the row holds now, read once the transaction is over.
        TRowConflict conflict = refused.Conflict();
        CompleteConflict(m_writeConnection, conflict);
        throw ERowConflict(std::move(conflict));
    } catch (...) {
        rollBack();
        throw;
    }
    // Cleared before the steps run: a Notify made by one of them goes out at once, ahead of the
    // held ones.
    m_inTransaction = false;
    // What the inner writes do once committed, then this one's.
    auto committed = std::exchange(m_afterCommit, {});
    if (afterCommit)
        committed.push_back(afterCommit);
    try {
        for (const std::function<void()> &step : committed)
            step();
    } catch (...) {
        // The data is committed by now, so there is nothing to roll back; the notifications are
        // still sent and the caller gets the error.
        restoreAutoCommit();
        sendHeld();
        throw;
    }
    restoreAutoCommit();
    sendHeld();
}

bool TKVOCustomObject::Write(TSqlKind kind, int tableCount, const std::function<void()> &more)
{
    BuildSql(kind, tableCount);
    if (m_generated.isEmpty() && !more)
        return false;
    checkTextsFit(kind);
    const bool wrote = !m_generated.isEmpty();
    // Shared because, in a joined transaction, the second lambda runs after this function has
    // returned and its locals are gone. The first lambda can capture by reference, since it
    // finishes before InTransaction returns.
    const auto committed = std::make_shared<bool>(false);
    try {
        InTransaction(
            [&] {
                for (qsizetype i = 0; i < m_generated.size(); ++i) {
                    TJournalChange change;
                    if (kind == skDelete)
                        change = journalChange(kind, i);
                    bool changedRow = true;
                    if (kind == skInsert) {
                        // With several tables each insert overwrites m_newId, so it ends as the
                        // key of the statement run last, that of the table nearest the front of
                        // the list.
                        m_newId = ExecInsertReadKey(m_writeStatement, m_generated.at(i), m_generatedTables.at(i),
                                                    keyColumn(m_generatedTables.at(i)));
                        changedRow = m_newId > 0;
                    } else if (kind == skUpdate) {
                        const QString &table = m_generatedTables.at(i);
                        auto *key = dynamic_cast<TKVOInteger *>(keyField(table));
                        // A row that no longer matches raises ERowConflict instead of being
                        // reported back, so changedRow can stay true here.
                        ExecConditionalUpdate(m_writeStatement, m_generated.at(i), table, keyColumn(table),
                                              key ? key->Value() : 0, WrittenFields(m_fields, table));
                    } else {
                        ExecWrite(m_generated.at(i));
                        // A delete that matched no row is not journalled. A negative count, which
                        // ODBC uses for an unknown number, is treated as a changed row.
                        changedRow = m_writeStatement.RowCount() != 0;
                    }
                    if (kind != skDelete)
                        change = journalChange(kind, i);
                    if (changedRow)
                        Journal(change);
                }
                if (more)
                    more();
            },
            // Inside an open transaction this waits for its commit, after Write returned.
            [this, committed] {
                *committed = true;
                MarkSaved();
                RefreshReading();
            });
    } catch (...) {
        // If only the refresh after the commit failed, the row exists and its key is kept.
        if (kind == skInsert && !*committed)
            m_newId = 0;
        throw;
    }
    return wrote;
}

// A text longer than its column is refused before anything is written:
// SQLite would keep it whole and PostgreSQL refuse it with a driver error.
void TKVOCustomObject::checkTextsFit(TSqlKind kind)
{
    if (kind != skInsert && kind != skUpdate)
        return;
    for (TKVOType *field : m_fields) {
        auto *text = dynamic_cast<TKVOString *>(field);
        // Only tables with a statement in this run are checked, so a limited tableCount also
        // limits the check.
        if (!text || field->IsKey() || !m_generatedTables.contains(field->TableName()))
            continue;
        // An unchanged text is not written, so its length must not block an update of other
        // columns.
        if (kind == skUpdate && !field->Changed())
            continue;
        CheckTextFits(m_writeConnection, field->TableName(), field->ColumnName(), text->Value());
    }
}

void TKVOCustomObject::Insert(int tableCount)
{
    // The result is dropped: having nothing to write is no error for the caller.
    Write(skInsert, tableCount);
}

void TKVOCustomObject::Update(int tableCount)
{
    Write(skUpdate, tableCount);
}

void TKVOCustomObject::Delete(int tableCount)
{
    Write(skDelete, tableCount);
}
