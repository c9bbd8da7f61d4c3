// Comparisons of hand-worked structures on the real drivers: two products
// sharing a unit whose quantity differs, parts added and removed at several
// levels, a part moved between units, a zone and a name changed, and no
// change at all; every difference and every total as worked out by hand.

#include "modeltest.h"

#include "history/structurecompare.h"

#include "model/itemkinds.h"
#include "model/journal.h"
#include "model/queryroutines.h"

#include <gtest/gtest.h>

namespace {

class StructureCompareTest : public ModelDbTest
{
protected:
    int item(const char *table, const char *cipher, const char *named)
    {
        return addItem(QString::fromLatin1(table), QString::fromUtf8(cipher), QString::fromUtf8(named));
    }
    int link(const char *table, int parent, int child, int num)
    {
        return addLink(QString::fromLatin1(table), parent, child, num);
    }
    TPastStructure now(TItemKind kind, int id) { return ReadStructureNow(db().connection(), kind, id); }
    static QStringList lines(const TStructureComparison &c)
    {
        QStringList out;
        for (const QStringList &line : CompareLines(c))
            out.append(line.join(u'|'));
        return out;
    }
};

//   P1 ─1→ A, P1 ─2→ D1          P2 ─2→ A, P2 ─1→ D3
//   A ─3→ D2, A ─4→ S [А1, 2]    (A shared, unchanged inside)
TEST_P(StructureCompareTest, TwoProductsSharingAUnitWhoseQuantityDiffers)
{
    const int p1 = item("Izdelie", "ИЗД.1", "Насос");
    const int p2 = item("Izdelie", "ИЗД.2", "Насос усиленный");
    const int a = item("CE", "СБ.1", "Корпус");
    const int d1 = item("Detailes", "Д-1", "Вал");
    const int d2 = item("Detailes", "Д-2", "Ось");
    const int d3 = item("Detailes", "Д-3", "Вал длинный");
    const int s = item("Standartes", "", "Болт М8");
    link("Izdelie_CE_tree", p1, a, 1);
    link("Izdelie_Detailes_tree", p1, d1, 2);
    link("CE_Detailes_tree", a, d2, 3);
    const int bolt = link("CE_Standartes_tree", a, s, 4);
    db().exec(QStringLiteral("UPDATE CE_Standartes_tree SET zone = 'А1', position = 2 WHERE id = %1").arg(bolt));
    link("Izdelie_CE_tree", p2, a, 2);
    link("Izdelie_Detailes_tree", p2, d3, 1);

    const TStructureComparison c = CompareStructures(now(TItemKind::Izdelie, p1), now(TItemKind::Izdelie, p2));
    EXPECT_FALSE(c.Same());
    EXPECT_EQ(lines(c), QStringList({"ИЗД.2 Насос усиленный|СБ.1|Корпус|количество|1|2|1",
                                     "ИЗД.2 Насос усиленный|Д-3|Вал длинный|добавлено||1|1",
                                     "ИЗД.2 Насос усиленный|Д-1|Вал|удалено|2||-2",
                                     "Сводная ведомость|СБ.1|Корпус|итог|1|2|1",
                                     "Сводная ведомость|Д-2|Ось|итог|3|6|3",
                                     "Сводная ведомость|Д-3|Вал длинный|итог|0|1|1",
                                     "Сводная ведомость||Болт М8|итог|4|8|4",
                                     "Сводная ведомость|Д-1|Вал|итог|2|0|-2"}))
        << lines(c).join("\n").toStdString();
    // The shared unit is compared once and is the same inside.
    ASSERT_EQ(c.Units.size(), 2u);
    EXPECT_FALSE(c.Units[1].Changed);
    EXPECT_EQ(c.Units[0].Rows[0].Changes, unsigned(ccQuantity));

    const TStructureComparison same = CompareStructures(now(TItemKind::Izdelie, p1), now(TItemKind::Izdelie, p1));
    EXPECT_TRUE(same.Same());
    EXPECT_TRUE(lines(same).isEmpty()) << lines(same).join("\n").toStdString();
    for (const TCompareTotal &total : same.Totals)
        EXPECT_EQ(total.Difference(), 0);
    EXPECT_EQ(same.Totals.size(), 4);
}

//   P ─1→ A, P ─1→ B;  A ─2→ D, A ─1→ C;  C ─1→ G;  B ─1→ E [Б1]
// then: D moved from A to B (2), F added into C (3), G removed from C,
// E's zone to Б2 and its name changed; compared as it was and now.
TEST_P(StructureCompareTest, APastMomentAgainstNowOverSeveralLevels)
{
    const int p = item("Izdelie", "ИЗД.1", "Насос");
    const int a = item("CE", "СБ.1", "Корпус");
    const int b = item("CE", "СБ.2", "Крышка");
    const int c = item("CE", "СБ.3", "Стакан");
    const int d = item("Detailes", "Д-1", "Вал");
    const int e = item("Detailes", "Д-2", "Втулка");
    const int f = item("Detailes", "Д-3", "Шайба");
    const int g = item("Detailes", "Д-4", "Шпонка");
    link("Izdelie_CE_tree", p, a, 1);
    link("Izdelie_CE_tree", p, b, 1);
    const int ad = link("CE_Detailes_tree", a, d, 2);
    link("CE_CE_tree", a, c, 1);
    const int cg = link("CE_Detailes_tree", c, g, 1);
    const int be = link("CE_Detailes_tree", b, e, 1);
    db().exec(QStringLiteral("UPDATE CE_Detailes_tree SET zone = 'Б1' WHERE id = %1").arg(be));

    const qint64 start = JournalHighest(db().connection());
    ASSERT_TRUE(RemoveLinkRow("CE_Detailes_tree", ad));
    AddLink("CE_Detailes_tree", b, d, 0, QString(), QStringLiteral("2"));
    AddLink("CE_Detailes_tree", c, f, 0, QString(), QStringLiteral("3"));
    ASSERT_TRUE(RemoveLinkRow("CE_Detailes_tree", cg));
    {
        TDetailOne detail(connectionString());
        detail.id.Assign(e);
        detail.Load();
        detail.named.SetValue(QStringLiteral("Втулка разрезная"));
        detail.Update();
        JournalledTransaction(db().connection(), [&] {
            db().exec(QStringLiteral("UPDATE CE_Detailes_tree SET zone = 'Б2' WHERE id = %1").arg(be));
            TJournalChange change = LinkChange("CE_Detailes_tree", be, b, e, Journal::Update, 1, {}, 0);
            change.Before = {{"zone", "Б1"}};
            change.After = {{"zone", "Б2"}};
            return QList<TJournalChange>{change};
        });
    }

    const TStructureComparison cmp = CompareStructures(ReadStructureAt(db().connection(), TItemKind::Izdelie, p, start),
                                                       now(TItemKind::Izdelie, p));
    EXPECT_EQ(lines(cmp), QStringList({"СБ.1 Корпус|Д-1|Вал|удалено|2||-2",
                                       "СБ.3 Стакан|Д-3|Шайба|добавлено||3|3",
                                       "СБ.3 Стакан|Д-4|Шпонка|удалено|1||-1",
                                       "СБ.2 Крышка|Д-2|Втулка разрезная|зона, позиция, тексты|1, зона Б1; Д-2 Втулка|1, зона Б2; "
                                       "Д-2 Втулка разрезная|",
                                       "СБ.2 Крышка|Д-1|Вал|добавлено||2|2",
                                       "Сводная ведомость|Д-3|Шайба|итог|0|3|3",
                                       "Сводная ведомость|Д-4|Шпонка|итог|1|0|-1"}))
        << lines(cmp).join("\n").toStdString();
    // The units above the changes are marked as changed inside; the moved
    // part's total stays.
    ASSERT_EQ(cmp.Units[0].Rows.size(), 2);
    EXPECT_EQ(cmp.Units[0].Rows[0].Changes, unsigned(ccInside));
    EXPECT_EQ(cmp.Units[0].Rows[1].Changes, unsigned(ccInside));
    for (const TCompareTotal &total : cmp.Totals) {
        if (total.Id == d && total.Kind == TItemKind::Detailes) {
            EXPECT_EQ(total.Difference(), 0);
        }
    }
}

TAVREL_DB_TEST_SUITE(StructureCompareTest);

} // namespace
