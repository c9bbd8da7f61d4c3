#include "odbclistview.h"

#include "odbcexptinfoform.h"
#include "odbclistrows.h"
#include "odbcstatement.h"

#include <QApplication>
#include <QElapsedTimer>

#include <atomic>
#include <exception>
#include <thread>
#include <QHeaderView>
#include <QMessageBox>

TODBCListView::TODBCListView(QWidget *parent) : QTreeWidget(parent)
{
    resize(250, 150);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setHeaderHidden(false);
    header()->setSectionsClickable(false);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // The selection stays visible when the list loses focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
}

TODBCListView::~TODBCListView()
{
    stopRunningRead();
    m_terminated = true;
}

void TODBCListView::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, this);
    box.exec();
}

void TODBCListView::removeRows()
{
    scrollToTop();
    clear();
}

bool TODBCListView::checks(const TLendConnection &lend)
{
    if (!lend && !m_connection) {
        showMessage(QStringLiteral("Не привязан OdbcConnection. Не могу выполнить запрос."));
        return false;
    }
    if (m_columns.isEmpty()) {
        showMessage(QStringLiteral("Не указаны колонки запроса. Не могу выполнить запрос."));
        return false;
    }
    return true;
}

bool TODBCListView::Query(const QString &text, const TLendConnection &lend, const TGiveBackConnection &giveBack)
{
    return Query(text, QVariantList(), lend, giveBack);
}

bool TODBCListView::Query(const QString &text, const QVariantList &values, const TLendConnection &lend,
                          const TGiveBackConnection &giveBack)
{
    if (!checks(lend))
        return false;
    // The running read stops before its rows go, so that it adds none to the new ones.
    stopRunningRead();
    removeRows();
    m_remembered = true;
    m_lastText = text;
    m_lastValues = values;
    m_lastLend = lend;
    m_lastGiveBack = giveBack;
    return read(text, values, lend, giveBack);
}

bool TODBCListView::AddQuery(const QString &text, const TLendConnection &lend, const TGiveBackConnection &giveBack)
{
    return AddQuery(text, QVariantList(), lend, giveBack);
}

bool TODBCListView::AddQuery(const QString &text, const QVariantList &values, const TLendConnection &lend,
                             const TGiveBackConnection &giveBack)
{
    if (!checks(lend))
        return false;
    stopRunningRead();
    return read(text, values, lend, giveBack);
}

bool TODBCListView::Requery()
{
    if (!m_remembered) {
        stopRunningRead();
        removeRows();
        return true;
    }
    // Copies: Query replaces what is remembered.
    const QString text = m_lastText;
    const QVariantList values = m_lastValues;
    const TLendConnection lend = m_lastLend;
    const TGiveBackConnection giveBack = m_lastGiveBack;
    return Query(text, values, lend, giveBack);
}

bool TODBCListView::UpdateQuery()
{
    try {
        const QString text = m_query.join(u' ').trimmed();
        if (!text.isEmpty() && m_connection && m_active)
            return Query(text);
    } catch (const EODBCException &error) {
        showMessage(error.message());
    } catch (const std::exception &error) {
        showMessage(QString::fromLocal8Bit(error.what()));
    }
    return true;
}

// The running read (lower on the stack, inside its breath) finds a newer
// serial when it resumes and leaves at once; its result is closed here so
// that its connection is free for the new read.
void TODBCListView::stopRunningRead()
{
    if (!m_running)
        return;
    m_terminated = true;
    ++m_readSerial;
    // A statement that a worker is still opening is closed by its read when
    // the worker is done.
    if (!m_opening) {
        try {
            m_running->Close();
        } catch (const EODBCException &) {
            // Its own clean-up gives the connection back in any case.
        }
    }
    m_running = nullptr;
    m_opening = false;
}

QTreeWidgetItem *TODBCListView::createRowItem(const TODBCStatement &statement)
{
    return new QTreeWidgetItem(ListRowTexts(statement, m_columns, columnCount()));
}

// A lent connection belongs to this read alone, so its statement executes on
// a worker thread (the SQLite driver reads the whole result at execution)
// while the interface goes on; a bound connection may serve the window's
// other statements and stays on this thread.
void TODBCListView::open(TODBCStatement &statement, const QString &text, TODBCConnection *connection,
                         const QVariantList &values, bool onWorker)
{
    if (!onWorker || !connection) {
        statement.OpenQuery(text, connection, values);
        return;
    }
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            statement.OpenQuery(text, connection, values);
        } catch (...) {
            failure = std::current_exception();
        }
        done.store(true);
        // Wakes the waiting thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    while (!done.load())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

bool TODBCListView::read(const QString &text, const QVariantList &values, TLendConnection lend,
                         TGiveBackConnection giveBack)
{
    // A handler run while events are processed may free the list or start
    // another read of it; the functions are copies for the same reason.
    const QPointer<TODBCListView> self(this);
    const quint64 serial = ++m_readSerial;
    const auto current = [&] { return self && m_readSerial == serial; };
    auto statement = std::make_unique<TODBCStatement>();
    // Rows made but not yet in the list: they enter in batches, and a read
    // that has been stopped or whose list is gone drops them.
    QList<QTreeWidgetItem *> batch;
    const auto addBatch = [&] {
        if (current())
            addTopLevelItems(batch);
        else
            qDeleteAll(batch);
        batch.clear();
    };
    const auto cleanUp = [&] {
        addBatch();
        if (current()) {
            unsetCursor();
            m_terminated = true;
            m_running = nullptr;
            m_opening = false;
        }
        try {
            statement->Close();
        } catch (const EODBCException &) {
            // The connection is given back in any case.
        }
        // Detached before it is given back: a pooled connection goes on to
        // another borrower.
        TODBCConnection *connection = statement->ODBCConnection();
        statement->setODBCConnection(nullptr);
        if (lend && giveBack && connection)
            giveBack(connection);
        statement.reset();
    };
    try {
        m_running = statement.get();
        m_opening = true;
        TODBCConnection *connection = lend ? lend(cuDontUse) : m_connection.data();
        open(*statement, text, connection, values, bool(lend));
        if (current()) {
            m_opening = false;
            m_terminated = false;
            QCoreApplication::processEvents();
        }
        if (current())
            setCursor(Qt::BusyCursor);
        QElapsedTimer sinceBreath;
        sinceBreath.start();
        while (current() && !m_terminated && statement->FetchRow()) {
            // Made whole before it enters the list: no change signals per cell.
            QTreeWidgetItem *item = createRowItem(*statement);
            batch.append(item);
            if (OnReadItem) {
                // The handler sees its row in the list.
                addBatch();
                OnReadItem(this, item, statement.get());
            }
            if (current() && m_byItem && sinceBreath.elapsed() >= m_breathInterval) {
                addBatch();
                QCoreApplication::processEvents();
                sinceBreath.restart();
            }
        }
    } catch (const EODBCError &error) {
        const bool shown = current();
        cleanUp();
        // A read that a newer one stopped reports nothing of its own.
        if (shown)
            ShowODBCInfo(QString(), QString(), &error, 0, ikError, self.data());
        return false;
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
    return true;
}

void TODBCListView::setOdbcConnection(TODBCConnection *connection)
{
    removeRows();
    m_connection = connection;
    UpdateQuery();
}

void TODBCListView::setOdbcColumns(const QStringList &columns)
{
    removeRows();
    m_columns = columns;
}

void TODBCListView::setOdbcQuery(const QStringList &lines)
{
    m_query = lines;
    UpdateQuery();
}

void TODBCListView::setActive(bool value)
{
    m_active = value;
    UpdateQuery();
}
