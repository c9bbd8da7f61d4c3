// Replacing and removing a part in every parent at once, on the real
// drivers: the rows chosen, the new quantities, the refusals (a parent that
// holds the new part, a cycle, a kind no parent takes, a quantity that
// rounds to 0), the totals before and after against the summary statement
// once written, and a change that fails in the middle leaving every row as
// it was.

#include "modeltest.h"

#include "reports/replaceeverywhere.h"
#include "reports/summarystatement.h"

#include "model/journal.h"

#include "db/odbcerror.h"

#include <gtest/gtest.h>

namespace {

using K = TItemKind;

// The hand-worked structure (quantity, zone and position in brackets):
//
//   P1 ─2→ A, P1 ─1→ B, P1 ─3→ D [А1, 4]
//   P2 ─1→ B
//   A ─1→ C, A ─2→ D [—, 1], A ─1→ D [Б2, 7]     (D twice in A)
//   B ─4→ D, B ─1→ N                            (B holds the new part)
//   C ─3→ D
//   U ─5→ D                                     (U in no product)
//
// D in P1: 3 + 2·(2+1) + 2·1·3 + 1·4 = 19; in P2: 4; in U: 5. N in P1 and P2: 1.
class ReplaceEverywhereTest : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        P1 = addItem("Izdelie", "ИЗД.1", "Насос");
        P2 = addItem("Izdelie", "ИЗД.2", "Стенд");
        A = addItem("CE", "СБ.1", "Корпус");
        B = addItem("CE", "СБ.2", "Рама");
        C = addItem("CE", "СБ.3", "Крышка");
        U = addItem("CE", "СБ.9", "Отдельный узел");
        D = addItem("Detailes", "Д-1", "Вал");
        N = addItem("Detailes", "Д-2", "Вал усиленный");
        S = addItem("Standartes", "", "Болт М8");
        addLink("Izdelie_CE_tree", P1, A, 2);
        addLink("Izdelie_CE_tree", P1, B, 1);
        linkP1D = addLink("Izdelie_Detailes_tree", P1, D, 3);
        db().exec(QStringLiteral("UPDATE Izdelie_Detailes_tree SET zone = 'А1', position = 4 WHERE id = %1").arg(linkP1D));
        addLink("Izdelie_CE_tree", P2, B, 1);
        addLink("CE_CE_tree", A, C, 1);
        linkAD1 = addLink("CE_Detailes_tree", A, D, 2);
        db().exec(QStringLiteral("UPDATE CE_Detailes_tree SET position = 1 WHERE id = %1").arg(linkAD1));
        linkAD2 = addLink("CE_Detailes_tree", A, D, 1);
        db().exec(QStringLiteral("UPDATE CE_Detailes_tree SET zone = 'Б2', position = 7 WHERE id = %1").arg(linkAD2));
        linkBD = addLink("CE_Detailes_tree", B, D, 4);
        linkBN = addLink("CE_Detailes_tree", B, N, 1);
        linkCD = addLink("CE_Detailes_tree", C, D, 3);
        linkUD = addLink("CE_Detailes_tree", U, D, 5);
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

    TReplaceEverywhere read(K kind, int id, std::optional<std::pair<K, int>> with = {})
    {
        TReplaceEverywhere replace = TReplaceEverywhere::Read(connection(), kind, id);
        if (with)
            replace.ReadReplacement(connection(), with->first, with->second);
        return replace;
    }
    static TReplaceChoice choice(const char *factor = "1")
    {
        TReplaceChoice c;
        c.Factor = QString::fromUtf8(factor);
        c.Reason = QStringLiteral("Извещение 12-34");
        return c;
    }
    // "parent>child×num zone position" of every row of a link table, by id;
    // an empty zone and a position of 0 or NULL left out.
    QStringList rows(const char *table)
    {
        QStringList out;
        for (const QStringList &row :
             db().rows(QStringLiteral("SELECT id_parent, id_child, num, zone, position FROM %1 ORDER BY id")
                           .arg(QLatin1String(table)))) {
            QString text = QStringLiteral("%1>%2×%3").arg(row[0], row[1], row[2]);
            if (!row[3].isEmpty())
                text += u' ' + row[3];
            if (!row[4].isEmpty() && row[4] != u"0")
                text += u' ' + row[4];
            out.append(text);
        }
        return out;
    }
    QStringList everyLinkRow()
    {
        QStringList out;
        for (const QString &table : Schema::LinkTableNames())
            for (const QString &row : rows(table.toLatin1().constData()))
                out.append(table + u' ' + row);
        return out;
    }
    // The summary statement's quantity of an item in an owner; 0 when not listed.
    qint64 summaryTotal(K owner, int ownerId, K kind, int id)
    {
        for (const TSummaryRow &row : BuildSummaryStatement(connection(), owner, ownerId).Rows)
            if (row.Kind == kind && row.Id == id)
                return row.Quantity;
        return 0;
    }
    // "owner: old before→after, new before→after" per total.
    static QStringList totals(const TReplacePlan &plan)
    {
        QStringList out;
        for (const TReplaceTotal &t : plan.Totals)
            out.append(QStringLiteral("%1: %2→%3, %4→%5")
                           .arg(t.Owner)
                           .arg(t.OldBefore)
                           .arg(t.OldAfter ? QString::number(*t.OldAfter) : QStringLiteral("?"))
                           .arg(t.NewBefore)
                           .arg(t.NewAfter ? QString::number(*t.NewAfter) : QStringLiteral("?")));
        return out;
    }
    static QList<TReplaceProblem::TKind> problemKinds(const TReplacePlan &plan)
    {
        QList<TReplaceProblem::TKind> kinds;
        for (const TReplaceProblem &p : plan.Problems)
            kinds.append(p.Kind);
        return kinds;
    }
    // Every total of the plan equals the summary statement's after writing.
    void expectSummaryMatches(const TReplacePlan &plan, K oldKind, int oldId, K newKind, int newId)
    {
        for (const TReplaceTotal &t : plan.Totals) {
            ASSERT_TRUE(t.OldAfter && t.NewAfter) << t.Owner.toStdString();
            EXPECT_EQ(summaryTotal(t.OwnerKind, t.OwnerId, oldKind, oldId), *t.OldAfter) << t.Owner.toStdString();
            if (newId > 0) {
                EXPECT_EQ(summaryTotal(t.OwnerKind, t.OwnerId, newKind, newId), *t.NewAfter) << t.Owner.toStdString();
            }
        }
    }

    int P1 = 0, P2 = 0, A = 0, B = 0, C = 0, U = 0, D = 0, N = 0, S = 0;
    int linkP1D = 0, linkAD1 = 0, linkAD2 = 0, linkBD = 0, linkBN = 0, linkCD = 0, linkUD = 0;
};

TEST_P(ReplaceEverywhereTest, EveryRowThatHoldsThePartIsListedProductsFirst)
{
    const TReplaceEverywhere replace = read(K::Detailes, D);
    ASSERT_TRUE(replace.PartFound());
    QStringList listed;
    for (const TReplaceRow &row : replace.Rows())
        listed.append(row.ParentLabel() + u' ' + ReplaceLinkText(QStringLiteral("D"), row.Read.Num, row.Read.Zone,
                                                                  row.Read.Position));
    EXPECT_EQ(listed, QStringList({
                          "ИЗД.1 Насос D × 3, зона А1, поз. 4",
                          "СБ.1 Корпус D × 2, поз. 1",
                          "СБ.1 Корпус D × 1, зона Б2, поз. 7",
                          "СБ.2 Рама D × 4",
                          "СБ.3 Крышка D × 3",
                          "СБ.9 Отдельный узел D × 5",
                      }));
    EXPECT_FALSE(read(K::Detailes, D + 100).PartFound());
}

TEST_P(ReplaceEverywhereTest, ReplacingInAllParentsWithFactorTwoAddsToTheHeldRowWhenAsked)
{
    TReplaceEverywhere replace = read(K::Detailes, D, std::pair{K::Detailes, N});
    TReplaceChoice c = choice("2");
    const TReplacePlan refused = replace.Plan(c);
    EXPECT_EQ(problemKinds(refused), QList<TReplaceProblem::TKind>({TReplaceProblem::Held}));
    EXPECT_TRUE(refused.OffersAddToHeld());
    EXPECT_EQ(refused.ProblemText(), QStringLiteral("«СБ.2 Рама» уже содержит «Д-2 Вал усиленный» (количество 1): "
                                                    "количества можно сложить."));
    TLinkRowWriter writer(connectionString());
    EXPECT_THROW(ApplyReplacePlan(writer, refused), EReplaceRefused);
    EXPECT_EQ(rows("CE_Detailes_tree").size(), 6);

    c.AddToHeld = true;
    const TReplacePlan plan = replace.Plan(c);
    ASSERT_FALSE(plan.Refused()) << plan.ProblemText().toStdString();
    QStringList lines;
    for (const TReplaceLine &line : plan.Lines)
        lines.append(line.Parent + QStringLiteral(": ") + line.Before + QStringLiteral(" | ") + line.After);
    EXPECT_EQ(lines, QStringList({
                         "ИЗД.1 Насос: Д-1 Вал × 3, зона А1, поз. 4 | Д-2 Вал усиленный × 6, зона А1, поз. 4",
                         "СБ.1 Корпус: Д-1 Вал × 2, поз. 1 | Д-2 Вал усиленный × 4, поз. 1",
                         "СБ.1 Корпус: Д-1 Вал × 1, зона Б2, поз. 7 | Д-2 Вал усиленный × 2, зона Б2, поз. 7",
                         "СБ.2 Рама: Д-1 Вал × 4 | сложено с Д-2 Вал усиленный × 1 → 9",
                         "СБ.3 Крышка: Д-1 Вал × 3 | Д-2 Вал усиленный × 6",
                         "СБ.9 Отдельный узел: Д-1 Вал × 5 | Д-2 Вал усиленный × 10",
                     }));
    // N in P1 after: 6 + 2·(4+2) + 2·1·6 + 9 = 39 = 2·19 + 1.
    EXPECT_EQ(totals(plan), QStringList({"ИЗД.1 Насос: 19→0, 1→39", "ИЗД.2 Стенд: 4→0, 1→9",
                                         "СБ.9 Отдельный узел: 5→0, 0→10"}));

    ApplyReplacePlan(writer, plan);
    EXPECT_EQ(rows("Izdelie_Detailes_tree"), QStringList({QStringLiteral("%1>%2×6 А1 4").arg(P1).arg(N)}));
    EXPECT_EQ(rows("CE_Detailes_tree"), QStringList({
                                            QStringLiteral("%1>%2×4 1").arg(A).arg(N),
                                            QStringLiteral("%1>%2×2 Б2 7").arg(A).arg(N),
                                            QStringLiteral("%1>%2×9").arg(B).arg(N),
                                            QStringLiteral("%1>%2×6").arg(C).arg(N),
                                            QStringLiteral("%1>%2×10").arg(U).arg(N),
                                        }));
    expectSummaryMatches(plan, K::Detailes, D, K::Detailes, N);
    EXPECT_EQ(summaryTotal(K::Izdelie, P1, K::Detailes, N), 39);
    // An update journals the columns it changed, before and after.
    const QList<TJournalEntry> journal = ReadJournal(connection(), 0);
    ASSERT_EQ(journal.size(), qsizetype(plan.Writes.size()));
    EXPECT_EQ(journal.front().Action, QStringLiteral("update"));
    EXPECT_EQ(journal.front().Before, QJsonObject({{"id_child", D}, {"num", 3}}));
    EXPECT_EQ(journal.front().After, QJsonObject({{"id_child", N}, {"num", 6}}));
}

TEST_P(ReplaceEverywhereTest, ReplacingInSomeParentsRoundsFractionsAndTouchesNoOtherRow)
{
    TReplaceEverywhere replace = read(K::Detailes, D, std::pair{K::Detailes, N});
    TReplaceChoice c = choice("1,5");
    c.Chosen = replace.ChooseParents({{K::CE, A}, {K::CE, U}});
    const TReplacePlan plan = replace.Plan(c);
    ASSERT_FALSE(plan.Refused()) << plan.ProblemText().toStdString();
    QList<std::optional<int>> nums;
    for (const TReplaceLine &line : plan.Lines)
        nums.append(line.NewNum);
    // 2·1.5 = 3, 1·1.5 = 1.5 → 2, 5·1.5 = 7.5 → 8.
    EXPECT_EQ(nums, (QList<std::optional<int>>{3, 2, 8}));
    // D in P1: 3 + 2·1·3 + 4 = 13; N: 1 + 2·(3+2) = 11. P2 holds neither A nor U.
    EXPECT_EQ(totals(plan), QStringList({"ИЗД.1 Насос: 19→13, 1→11", "СБ.9 Отдельный узел: 5→0, 0→8"}));
    const QStringList untouched = rows("Izdelie_Detailes_tree");
    TLinkRowWriter writer(connectionString());
    ApplyReplacePlan(writer, plan);
    EXPECT_EQ(rows("Izdelie_Detailes_tree"), untouched);
    EXPECT_EQ(rows("CE_Detailes_tree"), QStringList({
                                            QStringLiteral("%1>%2×3 1").arg(A).arg(N),
                                            QStringLiteral("%1>%2×2 Б2 7").arg(A).arg(N),
                                            QStringLiteral("%1>%2×4").arg(B).arg(D),
                                            QStringLiteral("%1>%2×1").arg(B).arg(N),
                                            QStringLiteral("%1>%2×3").arg(C).arg(D),
                                            QStringLiteral("%1>%2×8").arg(U).arg(N),
                                        }));
    expectSummaryMatches(plan, K::Detailes, D, K::Detailes, N);

    QList<std::pair<K, int>> missing;
    read(K::Detailes, D).ChooseParents({{K::CE, C}, {K::Izdelie, P2}}, &missing);
    EXPECT_EQ(missing, (QList<std::pair<K, int>>{{K::Izdelie, P2}}));
}

TEST_P(ReplaceEverywhereTest, EachRefusalIsNamedBeforeAnythingIsWritten)
{
    struct Case
    {
        const char *what;
        std::optional<std::pair<K, int>> with;
        const char *factor;
        QList<std::pair<K, int>> parents; // empty: all
        QList<TReplaceProblem::TKind> problems;
        const char *firstText;
    };
    const int a = A, c = C, p1 = P1, d = D;
    const Case cases[] = {
        {"C would hold A, which holds C", std::pair{K::CE, a}, "1", {{K::CE, c}}, {TReplaceProblem::Cycle},
         "Сборочная единица входит сама в себя: "},
        {"A would hold itself", std::pair{K::CE, a}, "1", {{K::CE, a}}, {TReplaceProblem::Cycle},
         "Сборочная единица входит сама в себя: СБ.1 Корпус → СБ.1 Корпус"},
        {"no parent holds a product", std::pair{K::Izdelie, p1}, "1", {{K::CE, c}}, {TReplaceProblem::KindNotHeld},
         "«СБ.3 Крышка» не может содержать изделие «ИЗД.1 Насос»."},
        {"1 × 0.4 rounds to 0", std::pair{K::Standartes, S}, "0.4", {{K::CE, a}}, {TReplaceProblem::Quantity},
         "В «СБ.1 Корпус» количество 1 × 0.4 даёт 0."},
        {"a factor that is no number", std::pair{K::Standartes, S}, "два", {{K::CE, a}},
         {TReplaceProblem::BadFactor}, "Множитель количества «два»"},
        {"the part itself", std::pair{K::Detailes, d}, "1", {}, {TReplaceProblem::SamePart}, "Новая ДСЕ та же"},
        {"no new part", std::nullopt, "1", {}, {TReplaceProblem::NoReplacement}, "Не выбрана ДСЕ"},
    };
    const QStringList before = everyLinkRow();
    for (const Case &k : cases) {
        TReplaceEverywhere replace = read(K::Detailes, D, k.with);
        TReplaceChoice ch = choice(k.factor);
        if (!k.parents.isEmpty())
            ch.Chosen = replace.ChooseParents(k.parents);
        const TReplacePlan plan = replace.Plan(ch);
        EXPECT_EQ(problemKinds(plan), k.problems) << k.what << ": " << plan.ProblemText().toStdString();
        EXPECT_TRUE(plan.ProblemText().startsWith(QString::fromUtf8(k.firstText)))
            << k.what << ": " << plan.ProblemText().toStdString();
        TLinkRowWriter writer(connectionString());
        EXPECT_THROW(ApplyReplacePlan(writer, plan), EReplaceRefused) << k.what;
    }
    TReplaceEverywhere replace = read(K::Detailes, D);
    TReplaceChoice none = choice();
    none.Reason = QStringLiteral("  ");
    none.Remove = true;
    none.Chosen = QList<bool>(replace.Rows().size(), false);
    EXPECT_EQ(problemKinds(replace.Plan(none)),
              QList<TReplaceProblem::TKind>({TReplaceProblem::NothingChosen, TReplaceProblem::NoReason}));
    EXPECT_EQ(everyLinkRow(), before);
    EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join(u',').toStdString();
}

TEST_P(ReplaceEverywhereTest, AnotherKindMovesTheRowsToTheParentsTablesWithoutZoneAndPositionWhenAsked)
{
    TReplaceEverywhere replace = read(K::Detailes, D, std::pair{K::Standartes, S});
    TReplaceChoice c = choice();
    c.KeepZoneAndPosition = false;
    c.Chosen = replace.ChooseParents({{K::Izdelie, P1}, {K::CE, A}});
    const TReplacePlan plan = replace.Plan(c);
    ASSERT_FALSE(plan.Refused()) << plan.ProblemText().toStdString();
    TLinkRowWriter writer(connectionString());
    ApplyReplacePlan(writer, plan);
    EXPECT_EQ(rows("Izdelie_Detailes_tree"), QStringList());
    EXPECT_EQ(rows("Izdelie_Standartes_tree"), QStringList({QStringLiteral("%1>%2×3").arg(P1).arg(S)}));
    // Both rows of D in A, A holding S twice as it held D.
    EXPECT_EQ(rows("CE_Standartes_tree"),
              QStringList({QStringLiteral("%1>%2×2").arg(A).arg(S), QStringLiteral("%1>%2×1").arg(A).arg(S)}));
    EXPECT_EQ(rows("CE_Detailes_tree").size(), 4);
    expectSummaryMatches(plan, K::Detailes, D, K::Standartes, S);
    // The windows hear, for each parent, the old part's rows removed and the
    // new part's changed, each followed by the parent's ancestors.
    EXPECT_EQ(log.entries, QStringList({
                               QStringLiteral("094e %1").arg(D),
                               QStringLiteral("0432 Izdelie:%1").arg(P1),
                               QStringLiteral("0958 %1").arg(S),
                               QStringLiteral("0432 Izdelie:%1").arg(P1),
                               QStringLiteral("0951 %1").arg(D),
                               QStringLiteral("0432 CE:%1 Izdelie:%2").arg(A).arg(P1),
                               QStringLiteral("0958 %1").arg(S),
                               QStringLiteral("0432 CE:%1 Izdelie:%2").arg(A).arg(P1),
                           }));
}

TEST_P(ReplaceEverywhereTest, RemovingDeletesTheChosenRowsAndTheTotalsFollow)
{
    TReplaceEverywhere replace = read(K::Detailes, D);
    TReplaceChoice c = choice();
    c.Remove = true;
    c.Chosen = replace.ChooseParents({{K::CE, A}, {K::CE, B}});
    const TReplacePlan plan = replace.Plan(c);
    ASSERT_FALSE(plan.Refused()) << plan.ProblemText().toStdString();
    // D in P1: 3 + 2·1·3 = 9; in P2: 0.
    EXPECT_EQ(totals(plan), QStringList({"ИЗД.1 Насос: 19→9, 0→0", "ИЗД.2 Стенд: 4→0, 0→0"}));
    TLinkRowWriter writer(connectionString());
    ApplyReplacePlan(writer, plan);
    EXPECT_EQ(rows("CE_Detailes_tree"), QStringList({
                                            QStringLiteral("%1>%2×1").arg(B).arg(N),
                                            QStringLiteral("%1>%2×3").arg(C).arg(D),
                                            QStringLiteral("%1>%2×5").arg(U).arg(D),
                                        }));
    expectSummaryMatches(plan, K::Detailes, D, K::Detailes, 0);
}

TEST_P(ReplaceEverywhereTest, ARowDeletedByAnotherSessionInTheMiddleLeavesEveryRowAsItWas)
{
    TReplaceEverywhere replace = read(K::Detailes, D, std::pair{K::Standartes, S});
    const TReplacePlan plan = replace.Plan(choice("2"));
    ASSERT_FALSE(plan.Refused()) << plan.ProblemText().toStdString();
    // Another session, after the preview: C no longer holds D.
    TTestSession other(connectionString());
    other.exec(QStringLiteral("DELETE FROM CE_Detailes_tree WHERE id = %1").arg(linkCD));
    const QStringList before = everyLinkRow();
    TLinkRowWriter writer(connectionString());
    EXPECT_THROW(ApplyReplacePlan(writer, plan), ELinkRowChanged);
    EXPECT_EQ(everyLinkRow(), before);
    EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join(u',').toStdString();
    EXPECT_TRUE(ReadJournal(connection(), 0).isEmpty()) << "a rolled-back change leaves no journal row";

    // A quantity changed meanwhile is not overwritten either; read again, it goes.
    const TReplacePlan stale = read(K::Detailes, D, std::pair{K::Standartes, S}).Plan(choice("2"));
    other.exec(QStringLiteral("UPDATE CE_Detailes_tree SET num = 9 WHERE id = %1").arg(linkUD));
    EXPECT_THROW(ApplyReplacePlan(writer, stale), ELinkRowChanged);
    EXPECT_EQ(rows("CE_Standartes_tree"), QStringList());
    const TReplacePlan fresh = read(K::Detailes, D, std::pair{K::Standartes, S}).Plan(choice("2"));
    ApplyReplacePlan(writer, fresh);
    EXPECT_EQ(rows("CE_Detailes_tree"), QStringList({QStringLiteral("%1>%2×1").arg(B).arg(N)}));
    // One journal row per row written: each removal of D and each insertion of S.
    const QList<TJournalEntry> journal = ReadJournal(connection(), 0);
    ASSERT_EQ(journal.size(), qsizetype(fresh.Writes.size()));
    EXPECT_EQ(journal.front().Table, QStringLiteral("Izdelie_Detailes_tree"));
    EXPECT_EQ(journal.front().Action, QStringLiteral("delete"));
    EXPECT_EQ(journal.front().Before.value(QStringLiteral("num")).toInt(), 3);
    EXPECT_EQ(journal.at(1).Table, QStringLiteral("Izdelie_Standartes_tree"));
    EXPECT_EQ(journal.at(1).Action, QStringLiteral("insert"));
    EXPECT_EQ(journal.at(1).After.value(QStringLiteral("num")).toInt(), 6);
    EXPECT_EQ(journal.at(1).ChildId, S);
    for (const TJournalEntry &entry : journal)
        EXPECT_EQ(entry.Reason, QStringLiteral("Извещение 12-34"));
    EXPECT_EQ(journal.front().ToJson().value(QStringLiteral("reason")).toString(), QStringLiteral("Извещение 12-34"));
}

TAVREL_DB_TEST_SUITE(ReplaceEverywhereTest);

TEST(ReplaceFactorTest, ParsesPositiveDecimalsAndRoundsHalvesUp)
{
    struct Case
    {
        const char *text;
        std::optional<const char *> shown;
        int num;
        std::optional<int> result;
    };
    const Case cases[] = {
        {"2", "2", 3, 6},          {"1.5", "1.5", 3, 5},    {"0,5", "0.5", 3, 2},    {"0.5", "0.5", 1, 1},
        {"0.4", "0.4", 1, 0},      {" 1 ", "1", 7, 7},      {"1.000001", "1.000001", 1000000, 1000001},
        {"0", std::nullopt, 0, {}}, {"-1", std::nullopt, 0, {}}, {"1.", std::nullopt, 0, {}},
        {".5", std::nullopt, 0, {}}, {"1.2.3", std::nullopt, 0, {}}, {"1.0000001", std::nullopt, 0, {}},
        {"", std::nullopt, 0, {}},   {"1e3", std::nullopt, 0, {}},
        {"1000", "1000", 2147483, 2147483000}, {"1000", "1000", 2147484, std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<TReplaceFactor> factor = TReplaceFactor::Parse(QString::fromLatin1(c.text));
        ASSERT_EQ(factor.has_value(), c.shown.has_value()) << c.text;
        if (!factor)
            continue;
        EXPECT_EQ(factor->Text(), QString::fromLatin1(*c.shown)) << c.text;
        EXPECT_EQ(factor->Apply(c.num), c.result) << c.text << " × " << c.num;
    }
}

} // namespace
