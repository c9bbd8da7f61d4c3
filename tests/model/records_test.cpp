// Record objects on the real drivers: what their writes do to the database,
// the new key, transactions, and user text that must stay text.

#include "model/columnlimits.h"
#include "modeltest.h"

#include "model/itemkinds.h"
#include "model/peoples.h"
#include "model/queryroutines.h"
#include "model/structurequeries.h"

#include "db/odbcdatetime.h"
#include "db/odbcerror.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlite3.h>

namespace {

class RecordTest : public ModelDbTest
{
protected:
    // Makes every insert into Detailes write no row, without an error.
    void skipDetailInserts()
    {
        // A BEFORE trigger that returns NULL makes PostgreSQL drop the row and still report
        // success. RAISE(IGNORE) in the other branch has the same effect in SQLite.
        if (backend() == TDbBackend::PostgreSQL) {
            // Straight to the driver: the program's dialect would split the
            // statement at EXECUTE.
            for (const char *sql :
                 {"CREATE FUNCTION skip_row() RETURNS trigger AS 'BEGIN RETURN NULL; END' LANGUAGE plpgsql",
                  "CREATE TRIGGER skip_detail BEFORE INSERT ON Detailes FOR EACH ROW EXECUTE FUNCTION skip_row()"}) {
                SQLHSTMT statement = SQL_NULL_HSTMT;
                ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, db().connection().Handle(), &statement)));
                const SQLRETURN rc = SQLExecDirect(statement, reinterpret_cast<SQLCHAR *>(const_cast<char *>(sql)), SQL_NTS);
                // Freed before the result is checked, because a failing ASSERT_TRUE returns from
                // the function and the handle would stay allocated.
                SQLFreeHandle(SQL_HANDLE_STMT, statement);
                ASSERT_TRUE(SQL_SUCCEEDED(rc)) << sql;
            }
        } else {
            // One statement with BEGIN ... END: straight through the library.
            sqlite3 *file = nullptr;
            // This is a second connection to the same database file. SQLite keeps triggers in the
            // file, so the connection the records write through obeys the new one as well.
            ASSERT_EQ(sqlite3_open(database().name().toUtf8().constData(), &file), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(file,
                                   "CREATE TRIGGER skip_detail BEFORE INSERT ON Detailes "
                                   "BEGIN SELECT RAISE(IGNORE); END",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(file);
        }
    }
};

// Cyrillic letters, an apostrophe, double quotes, a number and a date go out as literals and are
// read back by a second object, so the values are not simply those the first object still holds.
TEST_P(RecordTest, InsertThenLoadRoundTripsEveryKindOfValue)
{
    TDetailOne detail(connectionString());
    detail.cipher.SetValue(QStringLiteral("АБВГ.711351.001"));
    detail.named.SetValue(QStringLiteral("Вал O'Neil \"ведущий\""));
    detail.pages.SetValue(3);
    detail.fdate.SetValue(EncodeDateTime(2024, 1, 31));
    detail.Insert();
    ASSERT_GT(detail.NewId(), 0);
    // Insert puts the new key into id and takes the written values as saved, so the object now
    // stands for the stored row and has nothing pending.
    EXPECT_EQ(detail.id.Value(), detail.NewId());
    EXPECT_EQ(detail.CountChanged(), 0);

    TDetailOne again(connectionString());
    again.id.SetValue(detail.NewId());
    again.Load();
    EXPECT_EQ(again.cipher.Value(), QStringLiteral("АБВГ.711351.001"));
    EXPECT_EQ(again.named.Value(), QStringLiteral("Вал O'Neil \"ведущий\""));
    EXPECT_EQ(again.pages.Value(), 3);
    EXPECT_EQ(again.fdate.Value(), EncodeDateTime(2024, 1, 31));
    EXPECT_EQ(again.author.Value(), 1); // people default
    EXPECT_TRUE(again.cipher.Loaded());
    EXPECT_EQ(again.CountChanged(), 0);

    // The date 0 is written as NULL and read back as 0.
    again.fdate.SetValue(0);
    again.Update();
    // Load gives 0 for a NULL date, so only the column itself can show what was stored.
    EXPECT_EQ(db().value(QStringLiteral("SELECT fdate FROM Detailes WHERE id = %1").arg(detail.NewId())), QString());
    TDetailOne third(connectionString());
    third.id.SetValue(detail.NewId());
    third.Load();
    EXPECT_EQ(third.fdate.Value(), 0);
}

// A text longer than its column is refused before anything is written, on
// both backends, with a message naming the field and its limit; a path of
// 1,000 characters fits and reads back whole.
TEST_P(RecordTest, TextsLongerThanTheirColumnAreRefusedBeforeWriting)
{
    // Nine characters of prefix and 991 letters make 1,000 characters. In UTF-8 the same path
    // takes 1,998 bytes, so a length counted in bytes would come out almost twice as large.
    const QString path = QStringLiteral("/чертежи/") + QString(991, QChar(u'п'));
    ASSERT_EQ(path.size(), 1000);
    TDetailOne detail(connectionString());
    detail.cipher.SetValue(QStringLiteral("АБВГ.711351.002"));
    detail.FileName.SetValue(path);
    detail.description.SetValue(QString(1000, QChar(u'з')));
    detail.Insert();
    ASSERT_GT(detail.NewId(), 0);
    TDetailOne again(connectionString());
    again.id.SetValue(detail.NewId());
    again.Load();
    EXPECT_EQ(again.FileName.Value(), path);
    EXPECT_EQ(again.description.Value(), QString(1000, QChar(u'з')));

    // The pointer to member lets the same steps run on the stored record and on a new one. The
    // column name and the limit are what the message has to mention.
    const struct {
        TKVOString TDetailOne::*field;
        const char *column;
        int limit;
    } cases[] = {
        {&TDetailOne::description, "description", 1024},
        {&TDetailOne::cipher, "cipher", 255},
        {&TDetailOne::named, "named", 255},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        log.entries.clear();
        // An update of the stored item and an insert of a new one.
        (again.*c.field).SetValue(QString(5000, QChar(u'ы')));
        // Written as try and catch because the text of the exception is examined, not just its
        // type.
        try {
            again.Update();
            FAIL() << "an update of 5,000 characters was written";
        } catch (const EValueTooLarge &e) {
            const QString message = QString::fromStdString(e.what());
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.column))) << e.what();
            EXPECT_TRUE(message.contains(QString::number(c.limit))) << e.what();
        }
        // Puts the saved value back. Otherwise the long description would still be pending in the
        // next round, and the update meant to fail on cipher could fail on description instead.
        again.Revert();
        TDetailOne added(connectionString());
        // Gives the new record ordinary content besides the field under test. In the round for
        // cipher the long text then replaces it.
        added.cipher.SetValue(QStringLiteral("НОВ.1"));
        (added.*c.field).SetValue(QString(5000, QChar(u'ы')));
        EXPECT_THROW(added.Insert(), EValueTooLarge);
        EXPECT_EQ(added.NewId(), 0);
        EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join(u'|').toStdString();
    }
    // One row with its first description means that none of the refused updates and inserts left a
    // trace.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Detailes")), 1);
    EXPECT_EQ(db().value(QStringLiteral("SELECT description FROM Detailes")), QString(1000, QChar(u'з')));
}

// The limit is the one of the table named, not of a table whose name only
// matches it as a catalogue pattern ("_" is any character), nor of a table
// of that name in another schema.
TEST_P(RecordTest, TextLimitIsTheNamedTablesOwn)
{
    db().exec(QStringLiteral("CREATE TABLE d_1 (id integer, named varchar(20))"));
    db().exec(QStringLiteral("CREATE TABLE dx1 (id integer, named varchar(5))"));
    if (backend() == TDbBackend::PostgreSQL) {
        db().exec(QStringLiteral("CREATE SCHEMA tavrel_other"));
        db().exec(QStringLiteral("CREATE TABLE tavrel_other.d_1 (id integer, named varchar(3))"));
    }
    TODBCConnection &connection = db().connection();
    EXPECT_EQ(TextColumnLimit(connection, QStringLiteral("d_1"), QStringLiteral("named")), 20);
    EXPECT_EQ(TextColumnLimit(connection, QStringLiteral("dx1"), QStringLiteral("named")), 5);
    EXPECT_NO_THROW(CheckTextFits(connection, QStringLiteral("d_1"), QStringLiteral("named"), QString(10, u'ж')));
    EXPECT_THROW(CheckTextFits(connection, QStringLiteral("d_1"), QStringLiteral("named"), QString(21, u'ж')),
                 EValueTooLarge);
}

TEST_P(RecordTest, ARecordThatChangedNothingWritesNothing)
{
    const int id = addItem(QStringLiteral("Detailes"), QStringLiteral("D-1"), QStringLiteral("Ось"));
    TDetailOne detail(connectionString());
    detail.id.SetValue(id);
    detail.Load();
    detail.named.SetValue(QStringLiteral("Ось")); // the same value again
    // Someone else changes the row meanwhile; an empty write would not notice.
    db().exec(QStringLiteral("UPDATE Detailes SET named = 'Ось 2', pages = 9 WHERE id = %1").arg(id));
    // Update compares the fields with the values kept from Load, not with the row as it is now.
    // Nothing differs, so no statement is built, and the other writer's 'Ось 2' and 9 pages
    // survive; rewriting every column would have put 'Ось' back.
    detail.Update();
    EXPECT_TRUE(detail.GeneratedStatements().isEmpty());
    EXPECT_EQ(db().value(QStringLiteral("SELECT named FROM Detailes WHERE id = %1").arg(id)), QStringLiteral("Ось 2"));
    EXPECT_EQ(db().intValue(QStringLiteral("SELECT pages FROM Detailes WHERE id = %1").arg(id)), 9);
    EXPECT_EQ(log.entries, QStringList({QStringLiteral("08de %1").arg(id)})); // announced all the same
    log.entries.clear();

    // An insert of an unchanged record writes nothing and keeps the new id.
    TShopingOne unchanged(connectionString());
    unchanged.Insert();
    EXPECT_EQ(unchanged.NewId(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Shoping")), 0);
    // An empty Insert differs here from the empty Update above: with no row written there is no
    // key to announce, so the log stays empty.
    EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join(u'|').toStdString();
}

TEST_P(RecordTest, TwoInsertsGetAscendingIdsAndTheirOwnKeys)
{
    TPeopleOne first(connectionString());
    first.f_name.SetValue(QStringLiteral("Иванов"));
    first.Insert();
    // A row with a far larger key, written by someone else: the largest key
    // of the table is not the key of the row just inserted.
    db().exec(QStringLiteral("INSERT INTO Peoples (id, f_name) VALUES (1000, 'Чужой')"));
    TPeopleOne second(connectionString());
    second.f_name.SetValue(QStringLiteral("Петров"));
    second.Insert();
    ASSERT_GT(first.NewId(), 0);
    // How far apart the keys lie depends on the backend. SQLite normally continues from the
    // largest key, while a PostgreSQL sequence is not moved by an explicit 1000, so only the order
    // is checked.
    EXPECT_GT(second.NewId(), first.NewId());
    // Each row is looked up by the key its object reports. A key taken from the table's maximum
    // could lead to 'Чужой' instead of the object's own name.
    for (const TPeopleOne *p : {&first, &second})
        EXPECT_EQ(db().value(QStringLiteral("SELECT f_name FROM Peoples WHERE id = %1").arg(p->NewId())),
                  p->f_name.SavedValue());
}

TEST_P(RecordTest, AnInsertThatWroteNoRowLeavesTheNewIdAtZero)
{
    // This insert leaves a valid key behind. A record that asked for the last key without noticing
    // that no row was written would report this one instead of 0.
    TDetailOne earlier(connectionString());
    earlier.cipher.SetValue(QStringLiteral("before"));
    earlier.Insert();
    ASSERT_GT(earlier.NewId(), 0);
    skipDetailInserts();
    TDetailOne detail(connectionString());
    detail.cipher.SetValue(QStringLiteral("skipped"));
    // The first insert has already announced itself, so the log is emptied to show only what the
    // skipped one does.
    log.entries.clear();
    detail.Insert();
    EXPECT_EQ(detail.NewId(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Detailes")), 1);
    EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join(u'|').toStdString();
}

TEST_P(RecordTest, AFailedWriteRollsBackKeepsTheEditsAndAnnouncesNothing)
{
    TPeopleOne person(connectionString());
    person.f_name.SetValue(QStringLiteral("Сидоров"));
    person.Insert();
    const int id = person.NewId();
    log.entries.clear();

    // With the table gone, both the INSERT and the UPDATE fail in the database itself, after the
    // statements have been built and sent.
    db().exec(QStringLiteral("DROP TABLE Peoples"));
    TPeopleOne other(connectionString());
    other.f_name.SetValue(QStringLiteral("Новый"));
    EXPECT_THROW(other.Insert(), EODBCError);
    EXPECT_EQ(other.NewId(), 0);
    // A failed write must not mark the values as saved, or a second attempt would find nothing to
    // write and the edit would be lost.
    EXPECT_TRUE(other.f_name.Changed());
    EXPECT_EQ(other.CountChanged(), 1);
    person.l_name.SetValue(QStringLiteral("Пётр"));
    EXPECT_THROW(person.Update(), EODBCError);
    // f_name was saved by the successful Insert, so l_name is the only field that counts.
    EXPECT_EQ(person.CountChanged(), 1);
    EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join(u'|').toStdString();
    // The writing connection is usable again afterwards.
    EXPECT_EQ(person.WriteConnection().AutoCommit(), acAutoCommit_On);
    EXPECT_GT(id, 0);
}

TEST_P(RecordTest, AWriteRefreshesTheReadingStatementAtItsRow)
{
    db().exec(QStringLiteral("DELETE FROM Peoples")); // the rows of this test alone
    for (const char *name : {"А", "Б", "В"})
        db().exec(QStringLiteral("INSERT INTO Peoples (f_name) VALUES ('%1')").arg(QString::fromUtf8(name)));
    TPeoples all(connectionString());
    all.Load();
    all.ReadStatement().MoveBy(2);
    all.ReadRow();
    ASSERT_EQ(all.f_name.Value(), QStringLiteral("В"));
    all.f_name.SetValue(QStringLiteral("Г"));
    all.Update();
    EXPECT_EQ(all.ReadStatement().RecNo(), 2);
    all.ReadRow();
    EXPECT_EQ(all.f_name.Value(), QStringLiteral("Г"));
}

// Texts that would end a literal, start a comment or a second statement,
// join strings or look like an escape, stored exactly as typed.
const char *const kHostileTexts[] = {
    "O'Brien",
    "'; DELETE FROM Peoples; --",
    "a' OR '1'='1",
    "x -- comment",
    "/* not a comment */",
    "a; b",
    "' + 'joined' + '",
    "{d '2024-01-01'}",
    "{fn UCASE('x')}",
    "100% _under_ \\back\\",
    "?",
    "\"quoted\" [bracket]",
};

TEST_P(RecordTest, UserTextNeverChangesTheStatement)
{
    for (const char *raw : kHostileTexts) {
        const QString text = QString::fromUtf8(raw);
        SCOPED_TRACE(raw);
        TDetailOne detail(connectionString());
        detail.cipher.SetValue(text);
        detail.named.SetValue(text + QStringLiteral(" имя"));
        detail.format.SetValue(text.left(10));
        detail.description.SetValue(text);
        detail.FileName.SetValue(text);
        detail.Insert();
        ASSERT_GT(detail.NewId(), 0);
        TDetailOne back(connectionString());
        back.id.SetValue(detail.NewId());
        back.Load();
        EXPECT_EQ(back.cipher.Value(), text);
        EXPECT_EQ(back.named.Value(), text + QStringLiteral(" имя"));
        EXPECT_EQ(back.description.Value(), text);
        EXPECT_EQ(back.FileName.Value(), text);
        back.description.SetValue(text + text);
        back.Update();
        EXPECT_EQ(db().value(QStringLiteral("SELECT description FROM Detailes WHERE id = %1").arg(detail.NewId())),
                  text + text);
        EXPECT_EQ(QueryFirstValue(Sql::SameItem(QStringLiteral("Detailes"), text, text + QStringLiteral(" имя"))),
                  QString::number(detail.NewId()));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Detailes")), int(std::size(kHostileTexts)));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Peoples")), 1); // "—", nobody, as created
}

TEST_P(RecordTest, PeopleAnnounceEveryWriteAndNamesOfMissingPeopleAreEmpty)
{
    TPeopleOne person(connectionString());
    person.f_name.SetValue(QStringLiteral("Иванов"));
    person.l_name.SetValue(QStringLiteral("Иван"));
    person.s_name.SetValue(QStringLiteral("Иванович"));
    person.Insert();
    const int id = person.NewId();
    person.Update(); // nothing changed: nothing written, still announced
    person.logname.SetValue(QStringLiteral("ivanov"));
    person.Update();
    EXPECT_EQ(PersonDisplayName(id), QStringLiteral("Иванов Иван Иванович"));
    EXPECT_EQ(PersonDisplayName(id + 100), QString());
    EXPECT_EQ(PersonDisplayName(0), QString());
    TPeopleOne loaded(connectionString());
    loaded.id.SetValue(id);
    loaded.Load();
    EXPECT_EQ(loaded.logname.Value(), QStringLiteral("ivanov"));
    loaded.Delete();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Peoples WHERE id = ") + QString::number(id)), 0);
    const QString n = QString::number(id);
    EXPECT_EQ(log.entries, QStringList({"0972 " + n, "0973 " + n, "0973 " + n, "0974 " + n}));
}

// Tests written with TEST_P run only for the parameters their suite is instantiated with, so
// another fixture in this file would need such a line of its own.
TAVREL_DB_TEST_SUITE(RecordTest);

} // namespace
