#include "journalfollower.h"

#include "pglistener.h"

#include "db/odbcconnection.h"
#include "db/odbcenvironment.h"
#include "db/odbcerror.h"
#include "db/odbcstatement.h"
#include "model/fieldvalue.h"
#include "model/kindmessages.h"
#include "model/queryroutines.h"
#include "model/schemanames.h"
#include "model/structurequeries.h"
#include "model/windowmessages.h"

#include <QScopeGuard>
#include <QTimer>

namespace {

// SQLite: the file's change counter is cheap to look at.
constexpr int kSqliteIntervalMs = 250;
// PostgreSQL: one look per second without a listener; with one, the
// notifications wake the follower and a look every few seconds only makes
// sure that none was missed.
constexpr int kPostgresIntervalMs = 1000;
constexpr int kListenedLooksEvery = 5;
// Entries read per query while catching up.
constexpr int kBatch = 500;

void commit(TODBCConnection &connection)
{
    TODBCStatement control;
    control.setODBCConnection(&connection);
    control.Commit();
}

} // namespace

TJournalFollower::TJournalFollower(const QString &connectionString, const QString &ownSession, QObject *parent)
    : QObject(parent), m_connectionString(connectionString), m_ownSession(ownSession), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &TJournalFollower::tick);
}

TJournalFollower::~TJournalFollower()
{
    m_timer->stop();
    delete m_listener;
    m_listener = nullptr;
    m_connection.reset();
    m_environment.reset();
}

bool TJournalFollower::Start()
{
    m_environment = std::make_unique<TODBCEnvironment>();
    m_connection = std::make_unique<TODBCConnection>();
    m_connection->setODBCEnvironment(m_environment.get());
    m_connection->setConnectionMethod(cmDriverConnect);
    m_connection->setConnectionString(m_connectionString);
    m_connection->Connect();
    m_postgres = m_connection->Dialect().kind() == TDialect::PostgreSQL;
    if (!JournalPresent(*m_connection)) {
        m_connection->Disconnect();
        return false;
    }
    // Read in short transactions of their own: a lost connection is then an
    // error to report, never a question to the user (see TODBCStatement).
    m_connection->setAutoCommit(acAutoCommit_Off);
    m_last = JournalHighest(*m_connection);
    ++m_queries;
    if (!m_postgres)
        changedSinceLastLook();
    commit(*m_connection);
    m_connected = true;
    m_following = true;
    if (m_postgres)
        startListening();
    if (!m_timer->isActive())
        m_timer->start(m_postgres ? kPostgresIntervalMs : kSqliteIntervalMs);
    return true;
}

void TJournalFollower::SetInterval(int ms)
{
    m_timer->setInterval(ms);
}

void TJournalFollower::startListening()
{
    if (!m_listener) {
        m_listener = new TPgListener(this);
        connect(m_listener, &TPgListener::Notified, this, [this] { Poll(); });
        connect(m_listener, &TPgListener::Lost, this, [this] { Poll(); });
    }
    if (!m_listener->Listening())
        m_listener->Listen(PostgresConnInfo(m_connectionString), Journal::Channel.toString());
}

void TJournalFollower::Disconnect()
{
    if (m_listener)
        m_listener->Close();
    if (m_connection) {
        try {
            m_connection->Disconnect();
        } catch (const EODBCException &) {
        }
    }
    m_connected = false;
}

bool TJournalFollower::ensureConnected()
{
    if (m_connected)
        return true;
    try {
        m_connection->Disconnect();
        m_connection->setAutoCommit(acAutoCommit_Off);
        m_connection->Connect();
        m_connected = true;
        m_dataVersion = -1; // a new connection counts anew
        return true;
    } catch (const EODBCException &) {
        return false;
    }
}

bool TJournalFollower::changedSinceLastLook()
{
    TODBCStatement version;
    version.OpenQuery(QStringLiteral("PRAGMA data_version"), m_connection.get());
    const qint64 now = version.FetchRow() ? FieldText(*version.Fields(0)).toLongLong() : -1;
    version.Close();
    const bool changed = now != m_dataVersion || now < 0;
    m_dataVersion = now;
    return changed;
}

void TJournalFollower::tick()
{
    if (!m_following)
        return;
    if (m_postgres && m_listener && m_listener->Listening() && m_connected && ++m_sinceFullLook < kListenedLooksEvery)
        return;
    m_sinceFullLook = 0;
    if (Poll() && m_postgres)
        startListening(); // again, once the server answers
}

bool TJournalFollower::Poll()
{
    // An entry's receivers may open a message box, whose event loop runs
    // this timer again: one look at a time.
    if (!m_following || m_reading)
        return true;
    m_reading = true;
    const auto done = qScopeGuard([this] { m_reading = false; });
    if (!ensureConnected())
        return false;
    try {
        if (!m_postgres) {
            const bool changed = changedSinceLastLook();
            commit(*m_connection);
            if (!changed)
                return true;
        }
        for (;;) {
            const QList<TJournalEntry> entries = ReadJournal(*m_connection, m_last, kBatch);
            ++m_queries;
            commit(*m_connection);
            for (const TJournalEntry &entry : entries) {
                m_last = entry.Seq;
                if (entry.Session != m_ownSession && OnEntry)
                    OnEntry(entry);
            }
            if (entries.size() < kBatch)
                return true;
        }
    } catch (const EODBCException &) {
        // Lost: the next look connects again and reads on from m_last.
        Disconnect();
        return false;
    }
}

// ---- announcing ----------------------------------------------------------------

void AnnounceJournalEntry(const TJournalEntry &entry)
{
    const TOtherSessionChange fromJournal;
    QList<TPathEntry> parents;
    if (const auto link = Schema::LinkTableKinds(entry.Table)) {
        const auto [parent, child] = *link;
        quint32 number = entry.Message;
        TLParam lParam = TLParam(entry.ChildId);
        if (number != 0 && number == Msg::LinksRemoved(entry.Table, TLinkSide::Parent))
            lParam = TLParam(entry.ParentId);
        // A link table without "removed" numbers: the windows of the parent
        // hear of its child as of a changed link.
        if (number == 0)
            number = Msg::LinkUpdated(child);
        SendNotification(number, lParam);
        parents.append({Schema::TableName(parent), int(entry.ParentId)});
    } else {
        if (entry.Message != 0)
            SendNotification(entry.Message, TLParam(entry.RowId));
        const std::optional<TItemKind> kind = Schema::KindFromTableName(entry.Table);
        // A changed item is shown under each of its parents.
        if (kind && entry.Action == Journal::Update && *kind != TItemKind::Izdelie)
            for (TItemKind parent : Schema::ParentKinds()) {
                if (Schema::LinkTableName(parent, *kind).isEmpty())
                    continue;
                const TQueryTable rows = QueryRows(Sql::ParentOf(Schema::TableName(parent), Schema::TableName(*kind),
                                                                 int(entry.RowId)));
                for (qsizetype row = 1; row < rows.size(); ++row) {
                    const TPathEntry holder{Schema::TableName(parent), rows.at(row).value(0).toInt()};
                    if (!parents.contains(holder))
                        parents.append(holder);
                }
            }
    }
    for (const TPathEntry &parent : parents) {
        TPathList path;
        AncestorChain(parent.first, parent.second, path);
        if (!path.isEmpty())
            SendNotification(Msg::PathChanged, PointerParam(&path));
    }
}
