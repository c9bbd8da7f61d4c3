// No lost update, on the real drivers: two sessions on separate connections
// read the same row; the one who saves second is refused when the other
// changed a column it changes too, and told who did it, when and what;
// changes of other columns are merged; a row deleted meanwhile is reported;
// "write mine" is a second, journalled write; the database's refusals for a
// concurrent transaction are reported the same way.

#include "modeltest.h"
#include "othersession.h"

#include "model/dependent.h"
#include "model/itemkinds.h"
#include "model/journal.h"
#include "model/peoples.h"
#include "model/rowconflict.h"

#include "db/odbcerror.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace {

class RowConflictTest : public ModelDbTest
{
protected:
    // The update raises ERowConflict; its conflict, or nothing.
    template <class F>
    static std::optional<TRowConflict> refused(F &&update)
    {
        try {
            update();
        } catch (const ERowConflict &conflict) {
            return conflict.Conflict();
        }
        return std::nullopt;
    }
    QList<TJournalEntry> journal() { return ReadJournal(db().connection(), 0); }
    QString named(int id) { return db().value(QStringLiteral("SELECT named FROM Detailes WHERE id = %1").arg(id)); }
};

TEST_P(RowConflictTest, AStaleSaveOfTheSameColumnOfAnItemIsRefusedAndWriteMineIsJournalled)
{
    const int id = addItem("Detailes", "ДЕТ.1", "Вал");
    TDetailOne mine(connectionString());
    TDetailOne theirs(connectionString());
    ReadBoth(mine, theirs, id);
    theirs.named.SetValue("Вал их");
    AsOtherSession([&] { theirs.Update(); });
    const qsizetype journalled = journal().size();

    mine.named.SetValue("Вал мой");
    log.entries.clear();
    const std::optional<TRowConflict> conflict = refused([&] { mine.Update(); });
    ASSERT_TRUE(conflict);
    // Nothing written, nothing announced, nothing journalled; the user's value kept.
    EXPECT_EQ(named(id), "Вал их");
    EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join(' ').toStdString();
    EXPECT_EQ(journal().size(), journalled);
    EXPECT_EQ(mine.named.Value(), "Вал мой");
    EXPECT_FALSE(conflict->Deleted);
    EXPECT_FALSE(conflict->Refused);
    EXPECT_EQ(conflict->Table, "Detailes");
    EXPECT_EQ(conflict->RowId, id);
    ASSERT_EQ(conflict->Columns.size(), 1);
    EXPECT_EQ(conflict->Columns[0].Column, "named");
    EXPECT_EQ(conflict->Columns[0].Read.toString(), "Вал");
    EXPECT_EQ(conflict->Columns[0].Mine.toString(), "Вал мой");
    EXPECT_EQ(conflict->Columns[0].Theirs.toString(), "Вал их");
    // Who, when and what, from the journal.
    EXPECT_EQ(conflict->Last.Session, kOtherSession);
    EXPECT_EQ(conflict->Last.Action, "update");
    EXPECT_EQ(conflict->Last.After.value("named").toString(), "Вал их");
    EXPECT_TRUE(ConflictHeadline(*conflict).contains(conflict->Last.User)) << ConflictHeadline(*conflict).toStdString();
    EXPECT_EQ(ConflictLines(*conflict),
              QStringList{QStringLiteral("Наименование: было «Вал», у вас «Вал мой», теперь «Вал их»")});

    // Write mine: a second write, over theirs, journalled as such.
    WriteMineOverTheirs(*conflict);
    mine.Update();
    EXPECT_EQ(named(id), "Вал мой");
    const QList<TJournalEntry> entries = journal();
    ASSERT_EQ(entries.size(), journalled + 1);
    EXPECT_EQ(entries.last().Session, JournalSessionId());
    EXPECT_EQ(entries.last().Before.value("named").toString(), "Вал их");
    EXPECT_EQ(entries.last().After.value("named").toString(), "Вал мой");
    EXPECT_FALSE(mine.named.Changed());
}

TEST_P(RowConflictTest, TakeTheirsShowsTheirValuesAndOtherColumnsAreMergedWithoutAConflict)
{
    const int id = addItem("Detailes", "ДЕТ.2", "Ось");
    db().exec(QStringLiteral("UPDATE Detailes SET description = NULL, pages = NULL WHERE id = %1").arg(id));
    TDetailOne mine(connectionString());
    TDetailOne theirs(connectionString());
    ReadBoth(mine, theirs, id);
    // Other columns: both changes kept (NULL read as empty and 0 still matches).
    theirs.named.SetValue("Ось их");
    AsOtherSession([&] { theirs.Update(); });
    mine.description.SetValue("прим. 'моё'");
    mine.pages.SetValue(3);
    mine.Update();
    EXPECT_EQ(db().rows(QStringLiteral("SELECT named, description, pages FROM Detailes WHERE id = %1").arg(id)),
              QList<QStringList>({{"Ось их", "прим. 'моё'", "3"}}));

    // The same column: take theirs, and the record holds their value as read.
    theirs.Load();
    theirs.pages.SetValue(7);
    AsOtherSession([&] { theirs.Update(); });
    mine.pages.SetValue(5);
    mine.cipher.SetValue("ДЕТ.2А"); // not changed by them: stays the user's, still to write
    const std::optional<TRowConflict> conflict = refused([&] { mine.Update(); });
    ASSERT_TRUE(conflict);
    EXPECT_EQ(db().value(QStringLiteral("SELECT cipher FROM Detailes WHERE id = %1").arg(id)), "ДЕТ.2");
    ASSERT_EQ(conflict->Columns.size(), 1);
    EXPECT_EQ(conflict->Columns[0].Column, "pages");
    TakeTheirs(*conflict);
    EXPECT_EQ(mine.pages.Value(), 7);
    EXPECT_FALSE(mine.pages.IsChanged());
    EXPECT_TRUE(mine.cipher.IsChanged());
    mine.Update();
    EXPECT_EQ(db().rows(QStringLiteral("SELECT cipher, pages FROM Detailes WHERE id = %1").arg(id)),
              QList<QStringList>({{"ДЕТ.2А", "7"}}));
}

TEST_P(RowConflictTest, ARowDeletedMeanwhileIsReportedAsDeletedByWhom)
{
    const int id = addItem("Detailes", "ДЕТ.3", "Втулка");
    TDetailOne mine(connectionString());
    TDetailOne theirs(connectionString());
    ReadBoth(mine, theirs, id);
    AsOtherSession([&] { theirs.Delete(); });
    mine.named.SetValue("Втулка моя");
    const std::optional<TRowConflict> conflict = refused([&] { mine.Update(); });
    ASSERT_TRUE(conflict);
    EXPECT_TRUE(conflict->Deleted);
    EXPECT_EQ(conflict->Last.Action, "delete");
    EXPECT_EQ(conflict->Last.Session, kOtherSession);
    EXPECT_EQ(ConflictChoices(*conflict), QList<TConflictChoice>{TConflictChoice::BackToEditing});
    EXPECT_TRUE(ConflictHeadline(*conflict).startsWith("Пока вы редактировали, эту запись удалил"))
        << ConflictHeadline(*conflict).toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Detailes"), 0);
}

TEST_P(RowConflictTest, AStaleLinkQuantityIsRefusedAndTheItemRowWithItRolledBack)
{
    const int unit = addItem("CE", "СЕ.1", "Узел");
    const int detail = addItem("Detailes", "ДЕТ.4", "Вал");
    const int link = addLink("CE_Detailes_tree", unit, detail, 2);
    TIzdNode parent;
    parent.Id = unit;
    parent.TableName = "CE";
    TDependent mine(connectionString(), Schema::KindCode(TItemKind::Detailes));
    TDependent theirs(connectionString(), Schema::KindCode(TItemKind::Detailes));
    for (TDependent *record : {&mine, &theirs}) {
        record->SetParentNode(&parent);
        record->id.SetValue(detail);
        record->SetLinkId(link);
        record->Load();
    }
    theirs.quantity.SetValue(5);
    AsOtherSession([&] { theirs.Update(); });
    mine.quantity.SetValue(3);
    mine.named.SetValue("Вал мой"); // the item's row goes with the link's, or not at all
    const std::optional<TRowConflict> conflict = refused([&] { mine.Update(); });
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->Table, "CE_Detailes_tree");
    EXPECT_EQ(conflict->RowId, link);
    ASSERT_EQ(conflict->Columns.size(), 1);
    EXPECT_EQ(conflict->Columns[0].Column, "num");
    EXPECT_EQ(conflict->Columns[0].Read.toInt(), 2);
    EXPECT_EQ(conflict->Columns[0].Theirs.toInt(), 5);
    EXPECT_EQ(conflict->Last.Session, kOtherSession);
    EXPECT_EQ(ConflictLines(*conflict), QStringList{QStringLiteral("Количество: было 2, у вас 3, теперь 5")});
    EXPECT_EQ(named(detail), "Вал");
    EXPECT_EQ(db().value(QStringLiteral("SELECT num FROM CE_Detailes_tree WHERE id = %1").arg(link)), "5");

    WriteMineOverTheirs(*conflict);
    mine.Update();
    EXPECT_EQ(db().value(QStringLiteral("SELECT num FROM CE_Detailes_tree WHERE id = %1").arg(link)), "3");
    EXPECT_EQ(named(detail), "Вал мой");
    const TJournalEntry last = LastJournalEntry(db().connection(), "CE_Detailes_tree", link);
    EXPECT_EQ(last.Session, JournalSessionId());
    EXPECT_EQ(last.Before.value("num").toInt(), 5);
    EXPECT_EQ(last.After.value("num").toInt(), 3);

    // A link row removed meanwhile is reported as deleted.
    db().exec(QStringLiteral("DELETE FROM CE_Detailes_tree WHERE id = %1").arg(link));
    mine.quantity.SetValue(4);
    const std::optional<TRowConflict> gone = refused([&] { mine.Update(); });
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->Deleted);
}

TEST_P(RowConflictTest, AStalePersonIsRefused)
{
    db().exec("INSERT INTO Peoples (f_name, l_name, s_name, logname) VALUES ('Иванов', 'Иван', 'Иванович', 'ii')");
    const int id = db().intValue("SELECT MAX(id) FROM Peoples");
    TPeopleOne mine(connectionString());
    TPeopleOne theirs(connectionString());
    ReadBoth(mine, theirs, id);
    theirs.f_name.SetValue("Петров");
    AsOtherSession([&] { theirs.Update(); });
    mine.f_name.SetValue("Сидоров");
    mine.logname.SetValue("is");
    const std::optional<TRowConflict> conflict = refused([&] { mine.Update(); });
    ASSERT_TRUE(conflict);
    ASSERT_EQ(conflict->Columns.size(), 1);
    EXPECT_EQ(ColumnCaption(conflict->Columns[0].Column), "Фамилия");
    EXPECT_EQ(conflict->Columns[0].Theirs.toString(), "Петров");
    EXPECT_EQ(db().rows(QStringLiteral("SELECT f_name, logname FROM Peoples WHERE id = %1").arg(id)),
              QList<QStringList>({{"Петров", "ii"}}));
}

// The condition names each value read as a literal that no text can end
// early; an empty text, 0 and no date were read from NULL as well.
TEST(HeldConditionTest, NamesTheValueReadAndMatchesNullForEmptyValues)
{
    TKVOString text("named", "Detailes");
    TKVOInteger number("pages", "Detailes");
    TKVODateTime date("fdate", "Detailes");
    struct Case
    {
        TKVOType *field;
        std::function<void()> read;
        QString condition;
    };
    const QList<Case> cases = {
        {&text, [&] { text.Assign("x' OR '1'='1"); }, "named = 'x'' OR ''1''=''1'"},
        {&text, [&] { text.Assign(QString()); }, "(named IS NULL OR named = '')"},
        {&number, [&] { number.Assign(12); }, "pages = 12"},
        {&number, [&] { number.Assign(0); }, "(pages IS NULL OR pages = 0)"},
        {&date, [&] { date.Assign(EncodeDateTime(2024, 2, 29)); }, "fdate = {d '2024-02-29'}"},
        {&date, [&] { date.Assign(0); }, "fdate IS NULL"},
    };
    for (const Case &c : cases) {
        c.read();
        EXPECT_EQ(HeldCondition(*c.field), c.condition);
    }
    // Only what was read and changed takes part.
    TKVOString unread("cipher", "Detailes");
    unread.SetValue("new");
    text.Assign("old");
    text.SetValue("new");
    number.Assign(3);
    EXPECT_EQ(HeldConditions(WrittenFields({&text, &number, &unread}, "Detailes")), " AND named = 'old'");
}

// The database's refusals for a concurrent transaction are conflicts, not
// driver texts: SQLite's locked file, PostgreSQL's serialization failure.
TEST_P(RowConflictTest, TheDatabasesRefusalOfAConcurrentWriteIsAConflict)
{
    const int id = addItem("Detailes", "ДЕТ.5", "Вал");
    QString shortWait = connectionString();
    if (backend() == TDbBackend::SQLite)
        shortWait.replace(QRegularExpression("Timeout=\\d+"), "Timeout=200");
    TDetailOne mine(shortWait);
    mine.id.SetValue(id);
    mine.Load();
    mine.named.SetValue("Вал мой");
    TTestSession other(connectionString());
    other.connection().setAutoCommit(acAutoCommit_Off);
    std::optional<TRowConflict> conflict;
    if (backend() == TDbBackend::SQLite) {
        // The other connection holds the file's write lock past the wait.
        other.exec(QStringLiteral("UPDATE Detailes SET cipher = 'ДЕТ.5' WHERE id = %1").arg(id));
        conflict = refused([&] { mine.Update(); });
        other.statement().Rollback();
    } else {
        // Repeatable read: a row another transaction changed and committed
        // while this one waited for it cannot be written (40001).
        TTestSession setup(connectionString());
        mine.WriteConnection().Connect();
        TODBCStatement isolation;
        isolation.setODBCConnection(&mine.WriteConnection());
        isolation.setSQLText("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL REPEATABLE READ");
        isolation.ExecSQL();
        other.exec(QStringLiteral("UPDATE Detailes SET named = 'Вал их' WHERE id = %1").arg(id));
        std::string failed;
        std::thread writer([&] {
            try {
                conflict = refused([&] { mine.Update(); });
            } catch (const std::exception &error) {
                failed = error.what();
            }
        });
        // The writer waits for the row's lock, then the other commits.
        const QString waiting = "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                "AND wait_event_type = 'Lock'";
        for (int i = 0; i < 500 && setup.intValue(waiting) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        other.statement().Commit();
        writer.join();
        EXPECT_EQ(failed, "");
    }
    other.connection().setAutoCommit(acAutoCommit_On);
    ASSERT_TRUE(conflict);
    EXPECT_TRUE(conflict->Refused);
    EXPECT_FALSE(conflict->Deleted);
    EXPECT_TRUE(ConflictHeadline(*conflict).startsWith("База данных не приняла изменение"))
        << ConflictHeadline(*conflict).toStdString();
    EXPECT_FALSE(ConflictHeadline(*conflict).contains("40001"));
    EXPECT_EQ(mine.named.Value(), "Вал мой");
    // Once the other is done, writing mine succeeds.
    WriteMineOverTheirs(*conflict);
    mine.Update();
    EXPECT_EQ(named(id), "Вал мой");
}

TAVREL_DB_TEST_SUITE(RowConflictTest);

} // namespace
