#pragma once

#include "app/rform.h"
#include "db/odbcconnection.h"
#include "db/odbcenvironment.h"
#include "db/odbcstatement.h"

#include <functional>

class EODBCException;
class QAction;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TDSNComboBox;

// "Администратор": the tables and views of the current database (left) and
// of any other data source picked in the list (right), each a tree whose
// table nodes open into their columns with the ODBC type number. It reads
// catalogues only. A failed read leaves the tree as it was.
class TFormAdministrator : public TRForm
{
    Q_OBJECT
public:
    explicit TFormAdministrator(QWidget *parent = nullptr);
    ~TFormAdministrator() override;

    QTreeWidget *DETree = nullptr;
    QTreeWidget *NewTree = nullptr;
    TDSNComboBox *DSNNew = nullptr;
    QLabel *LabelDSN = nullptr;
    QAction *ReadListTables = nullptr;
    QAction *ReadTables = nullptr;

    TODBCConnection DEConn;
    TODBCStatement DEStmt;
    TODBCConnection Conn;
    TODBCStatement Stmt;

    // Reads the tables of the current database into DETree.
    void ReadTablesExecute();
    // Reads the tables of the data source chosen in DSNNew into NewTree.
    void ReadListTablesExecute();

    // Whether a node is a table node (it opens into columns).
    static bool IsTableNode(const QTreeWidgetItem *node);

    // A database error (the diagnostics dialog unless replaced).
    std::function<void(const EODBCException &error)> ShowDatabaseError;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void initialize();
    void fillTables(QTreeWidget *tree, TODBCConnection &connection, TODBCStatement &statement);
    void readColumns(QTreeWidget *tree, QTreeWidgetItem *node);
    void showError(const EODBCException &error);

    TODBCEnvironment m_environment;
    bool m_centred = false;
};
