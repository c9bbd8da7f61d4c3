// The history of an item after a scripted series of changes through the
// record layer (create, rename, link, change the quantity, link again,
// unlink, delete), on the real drivers: exactly those changes, newest first,
// with the values before and after, the user and the computer; the filter by
// user and by period; the CSV; a database without the journal.

#include "modeltest.h"

#include "history/itemhistory.h"

#include "model/dependent.h"
#include "model/itemkinds.h"
#include "model/izd.h"
#include "model/journal.h"
#include "model/queryroutines.h"

#include <gtest/gtest.h>

namespace {

// Checks the reading of an item's history by making known changes and comparing all the rows, in
// order, with the expected text. SetUp makes a product and a unit, and runSeries takes one detail
// through its whole life in both. A change to a link is stored once but must appear in the history
// of the part and of the parent, each in its own words. What the series does not produce is made
// by hand: a moved link, another user with an old date, a database with no journal table.
class ItemHistoryTest : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // These two leave no entries in the journal: the unit's history below starts with its
        // first link, and the oldest entry of all is the detail's creation.
        product = addItem("Izdelie", QStringLiteral("ИЗД.1"), QStringLiteral("Насос"));
        unit = addItem("CE", QStringLiteral("СБ.1"), QStringLiteral("Корпус"));
    }

    // The series; the detail's id.
    int runSeries()
    {
        TDetailOne detail(connectionString());
        detail.cipher.SetValue(QStringLiteral("ДЕТ.1"));
        detail.named.SetValue(QStringLiteral("Вал"));
        detail.Insert();
        const int id = detail.NewId();
        detail.id.Assign(id);
        // Loaded first, so that the update has the old name to set against the new one.
        detail.Load();
        detail.named.SetValue(QStringLiteral("Вал ступенчатый"));
        detail.Update();
        const int inUnit = AddLink("CE_Detailes_tree", unit, id, 3, QStringLiteral("А1"), QStringLiteral("2"));
        TIzdNode parent;
        parent.Id = unit;
        parent.TableName = QStringLiteral("CE");
        TDependent card(connectionString(), 2);
        // The quantity belongs to the link and not to the detail, so the card is told the parent,
        // the link and the item before it loads.
        card.SetParentNode(&parent);
        card.SetLinkId(inUnit);
        card.id.Assign(id);
        card.Load();
        // From 2 to 5. The later removal of this link must then show 5, the quantity it had at the
        // end.
        card.quantity.SetValue(5);
        card.Update();
        // Position 0 and an empty zone are left out of the text, so this link reads as the
        // quantity alone.
        AddLink("Izdelie_Detailes_tree", product, id, 0, QString(), QStringLiteral("1"));
        // Only the unit's link is removed by hand. The product's link stays, so that the delete
        // below has one to take with it.
        RemoveLinkRow("CE_Detailes_tree", inUnit);
        TDetailOne gone(connectionString());
        gone.id.Assign(id);
        gone.Delete();
        // The detail no longer exists, but its id still finds its entries in the journal.
        return id;
    }

    // One string a row: what, before and after. An empty side leaves its separators standing, as
    // in "Создано |  | ДЕТ.1 Вал". User, computer, time and reason are left out and checked apart.
    static QStringList lines(const QList<THistoryRow> &rows)
    {
        QStringList out;
        for (const THistoryRow &row : rows)
            out.append(row.What + QStringLiteral(" | ") + row.Before + QStringLiteral(" | ") + row.After);
        return out;
    }

    int product = 0;
    int unit = 0;
};

TEST_P(ItemHistoryTest, ListsEveryChangeOfTheItemAndItsLinksNewestFirst)
{
    const int detail = runSeries();
    const TItemHistory history = ReadItemHistory(db().connection(), TItemKind::Detailes, detail);
    EXPECT_TRUE(history.JournalPresent);
    EXPECT_EQ(history.Label, QStringLiteral("ДЕТ.1 Вал ступенчатый")); // as it was deleted
    // Seven calls in the series give eight rows: the delete makes two, the detail's own removal
    // and its leaving the product, which stands on top as the later.
    EXPECT_EQ(lines(history.Rows),
              QStringList({"Исключено из: изделие ИЗД.1 Насос | количество 1 | ",
                           "Удалено | ДЕТ.1 Вал ступенчатый | ",
                           "Исключено из: сборочная единица СБ.1 Корпус | количество 5, зона А1, позиция 3 | ",
                           "Включено в: изделие ИЗД.1 Насос |  | количество 1",
                           "Изменено количество в: сборочная единица СБ.1 Корпус | 2 | 5",
                           "Включено в: сборочная единица СБ.1 Корпус |  | количество 2, зона А1, позиция 3",
                           "Изменено: Наименование | Вал | Вал ступенчатый",
                           "Создано |  | ДЕТ.1 Вал"}))
        << lines(history.Rows).join("\n").toStdString();
    // Who and where, from the journal; the times never go back.
    const QList<TJournalEntry> journal = ReadJournal(db().connection(), 0);
    ASSERT_FALSE(journal.isEmpty());
    for (const THistoryRow &row : history.Rows) {
        // The whole series ran under one user, so the first entry of the journal can stand for all
        // of them.
        EXPECT_EQ(row.User, journal.front().User);
        EXPECT_FALSE(row.User.isEmpty());
        EXPECT_EQ(row.Computer, JournalComputer());
    }
    for (qsizetype i = 1; i < history.Rows.size(); ++i) {
        EXPECT_GE(history.Rows[i - 1].Time, history.Rows[i].Time);
        // Equal numbers are allowed, since a single journal entry can give several rows, as a
        // moved link does.
        EXPECT_GE(history.Rows[i - 1].Seq, history.Rows[i].Seq);
    }

    // The unit's side of the same links.
    const TItemHistory ofUnit = ReadItemHistory(db().connection(), TItemKind::CE, unit);
    EXPECT_EQ(lines(ofUnit.Rows),
              QStringList({"Убрано из состава: деталь ДЕТ.1 Вал ступенчатый | количество 5, зона А1, позиция 3 | ",
                           "Изменено количество: деталь ДЕТ.1 Вал ступенчатый | 2 | 5",
                           "Добавлено в состав: деталь ДЕТ.1 Вал ступенчатый |  | количество 2, зона А1, позиция 3"}))
        << lines(ofUnit.Rows).join("\n").toStdString();
}

// A link row that an update moved from one child to another is the first
// one's removal and the second one's addition.
TEST_P(ItemHistoryTest, ALinkMovedToAnotherPartShowsInTheHistoryOfBoth)
{
    const int first = addItem("Detailes", QStringLiteral("Д-1"), QStringLiteral("Ось"));
    const int second = addItem("Detailes", QStringLiteral("Д-2"), QStringLiteral("Ось длинная"));
    // This helper links without journalling, so neither history below has a row for the first
    // addition.
    const int link = addLink("CE_Detailes_tree", unit, first, 2);
    // The lambda makes the change and returns what is to be journalled for it, so the update and
    // its entry belong to one transaction.
    JournalledTransaction(db().connection(), [&] {
        db().exec(QStringLiteral("UPDATE CE_Detailes_tree SET id_child = %1, num = 4 WHERE id = %2").arg(second).arg(link));
        TJournalChange change = LinkChange("CE_Detailes_tree", link, unit, second, Journal::Update, 4, {}, 0);
        // Both sides name the child, which is what tells a move from a plain change of quantity.
        // Zone and position are not recorded, so the rows for leaving and entering have no
        // details.
        change.Before = {{"id_child", first}, {"num", 2}};
        change.After = {{"id_child", second}, {"num", 4}};
        change.Reason = QStringLiteral("замена по извещению");
        return QList<TJournalChange>{change};
    });
    const TItemHistory ofFirst = ReadItemHistory(db().connection(), TItemKind::Detailes, first);
    // The first part only leaves the unit. The change from 2 to 4 goes to the second part, which
    // holds the link afterwards.
    EXPECT_EQ(lines(ofFirst.Rows), QStringList({"Исключено из: сборочная единица СБ.1 Корпус |  | "}));
    ASSERT_EQ(ofFirst.Rows.size(), 1);
    EXPECT_EQ(ofFirst.Rows[0].Reason, QStringLiteral("замена по извещению"));
    const TItemHistory ofSecond = ReadItemHistory(db().connection(), TItemKind::Detailes, second);
    EXPECT_EQ(lines(ofSecond.Rows), QStringList({"Включено в: сборочная единица СБ.1 Корпус |  | ",
                                                 "Изменено количество в: сборочная единица СБ.1 Корпус | 2 | 4"}));
    const TItemHistory ofUnit = ReadItemHistory(db().connection(), TItemKind::CE, unit);
    // One entry becomes three rows for the unit, in the order removal, addition, new quantity.
    EXPECT_EQ(lines(ofUnit.Rows), QStringList({"Убрано из состава: деталь Д-1 Ось |  | ",
                                               "Добавлено в состав: деталь Д-2 Ось длинная |  | ",
                                               "Изменено количество: деталь Д-2 Ось длинная | 2 | 4"}));
}

TEST_P(ItemHistoryTest, FiltersByUserAndPeriodAndWritesCsv)
{
    const int detail = runSeries();
    // Another user's change, as another program would journal it.
    db().exec(QStringLiteral("UPDATE tavrel_journal SET db_user = 'petrov', changed_at = '2020-03-04T10:00:00.000Z' "
                             "WHERE seq = (SELECT MIN(seq) FROM tavrel_journal)"));
    const TItemHistory history = ReadItemHistory(db().connection(), TItemKind::Detailes, detail);
    // The update above rewrote only the user and the time of the oldest entry, the detail's
    // creation, so there are still eight rows.
    ASSERT_EQ(history.Rows.size(), 8);
    EXPECT_TRUE(history.Users().contains("petrov"));
    EXPECT_EQ(history.Users().size(), 2);

    THistoryFilter byUser;
    byUser.User = QStringLiteral("petrov");
    EXPECT_EQ(lines(FilterHistory(history.Rows, byUser)), QStringList({"Создано |  | ДЕТ.1 Вал"}));

    THistoryFilter byPeriod;
    byPeriod.From = QDate(2020, 3, 1);
    byPeriod.To = QDate(2020, 3, 31);
    // Only the creation is dated in March 2020.
    EXPECT_EQ(FilterHistory(history.Rows, byPeriod).size(), 1);
    // A day to spare on each side keeps the rows in when the test runs across midnight or the
    // journal's UTC date differs from the local one.
    byPeriod.From = QDate::currentDate().addDays(-1);
    byPeriod.To = QDate::currentDate().addDays(1);
    // The eight rows less the one moved to 2020.
    EXPECT_EQ(FilterHistory(history.Rows, byPeriod).size(), 7);
    byPeriod.User = QStringLiteral("petrov");
    // User and period must both fit: petrov's only row lies outside these days.
    EXPECT_TRUE(FilterHistory(history.Rows, byPeriod).isEmpty());

    const QString csv = HistoryCsv(FilterHistory(history.Rows, byUser));
    const QStringList csvLines = csv.split(u'\n');
    // The text ends with a line break, so the split gives an empty third part.
    ASSERT_EQ(csvLines.size(), 3) << csv.toStdString(); // header, one row, the end
    EXPECT_EQ(csvLines[0], "Время,Пользователь,Компьютер,Изменение,Было,Стало,Причина");
    // The expected time goes through HistoryTimeText, so the check holds in whatever time zone it
    // runs. The empty value before gives two commas together, and the missing reason the comma at
    // the end.
    EXPECT_EQ(csvLines[1], HistoryTimeText("2020-03-04T10:00:00.000Z") + ",petrov," + JournalComputer()
                               + ",Создано,,ДЕТ.1 Вал,");
}

// A database made before the journal: the item has no history to show.
TEST_P(ItemHistoryTest, WithoutTheJournalThereIsNoHistory)
{
    db().exec("DROP TABLE tavrel_journal");
    // Whether the journal exists is remembered between calls. It is forgotten here so that the
    // read looks again and finds no table, and once more after the read so that the answer does
    // not carry over to later tests.
    ForgetJournalPresence();
    const TItemHistory history = ReadItemHistory(db().connection(), TItemKind::CE, unit);
    ForgetJournalPresence();
    EXPECT_FALSE(history.JournalPresent);
    EXPECT_TRUE(history.Rows.isEmpty());
    // With no journal the label comes from the item's own record, which is still there.
    EXPECT_EQ(history.Label, QStringLiteral("СБ.1 Корпус"));
}

// Parameterised tests run only when instantiated; this line does it for the suite.
TAVREL_DB_TEST_SUITE(ItemHistoryTest);

} // namespace
