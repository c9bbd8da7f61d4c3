/*
 * Opens one pool connection on a worker thread and hands it over through a shared
 * TConnDescription. Start launches Execute, which connects and then publishes the pointer and the
 * state csFree. A stop request is looked at only before connecting, so a connect already under way
 * runs to its end and the destructor waits for it.
 */
#include "formconnthread.h"

#include "odbcerror.h"

TConnDescription::TConnDescription(TODBCCursorLibraryUsage k) : key(k) {}
TConnDescription::~TConnDescription() = default;

TFormConnThread::TFormConnThread(const TConnParams &params, TODBCEnvironment *environment,
                                 std::shared_ptr<TConnDescription> description)
    : m_params(params), m_environment(environment), m_description(std::move(description))
{
}

TFormConnThread::~TFormConnThread()
{
    Terminate();
    WaitFor();
}

void TFormConnThread::Start(const TPoolThreadStarter &starter)
{
    // The body uses this object's members, which is why the destructor joins the thread before
    // they go.
    auto body = [this] { Execute(); };
    m_thread = starter ? starter(body) : std::thread(body);
}

void TFormConnThread::WaitFor()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TFormConnThread::Execute()
{
    // Stays null on success, on a stop request and on EODBCError, so none of these shows a
    // message.
    QString failure;
    if (!m_terminated.load() && m_environment) {
        try {
            auto connection = std::make_unique<TODBCConnection>();
            connection->setDataSourceName(m_params.DataSourceName);
            connection->setIgnoreWarnings(true);
            connection->setODBCEnvironment(m_environment);
            connection->setUserId(m_params.UserId);
            connection->setPassword(m_params.Password);
            connection->setODBCCursorLibrary(m_description->key);
            connection->setConnectionString(m_params.ConnectionString);
            connection->setConnectionMethod(m_params.ConnectionMethod);
            // A stop request that arrived during the set-up skips the connect; the unique_ptr then
            // frees the unpublished connection.
            if (!m_terminated.load())
                connection->Connect();
            if (connection->Connected()) {
                // Borrowers use and free it on their own threads.
                connection->moveToThread(nullptr);
                // Relaxed is enough here because the release store of csFree follows: a reader
                // that loads csFree with acquire also sees this pointer.
                m_description->connection.store(connection.release(), std::memory_order_relaxed);
                m_description->state.store(csFree, std::memory_order_release);
            }
        } catch (const EODBCError &) {
            // The entry stays connecting without connection; the borrower's
            // statement reports the missing connection.
        } catch (const EODBCException &error) {
            failure = error.message();
        } catch (const std::exception &error) {
            failure = QString::fromLocal8Bit(error.what());
        } catch (...) {
            failure = QStringLiteral("unknown exception");
        }
    }
    m_finished.store(true, std::memory_order_release);
    if (!failure.isNull())
        ShowPoolMessage(QStringLiteral("[TFormConnThread.Execute]"), failure);
}
