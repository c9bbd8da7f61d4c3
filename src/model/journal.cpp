/*
 * Records row changes in the side table tavrel_journal and reads them back as entries. A write
 * normally enters through JournalledTransaction, which runs the caller's body and hands the
 * changes it returns to WriteJournal before the one commit. Both the writing and most of the
 * reading depend on lookUp, which finds out once per connection string whether the table and its
 * reason column exist and which user to record. That answer sits in a process-wide cache behind a
 * mutex, so it must be cleared after a schema upgrade. Null columns and zero ids, or empty JSON
 * objects, are converted into each other at the edges.
 */
#include "journal.h"

#include "fieldvalue.h"
#include "kindmessages.h"
#include "kvotype.h"
#include "schemanames.h"

#include "db/odbcconnection.h"
#include "db/odbcerror.h"
#include "db/odbcstatement.h"

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QSysInfo>
#include <QUuid>

#include <mutex>

#include <pwd.h>
#include <unistd.h>

namespace {

// What is known of a database: whether it holds the journal, and the user
// its connections write as.
struct TJournalTarget
{
    // While this is false, reason stays false as well and WriteJournal returns without writing, so
    // a database that has no journal still accepts its ordinary writes.
    bool present = false;
    bool reason = false; // the journal has the column reason (added after its first version)
    QString user;
};

// Guards the map returned by known(). Hold it for the map access only: lookUp releases it while
// its queries run, so a slow database does not block threads that work with another one.
std::mutex &knownLock()
{
    static std::mutex lock;
    return lock;
}

// Keyed by the connection string, so connections that share a string share one answer. The
// returned reference may be used only while knownLock() is held.
QHash<QString, TJournalTarget> &known()
{
    static QHash<QString, TJournalTarget> targets;
    return targets;
}

// Every numbered journal write of the database takes this transaction lock:
// a number is drawn only by the transaction that commits next.
constexpr int kJournalLockKey = 0x54415652; // "TAVR"

// Shared by the readers that return entries. readEntry picks the columns by name, so their order
// here is free, but a name dropped from this list would be missing there.
const QString kColumns = QStringLiteral(
    "seq, changed_at, db_user, computer, session_id, table_name, row_id, parent_id, child_id, action, message, "
    "fields_before, fields_after");

// The columns read, with the reason where the journal has it.
QString columns(const TJournalTarget &target)
{
    return target.reason ? kColumns + QStringLiteral(", reason") : kColumns;
}

void ensureConnected(TODBCConnection &connection)
{
    if (!connection.Connected())
        connection.Connect();
}

// SQLite knows no users: the login of the writing program's user.
QString osUser()
{
    // getpwuid returns storage that a later call may overwrite, so the name is copied into a
    // QString at once. The environment variable serves only when the user id has no entry or no
    // name.
    if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

// Runs a query and returns the first column of its first row as text, or an empty string when
// there is no row. Callers convert the result with toInt or toLongLong, which turn empty text into
// 0, so a missing row counts as zero.
QString firstText(TODBCConnection &connection, const QString &sql)
{
    TODBCStatement statement;
    statement.OpenQuery(sql, &connection);
    QString value;
    if (statement.FetchRow() && statement.FieldCount() > 0)
        value = FieldText(*statement.Fields(0));
    statement.Close();
    return value;
}

// Answers from the cache when it can, otherwise queries the database and stores the result,
// negative answers included. Two threads that miss together both run the queries, and the later
// insert replaces the earlier one. Call it once before opening a transaction, as
// JournalledTransaction does, so that later calls inside the transaction find the answer in the
// cache.
TJournalTarget lookUp(TODBCConnection &connection)
{
    ensureConnected(connection);
    {
        std::lock_guard guard(knownLock());
        const auto found = known().constFind(connection.ConnectionString());
        if (found != known().constEnd())
            return *found;
    }
    TJournalTarget target;
    const bool postgres = connection.Dialect().kind() == TDialect::PostgreSQL;
    // Read outside any transaction of the caller's: a failed statement would
    // end a PostgreSQL transaction, and a read would pin a SQLite snapshot.
    target.present = SideTablePresent(connection, Journal::Table.toString());
    // The column is asked for only when the table exists; otherwise the && skips the second query
    // and leaves reason false.
    target.reason = target.present && firstText(connection, JournalReasonColumnQuery(postgres)).toInt() > 0;
    target.user = postgres ? firstText(connection, QStringLiteral("SELECT current_user")) : osUser();
    std::lock_guard guard(knownLock());
    known().insert(connection.ConnectionString(), target);
    return target;
}

// The schema's spelling of a table name (a catalogue may report it in
// lower case), so that every reader finds a table under one name.
QString canonicalTable(const QString &table)
{
    // Built on the first call and reused afterwards. A table added to the schema outside these
    // helper lists has to be appended here, because a name that is not found is returned exactly
    // as the caller spelled it.
    static const QStringList names = [] {
        QStringList all;
        for (TItemKind kind : Schema::AllKinds())
            all.append(Schema::TableName(kind));
        all += Schema::LinkTableNames();
        all += {Schema::Peoples.toString(), Schema::Type_blank.toString(), Schema::storage.toString()};
        return all;
    }();
    for (const QString &name : names)
        if (name.compare(table, Qt::CaseInsensitive) == 0)
            return name;
    return table;
}

// An empty object becomes an empty string, which WriteJournal stores as NULL; jsonObject turns
// that back into an empty object. The compact form matters beyond size: ReadItemJournal searches
// this text with patterns that allow no space after the colon.
QString jsonText(const QJsonObject &object)
{
    return object.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject jsonObject(const QString &text)
{
    return text.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(text.toUtf8()).object();
}

// An invalid QVariant is bound as NULL, so a row without link ends keeps parent_id and child_id
// null. fieldInt64 reads null as 0, which restores the value the change had.
QVariant idValue(qint64 id)
{
    return id != 0 ? QVariant(qlonglong(id)) : QVariant();
}

qint64 fieldInt64(const TODBCField &field)
{
    return field.IsNull() ? 0 : FieldText(field).trimmed().toLongLong();
}

// Builds an entry from the current row of a statement that selected the list given by columns().
TJournalEntry readEntry(const TODBCStatement &s)
{
    TJournalEntry e;
    const auto text = [&](const char *name) { return FieldText(*s.FieldByName(QLatin1String(name))); };
    e.Seq = fieldInt64(*s.FieldByName(QStringLiteral("seq")));
    e.Time = text("changed_at");
    e.User = text("db_user");
    e.Computer = text("computer");
    e.Session = text("session_id");
    e.Table = text("table_name");
    e.RowId = fieldInt64(*s.FieldByName(QStringLiteral("row_id")));
    e.ParentId = fieldInt64(*s.FieldByName(QStringLiteral("parent_id")));
    e.ChildId = fieldInt64(*s.FieldByName(QStringLiteral("child_id")));
    e.Action = text("action");
    e.Message = quint32(fieldInt64(*s.FieldByName(QStringLiteral("message"))));
    e.Before = jsonObject(text("fields_before"));
    e.After = jsonObject(text("fields_after"));
    // The reason is looked up with FindField first because the column is selected only where the
    // journal has it; elsewhere the entry's reason stays empty.
    if (s.FindField(QStringLiteral("reason")))
        e.Reason = text("reason");
    return e;
}

QList<TJournalEntry> readEntries(TODBCConnection &connection, const QString &sql, const QVariantList &params = {})
{
    TODBCStatement statement;
    statement.OpenQuery(sql, &connection, params);
    QList<TJournalEntry> entries;
    while (statement.FetchRow())
        entries.append(readEntry(statement));
    return entries;
}

} // namespace

QJsonObject TJournalEntry::ToJson() const
{
    // The message is widened to qint64 because QJsonValue has no constructor for an unsigned
    // 32-bit number and the conversion would be ambiguous.
    QJsonObject o{{QStringLiteral("seq"), Seq},
                  {QStringLiteral("time"), Time},
                  {QStringLiteral("user"), User},
                  {QStringLiteral("computer"), Computer},
                  {QStringLiteral("session"), Session},
                  {QStringLiteral("table"), Table},
                  {QStringLiteral("id"), RowId},
                  {QStringLiteral("action"), Action},
                  {QStringLiteral("message"), qint64(Message)},
                  {QStringLiteral("before"), Before},
                  {QStringLiteral("after"), After}};
    // Both ends are written as soon as one is set, so a reader that finds "parent" can count on
    // "child" too. Rows of other tables, where both are 0, get neither key.
    if (ParentId != 0 || ChildId != 0) {
        o.insert(QStringLiteral("parent"), ParentId);
        o.insert(QStringLiteral("child"), ChildId);
    }
    if (!Reason.isEmpty())
        o.insert(QStringLiteral("reason"), Reason);
    return o;
}

namespace {

// Empty means that no override is active and JournalSessionId falls back to the program's own id.
QString &sessionOverride()
{
    static QString session;
    return session;
}

} // namespace

QString JournalReasonColumnQuery(bool postgres)
{
    return postgres ? QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = "
                                     "current_schema() AND table_name = 'tavrel_journal' AND column_name = 'reason'")
                    : QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('tavrel_journal') WHERE name = 'reason'");
}

// After running this statement call ForgetJournalPresence: a cached answer with reason false would
// keep WriteJournal and the readers from using the new column.
QString AddJournalReasonColumn()
{
    return QStringLiteral("ALTER TABLE tavrel_journal ADD COLUMN reason VARCHAR(1024) DEFAULT ''");
}

// The program's id is generated at the first call and then stays fixed until the process ends. The
// override is checked on each call, so a scope takes effect for the next row written.
QString JournalSessionId()
{
    static const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return sessionOverride().isEmpty() ? id : sessionOverride();
}

// Remembers the override it replaces, which lets scopes nest. They must end in reverse order of
// their creation, or an older value would be put back too late.
TJournalSessionScope::TJournalSessionScope(const QString &session) : m_previous(sessionOverride())
{
    sessionOverride() = session;
}

TJournalSessionScope::~TJournalSessionScope()
{
    sessionOverride() = m_previous;
}

QString JournalComputer()
{
    static const QString host = QSysInfo::machineHostName();
    return host;
}

bool JournalPresent(TODBCConnection &connection)
{
    return lookUp(connection).present;
}

QString JournalUser(TODBCConnection &connection)
{
    return lookUp(connection).user;
}

// The name is bound as a parameter and compared with the catalogue's spelling; PostgreSQL stores
// unquoted names in lower case. There, only the connection's current schema is searched, so a
// table of the same name in another schema does not count.
bool SideTablePresent(TODBCConnection &connection, const QString &table)
{
    ensureConnected(connection);
    const QString sql = connection.Dialect().kind() == TDialect::PostgreSQL
                            ? QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                                             "current_schema() AND table_name = ?")
                            : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
    TODBCStatement statement;
    statement.OpenQuery(sql, &connection, {table});
    const bool present = statement.FetchRow() && FieldText(*statement.Fields(0)).toInt() > 0;
    statement.Close();
    return present;
}

// Clears the answers for all connection strings at once. The next lookUp on each queries again, so
// call this outside a transaction.
void ForgetJournalPresence()
{
    std::lock_guard guard(knownLock());
    known().clear();
}

// Tries the item kinds first, then the people, then each parent and child pair whose link table
// has this name. An action other than insert or delete is treated as an update, and for a link row
// insert and update share one number.
quint32 JournalMessage(const QString &table, QStringView action)
{
    if (const std::optional<TItemKind> kind = Schema::KindFromTableName(table)) {
        if (action == Journal::Insert)
            return Msg::ItemInserted(*kind);
        return action == Journal::Delete ? Msg::ItemDeleted(*kind) : Msg::ItemUpdated(*kind);
    }
    if (table == Schema::Peoples) {
        if (action == Journal::Insert)
            return Msg::PeopleInserted;
        return action == Journal::Delete ? Msg::PeopleDeleted : Msg::PeopleUpdated;
    }
    for (TItemKind parent : Schema::ParentKinds()) {
        for (TItemKind child : Schema::ChildKinds()) {
            if (Schema::LinkTableName(parent, child) != table)
                continue;
            return action == Journal::Delete ? Msg::LinksRemoved(table, TLinkSide::Child) : Msg::LinkUpdated(child);
        }
    }
    return 0;
}

// Only one side is filled: Before for a delete, After for anything else, an update included. A
// caller that records an update must add the old values to Before itself; ReadItemJournal needs
// them there to find an item that a link row was moved away from.
TJournalChange LinkChange(const QString &linkTable, qint64 linkId, qint64 parentId, qint64 childId,
                          QStringView action, int num, const QString &zone, int position)
{
    TJournalChange change;
    change.Table = linkTable;
    change.RowId = linkId;
    change.ParentId = parentId;
    change.ChildId = childId;
    change.Action = action.toString();
    change.Message = JournalMessage(linkTable, action);
    const QJsonObject fields{{QStringLiteral("id_parent"), parentId},
                             {QStringLiteral("id_child"), childId},
                             {QStringLiteral("num"), num},
                             {QStringLiteral("zone"), zone},
                             {QStringLiteral("position"), position}};
    (action == Journal::Delete ? change.Before : change.After) = fields;
    return change;
}

// The row must have been read before it is deleted or changed, since its values come from the
// statement's current row. Null numbers become 0.
TJournalChange LinkRowChange(const TODBCStatement &row, const QString &linkTable, QStringView action)
{
    const auto number = [&](const char *name) { return fieldInt64(*row.FieldByName(QLatin1String(name))); };
    return LinkChange(linkTable, number("id"), number("id_parent"), number("id_child"), action, int(number("num")),
                      FieldText(*row.FieldByName(QStringLiteral("zone"))), int(number("position")));
}

// On SQLite and PostgreSQL the answer is the last key generated on this connection for whatever
// table, and the table argument is not used. Read it right after the insert and before
// WriteJournal, whose own inserts would replace it. Other dialects take the highest key in the
// table.
qint64 LastInsertedKey(TODBCConnection &connection, const QString &table, const QString &keyColumn)
{
    ensureConnected(connection);
    switch (connection.Dialect().kind()) {
    case TDialect::SQLite: return firstText(connection, QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    case TDialect::PostgreSQL: return firstText(connection, QStringLiteral("SELECT lastval()")).toLongLong();
    default:
        return firstText(connection, QStringLiteral("SELECT MAX(") + keyColumn + QStringLiteral(") FROM ") + table)
            .toLongLong();
    }
}

// The descriptor's dynamic type decides the JSON type, and a type not handled here yields null.
// With saved true the value is the one from before the edit, which suits Before; otherwise it is
// the current one, for After.
QJsonValue JournalValue(TKVOType &field, bool saved)
{
    if (auto *text = dynamic_cast<TKVOString *>(&field))
        return saved ? text->SavedValue() : text->Value();
    if (auto *number = dynamic_cast<TKVOInteger *>(&field))
        return saved ? number->SavedValue() : number->Value();
    if (auto *date = dynamic_cast<TKVODateTime *>(&field)) {
        const TDateTime value = saved ? date->SavedValue() : date->Value();
        if (value == 0)
            return QJsonValue::Null;
        // Dates count days from 30 December 1899, and the cast drops the time of day: 45292.75
        // becomes 45292 and gives 2024-01-01. The value 0 stands for no date and was turned into
        // null above.
        return QDate(1899, 12, 30).addDays(qint64(value)).toString(Qt::ISODate);
    }
    return QJsonValue::Null;
}

// Returns early when there are no changes or no journal, so callers need not check either. Errors
// are left to propagate, and the caller's transaction must then be rolled back, or the data would
// change without its journal row.
void WriteJournal(TODBCConnection &connection, const QList<TJournalChange> &changes)
{
    if (changes.isEmpty())
        return;
    const TJournalTarget target = lookUp(connection);
    if (!target.present)
        return;
    const bool postgres = connection.Dialect().kind() == TDialect::PostgreSQL;
    // Taken before the first insert, because a row draws its number when it is inserted. Without
    // the lock, one transaction could draw 7 and commit after another that drew 8, and a follower
    // that had already read up to 8 would never see 7. PostgreSQL frees the lock when the
    // transaction ends, so with auto-commit on it would protect nothing.
    if (postgres)
        firstText(connection, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kJournalLockKey));
    TODBCStatement insert;
    insert.setODBCConnection(&connection);
    // One prepared statement serves all the changes; only the values differ from row to row. The
    // text has 12 placeholders, or 13 with the reason, and the value list below must match them in
    // number and order.
    insert.setExecuteMethod(emPrepareThenExecute);
    insert.setSQLText(QStringLiteral("INSERT INTO tavrel_journal (changed_at, db_user, computer, session_id, "
                                     "table_name, row_id, parent_id, child_id, action, message, fields_before, "
                                     "fields_after")
                      + (target.reason ? QStringLiteral(", reason) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                       : QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")));
    // Taken once, after any wait for the lock, so all rows of one call carry the same time. The
    // fixed width and the UTC zone make text order equal time order, which JournalSeqAt relies on.
    const QString time = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    for (const TJournalChange &c : changes) {
        const QString before = jsonText(c.Before);
        const QString after = jsonText(c.After);
        QVariantList values{time, target.user, JournalComputer(), JournalSessionId(), canonicalTable(c.Table),
                            qlonglong(c.RowId),
                            idValue(c.ParentId), idValue(c.ChildId), c.Action, qlonglong(c.Message),
                            before.isEmpty() ? QVariant() : QVariant(before),
                            after.isEmpty() ? QVariant() : QVariant(after)};
        if (target.reason)
            values.append(c.Reason);
        insert.ExecSQLParams(values);
    }
    insert.Close();
    // PostgreSQL delivers a notification only when the transaction commits and drops it on a
    // rollback, so sending it here, before the commit, cannot announce rows that are not yet
    // visible.
    if (postgres) {
        TODBCStatement notify;
        notify.setODBCConnection(&connection);
        notify.setExecuteMethod(emExecDirect);
        notify.setSQLText(QStringLiteral("NOTIFY ") + Journal::Channel.toString());
        notify.ExecSQL();
    }
}

// The body makes its changes on this same connection and returns what to record. It must not
// commit or switch auto-commit itself, since that would separate the data from its journal rows.
void JournalledTransaction(TODBCConnection &connection, const std::function<QList<TJournalChange>()> &body)
{
    ensureConnected(connection);
    // Known before the transaction starts (see lookUp).
    lookUp(connection);
    TODBCStatement control;
    control.setODBCConnection(&connection);
    // This stands outside the try block: if the switch fails, nothing has been written and there
    // is nothing to roll back.
    connection.setAutoCommit(acAutoCommit_Off);
    try {
        // The body runs first, so its exception skips the journal and the commit alike. An error
        // while journalling likewise undoes the body's own changes.
        WriteJournal(connection, body());
        control.Commit();
    } catch (...) {
        try {
            control.Rollback();
        } catch (const EODBCException &) {
            // The first error is the one to report.
        }
        try {
            connection.setAutoCommit(acAutoCommit_On);
        } catch (const EODBCException &) {
        }
        // The inner handlers have finished by now, so this raises the original error again, not
        // one from the rollback or from the switch back to auto-commit.
        throw;
    }
    try {
        connection.setAutoCommit(acAutoCommit_On);
    } catch (const EODBCException &) {
        // Committed: a failure to switch back is no failed write.
    }
}

// MAX over an empty table gives null, whose text converts to 0. It does not check for the journal
// first, so call it only on a database that has one.
qint64 JournalHighest(TODBCConnection &connection)
{
    ensureConnected(connection);
    return firstText(connection, QStringLiteral("SELECT MAX(seq) FROM tavrel_journal")).trimmed().toLongLong();
}

// A follower passes the highest number it has handled and gets the entries above it: with since
// 40, the first possible entry is 41. A limit of 0 or below adds no LIMIT clause.
QList<TJournalEntry> ReadJournal(TODBCConnection &connection, qint64 since, int limit)
{
    ensureConnected(connection);
    QString sql = QStringLiteral("SELECT ") + columns(lookUp(connection)) + QStringLiteral(" FROM tavrel_journal WHERE seq > ")
                  + QString::number(since) + QStringLiteral(" ORDER BY seq");
    if (limit > 0)
        sql += QStringLiteral(" LIMIT ") + QString::number(limit);
    return readEntries(connection, sql);
}

// The table should be given in the schema's spelling, because WriteJournal stores it that way.
// Descending order with a limit of one picks the newest entry, and without a match the default
// entry with Seq 0 is returned.
TJournalEntry LastJournalEntry(TODBCConnection &connection, const QString &table, qint64 rowId)
{
    ensureConnected(connection);
    TODBCStatement statement;
    const QString read = columns(lookUp(connection));
    statement.OpenQuery(QStringLiteral("SELECT ") + read
                            + QStringLiteral(" FROM tavrel_journal WHERE table_name = ? AND row_id = ")
                            + QString::number(rowId) + QStringLiteral(" ORDER BY seq DESC LIMIT 1"),
                        &connection, {table});
    TJournalEntry entry;
    if (statement.FetchRow())
        entry = readEntry(statement);
    statement.Close();
    return entry;
}

TJournalEntry FirstJournalEntry(TODBCConnection &connection)
{
    ensureConnected(connection);
    const QList<TJournalEntry> first = readEntries(
        connection, QStringLiteral("SELECT ") + columns(lookUp(connection))
                        + QStringLiteral(" FROM tavrel_journal ORDER BY seq LIMIT 1"));
    return first.isEmpty() ? TJournalEntry() : first.front();
}

// The time is compared with changed_at in the stored form, so a text in another format or zone
// would give a wrong position. The result can be passed to ReadJournal as since to get what
// follows that moment.
qint64 JournalSeqAt(TODBCConnection &connection, const QString &utcTime)
{
    ensureConnected(connection);
    TODBCStatement statement;
    statement.OpenQuery(QStringLiteral("SELECT MAX(seq) FROM tavrel_journal WHERE changed_at <= ?"), &connection,
                        {utcTime});
    qint64 seq = 0;
    if (statement.FetchRow())
        seq = fieldInt64(*statement.Fields(0));
    statement.Close();
    return seq;
}

// Joins up to three conditions with OR: the item's own row, link tables where it is the child, and
// link tables where it is the parent. The ids alone would not do, since the same number can occur
// in several kinds; each id is therefore tied to its table names.
QList<TJournalEntry> ReadItemJournal(TODBCConnection &connection, TItemKind kind, int id)
{
    ensureConnected(connection);
    const QString number = QString::number(id);
    // An update that moved a link row names the end it had before in the
    // fields before only (the compact JSON: "id_child":12, or "id_child":12}).
    QVariantList patterns;
    // Adds two patterns and returns the condition with the two matching placeholders. The
    // character after the number keeps ids apart: for item 12, "id_child":12 followed by a comma
    // or a brace matches, while "id_child":123 does not.
    const auto movedFrom = [&](const char *column) {
        const QString key = u'"' + QLatin1String(column) + QStringLiteral("\":") + number;
        patterns.append(u'%' + key + QStringLiteral(",%"));
        patterns.append(u'%' + key + QStringLiteral("}%"));
        return QStringLiteral("(action = 'update' AND (fields_before LIKE ? OR fields_before LIKE ?))");
    };
    const auto tables = [](const QStringList &names) {
        QStringList quoted;
        for (const QString &name : names)
            quoted.append(u'\'' + name + u'\'');
        return QStringLiteral("table_name IN (") + quoted.join(QStringLiteral(", ")) + u')';
    };
    QStringList asChild;
    QStringList asParent;
    for (TItemKind parent : Schema::ParentKinds())
        if (const QString table = Schema::LinkTableName(parent, kind); !table.isEmpty())
            asChild.append(table);
    // Only kinds that can hold others have link tables with themselves as parent; for the rest
    // this list stays empty and the third condition is left out.
    if (Schema::IsParentKind(kind))
        for (TItemKind child : Schema::ChildKinds())
            asParent.append(Schema::LinkTableName(kind, child));
    QStringList where{QStringLiteral("(table_name = '") + Schema::TableName(kind) + QStringLiteral("' AND row_id = ")
                      + number + u')'};
    // The patterns are bound by position, so the child condition has to be built and appended
    // before the parent condition. Swapping only one of the two orders would search for the wrong
    // column.
    if (!asChild.isEmpty())
        where.append(u'(' + tables(asChild) + QStringLiteral(" AND (child_id = ") + number + QStringLiteral(" OR ")
                     + movedFrom("id_child") + QStringLiteral("))"));
    if (!asParent.isEmpty())
        where.append(u'(' + tables(asParent) + QStringLiteral(" AND (parent_id = ") + number + QStringLiteral(" OR ")
                     + movedFrom("id_parent") + QStringLiteral("))"));
    return readEntries(connection,
                       QStringLiteral("SELECT ") + columns(lookUp(connection)) + QStringLiteral(" FROM tavrel_journal WHERE ")
                           + where.join(QStringLiteral(" OR ")) + QStringLiteral(" ORDER BY seq"),
                       patterns);
}
