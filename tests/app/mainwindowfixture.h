#pragma once

#include "app/ftavrel.h"

#include "dbtest.h"
#include "tempodbcini.h"
#include "testsession.h"

#include <QPersistentModelIndex>
#include <QStringList>

#include <memory>


// Clears the settings of the run.
void ClearSettings();
// The user id the server knows (any for SQLite).
QString ServerUserId(TDbBackend backend);
// Registers a user data source for the database under a name not used
// before in this process (unixODBC keeps data sources by name for a while)
// and returns the name.
QString RegisterFreshDataSource(const QString &prefix, TDbBackend backend, const QString &connectionString);

// A main window on a data source of a fresh demo database, registered in a
// private odbc.ini and stored as the last data source in the settings; the
// window's questions and messages are answered and recorded here.
class MainWindowTest : public DemoDbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString userId() const { return ServerUserId(backend()); }
    // Runs session start; fails the test unless it succeeds.
    void startSession();
    // Until the root level read asynchronously is shown (or has failed).
    void waitForRootLevel();

    // Until the tree has no reads under way (nor work waiting for them).
    void waitForTree() const;

    // Nodes are held as persistent indexes of the tree's model: invalid when
    // the node is not (or no longer) there.
    // The root node of an item; a child of a node.
    QPersistentModelIndex rootNode(int id) const;
    QPersistentModelIndex childNode(const QModelIndex &parent, const QString &table, int id) const;
    // Opens a node as the user does, and waits for its children.
    void open(const QModelIndex &node) const;
    // Opens the nodes from a product down, (table, id) from the root, and
    // returns the last (invalid when one is missing).
    QPersistentModelIndex openDown(const TPathList &fromRoot) const;
    // Product 1, its pump unit 1 and the pump body 2, which holds every kind.
    QPersistentModelIndex openPumpBody() const { return openDown({{"Izdelie", 1}, {"CE", 1}, {"CE", 2}}); }
    // Selects a node as a click does.
    void select(const QModelIndex &node);
    // What a node shows and holds.
    TIzdNode item(const QModelIndex &node) const;
    QString text(const QModelIndex &node) const;
    bool isExpanded(const QModelIndex &node) const;
    bool hasExpander(const QModelIndex &node) const;
    int childCount(const QModelIndex &node) const;
    QPersistentModelIndex selectedNode() const;

    TTestSession &db();

    QString m_dsn;
    std::unique_ptr<TTempOdbcIni> m_odbcIni;
    std::unique_ptr<TFTavrel> m_window;
    std::unique_ptr<TTestSession> m_db;
    QStringList m_questions;     // text of every question asked
    bool m_answer = true;        // what the user answers
    QStringList m_errors;        // database errors shown
    QStringList m_messages;      // other messages shown
    QStringList m_warnings;      // failures shown that are no database errors
};

