// The main window's tree panel on both backends: the search (Ctrl+F) goes
// through every place of what it finds under the products in tree order,
// across shared units; expand all reads each unit once and shows every
// level; the kind filter shows only assembly units, or only purchased items
// with their paths; "Показать в дереве" opens an item's first place and
// offers the others.

#include "mainwindowfixture.h"
#include "structureplaces.h"

#include "app/commands.h"
#include "app/structuremodel.h"
#include "app/structurereader.h"
#include "app/structuretree.h"
#include "app/treepanel.h"
#include "app/windowregistry.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using C = TTavrelCommand;

class TreePanelTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Unit 2 (the pump body) a second time, straight under product 2.
        db().exec("INSERT INTO Izdelie_CE_tree (id_parent, id_child, num) VALUES (2, 2, 1)");
        startSession();
    }
    TTreePanel *panel() const { return m_window->TreePanel(); }
    QList<TIzdNode> products() const
    {
        QList<TIzdNode> out;
        for (int row = 0; row < m_window->TreeModel()->rowCount(); ++row)
            out.append(item(m_window->TreeModel()->index(row, 0)));
        return out;
    }
    // The places whose item matches, in tree order.
    QList<TPathList> placesOf(const std::function<bool(const TIzd &)> &match)
    {
        QList<TPathList> found;
        for (const TPathList &place : EveryPlace(db(), products())) {
            const QStringList row = db().rows("SELECT cipher, named FROM " + place.first().first + " WHERE id = "
                                              + QString::number(place.first().second))
                                        .first();
            TIzd item;
            item.TableName = place.first().first;
            item.Id = place.first().second;
            item.Cipher = row[0];
            item.Named = row[1];
            if (match(item))
                found.append(place);
        }
        return found;
    }
    TPathList selectedPath() const { return m_window->TreeModel()->PathOf(selectedNode()); }
    qint64 queries() const { return m_window->TreeModel()->Reader()->QueriesSent(); }
    // TAVREL_SCREENSHOT_DIR: where to leave a picture of the window to look at.
    void screenshot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("TAVREL_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            QCoreApplication::processEvents();
            EXPECT_TRUE(m_window->grab().save(folder + '/' + name + '-' + backendName() + ".png"));
        }
    }
};

TEST_P(TreePanelTest, TheSearchGoesThroughEveryPlaceInTreeOrderAcrossSharedUnits)
{
    const QString cipher = db().value("SELECT cipher FROM Detailes WHERE id = 4");
    const QString text = cipher.toLower();
    const QList<TPathList> expected =
        placesOf([&](const TIzd &item) { return item.Cipher.contains(text, Qt::CaseInsensitive); });
    ASSERT_GE(expected.size(), 3) << "shared: a place under each holder of the body";

    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(panel()->SearchBar()->isVisible());
    EXPECT_TRUE(panel()->SearchBox()->hasFocus());
    panel()->SearchBox()->setText(text); // typed (QTest types Latin letters only)
    QTest::keyClick(panel()->SearchBox(), Qt::Key_Return);
    waitForTree();
    for (qsizetype k = 0; k < expected.size(); ++k) {
        if (k > 0) {
            panel()->FindNext(true);
            waitForTree();
        }
        EXPECT_EQ(selectedPath(), expected[k]) << k;
        EXPECT_EQ(panel()->SearchCountText(), QStringLiteral("%1 из %2").arg(k + 1).arg(expected.size()));
        if (k == 2)
            screenshot("tavrel-tree-search");
    }
    // Round the end to the beginning, and back.
    panel()->FindNext(true);
    waitForTree();
    EXPECT_EQ(selectedPath(), expected.first());
    panel()->FindNext(false);
    waitForTree();
    EXPECT_EQ(selectedPath(), expected.last());
    // From a node the user selected: the next place after it.
    select(rootNode(2));
    panel()->FindNext(true);
    waitForTree();
    const qsizetype firstUnder2 = std::find_if(expected.cbegin(), expected.cend(),
                                               [](const TPathList &place) { return place.last() == TPathEntry("Izdelie", 2); })
                                  - expected.cbegin();
    ASSERT_LT(firstUnder2, expected.size());
    EXPECT_EQ(selectedPath(), expected[firstUnder2]);

    // Nothing there.
    panel()->SearchBox()->setText("НЕТ ТАКОГО ШИФРА");
    panel()->FindNext(true);
    waitForTree();
    EXPECT_EQ(panel()->SearchCountText(), "Не найдено");
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

// Expanding all below a product whose unit is shared reads each unit once
// and shows every level open; "Свернуть всё" closes it again, and "*" on
// the keyboard expands as the command does.
TEST_P(TreePanelTest, ExpandAllShowsEveryLevelReadingEachUnitOnce)
{
    QSet<TPathEntry> units;
    const QList<TPathList> places = EveryPlace(db(), {item(rootNode(2))}, &units);
    select(rootNode(2));
    ASSERT_TRUE(m_window->Action(C::ExpandAll)->isEnabled());
    const qint64 before = queries();
    m_window->Execute(C::ExpandAll);
    EXPECT_TRUE(panel()->Progress()->isVisible());
    // A picture once a level is in, while the rest is read.
    (void)QTest::qWaitFor([&] { return panel()->Progress()->value() > 0 || !panel()->Progress()->isVisible(); }, 5000);
    screenshot("tavrel-tree-expand-all");
    waitForTree();
    EXPECT_FALSE(panel()->Progress()->isVisible());
    EXPECT_EQ(queries() - before, 6 * units.size()) << "each unit read once";
    // Every place is shown, inside open nodes.
    for (const TPathList &place : places) {
        const QModelIndex node = m_window->TreeModel()->Find(place);
        ASSERT_TRUE(node.isValid());
        for (QModelIndex above = node.parent(); above.isValid(); above = above.parent())
            EXPECT_TRUE(isExpanded(above));
    }
    EXPECT_TRUE(isExpanded(rootNode(2)));

    m_window->Execute(C::CollapseAll);
    EXPECT_FALSE(isExpanded(rootNode(2)));
    EXPECT_EQ(childCount(rootNode(2)), 0) << "closed, the rows go; the next opening reads them afresh";

    m_window->Tree()->setFocus();
    QTest::keyClick(m_window->Tree(), Qt::Key_Asterisk);
    waitForTree();
    EXPECT_EQ(m_window->TreeModel()->Find(places.last()).isValid(), true);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

TEST_P(TreePanelTest, TheKindFilterShowsOnlyUnitsOrPurchasedItemsWithTheirPaths)
{
    const QPersistentModelIndex collector = openDown({{"Izdelie", 3}, {"CE", 15}});
    openPumpBody();
    ASSERT_TRUE(collector.isValid());
    const QList<TPathList> withShoping =
        placesOf([](const TIzd &item) { return item.TableName == "Shoping"; });
    ASSERT_FALSE(withShoping.isEmpty());
    // The units that hold a purchased item somewhere below.
    QSet<TPathEntry> holders;
    for (const TPathList &place : withShoping)
        for (qsizetype i = 1; i < place.size(); ++i)
            holders.insert(place[i]);
    const auto shown = [&](const QModelIndex &node) { return !m_window->Tree()->isRowHidden(node.row(), node.parent()); };
    const auto everyLoaded = [&](const std::function<void(const QModelIndex &)> &check) {
        for (const QModelIndex &parent : m_window->TreeModel()->Loaded())
            for (int row = 0; row < childCount(parent); ++row)
                check(m_window->TreeModel()->index(row, 0, parent));
    };

    m_window->Execute(C::ShowUnitsOnly);
    EXPECT_TRUE(m_window->Action(C::ShowUnitsOnly)->isChecked());
    everyLoaded([&](const QModelIndex &node) { EXPECT_EQ(shown(node), item(node).TableName == "CE") << text(node).toStdString(); });
    screenshot("tavrel-tree-units-only");

    m_window->Execute(C::ShowShopingOnly);
    waitForTree();
    EXPECT_FALSE(m_window->Action(C::ShowUnitsOnly)->isChecked());
    EXPECT_TRUE(m_window->Action(C::ShowShopingOnly)->isChecked());
    everyLoaded([&](const QModelIndex &node) {
        const TIzdNode it = item(node);
        EXPECT_EQ(shown(node), it.TableName == "Shoping" || (it.TableName == "CE" && holders.contains({"CE", it.Id})))
            << text(node).toStdString();
    });
    // Rows read later follow the filter.
    open(collector);
    everyLoaded([&](const QModelIndex &node) {
        if (!shown(node)) {
            EXPECT_NE(item(node).TableName, "Shoping") << text(node).toStdString();
        }
    });
    screenshot("tavrel-tree-shoping-only");

    m_window->Execute(C::ShowShopingOnly);
    EXPECT_FALSE(m_window->Action(C::ShowShopingOnly)->isChecked());
    everyLoaded([&](const QModelIndex &node) { EXPECT_TRUE(shown(node)) << text(node).toStdString(); });
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

TEST_P(TreePanelTest, ShowInTreeOpensTheFirstPlaceAndOffersTheOthers)
{
    const QList<TPathList> expected =
        placesOf([](const TIzd &item) { return item.TableName == "Detailes" && item.Id == 4; });
    ASSERT_GE(expected.size(), 2);
    TIzd detail;
    detail.TableName = "Detailes";
    detail.Id = 4;
    detail.Cipher = db().value("SELECT cipher FROM Detailes WHERE id = 4");
    ShowItemInTree(detail);
    waitForTree();
    EXPECT_EQ(selectedPath(), expected.first());
    EXPECT_EQ(panel()->SearchCountText(), QStringLiteral("1 из %1").arg(expected.size()));
    panel()->FindNext(true);
    waitForTree();
    EXPECT_EQ(selectedPath(), expected[1]);

    // An item that enters nothing: said so, nothing selected anew.
    db().exec("INSERT INTO Detailes (cipher, named) VALUES ('ВТР.999.001', 'Нигде не применяется')");
    detail.Id = db().intValue("SELECT MAX(id) FROM Detailes");
    detail.Cipher = "ВТР.999.001";
    m_messages.clear();
    ShowItemInTree(detail);
    waitForTree();
    EXPECT_EQ(selectedPath(), expected[1]);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains("ВТР.999.001")) << m_messages[0].toStdString();
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

TAVREL_DB_TEST_SUITE(TreePanelTest);

} // namespace
