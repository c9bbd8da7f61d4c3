/*
 * Drives the main window against a live test database and compares its structure tree, commands
 * and child windows with what the tables hold. A typical test calls startSession, reaches a node
 * with openPumpBody, openDown or childNode, acts through Execute, Drop or SendNotification, and
 * calls waitForTree before comparing. Expected children come from childrenInDatabase, which
 * queries the tables directly, and actual ones from childrenInTree, which reads the model.
 * Questions, warnings, messages and errors are collected in the fixture's lists, and m_answer is
 * the reply given to a question. Rows that the first root read must find are inserted before
 * startSession; rows inserted later need a read or a notification to appear.
 */
#include "mainwindowfixture.h"

#include "app/appconstants.h"
#include "app/commands.h"
#include "app/formsplash.h"
#include "app/iconset.h"
#include "app/itemdrag.h"
#include "app/settings.h"
#include "app/shellservices.h"
#include "app/structuremodel.h"
#include "app/structuretree.h"
#include "app/treeimages.h"
#include "app/windowregistry.h"

#include "db/sessionconnection.h"
#include "model/itemkinds.h"
#include "model/structurequeries.h"
#include "model/windowmessages.h"

#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QUrl>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using C = TTavrelCommand;

// (table, id) of what a children query returns, in its order.
QList<TPathEntry> childrenInDatabase(TTestSession &db, int parentId, bool root)
{
    // The order of the kinds in this loop is the expected display order, so a change to the tree's
    // grouping must be made here too. The root flag picks the link tables: parent 2 with root
    // false reads CE_Detailes_tree, while a product's units come from Izdelie_CE_tree. Column 3 of
    // a row is taken as the table name and column 0 as the id.
    QList<TPathEntry> children;
    const TItemKind parent = root ? TItemKind::Izdelie : TItemKind::CE;
    for (TItemKind kind : {TItemKind::Documents, TItemKind::CE, TItemKind::Detailes, TItemKind::Standartes,
                           TItemKind::Materiales, TItemKind::Shoping})
        for (const QStringList &row :
             db.rows(Sql::Children(parentId, Schema::LinkTableName(parent, kind), Schema::TableName(kind))))
            children.append({row[3], row[0].toInt()});
    return children;
}

// Adds two ways of reading the tree back. Both go through the model and not the view, so collapsed
// nodes are seen as well.
class TFTavrelTest : public MainWindowTest
{
protected:
    QList<TPathEntry> childrenInTree(const QModelIndex &node) const
    {
        // An invalid index stands for the root level in a Qt model, so rowCount would count the
        // products. The isValid test in the loop makes a node that was not found give an empty
        // list instead of a list of products.
        QList<TPathEntry> children;
        const TStructureModel *model = m_window->TreeModel();
        for (int row = 0; node.isValid() && row < model->rowCount(node); ++row) {
            const TIzdNode child = model->Item(model->index(row, 0, node));
            children.append({child.TableName, child.Id});
        }
        return children;
    }
    // The path runs from the lowest node up to the product, as in {{"CE", 2}, {"CE", 1},
    // {"Izdelie", 1}}. The index returned is persistent: it follows its row while the model
    // changes and turns invalid when the row is removed.
    QPersistentModelIndex findNode(const TPathList &path) const { return m_window->TreeModel()->Find(path); }
};

TEST_P(TFTavrelTest, StartUpFillsTheRootLevelWithTheProductsOnceAndClosesTheSplash)
{
    // QPointer turns null when the widget is destroyed. The check after the start therefore proves
    // that the splash was really deleted and not just hidden.
    QPointer<QWidget> splash = new TFormSplash;
    splash->show();
    m_window->SetSplash(splash);
    int reads = 0;
    QObject::connect(m_window.get(), &TFTavrel::RootLevelRead, [&] { ++reads; });
    // The same commands are checked again after the start. This first pass shows that it was the
    // session that switched them on.
    for (TTavrelCommand command : SessionCommands())
        EXPECT_FALSE(m_window->Action(command)->isEnabled()) << CommandInfo(command).Name;

    m_window->StartupTimer()->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return reads > 0; }, 5000));
    QTest::qWait(2300); // a second tick would read again
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(m_window->StartupTimer()->isActive());
    EXPECT_TRUE(splash.isNull());
    ASSERT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();

    // Sorting by id lets row i of the model be compared with products[i], and makes the last row
    // the one with the greatest id, which MaxProductId must equal. The table must hold at least
    // one product, since last() is not allowed on an empty list.
    const QList<QStringList> products = db().rows("SELECT id, cipher, named FROM Izdelie ORDER BY id");
    const TStructureModel *model = m_window->TreeModel();
    ASSERT_EQ(model->RootCount(), products.size());
    for (int i = 0; i < products.size(); ++i) {
        const QModelIndex node = model->index(i, 0);
        EXPECT_EQ(item(node).Id, products[i][0].toInt());
        EXPECT_EQ(text(node), products[i][1] + ' ' + products[i][2]);
        EXPECT_EQ(model->StateImage(node), TreeImages::Izdelie);
        // The expander is shown before anything is known about the children, because they are read
        // when the node is opened. A product that turns out to be empty loses it then.
        EXPECT_TRUE(hasExpander(node));
        // A product hangs under no parent, so it has no link row: its link id is 0 and its link
        // table name is empty.
        EXPECT_EQ(item(node).IdTree, 0);
        EXPECT_TRUE(item(node).TreeTableName.isEmpty());
    }
    EXPECT_EQ(m_window->MaxProductId(), products.last()[0].toInt());
    for (TTavrelCommand command : SessionCommands())
        EXPECT_TRUE(m_window->Action(command)->isEnabled()) << CommandInfo(command).Name;

    // Session start stored its choice; the tree's own connection carries the user.
    EXPECT_EQ(TTavrelSettings().DSN(), m_dsn);
    EXPECT_EQ(TTavrelSettings().LastUser(), userId());
    EXPECT_EQ(m_window->TreeConnection().DataSourceName(), m_dsn);
    EXPECT_EQ(m_window->TreeConnection().UserId(), userId());
    EXPECT_EQ(SessionConnectionString(), m_window->ConnectionString());
    EXPECT_TRUE(m_window->windowTitle().contains(m_dsn));
}

TEST_P(TFTavrelTest, OpeningANodeShowsItsChildrenGroupedByKindInReadingOrder)
{
    startSession();
    for (int productId : {1, 2, 3}) {
        const QPersistentModelIndex product = rootNode(productId);
        ASSERT_TRUE(product.isValid());
        open(product);
        EXPECT_EQ(childrenInTree(product), childrenInDatabase(db(), productId, true)) << productId;
    }
    // Below the root the CE_ link tables are read; a unit inside itself is not shown.
    db().exec("INSERT INTO CE_CE_tree (id_parent, id_child, num) VALUES (2, 2, 1)");
    // Product 1 was opened in the loop above, so its children are already in the model and unit 1
    // can be looked up directly. Unit 2 can be found only after unit 1 has been opened in turn.
    const QPersistentModelIndex unit = childNode(rootNode(1), "CE", 1);
    ASSERT_TRUE(unit.isValid());
    open(unit);
    const QPersistentModelIndex body = childNode(unit, "CE", 2);
    ASSERT_TRUE(body.isValid());
    open(body);
    const QList<TPathEntry> expected = childrenInDatabase(db(), 2, false);
    EXPECT_EQ(childrenInTree(body), expected);
    // Comparing the two lists is not enough here, because they would also be equal if both
    // contained the unit inside itself. This line checks that the row (2, 2) just inserted is left
    // out by the query.
    EXPECT_FALSE(expected.contains(TPathEntry("CE", 2)));
    EXPECT_EQ(childrenInTree(body).first().first, "Documents");

    // The node data carries the link row.
    const QPersistentModelIndex detail = childNode(body, "Detailes", 1);
    ASSERT_TRUE(detail.isValid());
    // Taken while detail 1 has a single link under unit 2. The second link is inserted further
    // down, after which first() could return either row.
    const QStringList link = db().rows("SELECT id, id_parent, id_child, num FROM CE_Detailes_tree "
                                       "WHERE id_parent = 2 AND id_child = 1")
                                 .first();
    EXPECT_EQ(item(detail).IdTree, link[0].toInt());
    EXPECT_EQ(item(detail).IdParent, 2);
    EXPECT_EQ(item(detail).IdChild, 1);
    EXPECT_EQ(item(detail).Num, link[3].toInt());
    EXPECT_EQ(item(detail).TreeTableName, "CE_Detailes_tree");
    EXPECT_FALSE(hasExpander(detail));

    // Opened again, the children are read again.
    db().exec("INSERT INTO CE_Detailes_tree (id_parent, id_child, num) VALUES (2, 1, 3)");
    open(body);
    EXPECT_EQ(childrenInTree(body), childrenInDatabase(db(), 2, false));
    // Each comparison that matches adds 1. The link that was there and the one just inserted give
    // 2, so the rows are listed by link and not merged by item.
    int twice = 0;
    for (const TPathEntry &child : childrenInTree(body))
        twice += child == TPathEntry("Detailes", 1);
    EXPECT_EQ(twice, 2); // a detail linked twice shows twice
}

TEST_P(TFTavrelTest, AProductWithoutChildrenLosesItsExpander)
{
    // Inserted before the session starts so that the first root read finds it. It gets the highest
    // id and therefore stands in the last row, which is where the test looks for it.
    db().exec("INSERT INTO Izdelie (cipher, named) VALUES ('ВТР.900.000', 'Пустое изделие')");
    startSession();
    const QPersistentModelIndex empty = m_window->TreeModel()->index(m_window->TreeModel()->RootCount() - 1, 0);
    EXPECT_EQ(item(empty).Cipher, "ВТР.900.000");
    EXPECT_TRUE(hasExpander(empty));
    open(empty);
    EXPECT_EQ(childCount(empty), 0);
    EXPECT_FALSE(hasExpander(empty));
    EXPECT_FALSE(isExpanded(empty));
}

TEST_P(TFTavrelTest, CommandEnablingFollowsTheSelectedKind)
{
    startSession();
    const QPersistentModelIndex body = openPumpBody();
    const QPersistentModelIndex product = rootNode(1);
    // openDown takes its steps from the product downwards, the reverse of the order used in a
    // TPathList. This second branch is needed because the purchased item is looked up under unit
    // 15 of product 3.
    const QPersistentModelIndex collector = openDown({{"Izdelie", 3}, {"CE", 15}});

    // These commands need a node that can have children, so they are shared by the product and the
    // assembly unit. The helper below takes the set by value, which keeps parentSet unchanged when
    // one case adds its own update command: the unit ends up with these ten and UpdateCE, eleven
    // in all.
    const std::set<C> parentSet = {C::NewCE,       C::NewDetail,  C::NewStandartDetail, C::NewMaterial,
                                   C::NewShoping, C::NewDocuments, C::GetSpecification,  C::ExpandAll,
                                   C::ExportStructure, C::PackDrawingSet};
    auto with = [](std::set<C> set, std::initializer_list<C> more) {
        set.insert(more);
        return set;
    };
    // The enabled set must be complete for its node. The loop compares in both directions, so a
    // selection command missing from the set is expected to be off. For the detail that means
    // UpdateDetail is on and the other selection commands are off. A new selection command has to
    // be added to the cases where it applies.
    const struct
    {
        const char *name;
        QPersistentModelIndex node;
        std::set<C> enabled; // among the selection commands
        bool whereUsed;
    } cases[] = {
        {"detail", childNode(body, "Detailes", 1), {C::UpdateDetail}, true},
        {"product", product, with(parentSet, {C::UpdateIzdelie}), false}, // a product enters nothing
        {"assembly unit", body, with(parentSet, {C::UpdateCE}), true},
        {"documentation", childNode(body, "Documents", 5), {C::UpdateDocuments}, true},
        {"standard part", childNode(body, "Standartes", 15), {C::UpdateStandart}, true},
        {"material", childNode(body, "Materiales", 7), {C::UpdateMaterial}, true},
        {"purchased item", childNode(collector, "Shoping", 3), {C::UpdateShoping}, true},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(c.node.isValid()) << c.name;
        select(c.node);
        for (C command : SelectionCommands())
            EXPECT_EQ(m_window->Action(command)->isEnabled(), c.enabled.count(command) > 0)
                << c.name << ": " << CommandInfo(command).Name;
        EXPECT_EQ(m_window->Action(C::WhereUsed)->isEnabled(), c.whereUsed) << c.name;
        // A product has no parent: "Новое изделие" needs no selection.
        EXPECT_TRUE(m_window->Action(C::NewIzdelie)->isEnabled()) << c.name;
        EXPECT_FALSE(m_window->Action(C::NewProcurement)->isEnabled());
        EXPECT_TRUE(m_window->Action(C::DeleteFromTree)->isEnabled());
    }
    // No selection: every selection command is off, the session's stay on.
    m_window->Tree()->clearSelection();
    // Called directly so that the checks below see the state computed for an empty selection,
    // whether or not clearing it has already caused an update.
    m_window->UpdateCommandEnabling();
    for (C command : SelectionCommands())
        EXPECT_FALSE(m_window->Action(command)->isEnabled()) << CommandInfo(command).Name;
    for (C command : SessionCommands())
        EXPECT_TRUE(m_window->Action(command)->isEnabled()) << CommandInfo(command).Name;
}

TEST_P(TFTavrelTest, DeletingALinkFromTheTreeRemovesOnlyThatLinkRow)
{
    startSession();
    const QPersistentModelIndex body = openPumpBody();
    const QPersistentModelIndex detail = childNode(body, "Detailes", 4);
    ASSERT_TRUE(detail.isValid());
    // Read before the deletion, because the index becomes invalid once its row leaves the tree and
    // the link id could no longer be taken from it.
    const int linkId = item(detail).IdTree;
    const int linksBefore = db().intValue("SELECT COUNT(*) FROM CE_Detailes_tree");
    // Detail 4 is linked at least twice, which is what gives the test its force. Deleting by
    // id_child would take away every link of the detail, while deleting by link id lowers both
    // this count and the total by exactly one.
    const int linksOfDetail = db().intValue("SELECT COUNT(*) FROM CE_Detailes_tree WHERE id_child = 4");
    ASSERT_GE(linksOfDetail, 2); // it enters another unit too
    const QString shown = text(detail);
    select(detail);

    // Refused first: the question must name the node as it is shown, and the number of links must
    // not change. The question list is compared here, before the second attempt can add to it.
    m_answer = false;
    m_window->Execute(C::DeleteFromTree);
    EXPECT_EQ(m_questions, QStringList{"Удалить " + shown + " ?"});
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM CE_Detailes_tree"), linksBefore);

    m_answer = true;
    m_window->Execute(C::DeleteFromTree);
    waitForTree();
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM CE_Detailes_tree"), linksBefore - 1);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM CE_Detailes_tree WHERE id = " + QString::number(linkId)), 0);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM CE_Detailes_tree WHERE id_child = 4"), linksOfDetail - 1);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM Detailes WHERE id = 4"), 1);
    // The parent was read again: the detail is gone from it, the rest stays.
    EXPECT_EQ(childrenInTree(body), childrenInDatabase(db(), 2, false));
    EXPECT_FALSE(childNode(body, "Detailes", 4).isValid());
    EXPECT_FALSE(detail.isValid());
    EXPECT_TRUE(hasExpander(body));
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

TEST_P(TFTavrelTest, DeletingAProductFromTheTreeDeletesItWithItsLinks)
{
    db().exec("INSERT INTO Izdelie (cipher, named) VALUES ('ВТР.901.000', 'Снимаемое изделие')");
    const int id = db().intValue("SELECT MAX(id) FROM Izdelie");
    // The link to unit 1 gives the deletion something to clean up. Afterwards the product and its
    // link row must be gone, while unit 1, which belongs to the structure in its own right, must
    // remain.
    db().exec("INSERT INTO Izdelie_CE_tree (id_parent, id_child, num) VALUES (" + QString::number(id) + ", 1, 1)");
    startSession();
    const int roots = m_window->TreeModel()->RootCount();
    select(rootNode(id));
    m_window->Execute(C::DeleteFromTree);
    EXPECT_FALSE(rootNode(id).isValid());
    EXPECT_EQ(m_window->TreeModel()->RootCount(), roots - 1);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM Izdelie WHERE id = " + QString::number(id)), 0);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM Izdelie_CE_tree WHERE id_parent = " + QString::number(id)), 0);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM CE WHERE id = 1"), 1);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

TEST_P(TFTavrelTest, AProductInsertedElsewhereIsAddedAtTheEndOnce)
{
    startSession();
    const TStructureModel *model = m_window->TreeModel();
    const int roots = model->RootCount();
    // The record works through a connection of its own, as a card would, so the window learns of
    // the change from the announcement and not from its own command. Insert also fills in the id
    // that is read below.
    TIzdelieOne product(connectionString());
    product.cipher.SetValue("ВТР.400.000");
    product.named.SetValue("Насосная станция");
    product.Insert(); // announces 0x08C8 to the main window
    const int id = product.id.Value();
    waitForTree();
    ASSERT_EQ(model->RootCount(), roots + 1);
    // Rows count from zero, so the old number of roots is the row of the one added: with 3
    // products before, the new one is in row 3.
    const QModelIndex last = model->index(roots, 0);
    EXPECT_EQ(item(last).Id, id);
    EXPECT_EQ(text(last), "ВТР.400.000 Насосная станция");
    EXPECT_EQ(m_window->MaxProductId(), id);

    SendNotification(Msg::IzdelieInserted, id); // heard again: nothing new
    waitForTree();
    EXPECT_EQ(model->RootCount(), roots + 1);

    // An update renames the node; a deletion removes it.
    product.named.SetValue("Станция насосная");
    product.Update();
    waitForTree();
    EXPECT_EQ(text(rootNode(id)), "ВТР.400.000 Станция насосная");
    product.Delete();
    // There is no wait here. A product's node is already gone when Delete returns, unlike the node
    // of a detail, which stays until the tree has done its deferred work.
    EXPECT_FALSE(rootNode(id).isValid());
    EXPECT_EQ(model->RootCount(), roots);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

TEST_P(TFTavrelTest, ADeletedItemLeavesTheTreeAfterTheDeletionHasFinished)
{
    startSession();
    const QPersistentModelIndex body = openPumpBody();
    ASSERT_TRUE(childNode(body, "Detailes", 3).isValid());
    // Held across the deletion as a probe. A persistent index survives only if its row is kept, so
    // it would turn invalid if the whole level were thrown away and built again.
    const QPersistentModelIndex sibling = childNode(body, "Detailes", 1);
    ASSERT_TRUE(sibling.isValid());

    TDetailOne detail(connectionString());
    detail.id.SetValue(3);
    detail.Load();
    detail.Delete();
    // Deferred: the node is still there until the deletion has returned.
    EXPECT_TRUE(childNode(body, "Detailes", 3).isValid());
    waitForTree();
    EXPECT_FALSE(childNode(body, "Detailes", 3).isValid());
    EXPECT_EQ(childrenInTree(body), childrenInDatabase(db(), 2, false));
    EXPECT_TRUE(isExpanded(body));
    EXPECT_TRUE(sibling.isValid()); // the rest of the level stayed in place
}

TEST_P(TFTavrelTest, APathChangeOpensThePathAndSelectsItsLowestNode)
{
    startSession();
    // Runs from unit 3 up to product 1 and ends with a named parameter, which is not a node and
    // must not disturb the search. The notification is given the address of this list, so the list
    // has to stay alive until the message has been handled.
    const TPathList path = {{"CE", 3}, {"CE", 2}, {"CE", 1}, {"Izdelie", 1}, NamedParam("id_item", 5)};
    SendNotification(Msg::PathChanged, PointerParam(&path));
    waitForTree();
    const QPersistentModelIndex product = rootNode(1);
    ASSERT_TRUE(isExpanded(product));
    const QPersistentModelIndex seal = childNode(childNode(childNode(product, "CE", 1), "CE", 2), "CE", 3);
    ASSERT_TRUE(seal.isValid());
    EXPECT_TRUE(isExpanded(seal));
    EXPECT_EQ(selectedNode(), seal);

    // The lowest node shown open already is read again: a new child appears.
    db().exec("INSERT INTO CE_Detailes_tree (id_parent, id_child, num) VALUES (3, 40, 1)");
    SendNotification(Msg::PathChanged, PointerParam(&path));
    waitForTree();
    EXPECT_TRUE(childNode(seal, "Detailes", 40).isValid());

    // 0 and unknown products change nothing.
    m_window->Tree()->collapseAll();
    SendNotification(Msg::PathChanged, 0);
    const TPathList unknown = {{"Izdelie", 999}};
    SendNotification(Msg::PathChanged, PointerParam(&unknown));
    waitForTree();
    EXPECT_FALSE(isExpanded(product));
}

TEST_P(TFTavrelTest, ADatabaseErrorIsShownAndLeavesTheTreeAsItWas)
{
    startSession();
    const int roots = m_window->TreeModel()->RootCount();
    // Renaming the table makes the root query fail while the connection stays good, so the failure
    // arises during the read itself. The name is restored before the next part, whose error must
    // come from the connection alone.
    db().exec("ALTER TABLE Izdelie RENAME TO Izdelie_gone");
    EXPECT_TRUE(m_window->ReloadRootLevel()); // started; the error comes from the worker
    waitForRootLevel();
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors[0].contains("Izdelie", Qt::CaseInsensitive)) << m_errors[0].toStdString();
    EXPECT_EQ(m_window->TreeModel()->RootCount(), roots);
    db().exec("ALTER TABLE Izdelie_gone RENAME TO Izdelie");

    // A database that cannot be reached: no session, the read does not start.
    m_window->SetLogonChoice({"Tavrel No Such Source", userId(), ""});
    EXPECT_FALSE(m_window->SessionConnect());
    EXPECT_EQ(m_warnings.size(), 1);
    // The failed logon has reported a warning. Emptying the list of errors here makes the count of
    // one below belong to the reload alone. That reload must return false and leave nothing
    // pending, since no read was started that could ever finish.
    m_errors.clear();
    EXPECT_FALSE(m_window->ReloadRootLevel());
    EXPECT_EQ(m_errors.size(), 1);
    EXPECT_FALSE(m_window->RootLevelPending());
}

TEST_P(TFTavrelTest, AReadOfTheTreeWhileTheRootLevelIsReadComesAfterIt)
{
    startSession();
    const int roots = m_window->TreeModel()->RootCount();
    int reads = 0;
    int rootsWhenRead = -1;
    // Notes how many roots there are at the moment the level is announced, before the waiting
    // notification has necessarily been served. The final count alone would not show this.
    QObject::connect(m_window.get(), &TFTavrel::RootLevelRead, [&] {
        ++reads;
        rootsWhenRead = m_window->TreeModel()->RootCount();
    });
    ASSERT_TRUE(m_window->ReloadRootLevel());
    // A notification that reads: its rows are put in after the root level.
    db().exec("INSERT INTO Izdelie (cipher, named) VALUES ('ВТР.902.000', 'Ещё изделие')");
    SendNotification(Msg::IzdelieInserted, db().intValue("SELECT MAX(id) FROM Izdelie"));
    EXPECT_TRUE(m_window->RootLevelPending()); // nothing waited for the read
    waitForTree();
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(m_window->RootLevelPending());
    EXPECT_EQ(m_window->TreeModel()->RootCount(), roots + 1);
    // The read may have run before or after the insert, so both roots and roots + 1 are correct
    // here. A count of roots + 2 would mean that the product was put in twice.
    EXPECT_LE(rootsWhenRead, roots + 1);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

// What the user does to nodes while the root level is read again (a reload
// on a slow server): the new level comes after, and what was open and
// selected is found again in it by its path, read afresh.
TEST_P(TFTavrelTest, NodesUsedWhileTheRootLevelIsReadAreFoundAgainInTheNewLevel)
{
    startSession();

    // Opening a product, and a unit inside it.
    ASSERT_TRUE(m_window->ReloadRootLevel());
    // Opening a node cannot be put off like a notification, since the user expects the children at
    // once. The pending level is therefore finished inside the call, which the next check confirms
    // without any wait.
    open(rootNode(1));
    EXPECT_FALSE(m_window->RootLevelPending());
    ASSERT_TRUE(rootNode(1).isValid());
    EXPECT_TRUE(isExpanded(rootNode(1)));
    EXPECT_EQ(childrenInTree(rootNode(1)), childrenInDatabase(db(), 1, true));
    QPersistentModelIndex unit = childNode(openDown({{"Izdelie", 1}}), "CE", 1);
    ASSERT_TRUE(unit.isValid());
    ASSERT_TRUE(m_window->ReloadRootLevel());
    open(unit);
    // Looked up afresh, because the reload may have replaced the row that the earlier index
    // pointed to. The same is done with body further down: after a reload a node is found by its
    // path and not by an old index.
    unit = childNode(rootNode(1), "CE", 1);
    ASSERT_TRUE(unit.isValid());
    EXPECT_TRUE(isExpanded(unit));
    EXPECT_EQ(childrenInTree(unit), childrenInDatabase(db(), 1, false));

    // A path change.
    ASSERT_TRUE(m_window->ReloadRootLevel());
    const TPathList path = {{"CE", 2}, {"CE", 1}, {"Izdelie", 1}};
    SendNotification(Msg::PathChanged, PointerParam(&path));
    waitForTree();
    QPersistentModelIndex body = findNode(path);
    ASSERT_TRUE(body.isValid());
    EXPECT_TRUE(isExpanded(body));
    EXPECT_EQ(selectedNode(), body);

    // Deleting a link row of the selected node.
    const QPersistentModelIndex detail = childNode(body, "Detailes", 4);
    ASSERT_TRUE(detail.isValid());
    // The link id is kept as a plain number before the reload begins. The check can then tell that
    // precisely the link selected at that time was deleted, even though the tree was being
    // replaced meanwhile.
    const int linkId = item(detail).IdTree;
    select(detail);
    ASSERT_TRUE(m_window->ReloadRootLevel());
    m_window->Execute(C::DeleteFromTree);
    waitForTree();
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM CE_Detailes_tree WHERE id = " + QString::number(linkId)), 0);
    body = findNode(path);
    ASSERT_TRUE(body.isValid());
    EXPECT_EQ(childrenInTree(body), childrenInDatabase(db(), 2, false));

    // A drop into a unit.
    TIzd item;
    item.Id = 40;
    item.TableName = "Detailes";
    item.Cipher = "ВТР.320.002";
    item.Named = "Косынка";
    // MakeItemDrag returns a bare pointer that the caller must free, and the drop only borrows it.
    // The data therefore has to outlive the call to Drop.
    std::unique_ptr<QMimeData> data(MakeItemDrag(item));
    // Replaces the quantity dialog, which would otherwise wait for a user. The replacement is set
    // through a free function and not on the window, so it is taken back after the drop to keep it
    // from reaching other tests.
    SetQuantityDialog([](const TQuantityRequest &, QWidget *) { return std::optional(TQuantityAnswer{"", "", "2"}); });
    select(body);
    ASSERT_TRUE(m_window->ReloadRootLevel());
    m_window->Drop(body, data.get());
    SetQuantityDialog({});
    waitForTree();
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM CE_Detailes_tree WHERE id_parent = 2 AND id_child = 40"), 1);
    EXPECT_TRUE(childNode(findNode(path), "Detailes", 40).isValid());
    EXPECT_EQ(selectedNode(), findNode(path));
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

// A deleted item shown under an open unit and under an open unit inside it,
// read before the inner unit (documentation is read first): reading the
// outer unit again frees the inner one, which must not be used afterwards.
TEST_P(TFTavrelTest, ADeletedItemShownAtTwoNestedLevelsLeavesBoth)
{
    // The document is linked to unit 1 and to unit 2, which lies inside unit 1, before the session
    // starts. Both levels then show it as soon as openPumpBody has opened them.
    const int document = db().intValue("SELECT MAX(id) FROM Documents");
    db().exec(QStringLiteral("INSERT INTO CE_Documents_tree (id_parent, id_child, num) VALUES (1, %1, 1)").arg(document));
    db().exec(QStringLiteral("INSERT INTO CE_Documents_tree (id_parent, id_child, num) VALUES (2, %1, 1)").arg(document));
    startSession();
    const QPersistentModelIndex body = openPumpBody();
    const QPersistentModelIndex unit = body.parent();
    ASSERT_TRUE(childNode(unit, "Documents", document).isValid());
    ASSERT_TRUE(childNode(body, "Documents", document).isValid());

    TDocumentsOne record(connectionString());
    record.id.SetValue(document);
    record.Load();
    record.Delete();
    waitForTree();
    ASSERT_TRUE(unit.isValid());
    EXPECT_TRUE(isExpanded(unit));
    EXPECT_FALSE(childNode(unit, "Documents", document).isValid());
    EXPECT_EQ(childrenInTree(unit), childrenInDatabase(db(), 1, false));
    // The inner unit stayed where it was, open, without the item.
    ASSERT_TRUE(body.isValid());
    EXPECT_TRUE(isExpanded(body));
    EXPECT_FALSE(childNode(body, "Documents", document).isValid());
    EXPECT_EQ(childrenInTree(body), childrenInDatabase(db(), 2, false));
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

// The asynchronous root read may or may not have seen a product inserted
// meanwhile; either way it is shown once. Many rounds, the insert early and
// late against the read.
TEST_P(TFTavrelTest, AProductInsertedWhileTheRootLevelIsReadIsShownOnce)
{
    startSession();
    for (int round = 0; round < 30; ++round) {
        ASSERT_TRUE(m_window->ReloadRootLevel());
        // The pause runs through 0, 500, 1000, 1500, 2000 and 2500 microseconds, five rounds for
        // each. Short pauses tend to place the insert before the worker's query and long ones
        // after it, so that both orders get a chance.
        QThread::usleep(500 * (round % 6));
        // The round number is padded to two digits and fills both places: round 7 gives the cipher
        // ВТР.907.000 and the name "Изделие 07". Ciphers therefore do not repeat between rounds.
        db().exec(QStringLiteral("INSERT INTO Izdelie (cipher, named) VALUES ('ВТР.9%1.000', 'Изделие %1')")
                      .arg(round, 2, 10, QLatin1Char('0')));
        SendNotification(Msg::IzdelieInserted, db().intValue("SELECT MAX(id) FROM Izdelie"));
        waitForTree();
        QList<int> shown;
        for (int i = 0; i < m_window->TreeModel()->RootCount(); ++i)
            shown.append(item(m_window->TreeModel()->index(i, 0)).Id);
        // Sorted because the order of the nodes is not the point here. Lists are compared and not
        // sets, so a product shown twice makes them differ just as a missing one does.
        std::sort(shown.begin(), shown.end());
        QList<int> stored;
        for (const QStringList &row : db().rows("SELECT id FROM Izdelie ORDER BY id"))
            stored.append(row[0].toInt());
        ASSERT_EQ(shown, stored) << "round " << round;
    }
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

// Records how the main window opened a window.
class TOpenedForm : public TRForm
{
public:
    // The alias, parameters and node are read in the constructor, so this also requires the opener
    // to have them ready before the window is built. Missing parameters are stored as {"(none)",
    // -1}, which keeps "no list given" apart from an empty list.
    explicit TOpenedForm(QWidget *parent = nullptr) : TRForm(parent)
    {
        lastAlias = Alias();
        lastParams = Params() ? *Params() : TFormParams{{"(none)", -1}};
        lastNode = NodeValue() ? std::optional<TIzdNode>(NodeValue()->Item) : std::nullopt;
        lastPath = NodeValue() ? NodeValue()->Path : TPathList();
    }
    static TShowDecision ShowMode(const TResultCallback &) { return {true, smNothing}; }
    // Static, so the values can still be read when the window is gone. They are shared by every
    // window of this class and the ones derived from it: each opening overwrites them, and a test
    // must check them before it opens the next window.
    static inline QString lastAlias;
    static inline TFormParams lastParams;
    static inline std::optional<TIzdNode> lastNode;
    static inline TPathList lastPath;
};

// Hides the base class's ShowMode with one that answers smCreated. The function is static and not
// virtual, so the answer depends on which class is registered.
class TCreatedForm : public TOpenedForm
{
public:
    using TOpenedForm::TOpenedForm;
    static TShowDecision ShowMode(const TResultCallback &) { return {true, smCreated}; }
};

TEST_P(TFTavrelTest, CommandsOpenTheirWindowsWithPathsAndNodes)
{
    // One class serves five aliases, separated by semicolons, and lastAlias tells which of them
    // was asked for. The registration is not tied to the window under test, so it is cleared at
    // the end.
    RegisterTavrelForm<TCreatedForm>("Новая деталь;Изменить деталь;Изменить изделие;Спецификация;Новое изделие");
    startSession();
    const QPersistentModelIndex detail = childNode(openPumpBody(), "Detailes", 2);
    ASSERT_TRUE(detail.isValid());
    const QPersistentModelIndex product = rootNode(1);
    const QPersistentModelIndex unit = childNode(product, "CE", 1);

    select(unit);
    m_window->Execute(C::NewDetail);
    EXPECT_EQ(TOpenedForm::lastAlias, "Новая деталь");
    // For a new item the selected unit is the parent. The parameters are its path up to the
    // product, and the node handed over is the selected one itself.
    EXPECT_EQ(TOpenedForm::lastParams, (TFormParams{{"CE", 1}, {"Izdelie", 1}}));
    ASSERT_TRUE(TOpenedForm::lastNode);
    EXPECT_EQ(TOpenedForm::lastNode->Id, 1);
    EXPECT_EQ(TOpenedForm::lastNode->TableName, "CE");
    EXPECT_EQ(TOpenedForm::lastPath, (TPathList{{"CE", 1}, {"Izdelie", 1}}));

    select(detail);
    m_window->Execute(C::UpdateDetail);
    EXPECT_EQ(TOpenedForm::lastAlias, "Изменить деталь");
    // For an update the parameters start with the selected detail and go up to the product,
    // followed by its id and the id of its link row. The node and the path handed over are those
    // of the parent, one level higher, so the two must not be confused.
    EXPECT_EQ(TOpenedForm::lastParams,
              (TFormParams{{"Detailes", 2}, {"CE", 2}, {"CE", 1}, {"Izdelie", 1}, NamedParam("id_item", 2),
                           NamedParam("id_tree", item(detail).IdTree)}));
    ASSERT_TRUE(TOpenedForm::lastNode);
    EXPECT_EQ(TOpenedForm::lastNode->Id, 2); // the parent unit
    EXPECT_EQ(TOpenedForm::lastNode->TableName, "CE");
    EXPECT_EQ(TOpenedForm::lastPath, (TPathList{{"CE", 2}, {"CE", 1}, {"Izdelie", 1}}));

    select(product);
    m_window->Execute(C::UpdateIzdelie);
    EXPECT_EQ(TOpenedForm::lastAlias, "Изменить изделие");
    // A product is identified by its id alone. It has no parent and no link row, so neither a path
    // nor id_tree is passed.
    EXPECT_EQ(TOpenedForm::lastParams, (TFormParams{NamedParam("id_item", 1)}));
    m_window->Execute(C::GetSpecification);
    EXPECT_EQ(TOpenedForm::lastAlias, "Спецификация");
    EXPECT_EQ(TOpenedForm::lastNode->Id, 1);
    m_window->Execute(C::NewIzdelie);
    EXPECT_EQ(TOpenedForm::lastAlias, "Новое изделие");
    EXPECT_EQ(TOpenedForm::lastParams, (TFormParams{{"(none)", -1}}));

    // A window's node is a value of its own: it stays whole when the tree is
    // rebuilt, and its path finds the place again.
    select(detail);
    m_window->Execute(C::UpdateDetail);
    ASSERT_TRUE(m_window->ReloadRootLevel());
    waitForTree();
    ASSERT_TRUE(TOpenedForm::lastNode);
    EXPECT_EQ(TOpenedForm::lastNode->Id, 2);
    EXPECT_TRUE(findNode(TOpenedForm::lastPath).isValid());
    static_assert(!std::is_pointer_v<std::remove_cvref_t<decltype(std::declval<const TRForm &>().NodeValue())>>,
                  "a window holds a value of its node, never a pointer into the tree");

    // Aliases no window has registered yet open nothing and say so.
    m_window->Execute(C::ListOfList);
    m_window->Execute(C::Administrator);
    EXPECT_EQ(m_messages, (QStringList{"unknown Список списков", "unknown Администратор"}));
    ClearTavrelForms();
}

TEST_P(TFTavrelTest, DroppingAnItemAsksForTheQuantityAndLinksItOnce)
{
    startSession();
    const QPersistentModelIndex product = openDown({{"Izdelie", 1}});
    const QPersistentModelIndex body = childNode(openDown({{"Izdelie", 1}, {"CE", 1}}), "CE", 2);
    const QPersistentModelIndex detail = childNode(product, "Detailes", 43);
    ASSERT_TRUE(detail.isValid());

    // The row of the list of lists for detail 40, as the database holds it.
    const QStringList row = db().rows("SELECT cipher, named, format FROM Detailes WHERE id = 40").value(0);
    ASSERT_EQ(row.size(), 3);
    TIzd item;
    item.Id = 40;
    item.TableName = "Detailes";
    item.Cipher = row[0];
    item.Named = row[1];
    item.Format = row[2];
    std::unique_ptr<QMimeData> data(MakeItemDrag(item));
    // Carries plain text only, even though the text looks like a cipher. The drop must be judged
    // by the format of the data and not by what the text says.
    QMimeData other;
    other.setText("ВТР.320.002");
    EXPECT_TRUE(m_window->AcceptsDrop(body, data.get()));
    EXPECT_TRUE(m_window->AcceptsDrop(product, data.get()));
    EXPECT_FALSE(m_window->AcceptsDrop(detail, data.get()));
    EXPECT_FALSE(m_window->AcceptsDrop(body, &other));

    // Each call of the dialog is recorded, so the size of this list tells whether a drop asked
    // anything: it stays at 1 for a repeated link and at 2 for an item that does not exist.
    QList<TQuantityRequest> requests;
    SetQuantityDialog([&](const TQuantityRequest &request, QWidget *) -> std::optional<TQuantityAnswer> {
        requests.append(request);
        return TQuantityAnswer{"B2", "7", "3"};
    });
    select(body);
    m_window->Drop(body, data.get());
    waitForTree();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].ItemKind, "детали");
    EXPECT_EQ(requests[0].ItemText, row[0] + ' ' + row[1]);
    EXPECT_EQ(requests[0].ParentKind, "в сборочную единицу");
    EXPECT_EQ(requests[0].ParentText, text(body));
    EXPECT_EQ(requests[0].Format, row[2]);
    const QList<QStringList> rows =
        db().rows("SELECT num, zone, position FROM CE_Detailes_tree WHERE id_parent = 2 AND id_child = 40");
    ASSERT_EQ(rows.size(), 1);
    // The dialog answers in the order zone, position, quantity, while the query selects num first.
    // The answer {"B2", "7", "3"} must therefore come back as 3, B2, 7.
    EXPECT_EQ(rows[0], (QStringList{"3", "B2", "7"}));
    EXPECT_TRUE(isExpanded(body));
    EXPECT_TRUE(childNode(body, "Detailes", 40).isValid());

    // Dropped again: the link exists, nothing is asked or written.
    m_window->Drop(body, data.get());
    EXPECT_EQ(requests.size(), 1);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM CE_Detailes_tree WHERE id_parent = 2 AND id_child = 40"), 1);

    // The drag data only names the item: what is shown and linked is the
    // item the database holds.
    const QStringList stored = db().rows("SELECT cipher, named, format FROM Detailes WHERE id = 41").value(0);
    ASSERT_EQ(stored.size(), 3);
    // Makes sure the link is not there yet. With an existing link the drop would end before
    // asking, and the request compared below would never be made.
    ASSERT_EQ(db().intValue("SELECT COUNT(*) FROM CE_Detailes_tree WHERE id_parent = 2 AND id_child = 41"), 0);
    // Keeps the table name and gives a real id, but every text is wrong. If any of them turned up
    // in the request, the drop would be trusting the drag data instead of reading the item.
    TIzd forged = item;
    forged.Id = 41;
    forged.Cipher = "ПОДДЕЛКА";
    forged.Named = "Чужое имя";
    forged.Format = "Z9";
    data.reset(MakeItemDrag(forged));
    m_window->Drop(body, data.get());
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].ItemText, stored[0] + ' ' + stored[1]);
    EXPECT_EQ(requests[1].Format, stored[2]);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM CE_Detailes_tree WHERE id_parent = 2 AND id_child = 41"), 1);

    // An item that is not there (gone, or a forged id) is refused with a
    // message; nothing is asked or written.
    forged.Id = 99999;
    data.reset(MakeItemDrag(forged));
    const int links = db().intValue("SELECT COUNT(*) FROM CE_Detailes_tree");
    m_window->Drop(body, data.get());
    EXPECT_EQ(requests.size(), 2);
    EXPECT_EQ(db().intValue("SELECT COUNT(*) FROM CE_Detailes_tree"), links);
    EXPECT_EQ(m_messages, QStringList{App::DroppedItemGoneText(99999)});
    SetQuantityDialog({});
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

TEST_P(TFTavrelTest, TheWindowAndTheTreeWidthAreRememberedForTheNextStart)
{
    startSession();
    EXPECT_EQ(m_window->CountPanel()->text(),
              App::ProductCountText(db().intValue("SELECT COUNT(*) FROM Izdelie")));
    m_window->resize(900, 640);
    m_window->Splitter()->setSizes({250, 650});
    QCoreApplication::processEvents();
    // The splitter may adjust the sizes it is asked for to fit the window, so the width actually
    // reached is read back after the layout has settled. That is the figure the next window must
    // restore, not 250.
    const int treeWidth = m_window->Splitter()->sizes().value(0);
    ASSERT_TRUE(m_window->close());

    TFTavrel next;
    // Stopped so that the second window does not begin a session of its own. Only the restoring of
    // its size and splitter is being tested.
    next.StartupTimer()->stop();
    EXPECT_TRUE(next.RestoreSavedGeometry());
    next.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(next.size(), QSize(900, 640));
    EXPECT_EQ(next.Splitter()->sizes().value(0), treeWidth);
}

// Every entry of the menus has an accelerator of its own within its menu,
// and F10 opens the menu bar.
TEST_P(TFTavrelTest, MenusHaveAcceleratorsAndF10OpensTheMenuBar)
{
    // Held in a std::function because the lambda has to call itself for submenus. The set of
    // letters is local to each call, so one letter may serve in different menus but not twice in
    // the same one. In a text such as "&Папка" the mark is at 0 and the letter is "п"; a mark at
    // the very end has no letter after it and fails.
    std::function<void(const QList<QAction *> &, const QString &)> check = [&](const QList<QAction *> &actions,
                                                                               const QString &menu) {
        QSet<QChar> letters;
        for (const QAction *action : actions) {
            if (action->isSeparator())
                continue;
            const QString text = action->text();
            const qsizetype mark = text.indexOf('&');
            ASSERT_TRUE(mark >= 0 && mark + 1 < text.size()) << menu.toStdString() << ": " << text.toStdString();
            const QChar letter = text.at(mark + 1).toLower();
            EXPECT_FALSE(letters.contains(letter)) << menu.toStdString() << ": " << text.toStdString();
            letters.insert(letter);
            if (action->menu())
                check(action->menu()->actions(), text);
        }
    };
    check(m_window->menuBar()->actions(), "menu bar");
    check(m_window->TreeMenu()->actions(), "tree menu");

    m_window->activateWindow();
    // Key presses act on the menu bar only in an active window, and activation may take a moment
    // on the platform. The check that no menu is active beforehand shows that F10 made the
    // difference.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    EXPECT_EQ(m_window->menuBar()->activeAction(), nullptr);
    QTest::keyClick(m_window.get(), Qt::Key_F10);
    EXPECT_EQ(m_window->menuBar()->activeAction(), m_window->menuBar()->actions().value(0));
}

// "Открыть папку" opens the home folder through the desktop, and says so
// when the desktop has no program for it.
TEST_P(TFTavrelTest, OpeningTheFolderWithoutALauncherSaysSo)
{
    QList<QUrl> opened;
    bool launcher = true;
    // Stands in for the desktop, so no real program is started. The launcher flag is captured by
    // reference, and changing it later switches the same function from success to failure. No
    // session is started here, so the command must work without one.
    m_window->OpenUrl = [&](const QUrl &url) {
        opened.append(url);
        return launcher;
    };
    EXPECT_EQ(m_window->Action(C::LaunchExplorer)->text().remove('&'), "Открыть папку");
    m_window->Execute(C::LaunchExplorer);
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QDir::homePath())});
    EXPECT_TRUE(m_warnings.isEmpty());
    launcher = false;
    m_window->Execute(C::LaunchExplorer);
    EXPECT_EQ(m_warnings, QStringList{App::FolderNotShownText(QDir::toNativeSeparators(QDir::homePath()))});
}

TEST_P(TFTavrelTest, ClosingAsksAndOnlyYesCloses)
{
    // The refusal comes first because the window must still be there for the second attempt. The
    // question is compared in between, while only one has been asked.
    m_answer = false;
    EXPECT_FALSE(m_window->close());
    EXPECT_EQ(m_questions, QStringList{"Вы все сделали и хотите выйти из программы ?"});
    m_answer = true;
    EXPECT_TRUE(m_window->close());
}

TEST_P(TFTavrelTest, NotificationsReachTheChildWindows)
{
    class TListener : public TRForm
    {
    public:
        using TRForm::TRForm;
        QList<quint32> heard;
        // Takes only the program's own messages. AsMessage gives null for other events, which must
        // go on to TRForm, or the window would no longer paint or react.
        bool event(QEvent *event) override
        {
            if (const TMessageEvent *message = AsMessage(event)) {
                heard.append(message->Msg());
                return true;
            }
            return TRForm::event(event);
        }
    };
    startSession();
    auto *listener = new TListener;
    m_window->ChildArea()->addSubWindow(listener)->show();
    SendNotification(Msg::DetailesUpdated, 5);
    // Checked straight after sending, without running the event loop, so delivery has to be
    // complete when SendNotification returns. Comparing the whole list also rules out a message
    // that arrives twice.
    EXPECT_EQ(listener->heard, QList<quint32>{Msg::DetailesUpdated});
}

TEST_P(TFTavrelTest, OpenNodesShowTheirWholeTexts)
{
    startSession();
    select(openPumpBody());
    const QPersistentModelIndex product = rootNode(1);
    QCoreApplication::processEvents();
    TStructureTree *tree = m_window->Tree();
    const QFontMetrics metrics(tree->font());
    // A queue of nodes still to be checked: each one taken from the front adds its children at the
    // back, so the walk covers the product and everything read below it, level by level.
    QList<QModelIndex> pending = {product};
    while (!pending.isEmpty()) {
        const QModelIndex node = pending.takeFirst();
        // This rectangle is relative to the visible part of the tree, so the scroll position is
        // added to get the place within the column. With a left edge of 40, a scroll of 10, an
        // icon 16 wide and a text of 100, the column must be at least 166 wide.
        const QRect rect = tree->visualRect(node);
        // The column is as wide as its longest text: the rest scrolls into view.
        EXPECT_GE(tree->columnWidth(0), rect.left() + tree->horizontalScrollBar()->value() + Icons::NodeIconSize().width()
                                            + metrics.horizontalAdvance(text(node)))
            << text(node).toStdString();
        for (int i = 0; i < childCount(node); ++i)
            pending.append(m_window->TreeModel()->index(i, 0, node));
    }
    // TAVREL_SCREENSHOT_DIR: where to leave a picture of the window to look at.
    const QString folder = qEnvironmentVariable("TAVREL_SCREENSHOT_DIR");
    // Without the variable the folder is empty and nothing is written, so an ordinary run leaves
    // no files. The backend's name in the file name keeps runs on different databases from
    // overwriting each other's picture.
    if (!folder.isEmpty()) {
        EXPECT_TRUE(m_window->grab().save(folder + "/tavrel-tree-" + backendName() + ".png"));
    }
}

// A TEST_P body runs only when its suite is instantiated with parameters, so the tests above
// depend on this line.
TAVREL_DB_TEST_SUITE(TFTavrelTest);

} // namespace
