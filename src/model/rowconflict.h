#pragma once

#include "journal.h"
#include "kvocustomobject.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

class EODBCException;
class TKVOType;
class TODBCConnection;
class TODBCStatement;

// Writes that never overwrite another user's change unseen. An update sets
// a column only while the row still holds the value the record read there:
// its WHERE names the key and, for every changed column that was read, the
// value read. An update that reaches no row meets another session's change
// (or the row's deletion) and writes nothing; the record raises
// ERowConflict, and the user decides. Changes of other columns of the row
// are no conflict: only the changed columns are set and compared.

// One changed column of the conflict: what this program read, what its
// user typed, and what the row holds now.
struct TColumnConflict
{
    QString Column;
    QJsonValue Read;
    QJsonValue Mine;
    QJsonValue Theirs;
    // The record's descriptor of the column; not owned (null for a row no
    // record describes, as a dictionary's). Valid while the record lives.
    TKVOType *Field = nullptr;
};

struct TRowConflict
{
    QString Table;
    QString KeyColumn;
    qint64 RowId = 0;
    // The row is gone: another session deleted it.
    bool Deleted = false;
    // The database refused the write for a concurrent transaction
    // (serialization failure, a locked file) rather than finding the row
    // changed.
    bool Refused = false;
    // The columns being written that another session changed since they
    // were read; all columns being written when none of them differs (the
    // write was refused, or the row changed back meanwhile).
    QList<TColumnConflict> Columns;
    // The journal's newest entry about the row (Seq 0: none, or no journal).
    TJournalEntry Last;
};

// The write was refused because another session changed or deleted the row
// meanwhile, or the database refused it for a concurrent transaction;
// nothing was written. Raised by the record writes; the record keeps the
// user's values.
class ERowConflict : public ERecordNotFound
{
public:
    explicit ERowConflict(TRowConflict conflict);
    const TRowConflict &Conflict() const { return m_conflict; }

private:
    TRowConflict m_conflict;
};

// ---- the conditional write ----

// The column still holds the value the descriptor read (its saved value):
// "column = literal"; an empty text, the number 0 and the date 0 were read
// from NULL as well, so they are matched by "IS NULL" too.
QString HeldCondition(TKVOType &field);
// The descriptors of the table that an update writes: not the key, changed.
QList<TKVOType *> WrittenFields(const QList<TKVOType *> &fields, const QString &table);
// " AND " + HeldCondition for each of the descriptors that was read; nothing
// for the others (a value never read holds nothing to compare).
QString HeldConditions(const QList<TKVOType *> &written);

// The database refused a statement for a concurrent transaction:
// PostgreSQL's serialization failure or deadlock (SQLSTATE 40001, 40P01),
// SQLite's locked database ("database is locked", SQLITE_BUSY 5).
bool IsConcurrencyFailure(const EODBCException &error);

// A conflict over the row of the table whose key column holds `rowId`, for
// the descriptors being written; CompleteConflict fills in the rest.
TRowConflict ConflictOver(const QString &table, const QString &keyColumn, qint64 rowId,
                          const QList<TKVOType *> &written);
// Reads the row as it stands now on the connection (outside any
// transaction): Deleted when it is gone; otherwise each column's current
// value, keeping only the columns whose value differs from the one read
// (all of them when none differs). Adds the journal's newest entry about
// the row. A failure to read leaves the conflict as it was.
void CompleteConflict(TODBCConnection &connection, TRowConflict &conflict);

// Runs the update `lines` (its WHERE naming the row's key last) on the
// statement with HeldConditions(written) added: ERowConflict over the row
// when it reaches no row or the database refuses it for a concurrent
// transaction; any other error as it comes.
void ExecConditionalUpdate(TODBCStatement &statement, QStringList lines, const QString &table,
                           const QString &keyColumn, qint64 rowId, const QList<TKVOType *> &written);

// ---- the user's decision ----

// "Take theirs": every conflicting column of a descriptor shows and holds
// the other session's value as read (no longer changed).
void TakeTheirs(const TRowConflict &conflict);
// "Write mine": the descriptors keep the user's values but take the other
// session's as read, so that the next update writes over them (and meets a
// conflict again only when the row changes once more meanwhile).
void WriteMineOverTheirs(const TRowConflict &conflict);

// What the user may do about a conflict.
enum class TConflictChoice { TakeTheirs, WriteMine, BackToEditing };
// All three; for a deleted row only going back to editing.
QList<TConflictChoice> ConflictChoices(const TRowConflict &conflict);
// "Взять их значения", "Записать мои поверх", "Вернуться к редактированию".
QString ConflictChoiceCaption(TConflictChoice choice);

// ---- what the user is told ----

// The dialog's title: "Запись изменена в другом сеансе" or "Запись удалена в другом сеансе".
QString ConflictTitle(const TRowConflict &conflict);

// The column's caption for the user ("Наименование"), else its name.
QString ColumnCaption(const QString &column);
// A value as the user reads it: «text», a number, a date dd.MM.yyyy, "пусто".
QString ShownValue(const QJsonValue &value);
// The journal's UTC time as local "dd.MM.yyyy HH:mm:ss" (the text as is
// when it is no time).
QString ShownJournalTime(const QString &utc);
// The headline: who changed (or deleted) the row and when, or that the
// database refused the write for a concurrent change.
QString ConflictHeadline(const TRowConflict &conflict);
// One line per conflicting column: "Наименование: вы прочли «А», у вас «Б»,
// теперь «В»".
QStringList ConflictLines(const TRowConflict &conflict);
