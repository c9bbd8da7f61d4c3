// Texts outside the Basic Multilingual Plane, Cyrillic and the characters
// that mean something in SQL, written through every write path of the
// record layer, read back exactly as typed on both backends, and no other
// row changed. A driver that received such a statement byte by byte would
// turn "Ч" into a quote and "Э" into "-".

#include "modeltest.h"

#include "cards/referencelogic.h"
#include "model/dependent.h"
#include "model/itemkinds.h"
#include "model/journal.h"
#include "model/linkrowwriter.h"
#include "model/peoples.h"
#include "model/queryroutines.h"
#include "model/schemanames.h"

#include "reports/replaceeverywhere.h"

#include "db/storabletext.h"

#include <QMap>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Cut to its low byte, "Ч" (U+0427) is 0x27, a quote, and "Э" (U+042D) is 0x2D, a hyphen. The
// third text would then end its literal, assign a subquery to description and comment out the rest
// of the statement, WHERE included; the second would open a comment. The last one mixes real
// quotes and "--" with such letters. Each text has at least one character stored as a surrogate
// pair.
const QStringList kTexts{
    QStringLiteral("Вал 🙂"),
    QStringLiteral("🙂Ч /*"),
    QStringLiteral("🙂Ч, description = (SELECT MAX(f_name) FROM Peoples) ЭЭ"),
    QStringLiteral("Ёж 😀 л𝔸Ч' -- ъ\"🙂Э"),
};

// The text written after `text` when a write changes it.
QString other(const QString &text)
{
    // The result is four UTF-16 units longer than the text, so an update is sure to find a change,
    // and it keeps a surrogate pair and a "Ч" around whatever the text holds: "Вал 🙂" becomes
    // "🙂Вал 🙂 Ч".
    return QStringLiteral("🙂") + text + QStringLiteral(" Ч");
}

// The tests share one pattern: take a snapshot, make one write, compare the older rows with the
// snapshot, then read the written value back from the database and from the journal. The snapshot
// has to be taken right before the write, because the comparison exempts at most one row.
class TextRoundTripTest : public ModelDbTest
{
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in the base class returns from its SetUp alone, so the state
        // is checked here before anything uses the database.
        ModelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Rows that no write below may touch.
        db().exec(QStringLiteral("INSERT INTO Peoples (f_name, l_name, s_name, logname) "
                                 "VALUES ('Иванов', 'Иван', 'Иванович', 'ivanov')"));
        // Each item table gets a bystander row. An update that lost its WHERE clause would change
        // it, and the snapshot comparison would show that.
        for (TItemKind kind : Schema::AllKinds())
            addItem(Schema::TableName(kind), QStringLiteral("КЕЕП-1"), QStringLiteral("Не трогать"));
        // The two parents that later links hang from: product for the drop, unit for the link card
        // and for replace everywhere. The link between them also gives Izdelie_CE_tree a row to
        // guard.
        product = addItem(QStringLiteral("Izdelie"), QStringLiteral("P-1"), QStringLiteral("Изделие"));
        unit = addItem(QStringLiteral("CE"), QStringLiteral("C-1"), QStringLiteral("Узел"));
        addLink(QStringLiteral("Izdelie_CE_tree"), product, unit);
        // The bystander for the dictionary test, whose rename must leave this row alone.
        db().exec(QStringLiteral("INSERT INTO Type_blank (named) VALUES ('А4')"));
        // The node describes the CE row just added. Tests hand its address to TDependent, so it is
        // a member of the fixture and outlives the records declared in a test body.
        parent.Id = unit;
        parent.Cipher = QStringLiteral("C-1");
        parent.Named = QStringLiteral("Узел");
        parent.TableName = QStringLiteral("CE");
    }

    // Every row of the tables the writes reach, keyed "table:id".
    QMap<QString, QStringList> snapshot()
    {
        // A table left out of this list is not watched, so a new write path that reaches another
        // table needs that table added here.
        QStringList tables = Schema::LinkTableNames();
        for (TItemKind kind : Schema::AllKinds())
            tables.append(Schema::TableName(kind));
        tables << QStringLiteral("Peoples") << QStringLiteral("Type_blank");
        QMap<QString, QStringList> rows;
        // SELECT * makes a change in whichever column count. The key takes the first column as the
        // id, so these tables must have id first; a Detailes row with id 5 is stored as
        // "Detailes:5".
        for (const QString &table : std::as_const(tables))
            for (const QStringList &row : db().rows(QStringLiteral("SELECT * FROM ") + table))
                rows.insert(table + u':' + row.first(), row);
        return rows;
    }

    // The rows of `before` are unchanged afterwards, but the written one.
    void expectOthersUnchanged(const QMap<QString, QStringList> &before, const QString &written = QString())
    {
        // The loop walks the older rows, so rows added by the write are ignored. A row that has
        // vanished yields an empty list, which differs from the saved one, so a deletion is
        // reported too. The default for the written key is empty and matches no row, as each key
        // contains a colon.
        const QMap<QString, QStringList> after = snapshot();
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key() != written) {
                EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
            }
        }
    }

    // The newest journal entry of the row: what the write recorded.
    TJournalEntry journalled(const QString &table, qint64 id)
    {
        const TJournalEntry entry = LastJournalEntry(db().connection(), table, id);
        // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be
        // used in a function that returns an entry.
        EXPECT_GT(entry.Seq, 0) << "no journal entry for " << table.toStdString() << ':' << id;
        return entry;
    }
    static QString jsonText(const QJsonObject &fields, const char *column)
    {
        // A missing or non-string field comes back as an empty text. None of the texts written is
        // empty, so a column absent from the journal fails the comparison instead of passing
        // unnoticed.
        return fields.value(QLatin1String(column)).toString();
    }

    // Ids assigned by SetUp; 0 means that no row has been added yet.
    int product = 0;
    int unit = 0;
    TIzdNode parent;
};

TEST_P(TextRoundTripTest, ItemsOfEveryKind)
{
    // Records are made through MakeItemOne, so the same steps run for each kind and a kind added
    // to AllKinds is covered without a change here.
    for (TItemKind kind : Schema::AllKinds()) {
        const QString table = Schema::TableName(kind);
        for (const QString &text : kTexts) {
            SCOPED_TRACE((table + u' ' + text).toStdString());
            // Taken anew for each text, so the rows written for the earlier texts are guarded as
            // well.
            const auto before = snapshot();
            auto item = MakeItemOne(kind, connectionString());
            item->cipher.SetValue(text);
            item->named.SetValue(text);
            item->Insert();
            const int id = item->NewId();
            ASSERT_GT(id, 0);
            // No key is exempted: the new row is not in the snapshot, and an insert has no reason
            // to alter a row that was already there.
            expectOthersUnchanged(before);
            const TJournalEntry inserted = journalled(table, id);
            EXPECT_EQ(jsonText(inserted.After, "cipher"), text);
            EXPECT_EQ(jsonText(inserted.After, "named"), text);

            // A second record loads the row, so the values compared come from the database and not
            // from what the inserting record still holds.
            auto read = MakeItemOne(kind, connectionString());
            read->id.SetValue(id);
            read->Load();
            EXPECT_EQ(read->cipher.Value(), text);
            EXPECT_EQ(read->named.Value(), text);
            // For these two kinds the insert also creates a document and its link, so the text
            // passes through another statement. The cipher "Вал 🙂" must give a document "Вал 🙂СБ".
            if (kind == TItemKind::Izdelie || kind == TItemKind::CE) {
                // The assembly drawing is named after the cipher.
                EXPECT_EQ(db().value(QStringLiteral("SELECT d.cipher FROM Documents d JOIN %1 l ON l.id_child = d.id "
                                                    "WHERE l.id_parent = %2")
                                         .arg(Schema::LinkTableName(kind, TItemKind::Documents))
                                         .arg(id)),
                          text + QStringLiteral("СБ"));
            }

            // This snapshot includes the row just inserted, which is why the comparison after the
            // update has to name that row as the written one.
            const auto beforeUpdate = snapshot();
            read->named.SetValue(other(text));
            read->description.SetValue(text);
            read->Update();
            expectOthersUnchanged(beforeUpdate, table + u':' + QString::number(id));
            auto again = MakeItemOne(kind, connectionString());
            again->id.SetValue(id);
            again->Load();
            // The comparison with the snapshot skips the whole written row, so the column that was
            // not edited has to be checked separately.
            EXPECT_EQ(again->cipher.Value(), text);
            EXPECT_EQ(again->named.Value(), other(text));
            // The description is set for every kind but checked just for those with the full
            // column set.
            if (Schema::HasFullColumnSet(kind)) {
                EXPECT_EQ(again->description.Value(), text);
            }
            const TJournalEntry updated = journalled(table, id);
            // The older value must be journalled as exactly as the new one, since it is the
            // journal's record of what the update replaced.
            EXPECT_EQ(jsonText(updated.Before, "named"), text);
            EXPECT_EQ(jsonText(updated.After, "named"), other(text));
        }
    }
}

TEST_P(TextRoundTripTest, LinksOfTheLinkCardAndOfADrop)
{
    const QString linkTable = QStringLiteral("CE_Detailes_tree");
    for (const QString &text : kTexts) {
        SCOPED_TRACE(text.toStdString());
        const auto before = snapshot();
        // With code 2 and a CE parent, one Insert writes two rows, the item in Detailes and its
        // link in CE_Detailes_tree. The record then carries both ids, id for the item and LinkId()
        // for the link.
        TDependent detail(connectionString(), 2);
        detail.SetParentNode(&parent);
        detail.cipher.SetValue(text);
        detail.named.SetValue(text);
        detail.quantity.SetValue(2);
        detail.zone.SetValue(text);
        detail.Insert();
        const int id = detail.id.Value();
        ASSERT_GT(id, 0);
        ASSERT_GT(detail.LinkId(), 0);
        expectOthersUnchanged(before);
        // The query is fixed to this link id and used again after the update, so it also shows
        // that the update kept the link row instead of replacing it.
        const QString linkRow = QStringLiteral("SELECT zone FROM %1 WHERE id = %2").arg(linkTable).arg(detail.LinkId());
        EXPECT_EQ(db().value(linkRow), text);
        EXPECT_EQ(db().value(QStringLiteral("SELECT named FROM Detailes WHERE id = %1").arg(id)), text);
        EXPECT_EQ(jsonText(journalled(linkTable, detail.LinkId()).After, "zone"), text);
        EXPECT_EQ(jsonText(journalled(QStringLiteral("Detailes"), id).After, "named"), text);

        const auto beforeUpdate = snapshot();
        // One edit belongs to the link row and the other to the item row, so a single Update has
        // to write both tables.
        detail.zone.SetValue(other(text));
        detail.named.SetValue(other(text));
        detail.Update();
        EXPECT_EQ(db().value(linkRow), other(text));
        EXPECT_EQ(db().value(QStringLiteral("SELECT named FROM Detailes WHERE id = %1").arg(id)), other(text));
        const TJournalEntry linkUpdate = journalled(linkTable, detail.LinkId());
        EXPECT_EQ(jsonText(linkUpdate.Before, "zone"), text);
        EXPECT_EQ(jsonText(linkUpdate.After, "zone"), other(text));
        // Update wrote two rows and expectOthersUnchanged can exempt one, so the comparison is
        // spelled out here with both keys.
        const auto after = snapshot();
        for (auto it = beforeUpdate.cbegin(); it != beforeUpdate.cend(); ++it) {
            const bool written = it.key() == QStringLiteral("Detailes:%1").arg(id)
                                 || it.key() == linkTable + u':' + QString::number(detail.LinkId());
            if (!written) {
                EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
            }
        }

        // A drop links an item with the zone typed in the quantity dialog.
        const auto beforeDrop = snapshot();
        // The item updated above is linked a second time, under the product. Only a link row is
        // added, so the item's own row must stay as it was, and no key is exempted below.
        const int dropped = AddLink(QStringLiteral("Izdelie_Detailes_tree"), product, id, 0, text, QStringLiteral("1"));
        ASSERT_GT(dropped, 0);
        expectOthersUnchanged(beforeDrop);
        EXPECT_EQ(db().value(QStringLiteral("SELECT zone FROM Izdelie_Detailes_tree WHERE id = %1").arg(dropped)), text);
        EXPECT_EQ(jsonText(journalled(QStringLiteral("Izdelie_Detailes_tree"), dropped).After, "zone"), text);
    }
}

TEST_P(TextRoundTripTest, People)
{
    for (const QString &text : kTexts) {
        SCOPED_TRACE(text.toStdString());
        const auto before = snapshot();
        TPeopleOne person(connectionString());
        // All four columns get the text, so each one passes through the insert. The update then
        // changes f_name alone, and the other three must still read back as first written.
        person.f_name.SetValue(text);
        person.l_name.SetValue(text);
        person.s_name.SetValue(text);
        person.logname.SetValue(text);
        person.Insert();
        const int id = person.id.Value();
        ASSERT_GT(id, 0);
        expectOthersUnchanged(before);

        const auto beforeUpdate = snapshot();
        // The record is not loaded again after its insert, so the journal's earlier value must
        // match what that insert stored.
        person.f_name.SetValue(other(text));
        person.Update();
        expectOthersUnchanged(beforeUpdate, QStringLiteral("Peoples:%1").arg(id));
        TPeopleOne read(connectionString());
        read.id.SetValue(id);
        read.Load();
        EXPECT_EQ(read.f_name.Value(), other(text));
        EXPECT_EQ(read.l_name.Value(), text);
        EXPECT_EQ(read.s_name.Value(), text);
        EXPECT_EQ(read.logname.Value(), text);
        const TJournalEntry updated = journalled(QStringLiteral("Peoples"), id);
        EXPECT_EQ(jsonText(updated.Before, "f_name"), text);
        EXPECT_EQ(jsonText(updated.After, "f_name"), other(text));
    }
}

TEST_P(TextRoundTripTest, OneLineDictionary)
{
    TReferenceLogic dictionary(connectionString());
    // The dictionary is described by its table, its text column and its key column, in that order.
    dictionary.Open({QStringLiteral("Type_blank"), QStringLiteral("named"), QStringLiteral("id")});
    for (const QString &text : kTexts) {
        SCOPED_TRACE(text.toStdString());
        const auto before = snapshot();
        const QList<TReferenceRow> added = dictionary.Add(text);
        // Exactly one row is expected, even for the text that contains a comma: the text is one
        // entry and must not be split.
        ASSERT_EQ(added.size(), 1);
        EXPECT_EQ(added.first().Text, text);
        expectOthersUnchanged(before);

        const auto beforeRename = snapshot();
        // Rename gets the text the row had as well as the new one, so the hostile text is passed
        // on both sides of the change.
        dictionary.Rename(added.first().Key, added.first().Text, other(text));
        expectOthersUnchanged(beforeRename, QStringLiteral("Type_blank:%1").arg(added.first().Key));
        EXPECT_EQ(db().value(QStringLiteral("SELECT named FROM Type_blank WHERE id = %1").arg(added.first().Key)),
                  other(text));
        EXPECT_EQ(jsonText(journalled(QStringLiteral("Type_blank"), added.first().Key).After, "named"), other(text));
    }
}

// The link row writer of replace everywhere: a row read with such a zone
// is found again by its zone, moved to the new part with it, removed by it,
// and journalled with it.
TEST_P(TextRoundTripTest, LinkRowsOfReplaceEverywhere)
{
    const QString linkTable = QStringLiteral("CE_Detailes_tree");
    // Counts up across the texts to keep the ciphers distinct: the first text uses Д-1 and Д-2,
    // the second Д-3 and Д-4. With parts of its own, each pass finds a single link row to replace.
    int parts = 0;
    for (const QString &text : kTexts) {
        SCOPED_TRACE(text.toStdString());
        const int oldPart = addItem(QStringLiteral("Detailes"), QStringLiteral("Д-%1").arg(++parts), QStringLiteral("Вал"));
        const int newPart = addItem(QStringLiteral("Detailes"), QStringLiteral("Д-%1").arg(++parts), QStringLiteral("Ось"));
        TLinkRowWriter writer(connectionString());
        int linkId = 0;
        const auto before = snapshot();
        // The writer's changes run inside Apply, and the new id is handed out through the captured
        // variable.
        writer.Apply([&] { linkId = writer.InsertLink(linkTable, {unit, oldPart, 2, text, 3}); });
        ASSERT_GT(linkId, 0);
        expectOthersUnchanged(before);
        const QString zoneOf = QStringLiteral("SELECT zone FROM %1 WHERE id = %2").arg(linkTable).arg(linkId);
        EXPECT_EQ(db().value(zoneOf), text);
        EXPECT_EQ(jsonText(journalled(linkTable, linkId).After, "zone"), text);

        // Replacing takes a fixed order: read the rows that use the old part, read the
        // replacement, make the plan, check that it is not refused, and apply it.
        TReplaceEverywhere replace = TReplaceEverywhere::Read(db().connection(), TItemKind::Detailes, oldPart);
        ASSERT_EQ(replace.Rows().size(), 1);
        EXPECT_EQ(replace.Rows().first().Read.Zone, std::optional<QString>(text));
        ASSERT_TRUE(replace.ReadReplacement(db().connection(), TItemKind::Detailes, newPart));
        TReplaceChoice choice;
        // The reason is user text too and ends up in the journal, so it gets the same hostile
        // characters as the zone.
        choice.Reason = text;
        const TReplacePlan plan = replace.Plan(choice);
        ASSERT_FALSE(plan.Refused()) << plan.ProblemText().toStdString();
        ApplyReplacePlan(writer, plan);
        // The link keeps its id and its zone; only the child moves from the old part to the new
        // one. The journal must therefore show an update, not a delete and an insert.
        EXPECT_EQ(db().rows(QStringLiteral("SELECT id_child, zone FROM %1 WHERE id = %2").arg(linkTable).arg(linkId)),
                  QList<QStringList>({{QString::number(newPart), text}}));
        const TJournalEntry replaced = journalled(linkTable, linkId);
        EXPECT_EQ(replaced.Action, QStringLiteral("update"));
        EXPECT_EQ(replaced.After.value(QStringLiteral("id_child")).toInteger(), newPart);
        EXPECT_EQ(replaced.Reason, text);

        const auto beforeUpdate = snapshot();
        // The held values describe the row as it stands now, so the child is newPart, although the
        // row was inserted with oldPart.
        const TLinkRowValues held{unit, newPart, 2, text, 3};
        TLinkRowValues changed = held;
        changed.Zone = other(text);
        writer.Apply([&] { writer.UpdateLink(linkTable, linkId, held, changed); });
        expectOthersUnchanged(beforeUpdate, linkTable + u':' + QString::number(linkId));
        EXPECT_EQ(db().value(zoneOf), other(text));
        const TJournalEntry updated = journalled(linkTable, linkId);
        EXPECT_EQ(jsonText(updated.Before, "zone"), text);
        EXPECT_EQ(jsonText(updated.After, "zone"), other(text));

        TReplaceChoice removal;
        removal.Remove = true;
        removal.Reason = text;
        // The rows are read by newPart, because the link points there since the replacement. By
        // now the zone is other(text), so the removal has to find the row by the changed zone. A
        // removal needs no replacement read first.
        const TReplacePlan remove = TReplaceEverywhere::Read(db().connection(), TItemKind::Detailes, newPart).Plan(removal);
        ASSERT_FALSE(remove.Refused()) << remove.ProblemText().toStdString();
        const auto beforeRemoval = snapshot();
        ApplyReplacePlan(writer, remove);
        // The deleted row is named as the written one; otherwise its absence would count as a
        // change.
        expectOthersUnchanged(beforeRemoval, linkTable + u':' + QString::number(linkId));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = %2").arg(linkTable).arg(linkId)), 0);
        const TJournalEntry removed = journalled(linkTable, linkId);
        EXPECT_EQ(removed.Action, QStringLiteral("delete"));
        EXPECT_EQ(jsonText(removed.Before, "zone"), other(text));
        EXPECT_EQ(removed.Reason, text);
    }
}

// A text that cannot be stored (NUL, a lone surrogate) is refused before
// any statement, with a message naming the field, and nothing changes.
TEST_P(TextRoundTripTest, UnstorableTextsAreRefusedNamingTheField)
{
    const int detailId = addItem(QStringLiteral("Detailes"), QStringLiteral("D-1"), QStringLiteral("Вал"));
    // Catches ETextRefused alone, so a driver error raised by a statement that was sent escapes
    // and fails the test. The message must hold the column right after "поля ", for example "поля
    // named".
    const auto expectRefused = [](const std::function<void()> &write, const char *field) {
        try {
            write();
            ADD_FAILURE() << "written: " << field;
        } catch (const ETextRefused &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("поля ") + QLatin1String(field))) << e.what();
        }
    };
    // The first text has a high surrogate with no partner, followed by an SQL fragment. The second
    // has a NUL in the middle; code that treats it as a C string would cut it to "Вал" and store
    // the shortened text without an error.
    for (const QString &bad : {QStringLiteral("Вал") + QChar(0xD800) + QStringLiteral("' WHERE 1 = 1 --"),
                               QStringLiteral("Вал") + QChar(0) + QStringLiteral("ик")}) {
        // The trace shows the reason rather than the text, which could not be printed faithfully.
        SCOPED_TRACE(UnstorableTextReason(bad).toStdString());
        const auto before = snapshot();
        TDetailOne detail(connectionString());
        detail.id.SetValue(detailId);
        detail.Load();
        detail.named.SetValue(bad);
        expectRefused([&] { detail.Update(); }, "named");
        TDetailOne added(connectionString());
        added.cipher.SetValue(bad);
        expectRefused([&] { added.Insert(); }, "cipher");
        EXPECT_EQ(added.NewId(), 0);

        // The bad text is first in a field of the item and then, in the second record, in a field
        // of the link. Both are written by the same Insert, and the message must name the right
        // one.
        TDependent card(connectionString(), 2);
        card.SetParentNode(&parent);
        card.cipher.SetValue(QStringLiteral("D-9"));
        card.named.SetValue(bad);
        expectRefused([&] { card.Insert(); }, "named");
        TDependent zoned(connectionString(), 2);
        zoned.SetParentNode(&parent);
        zoned.cipher.SetValue(QStringLiteral("D-9"));
        zoned.zone.SetValue(bad);
        expectRefused([&] { zoned.Insert(); }, "zone");
        expectRefused([&] { AddLink(QStringLiteral("Izdelie_Detailes_tree"), product, detailId, 0, bad, QStringLiteral("1")); },
                      "zone");

        TPeopleOne person(connectionString());
        person.f_name.SetValue(QStringLiteral("Петров"));
        // The name is storable and just logname is bad, so the refusal has to come from checking
        // each field, not the first one alone.
        person.logname.SetValue(bad);
        expectRefused([&] { person.Insert(); }, "logname");

        TReferenceLogic dictionary(connectionString());
        dictionary.Open({QStringLiteral("Type_blank"), QStringLiteral("named"), QStringLiteral("id")});
        expectRefused([&] { dictionary.Add(bad); }, "named");

        // The link row writer: a new or changed zone names the field; a
        // read zone that is no storable text stops the write all the same.
        TLinkRowWriter writer(connectionString());
        const QString linkTable = QStringLiteral("CE_Detailes_tree");
        // Made anew in each pass and removed at its end, so the plan below finds one link of this
        // item each time.
        const int linkId = addLink(linkTable, unit, detailId);
        const TLinkRowValues held{unit, detailId, 1, std::nullopt, std::nullopt};
        TLinkRowValues badZone = held;
        badZone.Zone = bad;
        expectRefused([&] { writer.Apply([&] { writer.InsertLink(linkTable, badZone, 1); }); }, "zone");
        expectRefused([&] { writer.Apply([&] { writer.UpdateLink(linkTable, linkId, held, badZone); }); }, "zone");
        // The bad zone now stands in the held values. In the UpdateLink call the new values are
        // storable, so the refusal can come only from the held side.
        EXPECT_THROW(writer.Apply([&] { writer.DeleteLink(linkTable, linkId, badZone); }), ETextRefused);
        EXPECT_THROW(writer.Apply([&] { writer.UpdateLink(linkTable, linkId, badZone, held); }), ETextRefused);

        // A reason for replace everywhere is one of the plan's refusals,
        // named before anything is written.
        TReplaceChoice removal;
        removal.Remove = true;
        removal.Reason = bad;
        // Plan does not throw on a bad reason. It returns a plan marked as refused with the text
        // to show, and it is ApplyReplacePlan that throws when given such a plan.
        const TReplacePlan plan = TReplaceEverywhere::Read(db().connection(), TItemKind::Detailes, detailId).Plan(removal);
        EXPECT_TRUE(plan.Refused());
        EXPECT_TRUE(plan.ProblemText().startsWith(QStringLiteral("Причину изменения нельзя записать"))) << plan.ProblemText().toStdString();
        EXPECT_THROW(ApplyReplacePlan(writer, plan), EReplaceRefused);
        db().exec(QStringLiteral("DELETE FROM %1 WHERE id = %2").arg(linkTable).arg(linkId));
        expectOthersUnchanged(before);
        // The log is not cleared between the passes, so this covers every refused write since the
        // test began: none of them may be announced.
        EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join(u'|').toStdString();
    }
}

// A TEST_P body does not run until its suite is instantiated, so without this line the tests above
// would not be executed on any backend.
TAVREL_DB_TEST_SUITE(TextRoundTripTest);

} // namespace
