#pragma once

#include "journal.h"
#include "kvotype.h"
#include "windowmessages.h"

#include "db/odbcconnection.h"
#include "db/odbcenvironment.h"
#include "db/odbcstatement.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

// An update that reached no row: the row was deleted meanwhile, or its id
// never existed. The write is rolled back and the record keeps its values.
class ERecordNotFound : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Base of every record object: an item, a link or a person that a window
// edits. It knows its tables, columns and their kinds through its field
// descriptors, and writes itself back by generating SELECT, INSERT, UPDATE
// and DELETE text. Reads run on a reading connection, writes in one
// transaction on a writing connection of its own; both are opened from the
// connection string on first use.
//
// Notifications that a write announces are held while its transaction is
// open and sent once it has committed; a rolled-back write sends none. Every
// row a write changes is journalled in the same transaction (journal.h).
class TKVOCustomObject
{
public:
    enum TSqlKind { skSelect = 0, skInsert = 1, skUpdate = 2, skDelete = 3 };

    explicit TKVOCustomObject(const QString &connectionString);
    virtual ~TKVOCustomObject();
    TKVOCustomObject(const TKVOCustomObject &) = delete;
    TKVOCustomObject &operator=(const TKVOCustomObject &) = delete;

    // Select: fills StatementLines(). Insert, update, delete: fills
    // GeneratedStatements(), one statement per table, visiting the last
    // tableCount tables (-1: all) from the last to the first.
    virtual void BuildSql(int sqlKind, int tableCount = -1);
    // Runs the record's SELECT and reads the first row.
    virtual void Load() {}
    // Copies the current row of the reading statement into the descriptors.
    virtual void ReadRow() {}
    virtual void Revert();
    // The writes: one transaction on the writing connection, rolled back and
    // raised again on an error; a text longer than its column raises
    // EValueTooLarge before anything is written. An insert reads the new key back inside it;
    // an insert or update that has nothing to write does nothing at all. An
    // update writes a changed column only while it still holds the value
    // read; otherwise (another session changed the row or deleted it)
    // nothing is written and it raises ERowConflict (rowconflict.h).
    virtual void Insert(int tableCount = -1);
    virtual void Update(int tableCount = -1);
    virtual void Delete(int tableCount = -1);

    // For every descriptor: saved := current, Changed := 0, Loaded := 1.
    void MarkSaved();
    // Takes over the values of the bound controls and counts the changed descriptors.
    int CountChanged();
    // NULL for the date 0, else the ODBC date escape {d 'yyyy-mm-dd'}.
    static QString DateLiteral(TDateTime date);

    // Key of the row the last insert wrote; 0 after a failed insert or an
    // insert that wrote no row.
    int NewId() const { return m_newId; }
    const QString &ConnectionString() const { return m_connectionString; }

    const QStringList &SelectColumns() const { return m_selectColumns; }
    const QStringList &Tables() const { return m_tables; }
    const QStringList &Conditions() const { return m_conditions; }
    const QStringList &StatementLines() const { return m_lines; }
    const QList<QStringList> &GeneratedStatements() const { return m_generated; }
    const QList<TKVOType *> &Fields() const { return m_fields; }

    TODBCConnection &ReadConnection() { return m_readConnection; }
    TODBCConnection &WriteConnection() { return m_writeConnection; }
    TODBCStatement &ReadStatement() { return m_readStatement; }
    TODBCStatement &WriteStatement() { return m_writeStatement; }

protected:
    // Descriptors are owned by the derived class and declared in field order.
    void AddField(TKVOType &field) { m_fields.append(&field); }
    // A descriptor of the table whose column is also a select column.
    void DeclareColumn(TKVOType &field, QStringView column, const QString &table, bool isKey = false)
    {
        field.SetColumn(column.toString(), table, isKey);
        AddField(field);
        AddSelectColumn(column.toString());
    }
    // One column of a record's table; inShortSet: declared also by the kinds
    // that keep only the short column set.
    struct TColumnDeclaration
    {
        TKVOType &field;
        QStringView column;
        bool inShortSet = true;
    };
    // Declares the table and its columns, the first one its key. Without the
    // full set the columns outside the short set get their names but take
    // part in no statement.
    void DeclareTable(const QString &table, std::initializer_list<TColumnDeclaration> columns, bool fullSet = true);
    void AddSelectColumn(const QString &column) { m_selectColumns.append(column); }
    void AddTable(const QString &table) { m_tables.append(table); }
    void AddCondition(const QString &condition) { m_conditions.append(condition); }
    // Loaders append their own lines after BuildSql(skSelect).
    void AppendLine(const QString &line) { m_lines.append(line); }

    // Runs the statement lines on the reading statement and moves to the
    // first row; true when there is one.
    bool OpenStatementLines();
    // ReadField of every descriptor from the column of its name.
    void ReadFields();
    // Runs the reading statement's text again and moves back to its row.
    void RefreshReading();

    // BuildSql(kind) and runs the generated statements in one transaction,
    // followed by `more` inside it; then marks the record saved and
    // refreshes the reading statement. False when there was no statement
    // (and then, without `more`, nothing at all happens).
    bool Write(TSqlKind kind, int tableCount, const std::function<void()> &more = {});
    // Runs `body` in one transaction of the writing connection: commits, runs
    // `afterCommit`, and sends the notifications held meanwhile; on any
    // error rolls back, drops them and raises the error again. Called inside
    // a transaction it joins it: its `afterCommit` waits for that commit.
    void InTransaction(const std::function<void()> &body, const std::function<void()> &afterCommit = {});
    // Runs one statement on the writing statement.
    void ExecWrite(const QStringList &lines);
    // Asks the main window to broadcast a notification; inside a
    // transaction it waits for the commit.
    void Notify(quint32 number, TLParam lParam);
    // Records a changed row for the journal of the open transaction,
    // written just before it commits (dropped when it rolls back).
    void Journal(const TJournalChange &change) { m_journal.append(change); }

    void SetNewId(int id) { m_newId = id; }
    bool InsideTransaction() const { return m_inTransaction; }

private:
    QStringList insertLines(const QString &table);
    QStringList updateLines(const QString &table);
    QStringList deleteLines(const QString &table);
    QStringList keyLines(const QString &table) const;
    QString keyColumn(const QString &table) const;
    TKVOType *keyField(const QString &table) const;
    // The journal row of the generated statement i, run just now.
    TJournalChange journalChange(TSqlKind kind, qsizetype i);
    void buildSelect();
    void checkTextsFit(TSqlKind kind);
    void restoreAutoCommit();
    void sendHeld();

    QString m_connectionString;
    TODBCEnvironment m_environment;
    TODBCConnection m_readConnection;
    TODBCConnection m_writeConnection;
    TODBCStatement m_readStatement;
    TODBCStatement m_writeStatement;
    QStringList m_selectColumns;
    QStringList m_tables;
    QStringList m_conditions;
    QStringList m_lines;
    QList<TKVOType *> m_fields;
    QList<QStringList> m_generated;
    QStringList m_generatedTables; // the table of each generated statement
    int m_newId = 0;

    bool m_inTransaction = false;
    std::vector<std::pair<quint32, TLParam>> m_held;
    std::vector<std::function<void()>> m_afterCommit; // of the writes joined to the open transaction
    QList<TJournalChange> m_journal;
};
