/*
 * Creates, replaces or upgrades the Tavrel tables in a SQLite file or a PostgreSQL database
 * reached over ODBC, and can register a data source for it. InitDatabase() first checks the
 * options and the file without changing anything, then connects, learns the backend from the
 * connection's dialect and runs the SQL lists of the schema modules inside one TWriteTransaction.
 * A TNewFileGuard covers a SQLite file that does not exist yet until the work is committed. The
 * data source is written last, after the commit. For interrupts the guard shares static buffers
 * and a flag with a signal handler, which takes part only if RemoveNewDatabaseOnInterrupt() was
 * called before the run.
 */
#include "initdb.h"

#include "schema/datasource.h"

#include "model/journal.h"

#include "db/odbcconnection.h"
#include "db/odbcenvironment.h"
#include "db/odbcerror.h"
#include "db/odbcstatement.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iterator>

#include <signal.h>
#include <unistd.h>

namespace {

// Driver messages can span several lines, while EInitDbError carries a one-line reason.
// simplified() also trims the ends and merges runs of spaces, so "a\r\n  b" becomes "a b".
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text.simplified();
}

// Both variants of ExistingTablesQuery name their column table_name, so one loop serves both
// backends. The cursor is closed before returning because the caller runs its next SQL on the same
// statement.
QStringList existingTables(TODBCStatement &statement, TDbBackend backend)
{
    QStringList names;
    statement.setUniDirectional(true);
    statement.setCursorType(ctFORWARD_ONLY);
    statement.setSQLText(ExistingTablesQuery(backend));
    statement.Open();
    for (statement.First(); !statement.Eof(); statement.Next())
        names.append(statement.FieldByName(QStringLiteral("table_name"))->AsString());
    statement.Close();
    return names;
}

// The tables of a SQLite file that may not be written, read without
// touching it or its folder; false when it is no database.
bool readOnlyTables(const QString &file, QStringList &names)
{
    // The path is percent-encoded so that a '?', '#' or '%' in a file name is not read as URI
    // syntax. With immutable=1 SQLite takes no locks and creates no -wal or -shm file, which a
    // read-only folder would refuse.
    const QByteArray uri = QByteArrayLiteral("file:") + QUrl::fromLocalFile(file).path(QUrl::FullyEncoded).toUtf8()
                           + QByteArrayLiteral("?immutable=1");
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK;
    sqlite3_stmt *query = nullptr;
    // Opening alone does not prove that the file is a database: SQLite reads the header only when
    // a statement needs the schema, so a foreign file fails here.
    ok = ok && sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &query, nullptr)
                   == SQLITE_OK;
    int step = SQLITE_DONE;
    while (ok && (step = sqlite3_step(query)) == SQLITE_ROW)
        names.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, 0))));
    // The loop also ends on an error code; only SQLITE_DONE means that the list of names is
    // complete.
    ok = ok && step == SQLITE_DONE;
    // Both calls accept null, and the handle has to be closed even after a failed open. The
    // statement goes first, since sqlite3_close refuses a connection with unfinished statements.
    sqlite3_finalize(query);
    sqlite3_close(db);
    return ok;
}

// Read by the guard's constructor and destructor, and it sets the size of interruptFiles, so a
// suffix added here is covered on both removal paths.
const char *const kJournalSuffixes[] = {"", "-wal", "-shm", "-journal"};

// The files of the run in progress, for the signal handler of
// RemoveNewDatabaseOnInterrupt: fixed storage, filled while `armed` is 0.
constexpr size_t kMaxPath = 4096;
// The guard accepts names of at most 4095 bytes; the longest suffix adds 8 and the terminator 1,
// giving 4104 of the 4112 bytes available.
char interruptFiles[std::size(kJournalSuffixes)][kMaxPath + 16];
// Has the type that a signal handler may read while ordinary code writes it. It is 1 only while
// interruptFiles holds complete names of files that may be deleted.
volatile std::sig_atomic_t interruptArmed = 0;
std::atomic<bool> interruptHandled{false};

// Restricted to calls allowed in a signal handler: no Qt, no allocation, no locks. unlink simply
// fails for a journal file that was never created. With the default action restored, the raised
// signal stays blocked until the handler returns and then ends the process, so the parent sees a
// death by that signal.
extern "C" void removeNewFilesAndStop(int signal)
{
    if (interruptArmed)
        for (const char *file : interruptFiles)
            ::unlink(file);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Removes a SQLite file that this run created, with its journal files,
// unless the run succeeded: a failed run leaves the folder as it was, and so
// does an interrupted one when the program asked for that.
class TNewFileGuard
{
public:
    // An empty name means there is no new file and turns the guard off. If handling was not
    // requested or the name is too long, only removal on interrupt is skipped; the destructor
    // still cleans up.
    explicit TNewFileGuard(const QString &file) : m_file(file)
    {
        const QByteArray name = QFile::encodeName(file);
        if (file.isEmpty() || !interruptHandled || size_t(name.size()) >= kMaxPath)
            return;
        for (size_t i = 0; i < std::size(kJournalSuffixes); ++i)
            std::snprintf(interruptFiles[i], sizeof interruptFiles[i], "%s%s", name.constData(), kJournalSuffixes[i]);
        // Keeps the compiler from moving the buffer writes below the flag; otherwise a signal
        // could find the flag set and the names half written.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        interruptArmed = 1;
    }
    // Runs on every exit from InitDatabase(), exceptions included. Without a preceding keep() the
    // file and its journals are deleted.
    ~TNewFileGuard()
    {
        interruptArmed = 0;
        if (m_file.isEmpty())
            return;
        for (const char *suffix : kJournalSuffixes)
            QFile::remove(m_file + QLatin1String(suffix));
    }
    TNewFileGuard(const TNewFileGuard &) = delete;
    TNewFileGuard &operator=(const TNewFileGuard &) = delete;
    // Turns off both removal paths, the handler's and the destructor's. Call it only once the work
    // is committed, as nothing cleans up the file after that.
    void keep()
    {
        interruptArmed = 0;
        m_file.clear();
    }

private:
    QString m_file;
};

// The one transaction of a run. On SQLite it takes the write lock before
// its first statement: a transaction that reads first cannot write any more
// once another connection has written meanwhile, and would fail only after
// the whole busy wait.
class TWriteTransaction
{
public:
    explicit TWriteTransaction(TODBCStatement &statement) : m_statement(statement) {}

    // Must succeed before any other SQL of the run. On PostgreSQL no statement is sent: with
    // autocommit off, the first query opens the transaction.
    void begin(TDbBackend backend)
    {
        m_sqlite = backend == TDbBackend::SQLite;
        if (m_sqlite)
            exec(QStringLiteral("BEGIN IMMEDIATE"));
        else
            m_statement.ODBCConnection()->setAutoCommit(acAutoCommit_Off);
        // Set only after the start succeeded, so a failed BEGIN leaves rollback() with nothing to
        // do.
        m_open = true;
    }
    void commit()
    {
        if (m_sqlite)
            exec(QStringLiteral("COMMIT"));
        else
            m_statement.Commit();
        // Not reached when the commit throws; the transaction then still counts as open and the
        // caller's handler rolls it back.
        m_open = false;
    }
    // Ends an open transaction; errors are left to the caller.
    void rollback()
    {
        if (!m_open)
            return;
        // Cleared before the call, so a rollback that throws is not attempted a second time.
        m_open = false;
        if (m_sqlite)
            exec(QStringLiteral("ROLLBACK"));
        else
            m_statement.Rollback();
    }

private:
    void exec(const QString &sql)
    {
        m_statement.setSQLText(sql);
        m_statement.ExecSQL();
    }

    // The same statement object that InitDatabase() uses, so exec() overwrites its SQL text; a
    // cursor open on it has to be closed before commit() or rollback().
    TODBCStatement &m_statement;
    bool m_sqlite = false;
    bool m_open = false;
};

// Names at most three tables: with five present it lists the first three followed by ", ...".
QString existingSchemaMessage(const QStringList &present)
{
    return QStringLiteral("в базе данных уже есть таблицы Tavrel (%1%2); --force удалит и создаст их заново")
        .arg(present.mid(0, 3).join(QLatin1String(", ")), present.size() > 3 ? QStringLiteral(", ...") : QString());
}

} // namespace

// Call it before InitDatabase(), because the guard looks at interruptHandled only in its
// constructor. The handlers apply to the whole process and replace those set earlier for the three
// signals.
void RemoveNewDatabaseOnInterrupt()
{
    interruptHandled = true;
    struct sigaction action = {};
    action.sa_handler = removeNewFilesAndStop;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// An upgrade returns early with its own text, as it creates no schema tables and no demo data. The
// data source line appears only if dsnName was filled, which happens after a successful
// registration.
QString TInitDbResult::summary() const
{
    QStringList lines;
    if (upgrade) {
        lines.append(sideTablesAdded.isEmpty()
                         ? QStringLiteral("база данных %1: дополнительные таблицы уже есть; ничего не изменено")
                               .arg(BackendName(backend))
                         : QStringLiteral("база данных %1 обновлена: добавлено %2")
                               .arg(BackendName(backend), sideTablesAdded.join(QLatin1String(", "))));
        if (!dsnName.isEmpty())
            lines.append(QStringLiteral("источник данных пользователя «%1» записан").arg(dsnName));
        return lines.join(u'\n');
    }
    lines.append(QStringLiteral("база данных %1: таблиц %2 %3")
                     .arg(BackendName(backend))
                     .arg(tables)
                     .arg(replaced.isEmpty() ? QStringLiteral("создано") : QStringLiteral("создано заново")));
    if (demo) {
        const TDemoSummary &d = demoSummary;
        // Each chained arg() fills the lowest marker still left, so the order of the calls has to
        // follow %1 to %9.
        lines.append(QStringLiteral("демонстрационный состав: изделий %1, сборочных единиц %2, деталей %3, "
                                    "стандартных деталей %4, материалов %5, покупных изделий %6, документов %7, "
                                    "связей %8, людей %9")
                         .arg(d.products)
                         .arg(d.assemblies)
                         .arg(d.details)
                         .arg(d.standards)
                         .arg(d.materials)
                         .arg(d.purchased)
                         .arg(d.documents)
                         .arg(d.links)
                         .arg(d.people));
    }
    if (!dsnName.isEmpty())
        lines.append(QStringLiteral("источник данных пользователя «%1» записан").arg(dsnName));
    return lines.join(u'\n');
}

// The steps are ordered by what they can damage: checks of options and file, connection, checks
// that need the backend, one transaction, and registration at the end. A failure up to the commit
// leaves an existing database as it was.
TInitDbResult InitDatabase(const TInitDbOptions &options)
{
    // The two tests are equal both when neither target is given and when both are, so one
    // comparison rejects either case.
    if (options.sqliteFile.isEmpty() == options.connectionString.isEmpty())
        throw EInitDbError(QStringLiteral("укажите либо файл SQLite, либо строку подключения ODBC"));

    if (options.upgrade && (options.demo || options.force))
        throw EInitDbError(QStringLiteral("--upgrade меняет только дополнительные таблицы: с ним нельзя ни --demo, ни --force"));
    TInitDbResult result;
    result.upgrade = options.upgrade;
    QString newFile;
    if (!options.sqliteFile.isEmpty()) {
        const QFileInfo file(options.sqliteFile);
        if (options.upgrade && !file.exists())
            throw EInitDbError(QStringLiteral("файла %1 нет: обновлять нечего").arg(options.sqliteFile));
        if (file.exists() && !file.isFile())
            throw EInitDbError(QStringLiteral("%1 — не файл").arg(options.sqliteFile));
        if (!file.absoluteDir().exists())
            throw EInitDbError(QStringLiteral("папки %1 нет").arg(file.absolutePath()));
        // The SQLite3 driver reads no braced values: these characters would
        // end the file name inside the connection string.
        for (const QChar c : {QChar(u';'), QChar(u'{'), QChar(u'}')})
            if (file.absoluteFilePath().contains(c))
                throw EInitDbError(QStringLiteral("в имени файла SQLite %1 есть «%2», которое драйвер ODBC для SQLite не "
                                                  "прочтёт в строке подключения; выберите другое имя")
                                       .arg(file.absoluteFilePath(), c));
        if (!file.exists() && !QFileInfo(file.absolutePath()).isWritable())
            throw EInitDbError(QStringLiteral("в папку %1 нельзя писать: файл базы данных в ней не создать")
                                   .arg(file.absolutePath()));
        // A file that may not be written: the existing schema is reported as
        // for any database; nothing else can be done with it.
        if (file.exists() && !file.isWritable()) {
            QStringList tables;
            if (!readOnlyTables(file.absoluteFilePath(), tables))
                throw EInitDbError(QStringLiteral("%1 только для чтения и не база данных SQLite").arg(options.sqliteFile));
            // With force set, an existing schema is not reported here; the run falls through to
            // the read-only error, since dropping tables needs write access too.
            const QStringList present = SchemaTablesAmong(tables);
            if (!present.isEmpty() && !options.force)
                throw EInitDbError(existingSchemaMessage(present));
            throw EInitDbError(QStringLiteral("%1 только для чтения: таблицы не записать").arg(options.sqliteFile));
        }
        if (!QFileInfo::exists(SqliteLikeExtensionPath()))
            throw EInitDbError(QStringLiteral("нет расширения SQLite %1; сначала соберите проект")
                                   .arg(SqliteLikeExtensionPath()));
        result.connectionString = SqliteConnectionString(file.absoluteFilePath());
        // Only a file missing at this point is handed to the guard, so a failed run does not
        // delete a database that was there before.
        if (!file.exists())
            newFile = file.absoluteFilePath();
    } else {
        result.connectionString = options.connectionString;
    }
    // A bad name must not leave a database without its data source.
    if (!options.dsnName.isEmpty()) {
        QString reason;
        if (!CheckDataSourceName(options.dsnName, &reason))
            throw EInitDbError(reason);
    }

    // Declared first, so that it runs after the connection has closed.
    TNewFileGuard guard(newFile);
    // Destruction runs in reverse, so the statement goes before its connection and the connection
    // before its environment.
    TODBCEnvironment environment;
    TODBCConnection connection;
    connection.setODBCEnvironment(&environment);
    connection.setConnectionMethod(cmDriverConnect);
    connection.setConnectionString(result.connectionString);
    TODBCStatement statement;
    statement.setODBCConnection(&connection);
    TWriteTransaction transaction(statement);

    try {
        try {
            connection.Connect();
        } catch (const EODBCException &error) {
            // Only a new file gets the message with its path. Other connection errors are rethrown
            // to the outer handler, which reduces them to one line.
            if (!newFile.isEmpty())
                throw EInitDbError(QStringLiteral("не удалось создать %1: %2").arg(newFile, oneLine(error.message())));
            throw;
        }
        switch (connection.Dialect().kind()) {
        case TDialect::SQLite: result.backend = TDbBackend::SQLite; break;
        case TDialect::PostgreSQL: result.backend = TDbBackend::PostgreSQL; break;
        default: throw EInitDbError(QStringLiteral("база данных — не SQLite и не PostgreSQL"));
        }
        // Needs the backend, hence the place after connecting. It comes before begin(), so there
        // is nothing to roll back when it throws.
        if (!options.dsnName.isEmpty()) {
            QString reason;
            if (!CanRegisterDataSource(result.backend, result.connectionString, &reason))
                throw EInitDbError(reason);
        }
        transaction.begin(result.backend);

        // Read inside the transaction, so the decision to refuse, replace or upgrade and the
        // changes that follow belong to the same unit of work.
        const QStringList existing = existingTables(statement, result.backend);
        if (options.upgrade) {
            if (SchemaTablesAmong(existing).isEmpty()) {
                // The handler below catches EODBCException and lets EInitDbError pass, so the
                // rollback has to be done here.
                transaction.rollback();
                throw EInitDbError(QStringLiteral("в базе данных нет таблиц Tavrel, обновлять нечего; сначала создайте их "
                                                  "(без --upgrade)"));
            }
            const QStringList present = SideTablesAmong(existing);
            for (const QString &name : SideTableNames())
                if (!present.contains(name))
                    result.sideTablesAdded.append(name);
            // The whole list runs, whatever is in sideTablesAdded, so these statements have to
            // tolerate a table that already exists.
            for (const QString &sql : CreateSideTableStatements(result.backend)) {
                statement.setSQLText(sql);
                statement.ExecSQL();
            }
            // A journal made before it had the column reason gets it.
            statement.setSQLText(JournalReasonColumnQuery(result.backend == TDbBackend::PostgreSQL));
            statement.Open();
            statement.First();
            // No row and a count of 0 both mean that the column is missing; a count of 1 skips the
            // ALTER step.
            const bool hasReason = !statement.Eof() && statement.Fields(0)->AsInteger() > 0;
            statement.Close();
            if (!hasReason) {
                statement.setSQLText(AddJournalReasonColumn());
                statement.ExecSQL();
            }
            transaction.commit();
            connection.Disconnect();
            guard.keep();
            // Counts all side tables, including those present before. summary() does not print
            // this number for an upgrade.
            result.tables = int(SideTableNames().size());
            if (!options.dsnName.isEmpty()) {
                QString reason;
                if (!RegisterDataSource(options.dsnName, result.backend, result.connectionString, &reason))
                    throw EInitDbError(
                        QStringLiteral("база данных обновлена, но источник данных «%1» не записан: %2")
                            .arg(options.dsnName, reason));
                result.dsnName = options.dsnName;
            }
            return result;
        }
        // Filled before the force check because the refusal message needs the names too; later it
        // also selects the drop step and the wording of the summary.
        result.replaced = SchemaTablesAmong(existing);
        if (!result.replaced.isEmpty() && !options.force) {
            transaction.rollback();
            throw EInitDbError(existingSchemaMessage(result.replaced));
        }

        // The order matters: drops free the names, creation follows, and the demo rows come last
        // because they need the empty tables.
        QStringList statements;
        if (!result.replaced.isEmpty())
            statements += DropSchemaStatements() + DropSideTableStatements();
        statements += CreateSchemaStatements(result.backend) + CreateSideTableStatements(result.backend);
        if (options.demo)
            statements += DemoStatements(result.backend);
        // SQLite and PostgreSQL both run CREATE and DROP inside transactions, so an error halfway
        // also brings back the tables already dropped.
        for (const QString &sql : statements) {
            statement.setSQLText(sql);
            statement.ExecSQL();
        }
        transaction.commit();
    } catch (const EODBCException &error) {
        try {
            if (connection.Connected())
                transaction.rollback();
        } catch (const EODBCException &) {
            // The first error is the one to report.
        }
        // On leaving, the connection object is destroyed before the guard, which then deletes a
        // newly created file.
        throw EInitDbError(oneLine(error.message()));
    }
    connection.Disconnect();
    // From here on the database stays, even if the registration below fails; that error therefore
    // says that the database is ready.
    guard.keep();

    // Counts the tables of SchemaTables() only, not the side tables created along with them.
    result.tables = int(SchemaTables().size());
    result.demo = options.demo;
    if (options.demo)
        result.demoSummary = DemoSummary();

    if (!options.dsnName.isEmpty()) {
        QString reason;
        if (!RegisterDataSource(options.dsnName, result.backend, result.connectionString, &reason))
            throw EInitDbError(QStringLiteral("база данных готова, но источник данных «%1» не записан: %2")
                                   .arg(options.dsnName, reason));
        result.dsnName = options.dsnName;
    }
    return result;
}

// Leaves force off, so a file that already holds schema tables is refused rather than replaced. A
// null error pointer is accepted; the reason is then dropped.
bool CreateSqliteSchema(const QString &file, QString *error)
{
    try {
        TInitDbOptions options;
        options.sqliteFile = file;
        InitDatabase(options);
        return true;
    } catch (const EInitDbError &failure) {
        if (error)
            *error = failure.message();
        return false;
    }
}
