// Fixed versions on the real drivers: a version stored, then the live
// structure changed in every way (a quantity, a zone, a part added and one
// removed, an item renamed), still reads as stored and compares with the
// live one as worked out by hand; names that cannot be taken are refused
// with nothing stored.

#include "modeltest.h"

#include "history/fixedversion.h"
#include "history/structurecompare.h"

#include "model/itemkinds.h"
#include "model/queryroutines.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// Unlike a fixture that stores a version up front, this one leaves the structure untouched, so
// each test decides when to store and when to change.
class FixedVersionTest : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        product = addItem("Izdelie", QStringLiteral("ИЗД.1"), QStringLiteral("Насос"));
        unit = addItem("CE", QStringLiteral("СБ.1"), QStringLiteral("Корпус"));
        shaft = addItem("Detailes", QStringLiteral("Д-1"), QStringLiteral("Вал"));
        ring = addItem("Detailes", QStringLiteral("Д-2"), QStringLiteral("Кольцо"));
        addLink("Izdelie_CE_tree", product, unit, 1);
        shaftInUnit = addLink("CE_Detailes_tree", unit, shaft, 2);
        db().exec(QStringLiteral("UPDATE CE_Detailes_tree SET zone = 'А1', position = 3 WHERE id = %1").arg(shaftInUnit));
        ringInProduct = addLink("Izdelie_Detailes_tree", product, ring, 4);
    }
    // Writes the structure out as an indented tree, two spaces a level, so that two structures
    // compare as plain text. Links[i] holds the links of Items[i], and Child is an index into
    // Items again. An item reached through two links is written twice, and the walk ends only if
    // no item contains itself.
    static QStringList linesOf(const TPastStructure &s)
    {
        QStringList out;
        // A std::function and not auto, because the lambda calls itself through the captured name.
        std::function<void(int, int)> walk = [&](int index, int depth) {
            const TPastItem &item = s.Items[size_t(index)];
            out.append(QString(depth * 2, u' ') + item.Label());
            for (const TPastLink &link : s.Links[size_t(index)]) {
                // The link is written just above its child at the same indent: "2 [А1 3]" is
                // quantity 2, zone А1, position 3, and "1 [ 0]" a link with neither zone nor
                // position.
                out.append(QString(depth * 2 + 2, u' ') + QStringLiteral("%1 [%2 %3]").arg(link.Num).arg(link.Zone).arg(link.Position));
                walk(link.Child, depth + 1);
            }
        };
        // Items[0] is the owner; without one there may be nothing at index 0, so the list stays
        // empty.
        if (s.OwnerFound)
            walk(0, 0);
        return out;
    }
    int product = 0, unit = 0, shaft = 0, ring = 0, shaftInUnit = 0, ringInProduct = 0;
};

TEST_P(FixedVersionTest, AStoredVersionReadsAsStoredAfterTheLiveStructureChanged)
{
    // Read from the live tables before storing, as the text the version must still give after the
    // changes below.
    const QStringList atStore = linesOf(ReadStructureNow(db().connection(), TItemKind::Izdelie, product));
    // The spaces around the name are there to be cut; the version is later found by the trimmed
    // name.
    const TFixedVersion stored = StoreFixedVersion(db().connection(), TItemKind::Izdelie, product, QStringLiteral(" Выпуск 1 "));
    EXPECT_EQ(stored.Name, QStringLiteral("Выпуск 1"));
    EXPECT_FALSE(stored.User.isEmpty());
    EXPECT_FALSE(stored.Time.isEmpty());

    // Every kind of change to the live structure.
    db().exec(QStringLiteral("UPDATE CE_Detailes_tree SET num = 5, zone = 'Б2' WHERE id = %1").arg(shaftInUnit));
    ASSERT_TRUE(RemoveLinkRow("Izdelie_Detailes_tree", ringInProduct));
    const int bolt = addItem("Standartes", QString(), QStringLiteral("Болт М6"));
    AddLink("CE_Standartes_tree", unit, bolt, 0, QString(), QStringLiteral("8"));
    {
        TDetailOne detail(connectionString());
        detail.id.Assign(shaft);
        detail.Load();
        detail.named.SetValue(QStringLiteral("Вал шлицевой"));
        detail.Update();
    }

    const std::optional<TFixedVersion> found =
        FindFixedVersion(db().connection(), TItemKind::Izdelie, product, QStringLiteral("Выпуск 1"));
    ASSERT_TRUE(found);
    // The same id and time show that the row found is the one stored.
    EXPECT_EQ(found->Id, stored.Id);
    EXPECT_EQ(found->Time, stored.Time);
    const TPastStructure version = ReadFixedVersion(db().connection(), *found);
    EXPECT_EQ(linesOf(version), atStore) << linesOf(version).join("\n").toStdString();
    // The expected tree is also spelled out, since two equally wrong or empty readings would pass
    // the comparison above.
    EXPECT_EQ(atStore, QStringList({"ИЗД.1 Насос", "  1 [ 0]", "  СБ.1 Корпус", "    2 [А1 3]", "    Д-1 Вал", "  4 [ 0]",
                                    "  Д-2 Кольцо"}));

    const TStructureComparison c =
        CompareStructures(version, ReadStructureNow(db().connection(), TItemKind::Izdelie, product));
    QStringList lines;
    for (const QStringList &line : CompareLines(c))
        lines.append(line.join(u'|'));
    // Changed links come first, then the totals under "Сводная ведомость". The removed ring has an
    // empty new quantity among the links but 0 in the totals. Differences are plain numbers here:
    // 5 - 2 = 3, without a plus sign.
    EXPECT_EQ(lines, QStringList({"ИЗД.1 Насос|Д-2|Кольцо|удалено|4||-4",
                                  "СБ.1 Корпус|Д-1|Вал шлицевой|количество, зона, позиция, тексты|2, зона А1, поз. 3; Д-1 "
                                  "Вал|5, зона Б2, поз. 3; Д-1 Вал шлицевой|3",
                                  "СБ.1 Корпус||Болт М6|добавлено||8|8",
                                  "Сводная ведомость|Д-1|Вал шлицевой|итог|2|5|3",
                                  "Сводная ведомость||Болт М6|итог|0|8|8",
                                  "Сводная ведомость|Д-2|Кольцо|итог|4|0|-4"}))
        << lines.join("\n").toStdString();
}

TEST_P(FixedVersionTest, NamesThatCannotBeTakenAreRefusedAndVersionsListNewestFirst)
{
    StoreFixedVersion(db().connection(), TItemKind::Izdelie, product, QStringLiteral("Выпуск 1"));
    StoreFixedVersion(db().connection(), TItemKind::Izdelie, product, QStringLiteral("Выпуск 2"));
    StoreFixedVersion(db().connection(), TItemKind::CE, unit, QStringLiteral("Выпуск 1")); // another owner: its own names
    // Counted after the three good stores, so that any item row left behind by a refused one would
    // change the number.
    const int rows = count("SELECT COUNT(*) FROM tavrel_version_item");
    // Refused in turn: no name, a name of spaces only, a name this product already has, and one of
    // 256 characters.
    for (const QString &name : {QString(), QStringLiteral("   "), QStringLiteral("Выпуск 1"), QString(256, u'я')})
        EXPECT_THROW(StoreFixedVersion(db().connection(), TItemKind::Izdelie, product, name), EVersionRefused)
            << name.toStdString();
    // The name is new and valid, so the missing owner is the only reason left to refuse.
    EXPECT_THROW(StoreFixedVersion(db().connection(), TItemKind::Izdelie, 9999, QStringLiteral("Новая")), EVersionRefused);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tavrel_version_item"), rows);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tavrel_version"), 3);

    QStringList names;
    for (const TFixedVersion &v : ReadFixedVersions(db().connection(), TItemKind::Izdelie, product))
        names.append(v.Name);
    // The unit's version does not appear among the product's. The two were stored straight after
    // one another, so the order has to hold even when their times are very close.
    EXPECT_EQ(names, QStringList({"Выпуск 2", "Выпуск 1"}));

    // A database without the tables: nothing to list, nothing stored.
    for (const char *table : {"tavrel_version_link", "tavrel_version_item", "tavrel_version"})
        db().exec(QStringLiteral("DROP TABLE ") + QLatin1String(table));
    EXPECT_TRUE(ReadFixedVersions(db().connection(), TItemKind::Izdelie, product).isEmpty());
    // The refusal has to come as EVersionRefused, not as a raw database error about a table that
    // does not exist.
    EXPECT_THROW(StoreFixedVersion(db().connection(), TItemKind::Izdelie, product, QStringLiteral("Выпуск 3")),
                 EVersionRefused);
}

TAVREL_DB_TEST_SUITE(FixedVersionTest);

} // namespace
