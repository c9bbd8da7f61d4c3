// The item kinds on the real drivers: the assembly drawing of new products
// and units, the link cascade of a deletion, and every notification.

#include "modeltest.h"

#include "model/itemkinds.h"
#include "model/windowmessages.h"

#include "db/odbcerror.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test writes through the item classes, then reads the tables back with plain SQL through
// db(), so a record's own state is never its sole proof. Notifications collect in log.entries as
// text, a code followed by a number or path. Tests clear the log after their preparations where
// earlier writes would otherwise show up in the comparison.
class ItemKindTest : public ModelDbTest
{
};

TEST_P(ItemKindTest, SavingANewAssemblyUnitCreatesItsAssemblyDrawing)
{
    // Both kinds run the same steps because the link table name is built from the kind's table,
    // giving CE_Documents_tree and Izdelie_Documents_tree.
    for (TItemKind kind : {TItemKind::CE, TItemKind::Izdelie}) {
        const QString table = Schema::TableName(kind);
        SCOPED_TRACE(table.toStdString());
        auto item = MakeItemOne(kind, connectionString());
        item->cipher.SetValue(QStringLiteral("АБВГ.301"));
        item->named.SetValue(QStringLiteral("Узел"));
        item->author.SetValue(7);
        item->Insert();
        const int id = item->NewId();
        ASSERT_GT(id, 0);
        const QString linkTable = table + QStringLiteral("_Documents_tree");
        // The join goes through the link table, so a row comes back only if both the drawing and
        // its link to the new item were written.
        const QList<QStringList> rows = db().rows(
            QStringLiteral("SELECT D.cipher, D.named, D.author, D.auditor, T.num FROM Documents D, %1 T "
                           "WHERE T.id_parent = %2 AND D.id = T.id_child")
                .arg(linkTable)
                .arg(id));
        ASSERT_EQ(rows.size(), 1);
        // The drawing's cipher is the item's with СБ added, so АБВГ.301 gives АБВГ.301СБ. Author 7
        // is taken over from the item, while the auditor, which nobody set, becomes 1. The last
        // value is the quantity in the link row.
        EXPECT_EQ(rows.first(), QStringList({"АБВГ.301СБ", "Сборочный чертеж", "7", "1", "1"}));
        // The people defaults of the item itself.
        EXPECT_EQ(db().rows(QStringLiteral("SELECT author, auditor, checker, supervisor FROM %1 WHERE id = %2")
                                .arg(table)
                                .arg(id)),
                  QList<QStringList>({{"7", "1", "1", "1"}}));
    }
    // A detail gets no drawing; a short kind keeps author 0.
    TDetailOne detail(connectionString());
    // No author is set on either of the next two items, so what is stored is the default of the
    // kind.
    detail.cipher.SetValue(QStringLiteral("Д"));
    detail.Insert();
    TStandartOne standart(connectionString());
    standart.named.SetValue(QStringLiteral("Болт М6"));
    standart.Insert();
    // The two rows are the drawings from the two passes of the loop above; the detail and the
    // standard item added none.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Documents")), 2);
    EXPECT_EQ(db().value(QStringLiteral("SELECT author FROM Standartes")), QStringLiteral("0"));
}

TEST_P(ItemKindTest, AFailedDrawingLinkStillAnnouncesTheNewUnitAndIsRaised)
{
    // Only the link table is dropped. The drawing and the unit can still be stored, and the insert
    // fails at the row that should join them.
    db().exec(QStringLiteral("DROP TABLE CE_Documents_tree"));
    TCEOne unit(connectionString());
    unit.cipher.SetValue(QStringLiteral("U-9"));
    EXPECT_THROW(unit.Insert(), EODBCError);
    const int id = unit.NewId();
    // The id has to be readable after the exception, because the unit's row exists and the caller
    // needs a way to reach it.
    ASSERT_GT(id, 0);
    EXPECT_EQ(unit.id.Value(), id);
    const int doc = count(QStringLiteral("SELECT id FROM Documents WHERE cipher = 'U-9СБ'"));
    EXPECT_GT(doc, 0); // written on its own, it stays
    // The drawing is announced before the unit. Both notices go out although Insert throws, since
    // both rows are in the database and listeners would otherwise miss them.
    EXPECT_EQ(log.entries, QStringList({QStringLiteral("0967 %1").arg(doc), QStringLiteral("08d2 %1").arg(id)}));
}

TEST_P(ItemKindTest, UpdateWithoutAnIdInserts)
{
    TCEOne unit(connectionString());
    // A negative id counts as no id, so Update must take the insert path instead of looking for
    // row -1.
    unit.id.SetValue(-1);
    unit.cipher.SetValue(QStringLiteral("U"));
    unit.Update();
    ASSERT_GT(unit.NewId(), 0);
    // The record has to take over the new id. Without it the second Update below would insert
    // another row instead of changing this one.
    EXPECT_EQ(unit.id.Value(), unit.NewId());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CE")), 1);
    unit.named.SetValue(QStringLiteral("после"));
    unit.Update(); // the same row now
    EXPECT_EQ(db().rows(QStringLiteral("SELECT cipher, named FROM CE")), QList<QStringList>({{"U", "после"}}));
}

TEST_P(ItemKindTest, AnUpdateThatReachesNoRowIsRefusedKeepsTheValuesAndAnnouncesNothing)
{
    const int gone = addItem(QStringLiteral("Detailes"), QStringLiteral("D-1"), QStringLiteral("Вал"));
    // This second row shows that a refused update does not land on a neighbour; it must still read
    // Ось at the end.
    const int kept = addItem(QStringLiteral("Detailes"), QStringLiteral("D-2"), QStringLiteral("Ось"));
    TDetailOne detail(connectionString());
    detail.id.SetValue(gone);
    detail.Load();
    // The row goes through a separate statement, so the record knows nothing of it and still holds
    // the id and the loaded values.
    db().exec(QStringLiteral("DELETE FROM Detailes WHERE id = %1").arg(gone)); // by someone else
    log.entries.clear();
    detail.named.SetValue(QStringLiteral("Вал новый"));
    EXPECT_THROW(detail.Update(), ERecordNotFound);
    EXPECT_TRUE(log.entries.isEmpty());
    // The field has to stay marked as changed after the refusal. A cleared mark would make the
    // unsaved name look stored.
    EXPECT_TRUE(detail.named.Changed());
    EXPECT_EQ(detail.named.Value(), QStringLiteral("Вал новый"));
    EXPECT_EQ(db().rows(QStringLiteral("SELECT id, named FROM Detailes")),
              QList<QStringList>({{QString::number(kept), "Ось"}}));
    // An id that never existed is refused the same way.
    TDetailOne ghost(connectionString());
    // With only the row kept left in the table, kept + 100 is an id that no row has.
    ghost.id.Assign(kept + 100);
    ghost.cipher.SetValue(QStringLiteral("X"));
    EXPECT_THROW(ghost.Update(), ERecordNotFound);
    // The values can still be stored as a new item.
    detail.id.SetValue(0);
    // With the id back at 0 the record counts as new. Insert stores the values it still holds and
    // sets detail.id to the new row, which the query below relies on.
    detail.Insert();
    EXPECT_EQ(db().value(QStringLiteral("SELECT named FROM Detailes WHERE id = %1").arg(detail.id.Value())),
              QStringLiteral("Вал новый"));
}

TEST_P(ItemKindTest, DeletingADetailRemovesExactlyItsLinkRows)
{
    const int product = addItem(QStringLiteral("Izdelie"), QStringLiteral("P"));
    const int unit = addItem(QStringLiteral("CE"), QStringLiteral("C"));
    const int gone = addItem(QStringLiteral("Detailes"), QStringLiteral("D1"));
    const int kept = addItem(QStringLiteral("Detailes"), QStringLiteral("D2"));
    addLink(QStringLiteral("Izdelie_Detailes_tree"), product, gone);
    addLink(QStringLiteral("Izdelie_Detailes_tree"), product, kept);
    addLink(QStringLiteral("CE_Detailes_tree"), unit, gone);
    // Two rows for one pair make sure that the removal covers all matches and does not stop after
    // the first.
    addLink(QStringLiteral("CE_Detailes_tree"), unit, gone); // the same pair twice
    addLink(QStringLiteral("CE_Detailes_tree"), unit, kept);
    // Rows of other link tables whose ids happen to match the detail's.
    addLink(QStringLiteral("CE_Standartes_tree"), gone, gone);
    // The detail's id stands on both sides here, so a cascade that compared ids in the wrong table
    // or column would remove this row and fail the checks below.
    addLink(QStringLiteral("Izdelie_CE_tree"), gone, gone);

    TDetailOne detail(connectionString());
    detail.id.SetValue(gone);
    detail.Load();
    detail.Delete();
    const QString k = QString::number(kept);
    const QString g = QString::number(gone);
    // Of the two links under the product only the one to the kept detail remains, written as
    // parent>child.
    EXPECT_EQ(links(QStringLiteral("Izdelie_Detailes_tree")), QStringList({QString::number(product) + '>' + k}));
    EXPECT_EQ(links(QStringLiteral("CE_Detailes_tree")), QStringList({QString::number(unit) + '>' + k}));
    EXPECT_EQ(links(QStringLiteral("CE_Standartes_tree")), QStringList({g + '>' + g}));
    EXPECT_EQ(links(QStringLiteral("Izdelie_CE_tree")), QStringList({g + '>' + g}));
    EXPECT_EQ(db().value(QStringLiteral("SELECT COUNT(*) FROM Detailes")), QStringLiteral("1"));
    EXPECT_EQ(detail.id.Value(), gone); // the id stays
}

TEST_P(ItemKindTest, DeletingAProductOrUnitAlsoRemovesPurchasedAndDocumentationLinks)
{
    const int product = addItem(QStringLiteral("Izdelie"), QStringLiteral("P"));
    const int unit = addItem(QStringLiteral("CE"), QStringLiteral("C"));
    const int bought = addItem(QStringLiteral("Shoping"), QStringLiteral("S"));
    const int doc = addItem(QStringLiteral("Documents"), QStringLiteral("DOC"));
    // The child is chosen by the table name: a name containing Shoping gets the purchased item,
    // the other one the documentation row.
    for (const QString &t : {QStringLiteral("Izdelie_Shoping_tree"), QStringLiteral("Izdelie_Documents_tree")})
        addLink(t, product, t.contains(QLatin1String("Shoping")) ? bought : doc);
    for (const QString &t : {QStringLiteral("CE_Shoping_tree"), QStringLiteral("CE_Documents_tree")})
        addLink(t, unit, t.contains(QLatin1String("Shoping")) ? bought : doc);
    addLink(QStringLiteral("Izdelie_CE_tree"), product, unit);

    TCEOne ce(connectionString());
    ce.id.SetValue(unit);
    // Setting the id is enough for Delete here; the record was not loaded first.
    ce.Delete();
    EXPECT_EQ(links(QStringLiteral("CE_Shoping_tree")), QStringList());
    EXPECT_EQ(links(QStringLiteral("CE_Documents_tree")), QStringList());
    // The unit was a child in this table and a parent in the two before, so the cascade has to
    // clear both directions.
    EXPECT_EQ(links(QStringLiteral("Izdelie_CE_tree")), QStringList());
    // The product holds the same purchased item through its own table, and deleting the unit must
    // not touch that link.
    EXPECT_EQ(links(QStringLiteral("Izdelie_Shoping_tree")).size(), 1);

    // The purchased item and the documentation row take the rows that hold them.
    TShopingOne shoping(connectionString());
    shoping.id.SetValue(bought);
    shoping.Delete();
    EXPECT_EQ(links(QStringLiteral("Izdelie_Shoping_tree")), QStringList());
    EXPECT_EQ(links(QStringLiteral("Izdelie_Documents_tree")).size(), 1);
    TIzdelieOne izdelie(connectionString());
    izdelie.id.SetValue(product);
    izdelie.Delete();
    EXPECT_EQ(links(QStringLiteral("Izdelie_Documents_tree")), QStringList());
    // Only the link to the documentation row goes with the product. The row itself stays, because
    // other items may hold it too.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Documents")), 1);
}

TEST_P(ItemKindTest, AnErrorInTheMiddleOfADeleteCascadeRestoresEveryRow)
{
    const int product = addItem(QStringLiteral("Izdelie"), QStringLiteral("P"));
    const int unit = addItem(QStringLiteral("CE"), QStringLiteral("C"));
    const int inner = addItem(QStringLiteral("CE"), QStringLiteral("C2"));
    const int detail = addItem(QStringLiteral("Detailes"), QStringLiteral("D"));
    addLink(QStringLiteral("Izdelie_CE_tree"), product, unit);
    addLink(QStringLiteral("CE_CE_tree"), unit, inner);
    // Together with the row above, this puts the unit on both sides of CE_CE_tree, so the restore
    // is tested for links removed as parent and as child.
    addLink(QStringLiteral("CE_CE_tree"), inner, unit);
    addLink(QStringLiteral("CE_Detailes_tree"), unit, detail);
    // The three tables are joined into one list, so a single comparison after the failure covers
    // them all, including the order of the rows.
    const QStringList before = links(QStringLiteral("Izdelie_CE_tree")) + links(QStringLiteral("CE_CE_tree"))
                               + links(QStringLiteral("CE_Detailes_tree"));
    // The cascade of a unit reaches CE_Materiales_tree after all the others.
    db().exec(QStringLiteral("DROP TABLE CE_Materiales_tree"));

    TCEOne ce(connectionString());
    ce.id.SetValue(unit);
    // A path is set so that a path notification sent too early would show up in the log.
    ce.SetPathList({{QStringLiteral("CE"), unit}, {QStringLiteral("Izdelie"), product}});
    EXPECT_THROW(ce.Delete(), EODBCError);
    EXPECT_EQ(links(QStringLiteral("Izdelie_CE_tree")) + links(QStringLiteral("CE_CE_tree"))
                  + links(QStringLiteral("CE_Detailes_tree")),
              before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CE")), 2);
    // Nothing was announced: the removals never happened.
    EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join(u'|').toStdString();
    // The cascade runs in a transaction. Autocommit has to be on again after the failure, or later
    // writes on this connection would wait in an open transaction.
    EXPECT_EQ(ce.WriteConnection().AutoCommit(), acAutoCommit_On);
}

// Every notification of an insert, an update and a delete, in order.
struct NotificationCase
{
    // The lists below are patterns for one call each; expand() fills in the ids and the path.
    TItemKind kind;
    QStringList insert; // %1 item id, %2 its documentation row
    QStringList update;
    QStringList remove; // %1 item id, %P the path
};

// On removal each link notice is followed by the path, and the item's own notice closes the list.
// A unit has six such pairs and a detail two, while Shoping and Documents have none. Products and
// units start their insert with the drawing's notice.
const NotificationCase kNotificationCases[] = {
    {TItemKind::Izdelie,
     {"0967 %2", "08c8 %1"},
     {"08ca %1"},
     {"0905 %1", "%P", "090f %1", "%P", "0923 %1", "%P", "0919 %1", "%P", "08c9 %1"}},
    {TItemKind::CE,
     {"0967 %2", "08d2 %1"},
     {"08d4 %1"},
     {"094d %1", "%P", "094b %1", "%P", "0954 %1", "%P", "092d %1", "%P", "0941 %1", "%P", "0937 %1", "%P",
      "08d3 %1"}},
    {TItemKind::Detailes, {"08dc %1"}, {"08de %1"}, {"094e %1", "%P", "0951 %1", "%P", "08dd %1"}},
    {TItemKind::Standartes, {"08e6 %1"}, {"08e8 %1"}, {"0950 %1", "%P", "0953 %1", "%P", "08e7 %1"}},
    {TItemKind::Materiales, {"08f0 %1"}, {"08f2 %1"}, {"094f %1", "%P", "0952 %1", "%P", "08f1 %1"}},
    {TItemKind::Shoping, {"095c %1"}, {"095e %1"}, {"095d %1"}},
    {TItemKind::Documents, {"0967 %1"}, {"0969 %1"}, {"0968 %1"}},
};

// Turns a pattern into the expected log. With id 5 and path "0432 CE:41 Izdelie:40", the pattern
// {"094e %1", "%P"} gives "094e 5" and then the path text.
QStringList expand(const QStringList &pattern, int id, int doc, const QString &path)
{
    QStringList out;
    // The entry is taken by value because replace() changes the string in place, and the pattern
    // must stay intact for further use.
    for (QString entry : pattern) {
        if (entry == QLatin1String("%P"))
            out.append(path);
        else
            out.append(entry.replace(QLatin1String("%1"), QString::number(id)).replace(QLatin1String("%2"), QString::number(doc)));
    }
    return out;
}

TEST_P(ItemKindTest, EveryWriteOfEveryKindIsAnnouncedInOrder)
{
    for (const NotificationCase &c : kNotificationCases) {
        SCOPED_TRACE(Schema::TableName(c.kind).toStdString());
        auto item = MakeItemOne(c.kind, connectionString());
        item->named.SetValue(QStringLiteral("новый"));
        log.entries.clear();
        item->Insert();
        const int id = item->NewId();
        // For a product or unit the drawing just written has the highest id. For the other kinds
        // the value does not matter, as their patterns contain no %2.
        const int doc = count(QStringLiteral("SELECT Max(id) FROM Documents"));
        EXPECT_EQ(log.entries, expand(c.insert, id, doc, {}));

        log.entries.clear();
        item->named.SetValue(QStringLiteral("другой"));
        item->Update();
        item->Update(); // nothing changed, still announced
        EXPECT_EQ(log.entries, expand(c.update + c.update, id, doc, {}));

        // These two ids are made up. The path is only carried along into the notifications, so the
        // test creates no rows for them.
        const TPathList path{{QStringLiteral("CE"), 41}, {QStringLiteral("Izdelie"), 40}};
        item->SetPathList(path);
        log.entries.clear();
        item->Delete();
        EXPECT_EQ(log.entries, expand(c.remove, id, doc, PathEntry(path)));
    }
    // Without a path list the path notification carries 0.
    TDetailOne detail(connectionString());
    detail.id.SetValue(addItem(QStringLiteral("Detailes"), QStringLiteral("x")));
    log.entries.clear();
    detail.Delete();
    // Entry 0 is the first link notice and entry 1 the path after it. value() returns an empty
    // string when the log is too short, so the check then fails without going out of range.
    EXPECT_EQ(log.entries.value(1), QStringLiteral("0432 0"));
}

TEST_P(ItemKindTest, LoadFillsTheSignersNames)
{
    db().exec(QStringLiteral("INSERT INTO Peoples (f_name, l_name, s_name) VALUES ('Иванов', 'Иван', 'Иванович')"));
    const int ivanov = count(QStringLiteral("SELECT Max(id) FROM Peoples"));
    const int id = addItem(QStringLiteral("CE"), QStringLiteral("C"));
    // The four signers cover a known person, an id of 0, an id with no row, and the same person in
    // a second place.
    db().exec(QStringLiteral("UPDATE CE SET author = %1, auditor = 0, checker = 999, supervisor = %1 WHERE id = %2")
                  .arg(ivanov)
                  .arg(id));
    TCEOne unit(connectionString());
    unit.id.SetValue(id);
    unit.Load();
    // The full name is f_name, l_name and s_name in that order, joined by single spaces.
    EXPECT_EQ(unit.AuthorName(), QStringLiteral("Иванов Иван Иванович"));
    EXPECT_EQ(unit.AuditorName(), QString());
    EXPECT_EQ(unit.CheckerName(), QString()); // no such person
    EXPECT_EQ(unit.SupervisorName(), QStringLiteral("Иванов Иван Иванович"));
    // The names from the load above are still in the record, so the next load shows whether they
    // are cleared when no row is found.
    unit.id.SetValue(id + 1000);
    unit.Load(); // no row: names cleared, nothing else happens
    EXPECT_EQ(unit.AuthorName(), QString());
}

TAVREL_DB_TEST_SUITE(ItemKindTest);

} // namespace
