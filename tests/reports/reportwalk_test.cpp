// The walks of the structure reports on the real drivers: totals over shared
// units worked out by hand, the rules of the summary statement's keys, where
// a part is used, cycles and overflows, stopping, and the agreement with the
// walk over every path on structures made at random.

#include "modeltest.h"

#include "reports/entrycount.h"
#include "reports/pathwalk.h"
#include "reports/reportchoices.h"
#include "reports/russianorder.h"
#include "reports/structuregraph.h"
#include "reports/summarystatement.h"
#include "reports/whereused.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

using K = TItemKind;

// The structure of the hand-worked cases (link ids in the order written):
//
//   P ─2→ A, P ─1→ B, P ─1→ A (a second row), P ─1→ D
//   A ─3→ C, A ─0→ D, A ─7→ M, A ─1→ G
//   B ─0→ C, B ─1→ S2, B ─5→ F
//   C ─5→ C (self-link), C ─2→ D, C ─4→ E, C ─1→ S, C ─1→ purchased item
//
// Ancestor weights: P 1, A 2+1 = 3, B 1, C 3·3 + 1·1 (B's 0 counts 1) = 10.
class ReportWalkTest : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        A = addItem("CE", "СБ.200", "Корпус");
        B = addItem("CE", "сб.100", "Рама");
        C = addItem("CE", "СБ.300", "Узел");
        P = addItem("Izdelie", "ИЗД.1", "Насос");
        D = addItem("Detailes", "Д-2", "Вал");
        E = addItem("Detailes", "д-1", "Втулка");
        F = addItem("Detailes", "", "Прокладка");
        G = addItem("Detailes", "", "Шайба");
        S = addItem("Standartes", "", "Болт М6");
        S2 = addItem("Standartes", "", "болт м6");
        M = addItem("Materiales", "", "Сталь 45");
        const int purchased = addItem("Shoping", "ПК-1", "Подшипник");
        addLink("Izdelie_CE_tree", P, A, 2);
        addLink("Izdelie_CE_tree", P, B, 1);
        addLink("Izdelie_CE_tree", P, A, 1);
        addLink("Izdelie_Detailes_tree", P, D, 1);
        addLink("CE_CE_tree", A, C, 3);
        addLink("CE_Detailes_tree", A, D, 0);
        addLink("CE_Materiales_tree", A, M, 7);
        addLink("CE_Detailes_tree", A, G, 1);
        addLink("CE_CE_tree", B, C, 0);
        addLink("CE_Standartes_tree", B, S2, 1);
        addLink("CE_Detailes_tree", B, F, 5);
        addLink("CE_CE_tree", C, C, 5);
        addLink("CE_Detailes_tree", C, D, 2);
        addLink("CE_Detailes_tree", C, E, 4);
        addLink("CE_Standartes_tree", C, S, 1);
        addLink("CE_Shoping_tree", C, purchased, 1);
    }

    int addItem(const char *table, const char *cipher, const char *named)
    {
        return ModelDbTest::addItem(QString::fromUtf8(table), QString::fromUtf8(cipher), QString::fromUtf8(named));
    }
    int addLink(const char *table, int parent, int child, int num)
    {
        return ModelDbTest::addLink(QString::fromLatin1(table), parent, child, num);
    }

    TODBCConnection &connection() { return db().connection(); }
    qint64 count(K owner, int ownerId, K part, int partId)
    {
        return CountEntries(connection(), owner, ownerId, part, partId).Total;
    }
    // "cipher|named|quantity" per row.
    QStringList rows(K owner, int ownerId)
    {
        QStringList out;
        for (const TSummaryRow &row : BuildSummaryStatement(connection(), owner, ownerId).Rows)
            out.append(QStringLiteral("%1|%2|%3").arg(row.Cipher, row.Named).arg(row.Quantity));
        return out;
    }

    int A = 0, B = 0, C = 0, P = 0, D = 0, E = 0, F = 0, G = 0, S = 0, S2 = 0, M = 0;
};

TEST_P(ReportWalkTest, EntryCountsSumEveryPathWithAnAncestorsZeroCountingOne)
{
    struct Case
    {
        const char *what;
        K owner;
        int ownerId;
        K part;
        int partId;
        qint64 total;
    };
    const Case cases[] = {
        // 1 direct + 0 through A's own 0 + 2·3·2 + 1·3·2 + 1·1·2 (B ─0→ C counts 1 above D).
        {"D in P", K::Izdelie, P, K::Detailes, D, 21},
        {"C in P: B's 0 is C's own link and adds 0", K::Izdelie, P, K::CE, C, 9},
        {"A in P: two link rows", K::Izdelie, P, K::CE, A, 3},
        {"S in P: the self-link of C is no path", K::Izdelie, P, K::Standartes, S, 10},
        {"E in P", K::Izdelie, P, K::Detailes, E, 40},
        {"M in P", K::Izdelie, P, K::Materiales, M, 21},
        // Owner A is the unit, not the product P that has the same id: the
        // link P ─1→ D of Izdelie_Detailes_tree is not A's.
        {"D in unit A", K::CE, A, K::Detailes, D, 6},
        {"C in unit B", K::CE, B, K::CE, C, 0},
        {"D in unit B", K::CE, B, K::Detailes, D, 2},
        {"a unit in itself", K::CE, C, K::CE, C, 0},
        {"a part that is not below", K::CE, B, K::Materiales, M, 0},
        {"an owner that does not exist", K::Izdelie, P + 100, K::Detailes, D, 0},
    };
    ASSERT_EQ(P, A) << "the fixture wants a product and a unit with the same id";
    for (const Case &c : cases)
        EXPECT_EQ(count(c.owner, c.ownerId, c.part, c.partId), c.total) << c.what;
    EXPECT_FALSE(CountEntries(connection(), K::Izdelie, P + 100, K::Detailes, D).OwnerFound);
}

TEST_P(ReportWalkTest, TheSummaryStatementListsEachItemOnceInGroupsByKey)
{
    // Units by cipher ignoring case; the two details without a cipher stay
    // two rows (met first: G under A, then F under B) ahead of the keyed
    // ones; "болт м6" is "Болт М6", the one met first (under C, below A),
    // with its own total only; the purchased item is not listed.
    EXPECT_EQ(rows(K::Izdelie, P), QStringList({
                                       "сб.100|Рама|1",
                                       "СБ.200|Корпус|3",
                                       "СБ.300|Узел|9",
                                       "|Шайба|3",
                                       "|Прокладка|5",
                                       "д-1|Втулка|40",
                                       "Д-2|Вал|21",
                                       "|Болт М6|10",
                                       "|Сталь 45|21",
                                   }));
    const TSummaryStatement statement = BuildSummaryStatement(connection(), K::Izdelie, P);
    EXPECT_TRUE(statement.OwnerFound);
    EXPECT_EQ(statement.OwnerCipher, QStringLiteral("ИЗД.1"));
    QList<int> icons;
    for (const TSummaryRow &row : statement.Rows)
        icons.append(row.Icon());
    EXPECT_EQ(icons, QList<int>({6, 6, 6, 7, 7, 7, 7, 8, 9}));
    EXPECT_EQ(statement.Rows.at(7).Id, S);
    // Below B the tree shows C's subtree before B's own parts, so the
    // standard part met first is C's "Болт М6" (total 1, B's "болт м6" merged).
    EXPECT_EQ(rows(K::CE, B),
              QStringList({"СБ.300|Узел|0", "|Прокладка|5", "д-1|Втулка|4", "Д-2|Вал|2", "|Болт М6|1"}));
    EXPECT_TRUE(BuildSummaryStatement(connection(), K::CE, B + 100).Rows.isEmpty());
}

// Each group of the statement in Russian order, letter case aside and Ё
// with Е; texts that differ only in letter case are one row (the first met).
TEST(SummaryStatementOrder, GroupsStandInRussianOrderWithYoBesideYe)
{
    struct Case
    {
        TItemKind kind;
        QStringList met;      // keys in the order met below the owner
        QStringList expected; // keys in the statement
    };
    const Case cases[] = {
        {K::Materiales,
         {"яшма", "Ёрш", "ерш", "Ель", "ёж", "Жесть", "Ерш", "Алюминий", "Бронза", "12Х18Н10Т", "Zinc", "Эмаль"},
         {"12Х18Н10Т", "Алюминий", "Бронза", "ёж", "Ель", "ерш", "Ёрш", "Жесть", "Эмаль", "яшма", "Zinc"}},
        {K::Detailes,
         {"ЖУК.003", "ЕЛЬ.002", "ЁЛК.001", "ВТР.100.010", "втр.100.001", "АБВ.001", "ВТР.100.001"},
         {"АБВ.001", "втр.100.001", "ВТР.100.010", "ЁЛК.001", "ЕЛЬ.002", "ЖУК.003"}},
    };
    for (const Case &c : cases) {
        std::vector<TMetItem> met;
        int id = 0;
        for (const QString &key : c.met) {
            TWalkItem item;
            item.Kind = c.kind;
            item.Id = ++id;
            (c.kind == K::Materiales ? item.Named : item.Cipher) = key;
            met.push_back({item, TPieceCount(1)});
        }
        QStringList keys;
        for (const TSummaryRow &row : GroupSummaryRows(met))
            keys.append(row.Key());
        EXPECT_EQ(keys, c.expected) << keys.join(u' ').toStdString();
    }
}

// Keys made once sort as the texts compare, also where texts share more than
// the first bytes of their keys or end early.
TEST(RussianOrder, KeysCompareAsTheirTexts)
{
    const QStringList texts{"", " ", "ёж", "Ель", "ЕЛЬ", "ель", "ерш", "Ёрш", "12Х18Н10Т", "12х18н10т", "Zinc",
                            "zinc", "ВТР.100.001", "ВТР.100.0010", "втр.100.001", "ВТР.100.010", "ВТР-100.001",
                            "Сборочная единица номер 1", "Сборочная единица номер 10", "Сборочная единица Номер 2",
                            "Болт М12", "Болт М12х1,25", "𝔸 вне плоскости", "Ångström", "Angstrom"};
    const TRussianOrder order;
    const auto sign = [](int n) { return (n > 0) - (n < 0); };
    for (const QString &a : texts)
        for (const QString &b : texts)
            EXPECT_EQ(sign(order.Key(a).Compare(order.Key(b))), sign(order.Compare(a, b)))
                << a.toStdString() << " / " << b.toStdString();
    EXPECT_LT(TRussianOrder::TKey().Compare(order.Key(QString())), 0) << "an empty key stands before every text";
}

// Which entry a list read anew selects: the preferred one, else the entry
// beginning with the filter, else the first; several candidates leave the
// choice to the user.
TEST(ReportChoices, ThePreferredEntryThenACipherMatchThenTheFirst)
{
    const QList<TChoiceRow> rows{{"ВТР.300.000 Установка насосная", 3},
                                 {"НОВ.001.000 Стенд", 7},
                                 {"НОВ.002.000 Стенд малый", 8},
                                 {"ПРБ.001.000 Пробник новый", 9}};
    struct Case
    {
        QList<TChoiceRow> rows;
        QString filter;
        int preferred;
        int index;
        bool ask;
    };
    const Case cases[] = {
        {rows, "", 0, 0, false},
        {rows, "", 8, 2, false},       // the selected node
        {rows, "пнд", 8, 2, false},    // nothing begins with the filter: the node
        {rows, "ПРБ", 3, 3, false},    // a cipher typed wins over the node
        {rows, "НОВ", 8, 2, false},    // the node among the ciphers that begin so
        {rows, "нов", 3, 1, true},     // two ciphers begin with it: the list is shown
        {rows, " пРб ", 0, 3, false},  // one cipher: taken without asking
        {rows.mid(0, 1), "уста", 0, 0, false},
        {{rows[0], rows[3]}, "нов", 0, 0, true}, // no cipher begins with it, several names hold it
        {rows, "", 99, 0, false},      // a node the list does not hold
        {{}, "нов", 7, -1, false},
    };
    for (const Case &c : cases) {
        const TChoicePick pick = PickChoice(c.rows, c.filter, c.preferred);
        EXPECT_EQ(pick.Index, c.index) << c.filter.toStdString() << " / " << c.preferred;
        EXPECT_EQ(pick.Ask, c.ask) << c.filter.toStdString() << " / " << c.preferred;
    }

    // The owner and part a tree node gives.
    TIzdNode detail;
    detail.Id = 12;
    detail.TableName = "Detailes";
    detail.TreeTableName = "CE_Detailes_tree";
    detail.IdParent = 4;
    ASSERT_TRUE(NodeOwner(detail));
    EXPECT_EQ(NodeOwner(detail)->Kind, K::CE);
    EXPECT_EQ(NodeOwner(detail)->Id, 4);
    ASSERT_TRUE(NodePart(detail));
    EXPECT_EQ(NodePart(detail)->Id, 12);
    TIzdNode product;
    product.Id = 2;
    product.TableName = "Izdelie";
    EXPECT_EQ(NodeOwner(product)->Kind, K::Izdelie);
    EXPECT_FALSE(NodePart(product));
    TIzdNode purchased;
    purchased.Id = 5;
    purchased.TableName = "Shoping";
    purchased.TreeTableName = "Izdelie_Shoping_tree";
    purchased.IdParent = 1;
    EXPECT_EQ(NodeOwner(purchased)->Kind, K::Izdelie);
    EXPECT_FALSE(NodePart(purchased));
}

TEST_P(ReportWalkTest, WhereUsedGivesEveryHolderWithThePartsTotalInIt)
{
    const TWhereUsed used = FindWhereUsed(connection(), K::Detailes, D);
    ASSERT_TRUE(used.PartFound);
    QStringList out;
    for (const TWhereUsedRow &row : used.Rows)
        out.append(WhereUsedRowTexts(row).join(u'|'));
    EXPECT_EQ(out, QStringList({"Изделие|ИЗД.1|Насос|21", "Сборочная единица|сб.100|Рама|2",
                                "Сборочная единица|СБ.200|Корпус|6", "Сборочная единица|СБ.300|Узел|2"}));
    // Every holder's total is the entry count with it as the owner.
    for (const TWhereUsedRow &row : used.Rows)
        EXPECT_EQ(row.Quantity, count(row.Kind, row.Id, K::Detailes, D)) << row.Cipher.toStdString();
    // The path of a unit runs up to the product.
    const TWhereUsedRow &unit = used.Rows.at(3);
    EXPECT_EQ(unit.Path.first(), TPathEntry("CE", C));
    EXPECT_EQ(unit.Path.last(), TPathEntry("Izdelie", P));

    const TWhereUsed standard = FindWhereUsed(connection(), K::Standartes, S2);
    ASSERT_EQ(standard.Rows.size(), 2);
    EXPECT_EQ(standard.Rows.at(0).Quantity, 1);
    EXPECT_EQ(standard.Rows.at(1).Id, B);
    EXPECT_TRUE(FindWhereUsed(connection(), K::Detailes, D + 100).Rows.isEmpty());
    EXPECT_FALSE(FindWhereUsed(connection(), K::Detailes, D + 100).PartFound);
}

TEST_P(ReportWalkTest, ACycleOfUnitsIsReportedWithItsUnits)
{
    const int x = addItem("CE", "Ц-1", "Первый");
    const int y = addItem("CE", "Ц-2", "Второй");
    const int z = addItem("CE", "Ц-3", "Третий");
    const int product = addItem("Izdelie", "ИЗД.2", "Стенд");
    addLink("Izdelie_CE_tree", product, x, 1);
    addLink("CE_CE_tree", x, y, 1);
    addLink("CE_CE_tree", y, z, 2);
    addLink("CE_CE_tree", z, x, 1);
    addLink("CE_Detailes_tree", z, D, 1);
    const QStringList units{"Ц-1 Первый", "Ц-2 Второй", "Ц-3 Третий"};
    try {
        BuildSummaryStatement(connection(), K::Izdelie, product);
        ADD_FAILURE() << "no cycle reported";
    } catch (const EStructureCycle &cycle) {
        EXPECT_EQ(cycle.units(), units);
        EXPECT_EQ(cycle.message(),
                  QStringLiteral("Сборочная единица входит сама в себя: Ц-1 Первый → Ц-2 Второй → Ц-3 Третий → Ц-1 Первый"));
    }
    // The count reads no texts of its own, but names the units of a cycle.
    try {
        CountEntries(connection(), K::CE, y, K::Detailes, D);
        ADD_FAILURE() << "no cycle reported by the count";
    } catch (const EStructureCycle &cycle) {
        EXPECT_EQ(cycle.units(), QStringList({"Ц-2 Второй", "Ц-3 Третий", "Ц-1 Первый"}));
    }
    EXPECT_THROW(FindWhereUsed(connection(), K::Detailes, D), EStructureCycle);
    EXPECT_THROW(WalkEveryPath(connection(), K::Izdelie, product, {K::Detailes}), EStructureCycle);
    // The first structure does not reach the cycle and is as it was.
    EXPECT_EQ(count(K::Izdelie, P, K::Detailes, D), 21);
}

TEST_P(ReportWalkTest, TotalsBeyondSixtyFourBitsAreAnErrorNeverWrapped)
{
    const int product = addItem("Izdelie", "ИЗД.3", "Большое");
    const int u1 = addItem("CE", "Б-1", "");
    const int u2 = addItem("CE", "Б-2", "");
    const int u3 = addItem("CE", "Б-3", "");
    const int washer = addItem("Detailes", "Ш-0", "Не входит");
    const int big = 2147483647;
    addLink("Izdelie_CE_tree", product, u1, big);
    addLink("CE_CE_tree", u1, u2, big);
    addLink("CE_CE_tree", u2, u3, big);
    addLink("CE_Detailes_tree", u3, D, 2);
    addLink("CE_Detailes_tree", u3, washer, 0);
    EXPECT_EQ(count(K::Izdelie, product, K::CE, u2), qint64(big) * big);
    EXPECT_THROW(count(K::Izdelie, product, K::CE, u3), EQuantityOverflow);
    EXPECT_THROW(count(K::Izdelie, product, K::Detailes, D), EQuantityOverflow);
    try {
        CountEntries(connection(), K::Izdelie, product, K::CE, u3);
        ADD_FAILURE() << "no overflow reported by the count";
    } catch (const EQuantityOverflow &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("Б-3"))) << error.message().toStdString();
    }
    // A 0 below the overflow carries nothing of it.
    EXPECT_EQ(count(K::Izdelie, product, K::Detailes, washer), 0);
    try {
        BuildSummaryStatement(connection(), K::Izdelie, product);
        ADD_FAILURE() << "no overflow reported";
    } catch (const EQuantityOverflow &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("Б-3"))) << error.message().toStdString();
    }
    EXPECT_THROW(FindWhereUsed(connection(), K::Detailes, D), EQuantityOverflow);
}

TEST_P(ReportWalkTest, AStoppedWalkGivesNoAnswerAndProgressCountsTheUnits)
{
    std::atomic<bool> stop{true};
    EXPECT_THROW(BuildSummaryStatement(connection(), K::Izdelie, P, {&stop, {}}), EWalkStopped);
    stop = false;
    QList<int> progress;
    TWalkControl control{&stop, [&](int units) { progress.append(units); }};
    const TSummaryStatement statement = BuildSummaryStatement(connection(), K::Izdelie, P, control);
    EXPECT_EQ(progress, QList<int>({1, 3, 4})); // P; A and B; C
    EXPECT_EQ(statement.UnitsRead, 4);
    // The stop flag set from the progress report ends the walk there.
    TWalkControl stopping{&stop, [&](int) { stop = true; }};
    EXPECT_THROW(CountEntries(connection(), K::Izdelie, P, K::Detailes, D, stopping), EWalkStopped);
}

struct WideCase
{
    int units;
    int queries;
};

// A product holding many units, each with the detail E twice; a link row
// to a detail that does not exist, and one to a unit that does not exist
// whose own link rows are left over, count nothing.
TEST_P(ReportWalkTest, WideLevelsAreReadInAFewStatementsAndLinksToMissingItemsCountNothing)
{
    const WideCase cases[] = {
        // The owner; its units; the units below each batch of units; the
        // rows of E below the product and below the units, and no texts.
        {1200, 1 + 1 + 3 + 1 + 1},
        // Most units of the table: counted, then the links between units and
        // the units' ids read whole; the rows of E as before.
        {2100, 1 + 1 + 1 + 2 + 1 + 1},
    };
    const int missing = 999999;
    for (const WideCase &c : cases) {
        db().exec(QStringLiteral("DELETE FROM Izdelie_CE_tree WHERE id_parent > %1").arg(P));
        const int product = addItem("Izdelie", "ИЗД.4", "Широкое");
        const int first = db().intValue(QStringLiteral("SELECT Max(id) FROM CE")) + 1;
        QStringList values;
        for (int i = 0; i < c.units; ++i)
            values.append(QStringLiteral("('Ш.%1', 'Узел %1')").arg(i));
        db().exec(QStringLiteral("INSERT INTO CE (cipher, named) VALUES ") + values.join(u','));
        QStringList up, down;
        for (int i = 0; i < c.units; ++i) {
            up.append(QStringLiteral("(%1, %2, %3)").arg(product).arg(first + i).arg(i % 3 + 1));
            down.append(QStringLiteral("(%1, %2, 2)").arg(first + i).arg(E));
        }
        db().exec(QStringLiteral("INSERT INTO Izdelie_CE_tree (id_parent, id_child, num) VALUES ") + up.join(u','));
        db().exec(QStringLiteral("INSERT INTO CE_Detailes_tree (id_parent, id_child, num) VALUES ") + down.join(u','));
        addLink("CE_Detailes_tree", first, missing, 5);
        addLink("CE_CE_tree", first, missing, 5);
        addLink("CE_CE_tree", first + 1, first + 1, 4); // a unit's link to itself is left out
        addLink("CE_Detailes_tree", missing, E, 7);

        const TEntryCount result = CountEntries(connection(), K::Izdelie, product, K::Detailes, E);
        EXPECT_EQ(result.Total, 2 * (c.units / 3) * (1 + 2 + 3)) << c.units;
        EXPECT_EQ(result.UnitsRead, 1 + c.units);
        EXPECT_EQ(result.Queries, c.queries) << c.units;
        EXPECT_EQ(count(K::Izdelie, product, K::Detailes, missing), 0);
        const TSummaryStatement statement = BuildSummaryStatement(connection(), K::Izdelie, product);
        ASSERT_EQ(statement.Rows.size(), c.units + 1) << "the units and E, no missing detail";
        EXPECT_EQ(statement.Rows.last().Id, E);
        EXPECT_EQ(statement.Rows.last().Quantity, result.Total);
        db().exec(QStringLiteral("DELETE FROM CE_Detailes_tree WHERE id_parent >= %1").arg(first));
        db().exec(QStringLiteral("DELETE FROM CE_CE_tree WHERE id_parent >= %1").arg(first));
    }
}

// Random shared structures: the graph walks agree with the walk over every
// path, item by item, in totals and in the item that represents each key.
TEST_P(ReportWalkTest, TheGraphWalksAgreeWithTheWalkOverEveryPath)
{
    QRandomGenerator random(17);
    const int product = addItem("Izdelie", "СЛ", "Случайное");
    std::vector<int> units, parts[3];
    const char *partTables[3] = {"Detailes", "Standartes", "Materiales"};
    for (int i = 0; i < 14; ++i)
        units.push_back(addItem("CE", QStringLiteral("У-%1").arg(random.bounded(6)).toUtf8().constData(), "Узел"));
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 6; ++i) {
            const QByteArray key = random.bounded(4) == 0 ? QByteArray() : QStringLiteral("к-%1").arg(random.bounded(3)).toUtf8();
            const QByteArray upper = QString::fromUtf8(key).toUpper().toUtf8();
            parts[k].push_back(k == 0 ? addItem(partTables[k], (i % 2 ? key : upper).constData(), "Деталь")
                                      : addItem(partTables[k], "", (i % 2 ? key : upper).constData()));
        }
    // Units link only to units made after them: no cycles.
    for (int i = 0; i < 4; ++i)
        addLink("Izdelie_CE_tree", product, units[size_t(random.bounded(4))], int(random.bounded(3)));
    for (size_t i = 0; i < units.size(); ++i) {
        for (int n = 0; n < 3 && i + 1 < units.size(); ++n)
            addLink("CE_CE_tree", units[i], units[i + 1 + random.bounded(int(units.size() - i - 1))],
                    int(random.bounded(3)));
        for (int k = 0; k < 3; ++k)
            addLink(QStringLiteral("CE_%1_tree").arg(partTables[k]).toLatin1().constData(), units[i],
                    parts[k][size_t(random.bounded(6))], int(random.bounded(4)));
    }
    addLink("Izdelie_Detailes_tree", product, parts[0][0], 2);

    const QList<K> kinds{K::CE, K::Detailes, K::Standartes, K::Materiales};
    const TPathWalk paths = WalkEveryPath(connection(), K::Izdelie, product, kinds);
    ASSERT_GT(paths.Nodes, 100) << "the structure shares too little to test anything";
    const TSummaryStatement statement = BuildSummaryStatement(connection(), K::Izdelie, product);
    const QList<TSummaryRow> expected = GroupSummaryRows(paths.Met);
    ASSERT_EQ(statement.Rows.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(statement.Rows[i].Id, expected[i].Id) << i;
        EXPECT_EQ(statement.Rows[i].Kind, expected[i].Kind) << i;
        EXPECT_EQ(statement.Rows[i].Quantity, expected[i].Quantity) << i;
    }
    for (const TMetItem &item : paths.Met)
        EXPECT_EQ(count(K::Izdelie, product, item.Item.Kind, item.Item.Id), item.Total.Value());
    EXPECT_LT(statement.Queries, paths.Queries);
}

TAVREL_DB_TEST_SUITE(ReportWalkTest);

} // namespace
