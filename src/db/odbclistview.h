#pragma once

#include "db/odbcconnection.h"

#include <QPointer>
#include <QStringList>
#include <QTreeWidget>
#include <QVariant>

#include <functional>

class TODBCStatement;
class TODBCListView;

// Lends a connection for one read (the pool's GetConnection) and takes it
// back (ReleaseConnection).
using TLendConnection = std::function<TODBCConnection *(TODBCCursorLibraryUsage key)>;
using TGiveBackConnection = std::function<void(TODBCConnection *connection)>;
// Called after each row has been added, with the statement on that row.
using TOnReadItemEvent = std::function<void(TODBCListView *sender, QTreeWidgetItem *item, TODBCStatement *statement)>;

// A report-style list filled from an SQL query: one row per result row, the
// first of OdbcColumns as the caption and the following ones under the
// column headings. The connection is either OdbcConnection or one lent per
// read; rows are added while they are read, and Terminated stops a read.
//
// With ByItem the interface breathes while the rows come: pending events
// are processed at the start and then whenever BreathInterval milliseconds
// of reading have passed, and the rows read meanwhile enter the list as one
// batch, so that a list of tens of thousands of rows neither freezes the
// window nor pays for a layout of the view per row. On a lent connection
// the query executes on a worker thread while the interface goes on.
// An event handler may start another read of the same list meanwhile:
// starting it stops the running one first (its statement is closed and it
// adds no further rows), and a list freed during a read is not touched
// again.
class TODBCListView : public QTreeWidget
{
    Q_OBJECT
    Q_PROPERTY(QStringList OdbcColumns READ OdbcColumns WRITE setOdbcColumns)
    Q_PROPERTY(QStringList OdbcQuery READ OdbcQuery WRITE setOdbcQuery)
    Q_PROPERTY(bool Terminated READ Terminated WRITE setTerminated STORED false)
    Q_PROPERTY(bool Active READ Active WRITE setActive)
    Q_PROPERTY(bool ByItem READ ByItem WRITE setByItem)

public:
    explicit TODBCListView(QWidget *parent = nullptr);
    ~TODBCListView() override;

    // Removes every row and reads the text; remembered for Requery.
    bool Query(const QString &text, const TLendConnection &lend = {}, const TGiveBackConnection &giveBack = {});
    // The same with values bound to the "?" markers of the text.
    bool Query(const QString &text, const QVariantList &values, const TLendConnection &lend,
               const TGiveBackConnection &giveBack);
    // Reads the text, adding to the rows already shown.
    bool AddQuery(const QString &text, const TLendConnection &lend = {}, const TGiveBackConnection &giveBack = {});
    bool AddQuery(const QString &text, const QVariantList &values, const TLendConnection &lend,
                  const TGiveBackConnection &giveBack);
    // The last Query again; without one it removes every row.
    bool Requery();
    // Runs OdbcQuery on OdbcConnection when both are set and Active is true.
    bool UpdateQuery();

    TODBCConnection *OdbcConnection() const { return m_connection; }
    void setOdbcConnection(TODBCConnection *connection);
    const QStringList &OdbcColumns() const { return m_columns; }
    void setOdbcColumns(const QStringList &columns);
    const QStringList &OdbcQuery() const { return m_query; }
    void setOdbcQuery(const QStringList &lines);
    bool Terminated() const { return m_terminated; }
    void setTerminated(bool value) { m_terminated = value; }
    bool Active() const { return m_active; }
    void setActive(bool value);
    bool ByItem() const { return m_byItem; }
    void setByItem(bool value) { m_byItem = value; }
    // Milliseconds of reading between two breaths of the interface (0: after every row).
    int BreathInterval() const { return m_breathInterval; }
    void setBreathInterval(int milliseconds) { m_breathInterval = milliseconds; }
    // A read is running (possibly lower on the stack, waiting for the
    // events it let through).
    bool Reading() const { return m_running != nullptr; }

    TOnReadItemEvent OnReadItem;

protected:
    // Makes the item of the current row with the texts of ListRowTexts,
    // before it enters the list (no change signals): a subclass keeps its
    // own data with the row here.
    virtual QTreeWidgetItem *createRowItem(const TODBCStatement &statement);

private:
    bool checks(const TLendConnection &lend);
    void open(TODBCStatement &statement, const QString &text, TODBCConnection *connection, const QVariantList &values,
              bool onWorker);
    bool read(const QString &text, const QVariantList &values, TLendConnection lend, TGiveBackConnection giveBack);
    void stopRunningRead();
    void removeRows();
    void showMessage(const QString &text);

    QPointer<TODBCConnection> m_connection;
    QStringList m_columns;
    QStringList m_query;
    bool m_terminated = true;
    bool m_active = false;
    bool m_byItem = true;
    int m_breathInterval = 20;
    // The statement of the running read and the number of the latest read:
    // a read that finds a higher number has been stopped by a newer one.
    TODBCStatement *m_running = nullptr;
    bool m_opening = false; // its result is being opened on a worker thread
    quint64 m_readSerial = 0;

    bool m_remembered = false;
    QString m_lastText;
    QVariantList m_lastValues;
    TLendConnection m_lastLend;
    TGiveBackConnection m_lastGiveBack;
};

// The name the windows know the list by.
using CExOdbcListView = TODBCListView;
