#pragma once

#include "db/odbcconnection.h"

#include <QPointer>
#include <QStringList>
#include <QTreeWidget>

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
    // Reads the text, adding to the rows already shown.
    bool AddQuery(const QString &text, const TLendConnection &lend = {}, const TGiveBackConnection &giveBack = {});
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

    TOnReadItemEvent OnReadItem;

private:
    bool checks(const TLendConnection &lend);
    bool read(const QString &text, const TLendConnection &lend, const TGiveBackConnection &giveBack);
    void removeRows();
    void showMessage(const QString &text);

    QPointer<TODBCConnection> m_connection;
    QStringList m_columns;
    QStringList m_query;
    bool m_terminated = true;
    bool m_active = false;
    bool m_byItem = true;

    bool m_remembered = false;
    QString m_lastText;
    TLendConnection m_lastLend;
    TGiveBackConnection m_lastGiveBack;
};

// The name the windows know the list by.
using CExOdbcListView = TODBCListView;
