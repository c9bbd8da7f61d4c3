// The structure tree's model without a window, on both backends: children
// are read on the reader's worker and put in place from the event loop; a
// refresh puts the new rows in place of the old ones row by row, so that
// what stays keeps its indexes and what is below it; a path opens level by
// level; a read for a node that went is forgotten.

#include "app/expandall.h"
#include "app/structuremodel.h"
#include "app/structurereader.h"
#include "app/structuresearch.h"

#include "dbtest.h"
#include "structureplaces.h"
#include "qtprinters.h"
#include "testsession.h"

#include "db/odbcconnection.h"
#include "db/odbcenvironment.h"
#include "model/schemanames.h"
#include "model/structurequeries.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class StructureModelTest : public DemoDbTest
{
protected:
    void SetUp() override
    {
        DemoDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_connection.setODBCEnvironment(&m_environment);
        m_connection.setConnectionMethod(cmDriverConnect);
        m_connection.setConnectionString(connectionString());
        m_reader = std::make_unique<TStructureReader>(&m_connection);
        m_model = std::make_unique<TStructureModel>(m_reader.get());
        m_model->OnError = [this](const EODBCException &error) { m_errors.append(error.message()); };
        m_db = std::make_unique<TTestSession>(connectionString());
        // The products, as the main window reads them.
        bool read = false;
        m_reader->Read({Sql::ItemList("Izdelie")}, [&](const TStructureRows &result) {
            m_model->SetRoots(result.Rows);
            read = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return read; }, 60000));
    }
    void TearDown() override
    {
        m_model.reset();
        m_reader.reset();
        m_db.reset();
        DemoDbTest::TearDown();
    }

    void settle() { ASSERT_TRUE(QTest::qWaitFor([this] { return !m_model->Busy(); }, 60000)); }
    QPersistentModelIndex root(int id) const
    {
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (m_model->Item(m_model->index(row, 0)).Id == id)
                return m_model->index(row, 0);
        return {};
    }
    QPersistentModelIndex child(const QModelIndex &parent, const QString &table, int id) const
    {
        for (int row = 0; parent.isValid() && row < m_model->rowCount(parent); ++row) {
            const QModelIndex index = m_model->index(row, 0, parent);
            if (m_model->Item(index).TableName == table && m_model->Item(index).Id == id)
                return index;
        }
        return {};
    }
    QPersistentModelIndex load(const QPersistentModelIndex &node)
    {
        m_model->Load(node);
        settle();
        return node;
    }
    // (table, id) of the children shown, and of what the queries return.
    QList<TPathEntry> shown(const QModelIndex &node) const
    {
        QList<TPathEntry> out;
        for (int row = 0; row < m_model->rowCount(node); ++row) {
            const TIzdNode item = m_model->Item(m_model->index(row, 0, node));
            out.append({item.TableName, item.Id});
        }
        return out;
    }
    QList<TPathEntry> stored(const QModelIndex &node)
    {
        QList<TPathEntry> out;
        const bool atRoot = !node.parent().isValid();
        for (const QString &sql : TStructureModel::ChildQueries(m_model->Item(node), atRoot))
            for (const QStringList &row : m_db->rows(sql))
                out.append({row[3], row[0].toInt()});
        return out;
    }

    QList<TPathList> everyPlace(QSet<TPathEntry> *units = nullptr) { return EveryPlace(*m_db, products(), units); }
    QList<TIzdNode> products() const
    {
        QList<TIzdNode> out;
        for (int row = 0; row < m_model->rowCount(); ++row)
            out.append(m_model->Item(m_model->index(row, 0)));
        return out;
    }

    TODBCEnvironment m_environment;
    TODBCConnection m_connection;
    std::unique_ptr<TStructureReader> m_reader;
    std::unique_ptr<TStructureModel> m_model;
    std::unique_ptr<TTestSession> m_db;
    QStringList m_errors;
};

TEST_P(StructureModelTest, ChildrenAreReadOnTheWorkerAndPutInPlaceFromTheEventLoop)
{
    const QPersistentModelIndex product = root(1);
    ASSERT_TRUE(product.isValid());
    EXPECT_TRUE(m_model->hasChildren(product)); // an expander before anything is read
    EXPECT_TRUE(m_model->canFetchMore(product));
    const qint64 before = m_reader->QueriesSent();
    m_model->fetchMore(product);
    // Nothing waited for the queries: the rows come through the event loop.
    EXPECT_EQ(m_model->Children(product), TStructureModel::TChildren::Reading);
    EXPECT_EQ(m_model->rowCount(product), 0);
    EXPECT_FALSE(m_model->canFetchMore(product));
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    settle();
    EXPECT_EQ(m_model->Children(product), TStructureModel::TChildren::Read);
    EXPECT_EQ(shown(product), stored(product));
    EXPECT_EQ(inserted.count(), 1) << "one insertion for all six kinds";
    EXPECT_EQ(m_reader->QueriesSent() - before, 6);

    // Below the root the CE_ link tables are read; a unit inside itself is not shown.
    m_db->exec("INSERT INTO CE_CE_tree (id_parent, id_child, num) VALUES (2, 2, 1)");
    const QPersistentModelIndex body = load(child(load(child(product, "CE", 1)), "CE", 2));
    ASSERT_TRUE(body.isValid());
    EXPECT_EQ(shown(body), stored(body));
    EXPECT_FALSE(child(body, "CE", 2).isValid());
    EXPECT_EQ(m_model->PathOf(body), (TPathList{{"CE", 2}, {"CE", 1}, {"Izdelie", 1}}));
    EXPECT_EQ(m_model->Find(m_model->PathOf(body)), body);
    EXPECT_EQ(m_model->Value(body).Item.Id, 2);

    // Unloaded, a node is read afresh when next loaded.
    m_model->Unload(body);
    EXPECT_EQ(m_model->rowCount(body), 0);
    EXPECT_TRUE(m_model->hasChildren(body));
    m_db->exec("INSERT INTO CE_Detailes_tree (id_parent, id_child, num) VALUES (2, 40, 1)");
    load(body);
    EXPECT_TRUE(child(body, "Detailes", 40).isValid());

    // A product without children loses its expander once read.
    m_db->exec("INSERT INTO Izdelie (cipher, named) VALUES ('ВТР.900.000', 'Пустое изделие')");
    TIzdNode empty;
    empty.Id = m_db->intValue("SELECT MAX(id) FROM Izdelie");
    empty.TableName = "Izdelie";
    m_model->AppendRoots({empty});
    const QPersistentModelIndex last = load(root(empty.Id));
    EXPECT_FALSE(m_model->hasChildren(last));
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

// Another session changed what a loaded node holds: read again, the node's
// rows are put in place one by one. A row that stays keeps its index and
// the children read below it; a renamed item shows its new name in every
// place; a new row stands where the reading order has it.
TEST_P(StructureModelTest, ARefreshPutsTheNewRowsInPlaceOfTheOldOnesRowByRow)
{
    // Detail 4 stands in the pump body (unit 2) and in unit 12; a third place under product 2.
    m_db->exec("INSERT INTO Izdelie_Detailes_tree (id_parent, id_child, num) VALUES (2, 4, 1)");
    const QPersistentModelIndex body = load(child(load(child(load(root(1)), "CE", 1)), "CE", 2));
    const QPersistentModelIndex seal = load(child(body, "CE", 3)); // loaded below the body
    const QPersistentModelIndex product2 = load(root(2));
    const QPersistentModelIndex unit12 = load(child(load(child(product2, "CE", 11)), "CE", 12));
    ASSERT_TRUE(seal.isValid());
    ASSERT_TRUE(unit12.isValid());
    const QList<QPersistentModelIndex> places = {child(body, "Detailes", 4), child(unit12, "Detailes", 4),
                                                 child(product2, "Detailes", 4)};
    for (const QPersistentModelIndex &place : places)
        ASSERT_TRUE(place.isValid());
    const int sealRows = m_model->rowCount(seal);
    ASSERT_GT(sealRows, 0);
    QList<QPersistentModelIndex> bodyRows;
    for (int row = 0; row < m_model->rowCount(body); ++row)
        bodyRows.append(m_model->index(row, 0, body));

    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    const auto refreshAll = [&](const TPathEntry &parent) {
        for (const QModelIndex &node : m_model->Showing(parent))
            m_model->Refresh(node);
        settle();
    };

    // Renamed: every place shows the new name, nothing is removed or inserted.
    m_db->exec("UPDATE Detailes SET named = 'Корпус переименованный' WHERE id = 4");
    for (const TPathEntry &parent : {TPathEntry{"CE", 2}, TPathEntry{"CE", 12}, TPathEntry{"Izdelie", 2}})
        refreshAll(parent);
    for (const QPersistentModelIndex &place : places) {
        ASSERT_TRUE(place.isValid());
        EXPECT_TRUE(place.data().toString().endsWith("Корпус переименованный")) << place.data().toString().toStdString();
    }
    EXPECT_EQ(removed.count() + inserted.count() + reset.count(), 0);

    // A link added under the open body: one row inserted where the order has it.
    const int maxDetailLink = m_db->intValue("SELECT MAX(id) FROM CE_Detailes_tree");
    m_db->exec("INSERT INTO CE_Detailes_tree (id_parent, id_child, num) VALUES (2, 40, 1)");
    refreshAll({"CE", 2});
    EXPECT_EQ(shown(body), stored(body));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(m_model->Item(child(body, "Detailes", 40)).IdTree, maxDetailLink + 1);

    // A link removed above a row: the rows below keep their indexes, the
    // seal its children.
    const int firstDocument = m_model->Item(m_model->index(0, 0, body)).IdTree;
    m_db->exec("DELETE FROM CE_Documents_tree WHERE id = " + QString::number(firstDocument));
    refreshAll({"CE", 2});
    EXPECT_EQ(shown(body), stored(body));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_FALSE(bodyRows.first().isValid());
    for (qsizetype i = 1; i < bodyRows.size(); ++i)
        EXPECT_TRUE(bodyRows[i].isValid()) << i;
    ASSERT_TRUE(seal.isValid());
    EXPECT_EQ(m_model->rowCount(seal), sealRows);
    EXPECT_EQ(m_model->Children(seal), TStructureModel::TChildren::Read);

    // A link row turned to another item is another row.
    const int sealLink = m_model->Item(seal).IdTree;
    m_db->exec("UPDATE CE_CE_tree SET id_child = 5 WHERE id = " + QString::number(sealLink));
    refreshAll({"CE", 2});
    EXPECT_EQ(shown(body), stored(body));
    EXPECT_FALSE(seal.isValid());
    EXPECT_EQ(reset.count(), 0);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

TEST_P(StructureModelTest, APathOpensLevelByLevelAndHandsOverItsLowestNode)
{
    struct
    {
        const char *name;
        TPathList path;
        TPathList lowest; // of the node handed over
        bool whole;
        int reads; // levels read for it
    } cases[] = {
        {"whole", {{"CE", 3}, {"CE", 2}, {"CE", 1}, {"Izdelie", 1}}, {{"CE", 3}, {"CE", 2}, {"CE", 1}, {"Izdelie", 1}}, true, 3},
        {"a level not there", {{"CE", 99}, {"CE", 2}, {"CE", 1}, {"Izdelie", 1}}, {{"CE", 2}, {"CE", 1}, {"Izdelie", 1}}, false, 3},
        {"no such product", {{"CE", 1}, {"Izdelie", 999}}, {}, false, 0},
        {"the product", {{"Izdelie", 2}}, {{"Izdelie", 2}}, true, 0},
    };
    for (const auto &c : cases) {
        m_model->Unload(root(1));
        const qint64 before = m_reader->QueriesSent();
        bool called = false;
        TPathList lowest;
        bool whole = false;
        m_model->OpenPath(c.path, [&](const QModelIndex &node, bool all) {
            called = true;
            lowest = m_model->PathOf(node);
            whole = all;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return called; }, 60000)) << c.name;
        EXPECT_EQ(lowest, c.lowest) << c.name;
        EXPECT_EQ(whole, c.whole) << c.name;
        EXPECT_EQ(m_reader->QueriesSent() - before, 6 * c.reads) << c.name;
    }
}

// A node that goes (a new root level, a closed parent) before its rows
// come: the read is forgotten, nothing is put anywhere.
TEST_P(StructureModelTest, AReadForANodeThatWentIsForgotten)
{
    const QPersistentModelIndex product = root(1);
    m_model->Load(product);
    const QPersistentModelIndex unit = child(load(root(2)), "CE", 11);
    m_model->Load(unit);
    bool done = false;
    m_model->Load(unit, [&] { done = true; });
    m_model->Unload(root(2));
    m_model->SetRoots({});
    EXPECT_FALSE(m_model->Busy());
    EXPECT_EQ(m_reader->Pending(), 0);
    QTest::qWait(200);
    EXPECT_FALSE(done);
    EXPECT_EQ(m_model->rowCount(), 0);
}

// The places of an item shared by several units (and of everything whose
// cipher or name holds a text) in tree order, each unit read once however
// often it is shared; next and previous from any place.
TEST_P(StructureModelTest, ASearchFindsEveryPlaceAcrossSharedUnitsInTreeOrder)
{
    // Unit 2 (the pump body) a second time, straight under product 2.
    m_db->exec("INSERT INTO Izdelie_CE_tree (id_parent, id_child, num) VALUES (2, 2, 1)");
    QSet<TPathEntry> units;
    const QList<TPathList> all = everyPlace(&units);
    const QString cipher = m_db->value("SELECT cipher FROM Detailes WHERE id = 4");
    const QString named = m_db->value("SELECT named FROM Detailes WHERE id = 4");
    struct
    {
        const char *name;
        QString text;
    } cases[] = {
        {"a cipher", cipher},
        {"part of a name in other letter case", named.mid(1, 4).toUpper()},
        {"nothing", "НЕТ ТАКОГО"},
    };
    for (const auto &c : cases) {
        QList<TPathList> expected;
        for (const TPathList &place : all) {
            const QString table = place.first().first;
            const QString id = QString::number(place.first().second);
            const QStringList row = m_db->rows("SELECT cipher, named FROM " + table + " WHERE id = " + id).first();
            TIzd item;
            item.Cipher = row[0];
            item.Named = row[1];
            if (TStructureSearch::TextMatch(c.text)(item))
                expected.append(place);
        }
        TStructureSearch search(m_reader.get());
        const qint64 before = m_reader->QueriesSent();
        bool done = false;
        search.Start(products(), c.text, TStructureSearch::TextMatch(c.text), [&] { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000)) << c.name;
        EXPECT_EQ(m_reader->QueriesSent() - before, 6 * units.size()) << c.name << ": each unit read once";
        ASSERT_EQ(search.Count(), expected.size()) << c.name;
        for (qsizetype k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(search.Place(k), expected[k]) << c.name << " " << k;
            EXPECT_EQ(search.PlaceFrom(expected[k], false), k) << c.name << " " << k;
            EXPECT_EQ(search.PlaceFrom(expected[k], true), k + 1) << c.name << " " << k;
        }
        // From a place that does not match: the next one after it.
        if (!expected.isEmpty()) {
            const TPathList product = {expected.first().last()};
            EXPECT_EQ(search.PlaceFrom(product, true), 0) << c.name;
        }
    }
    EXPECT_GE(everyPlace().size(), 2); // the detail is shared: several places
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

// Expanding all below a product whose unit is shared: each unit read once,
// every node of it filled; the owner is asked once before the rows would
// pass the limit, and a no stops there.
TEST_P(StructureModelTest, ExpandAllReadsEachUnitOnceAndAsksBeforeTheLimit)
{
    m_db->exec("INSERT INTO Izdelie_CE_tree (id_parent, id_child, num) VALUES (1, 2, 1)"); // the body twice
    QSet<TPathEntry> units;
    int rows = 0;
    {
        const QList<TPathList> places = everyPlace(&units);
        QSet<TPathEntry> below;
        for (const TPathList &place : places)
            if (place.last() == TPathEntry("Izdelie", 1)) {
                rows += place.size() > 1 ? 1 : 0;
                if (place.first().first == "CE" || place.first().first == "Izdelie")
                    below.insert(place.first());
            }
        units = below;
    }
    const QPersistentModelIndex product = root(1);
    {
        TExpandAll expand(m_model.get(), m_reader.get());
        int asked = 0;
        expand.OnLimit = [&](int) { return ++asked, true; };
        const qint64 before = m_reader->QueriesSent();
        bool whole = false;
        bool done = false;
        expand.Start(product, [&](bool all) { done = true, whole = all; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        EXPECT_TRUE(whole);
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(m_reader->QueriesSent() - before, 6 * units.size()) << "each unit read once";
        EXPECT_EQ(expand.Rows(), rows);
        // Every node of a unit is filled, both places of the body alike.
        for (const QModelIndex &body : m_model->Showing({"CE", 2}))
            EXPECT_EQ(m_model->Children(body), TStructureModel::TChildren::Read);
        EXPECT_EQ(m_model->Showing({"CE", 2}).size(), 2);
    }
    m_model->Unload(product);
    {
        TExpandAll expand(m_model.get(), m_reader.get());
        expand.SetRowLimit(20);
        QList<int> asked;
        expand.OnLimit = [&](int wouldBe) { return asked.append(wouldBe), false; };
        bool whole = true;
        bool done = false;
        expand.Start(product, [&](bool all) { done = true, whole = all; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        EXPECT_FALSE(whole);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_GT(asked[0], 20);
        EXPECT_LE(expand.Rows(), 20);
        int loaded = 0;
        for (const QModelIndex &node : m_model->Loaded())
            loaded += m_model->rowCount(node);
        EXPECT_LE(loaded, 20) << "nothing past the limit is put in";
    }
}

TAVREL_DB_TEST_SUITE(StructureModelTest);

} // namespace
