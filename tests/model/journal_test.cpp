// The change journal on the real drivers: every committed write of the
// record layer leaves exactly one journal row per row it changed, written in
// the same transaction; a rolled-back write leaves none; a database without
// the journal is written as before.

#include "modeltest.h"

#include "model/dependent.h"
#include "model/itemkinds.h"
#include "model/journal.h"
#include "model/peoples.h"
#include "model/queryroutines.h"

#include "db/odbcerror.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Writes through the record classes and the link functions, then reads the journal back over a
// session of its own and compares the entries with the rows changed. The fixture opens that
// session after the database is ready and closes it before the database goes. Tables are also
// changed by plain SQL, to make a write fail or to imitate an older database. Whether a journal
// exists is a state outside the fixture, so the test that drops the table calls
// ForgetJournalPresence() before its writes and again at its end.
class JournalTest : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp() returns from that function only, so it has
        // to be asked for here before a session is opened on a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_journal = std::make_unique<TTestSession>(connectionString());
    }
    void TearDown() override
    {
        // Closed before the base class tears down, so this connection does not outlast the test
        // database. After a skipped SetUp() the pointer is null and reset() does nothing.
        m_journal.reset();
        ModelDbTest::TearDown();
    }

    // Reads from sequence number 0, the value JournalHighest() gives for an empty journal, so the
    // whole journal comes back.
    QList<TJournalEntry> entries() { return ReadJournal(m_journal->connection(), 0); }
    // "table action id message" of each entry, in order.
    QStringList summary()
    {
        QStringList out;
        // The message is written in hexadecimal without a prefix: 2269 appears as 8dd in the
        // expected strings.
        for (const TJournalEntry &e : entries())
            out.append(QStringLiteral("%1 %2 %3 %4")
                           .arg(e.Table, e.Action)
                           .arg(e.RowId)
                           .arg(QString::number(e.Message, 16)));
        return out;
    }
    // Compact text of the whole object, so a comparison also fails when a column too many was
    // journalled, not only when a value differs.
    static QString json(const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

    std::unique_ptr<TTestSession> m_journal;
};

TEST_P(JournalTest, ANewDatabaseHasTheJournalAndStartsEmpty)
{
    EXPECT_TRUE(JournalPresent(m_journal->connection()));
    EXPECT_EQ(JournalHighest(m_journal->connection()), 0);
    EXPECT_TRUE(entries().isEmpty());
}

TEST_P(JournalTest, EachCommittedRowChangeIsOneEntryWithItsMessageAndFields)
{
    TDetailOne detail(connectionString());
    detail.cipher.SetValue(QStringLiteral("АБВГ.001"));
    // The apostrophe has to come through both the row and the journal's JSON unchanged.
    detail.named.SetValue(QStringLiteral("Вал O'Neil"));
    detail.Insert();
    const int id = detail.NewId();
    ASSERT_GT(id, 0);
    QList<TJournalEntry> all = entries();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].Table, "Detailes");
    EXPECT_EQ(all[0].Action, "insert");
    EXPECT_EQ(all[0].RowId, id);
    EXPECT_EQ(all[0].Message, Msg::DetailesInserted);
    EXPECT_TRUE(all[0].Before.isEmpty());
    EXPECT_EQ(all[0].After.value("named").toString(), QStringLiteral("Вал O'Neil"));
    EXPECT_EQ(all[0].After.value("author").toInt(), 1); // the default signer, as written
    EXPECT_EQ(all[0].Session, JournalSessionId());
    EXPECT_EQ(all[0].Computer, JournalComputer());
    EXPECT_FALSE(all[0].User.isEmpty());
    // The form 2026-01-01T00:00:00.000Z: 10 characters of date, the T, 12 of time with
    // milliseconds and the Z make 24.
    EXPECT_EQ(all[0].Time.size(), 24) << all[0].Time.toStdString();
    EXPECT_TRUE(all[0].Time.endsWith('Z'));

    // Only the changed column, before and after.
    detail.named.SetValue(QStringLiteral("Вал ведомый"));
    detail.Update();
    all = entries();
    ASSERT_EQ(all.size(), 2);
    EXPECT_GT(all[1].Seq, all[0].Seq);
    EXPECT_EQ(all[1].Action, "update");
    EXPECT_EQ(all[1].Message, Msg::DetailesUpdated);
    // cipher was set before the insert and not touched since, so it must not appear here.
    EXPECT_EQ(json(all[1].Before), QStringLiteral("{\"named\":\"Вал O'Neil\"}"));
    EXPECT_EQ(json(all[1].After), QStringLiteral("{\"named\":\"Вал ведомый\"}"));

    // An update that writes nothing journals nothing.
    detail.Update();
    // No field was set since the last Update(), so the count stays at 2.
    EXPECT_EQ(entries().size(), 2);
}

TEST_P(JournalTest, ADeletedItemJournalsItsRowAndEveryLinkRowRemoved)
{
    // The fixture's addItem() and addLink() leave no journal entries: five calls come before the
    // delete, yet the summary below holds the three entries of the delete alone.
    const int product = addItem("Izdelie", "ИЗД.1");
    const int unit = addItem("CE", "СЕ.1");
    const int detail = addItem("Detailes", "ДЕТ.1", "Вал");
    const int inProduct = addLink("Izdelie_Detailes_tree", product, detail, 2);
    const int inUnit = addLink("CE_Detailes_tree", unit, detail, 3);
    TDetailOne record(connectionString());
    // Only the key is given and Load() is not called, so the old values in the entry cannot come
    // from this record's fields.
    record.id.Assign(detail);
    record.Delete();
    // The order is part of the check: the item first, then its link in the product, then its link
    // in the unit, each link table with a message of its own.
    EXPECT_EQ(summary(), QStringList({QStringLiteral("Detailes delete %1 8dd").arg(detail),
                                      QStringLiteral("Izdelie_Detailes_tree delete %1 94e").arg(inProduct),
                                      QStringLiteral("CE_Detailes_tree delete %1 951").arg(inUnit)}));
    const QList<TJournalEntry> all = entries();
    // A row deleted unread is read for its values; a link row keeps its ends.
    EXPECT_EQ(all[0].Before.value("named").toString(), "Вал");
    EXPECT_EQ(all[2].ParentId, unit);
    EXPECT_EQ(all[2].ChildId, detail);
    EXPECT_EQ(all[2].Before.value("num").toInt(), 3);
}

TEST_P(JournalTest, LinksPeopleAndTheLinkCardAreJournalled)
{
    const int unit = addItem("CE", "СЕ.1");
    const int detail = addItem("Detailes", "ДЕТ.1", "Вал");

    const int link = AddLink("CE_Detailes_tree", unit, detail, 4, "А1", "2");
    ASSERT_GT(link, 0);
    ASSERT_TRUE(RemoveLinkRow("CE_Detailes_tree", link));
    // The second removal returns false and must add no entry; otherwise got[2] below would not be
    // the insert of the person.
    EXPECT_FALSE(RemoveLinkRow("CE_Detailes_tree", link)); // gone: nothing more

    // One object goes through insert, update and delete. Its id is still read after the delete, to
    // build the expected strings.
    TPeopleOne person(connectionString());
    person.f_name.SetValue("Иванов");
    person.Insert();
    person.l_name.SetValue("Пётр");
    person.Update();
    person.Delete();

    // The link card: a new detail inside the unit, then its quantity.
    TIzdNode parent;
    parent.Id = unit;
    parent.TableName = "CE";
    parent.Cipher = "СЕ.1";
    TDependent card(connectionString(), 2);
    // The card gets a pointer to the node. parent is declared before card and so outlives it, and
    // it is set before Insert(), which needs the unit for the link row.
    card.SetParentNode(&parent);
    card.cipher.SetValue("ДЕТ.2");
    card.named.SetValue("Ось");
    card.quantity.SetValue(1);
    // Writes two rows, the new detail and its link to the unit, which are got[5] and got[6].
    card.Insert();
    const int newDetail = card.id.Value();
    // The quantity belongs to the link row, so this update gives one entry for CE_Detailes_tree
    // and none for Detailes.
    card.quantity.SetValue(5);
    card.Update();

    const QStringList got = summary();
    // One link added and one removed, three entries for the person, two for the card's insert and
    // one for its update make 8. An ASSERT, because the lines below index up to got[7].
    ASSERT_EQ(got.size(), 8) << got.join(" | ").toStdString();
    EXPECT_EQ(got[0], QStringLiteral("CE_Detailes_tree insert %1 957").arg(link));
    EXPECT_EQ(got[1], QStringLiteral("CE_Detailes_tree delete %1 951").arg(link));
    EXPECT_EQ(got[2], QStringLiteral("Peoples insert %1 972").arg(person.id.Value()));
    EXPECT_EQ(got[3], QStringLiteral("Peoples update %1 973").arg(person.id.Value()));
    EXPECT_EQ(got[4], QStringLiteral("Peoples delete %1 974").arg(person.id.Value()));
    EXPECT_EQ(got[5], QStringLiteral("Detailes insert %1 8dc").arg(newDetail));
    EXPECT_EQ(got[6], QStringLiteral("CE_Detailes_tree insert %1 957").arg(card.LinkId()));
    // Carries the same message as the insert of the link; only the action tells the two entries
    // apart.
    EXPECT_EQ(got[7], QStringLiteral("CE_Detailes_tree update %1 957").arg(card.LinkId()));
    const QList<TJournalEntry> all = entries();
    EXPECT_EQ(all[0].After.value("zone").toString(), "А1");
    EXPECT_EQ(all[0].After.value("position").toInt(), 4);
    EXPECT_EQ(json(all[7].Before), "{\"num\":1}");
    EXPECT_EQ(json(all[7].After), "{\"num\":5}");
    EXPECT_EQ(all[7].ParentId, unit);
    EXPECT_EQ(all[7].ChildId, newDetail);
}

TEST_P(JournalTest, ANewProductJournalsItsAssemblyDrawingAndItsLink)
{
    TIzdelieOne product(connectionString());
    product.cipher.SetValue("ИЗД.7");
    product.named.SetValue("Стенд");
    // A single Insert() writes three rows. The link comes last, after both the product and the
    // document it joins.
    product.Insert();
    const QStringList got = summary();
    ASSERT_EQ(got.size(), 3) << got.join(" | ").toStdString();
    EXPECT_TRUE(got[0].startsWith("Izdelie insert")) << got[0].toStdString();
    EXPECT_TRUE(got[1].startsWith("Documents insert")) << got[1].toStdString();
    EXPECT_TRUE(got[2].startsWith("Izdelie_Documents_tree insert")) << got[2].toStdString();
}

// A delete whose cascade fails half-way leaves the item, its links and the
// journal as they were.
TEST_P(JournalTest, ARolledBackWriteLeavesNoEntry)
{
    const int unit = addItem("CE", "СЕ.1");
    const int detail = addItem("Detailes", "ДЕТ.1");
    addLink("Izdelie_Detailes_tree", 1, detail);
    addLink("CE_Detailes_tree", unit, detail);
    // Makes the cascade fail late: the delete goes through the item and Izdelie_Detailes_tree
    // before it reaches this table, so there is work to take back.
    db().exec("DROP TABLE CE_Detailes_tree");
    TDetailOne record(connectionString());
    record.id.Assign(detail);
    EXPECT_THROW(record.Delete(), EODBCException);
    // The item and its first link row are back, and the entries written along with their removal
    // are gone too.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Detailes"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Izdelie_Detailes_tree"), 1);
    EXPECT_TRUE(entries().isEmpty());

    // An update of a row deleted meanwhile: refused, nothing journalled.
    TDetailOne stale(connectionString());
    stale.id.Assign(detail);
    // Loaded while the row still exists; the plain SQL below then deletes it behind the record's
    // back, so Update() finds no row to change.
    stale.Load();
    db().exec(QStringLiteral("DELETE FROM Detailes WHERE id = %1").arg(detail));
    stale.named.SetValue("другое");
    EXPECT_THROW(stale.Update(), ERecordNotFound);
    EXPECT_TRUE(entries().isEmpty());
}

// A database made before the journal: the writes work as they always did.
TEST_P(JournalTest, WithoutTheJournalWritesWorkAsBefore)
{
    db().exec("DROP TABLE tavrel_journal");
    // Makes the journal be looked for again, so an answer from before the drop does not send the
    // writes to a missing table.
    ForgetJournalPresence();
    EXPECT_FALSE(JournalPresent(m_journal->connection()));
    TDetailOne detail(connectionString());
    detail.cipher.SetValue("ДЕТ.9");
    detail.Insert();
    EXPECT_GT(detail.NewId(), 0);
    detail.named.SetValue("Вал");
    detail.Update();
    const int unit = addItem("CE", "СЕ.1");
    const int link = AddLink("CE_Detailes_tree", unit, detail.NewId(), 0, "", "1");
    // The link functions, too, have to give their usual results without a journal: a new link id,
    // then true for its removal.
    EXPECT_TRUE(RemoveLinkRow("CE_Detailes_tree", link));
    detail.Delete();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Detailes"), 0);
    // Cleared again so that the next test, whose database has a journal, does not inherit the
    // answer found here.
    ForgetJournalPresence();
}

TAVREL_DB_TEST_SUITE(JournalTest);

} // namespace
