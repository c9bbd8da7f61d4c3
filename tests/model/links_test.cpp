// Links and tree queries on the real drivers: the query routines on the
// pooled connection, children queries, the ancestor chain, link operations
// and TDependent, the record behind the link card.

#include "model/columnlimits.h"
#include "modeltest.h"

#include "model/busycursor.h"
#include "model/choicelist.h"
#include "model/dependent.h"
#include "model/queryroutines.h"
#include "model/structurequeries.h"

#include "db/connectionpool.h"
#include "db/odbcdatetime.h"
#include "db/odbcerror.h"
#include "db/odbcstatement.h"

#include <gtest/gtest.h>

namespace {

// Every TEST_P below runs once per driver the suite is instantiated with, on the fixture's fresh
// program and test sessions.
class LinkTest : public ModelDbTest
{
protected:
    // Row 0 of a TQueryTable holds the column names, so the values start at row 1. Duplicates are
    // kept: two rows with id 7 give "7 7", and a table without data rows gives an empty text.
    QString ids(const TQueryTable &table, int column = 0)
    {
        QStringList out;
        for (qsizetype row = 1; row < table.size(); ++row)
            out.append(table.at(row).value(column).toString());
        return out.join(u' ');
    }
};

TEST_P(LinkTest, QueryRoutinesReadTheFirstValueRowAndTable)
{
    db().exec(QStringLiteral("DELETE FROM Peoples")); // the rows of this test alone
    // The NULL s_name is needed twice: to see how each routine reports NULL, and to select this
    // row alone in the UPDATE further down.
    db().exec(QStringLiteral("INSERT INTO Peoples (f_name, l_name, s_name) VALUES ('Иванов', 'Иван', NULL)"));
    db().exec(QStringLiteral("INSERT INTO Peoples (f_name, l_name, s_name) VALUES ('Петров', 'Пётр', 'Петрович')"));
    EXPECT_EQ(QueryFirstValue(QStringLiteral("SELECT f_name FROM Peoples ORDER BY id")), QStringLiteral("Иванов"));
    // A NULL value and a query without rows both come back as empty text, so a caller cannot tell
    // the two apart from the result.
    EXPECT_EQ(QueryFirstValue(QStringLiteral("SELECT s_name FROM Peoples ORDER BY id")), QString()); // NULL
    EXPECT_EQ(QueryFirstValue(QStringLiteral("SELECT f_name FROM Peoples WHERE id < 0")), QString());
    // The NULL column stands in the middle on purpose: it must keep its place as an empty entry,
    // or the values after it would shift.
    EXPECT_EQ(QueryFirstRow(QStringLiteral("SELECT f_name, s_name, l_name FROM Peoples ORDER BY id")),
              (QStringList{QStringLiteral("Иванов"), QString(), QStringLiteral("Иван")}));
    // No row gives a list without entries, unlike a row of NULLs, which gives one empty entry per
    // column.
    EXPECT_EQ(QueryFirstRow(QStringLiteral("SELECT f_name FROM Peoples WHERE id < 0")), QStringList());
    // A column holding the character with code 1 stays one column.
    db().exec(QStringLiteral("UPDATE Peoples SET f_name = 'a") + QChar(1) + QStringLiteral("b' WHERE s_name IS NULL"));
    // Two entries are expected, not three: a routine that joined the columns with character 1 and
    // split them again would break "a", 1, "b" in two.
    EXPECT_EQ(QueryFirstRow(QStringLiteral("SELECT f_name, l_name FROM Peoples ORDER BY id")),
              (QStringList{QStringLiteral("a") + QChar(1) + QStringLiteral("b"), QStringLiteral("Иван")}));

    const TQueryTable table = QueryRows(QStringLiteral("SELECT id, f_name, s_name FROM Peoples ORDER BY id"));
    // Three rows are the column names plus two people. The check is fatal because the lines below
    // index into the table.
    ASSERT_EQ(table.size(), 3);
    EXPECT_EQ(table.first().value(1).toString(), QStringLiteral("f_name"));
    // In the table form a NULL stays recognisable as null, which QueryFirstRow does not offer.
    EXPECT_TRUE(table.at(1).value(2).isNull());
    EXPECT_EQ(table.at(2).value(2).toString(), QStringLiteral("Петрович"));

    TChoiceList choices;
    // Column 1 supplies the text and column 0 the id. The row of column names is left out, so
    // choice 1 belongs to table row 2.
    FillChoiceList(choices, table, 1, 0);
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices.at(1).Text, QStringLiteral("Петров"));
    // The id travels in the choice's data object. The cast to a reference throws if that object is
    // of another type, so a wrong type fails the test as well.
    EXPECT_EQ(dynamic_cast<const TId_item &>(*choices.at(1).Data).Id, table.at(2).value(0).toInt());
    ClearChoiceList(choices);
    EXPECT_TRUE(choices.empty());

    // The delete runs through the routine under test, while the count is read through the
    // fixture's own session, so the change must be visible outside the connection that made it.
    QueryExecute(QStringLiteral("DELETE FROM Peoples"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Peoples")), 0);
}

TEST_P(LinkTest, TheBusyCursorIsRestoredAndTheErrorRaisedWhenAStatementFails)
{
    QStringList cursor;
    // The hook keeps a reference to the local list and must therefore be removed before this
    // function ends.
    SetBusyCursorHook([&](bool busy) { cursor.append(busy ? QStringLiteral("busy") : QStringLiteral("normal")); });
    EXPECT_EQ(QueryFirstValue(QStringLiteral("SELECT 1")), QStringLiteral("1"));
    EXPECT_THROW(QueryFirstValue(QStringLiteral("SELECT nothing FROM no_such_table")), EODBCError);
    EXPECT_THROW(QueryExecute(QStringLiteral("DELETE FROM no_such_table")), EODBCError);
    // A failed EXPECT does not leave the function, so the hook is removed even when one of the
    // checks above fails.
    SetBusyCursorHook({});
    // One busy/normal pair per call, the two failing ones included. A routine that left the cursor
    // busy after an error would show two "busy" entries in a row.
    EXPECT_EQ(cursor, QStringList({"busy", "normal", "busy", "normal", "busy", "normal"}));
    // Without a database the routines fail cleanly.
    SetConnParams({});
    // This comes last because the emptied connection parameters are not put back within the test.
    // The error type differs from the one for a failed statement.
    EXPECT_THROW(QueryFirstValue(QStringLiteral("SELECT 1")), EODBCFatalError);
}

TEST_P(LinkTest, ChildrenOfAUnitNeverIncludeASelfLink)
{
    const int unit = addItem(QStringLiteral("CE"), QStringLiteral("C1"), QStringLiteral("Узел"));
    const int other = addItem(QStringLiteral("CE"), QStringLiteral("C2"), QStringLiteral("Подузел"));
    // The self-link is written first and gets the lowest link id, so a query that let it through
    // would return it beside the real child.
    addLink(QStringLiteral("CE_CE_tree"), unit, unit);
    const int link = addLink(QStringLiteral("CE_CE_tree"), unit, other, 3);
    // With the self-link and this row to be left out, exactly one of the three link rows may come
    // back.
    addLink(QStringLiteral("CE_CE_tree"), unit, other + 100); // no such unit
    db().exec(QStringLiteral("UPDATE CE_CE_tree SET zone = 'A1', position = 4 WHERE id = %1").arg(link));

    TTestSession reader(connectionString());
    TODBCStatement &s = reader.statement();
    // Sql::Children must return text without an ORDER BY of its own, because callers append one.
    // The 11 is a position in its select list, so reordering those columns changes the sort.
    s.setSQLText(Sql::Children(unit, QStringLiteral("CE_CE_tree"), QStringLiteral("CE")) + QStringLiteral(" ORDER BY 11"));
    s.Open();
    s.First();
    // Fatal, since reading a node needs a current row.
    ASSERT_FALSE(s.Eof());
    TIzdNode node;
    // Reading the node does not move the cursor: the zone is fetched from the same row further
    // down.
    ReadIzdNode(node, s);
    EXPECT_EQ(node.Id, other);
    EXPECT_EQ(node.Cipher, QStringLiteral("C2"));
    EXPECT_EQ(node.Named, QStringLiteral("Подузел"));
    EXPECT_EQ(node.TableName, QStringLiteral("CE"));
    // IdTree identifies the link row, while Id and IdChild both identify the unit below. Mixing
    // them up would edit or delete the wrong table's row.
    EXPECT_EQ(node.IdTree, link);
    EXPECT_EQ(node.IdParent, unit);
    EXPECT_EQ(node.IdChild, other);
    EXPECT_EQ(node.Num, 3);
    EXPECT_EQ(node.TreeTableName, QStringLiteral("CE_CE_tree"));
    EXPECT_EQ(s.FieldByName(QStringLiteral("zone"))->AsString(), QStringLiteral("A1"));
    // The end right after the first row proves that the self-link and the link to the missing unit
    // were both left out.
    s.Next();
    EXPECT_TRUE(s.Eof());
    s.Close();

    // The same pair twice gives two children elsewhere.
    const int product = addItem(QStringLiteral("Izdelie"), QStringLiteral("P"));
    addLink(QStringLiteral("Izdelie_CE_tree"), product, unit);
    addLink(QStringLiteral("Izdelie_CE_tree"), product, unit);
    // Each link row is a child of its own, so the query must not merge equal pairs. The item's id
    // is expected in the first column, which ids() reads by default.
    EXPECT_EQ(ids(QueryRows(Sql::Children(product, QStringLiteral("Izdelie_CE_tree"), QStringLiteral("CE")))),
              QString::number(unit) + u' ' + QString::number(unit));
}

TEST_P(LinkTest, TheAncestorChainRunsToTheProductAndEndsInACycle)
{
    const int product = addItem(QStringLiteral("Izdelie"), QStringLiteral("P"));
    const int top = addItem(QStringLiteral("CE"), QStringLiteral("TOP"));
    const int mid = addItem(QStringLiteral("CE"), QStringLiteral("MID"));
    const int low = addItem(QStringLiteral("CE"), QStringLiteral("LOW"));
    addLink(QStringLiteral("Izdelie_CE_tree"), product, top);
    // LOW now has two parents, the first being itself. The walk has to pass over that one and go
    // on to MID instead of stopping there.
    addLink(QStringLiteral("CE_CE_tree"), low, low); // self-link, found first
    addLink(QStringLiteral("CE_CE_tree"), mid, low);
    addLink(QStringLiteral("CE_CE_tree"), top, mid);
    // Each call starts with an empty list and returns it as text, so a whole chain can be compared
    // in one line and a failure prints it readably.
    const auto chain = [](const QString &table, int id) {
        TPathList list;
        AncestorChain(table, id, list);
        return PathEntry(list);
    };
    const QString c = QStringLiteral(" CE:%1");
    // The chain begins with the starting unit itself and goes upwards: LOW, MID, TOP, then the
    // product as the last entry.
    EXPECT_EQ(chain(QStringLiteral("CE"), low),
              QStringLiteral("0432") + c.arg(low) + c.arg(mid) + c.arg(top) + QStringLiteral(" Izdelie:%1").arg(product));
    EXPECT_EQ(chain(QStringLiteral("Izdelie"), product), QStringLiteral("0432 Izdelie:%1").arg(product));
    // Started from a detail the list stays empty: not even the starting item is entered, unlike
    // for a unit or a product.
    EXPECT_EQ(chain(QStringLiteral("Detailes"), 5), QStringLiteral("0432"));

    // A unit that contains itself through another: the walk ends, and with
    // no product above there is no product entry.
    const int a = addItem(QStringLiteral("CE"), QStringLiteral("A"));
    const int b = addItem(QStringLiteral("CE"), QStringLiteral("B"));
    addLink(QStringLiteral("CE_CE_tree"), b, a);
    addLink(QStringLiteral("CE_CE_tree"), a, b);
    // A's parent is B and B's parent is A. The walk enters A, then B, meets A again and stops, so
    // each unit appears once.
    EXPECT_EQ(chain(QStringLiteral("CE"), a), QStringLiteral("0432") + c.arg(a) + c.arg(b));
}

TEST_P(LinkTest, AddLinkWritesOnceReadsItsOwnIdAndKeepsTheZoneAsTyped)
{
    addItem(QStringLiteral("CE"), QStringLiteral("C0")); // ids of units and details differ
    const int unit = addItem(QStringLiteral("CE"), QStringLiteral("C"));
    const int detail = addItem(QStringLiteral("Detailes"), QStringLiteral("D"));
    const int other = addItem(QStringLiteral("Detailes"), QStringLiteral("D2"));
    // With equal ids a routine that swapped parent and child would still find its row, and the
    // checks below would prove nothing.
    ASSERT_NE(unit, detail);
    const QString table = QStringLiteral("CE_Detailes_tree");
    EXPECT_FALSE(LinkExists(table, unit, detail));
    // A reverse row is no link of the parent to the child.
    addLink(table, detail, unit);
    EXPECT_FALSE(LinkExists(table, unit, detail));

    // The quote would end the SQL literal and the dashes would comment out the rest if this were
    // put into the statement unescaped.
    const QString zone = QStringLiteral("A'1; --");
    // The arguments after the pair are position, zone and quantity. The quantity comes as typed
    // text and lands in the column num.
    const int first = AddLink(table, unit, detail, 0, zone, QStringLiteral("2"));
    ASSERT_GT(first, 0);
    EXPECT_TRUE(LinkExists(table, unit, detail));
    EXPECT_EQ(QueryLinkId(table, unit, detail), first);
    // Zero means that nothing was written. The existing row keeps its values too: the rows read
    // below still show quantity 2 and position 0, not 1 and 5.
    EXPECT_EQ(AddLink(table, unit, detail, 5, QString(), QStringLiteral("1")), 0); // already there
    // Blanks around the number are accepted, so " 3 " is stored as 3. The larger id shows that the
    // call returns its own row's id and not an earlier one.
    const int second = AddLink(table, unit, other, 7, QString(), QStringLiteral(" 3 "));
    EXPECT_GT(second, first);
    // Filtering on the parent leaves out the reverse row written at the start, whose parent column
    // holds the detail's id.
    EXPECT_EQ(db().rows(QStringLiteral("SELECT id_child, num, zone, position FROM %1 WHERE id_parent = %2 ORDER BY id")
                            .arg(table)
                            .arg(unit)),
              QList<QStringList>({{QString::number(detail), "2", zone, "0"}, {QString::number(other), "3", "", "7"}}));
    // A quantity that is no number never reaches the database.
    EXPECT_THROW(AddLink(table, unit, detail + 50, 0, QString(), QStringLiteral("1); DELETE FROM CE; --")),
                 EConvertError);
    // C0 and C are both still there.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CE")), 2);
    EXPECT_EQ(QueryLinkId(table, unit, detail + 50), 0);

    // A quantity beyond the integer column and a zone beyond its text column
    // are refused with their own messages; nothing is written.
    const int third = addItem(QStringLiteral("Detailes"), QStringLiteral("D3"));
    try {
        AddLink(table, unit, third, 0, QString(), QStringLiteral("99999999999"));
        // FAIL leaves the test at once; reaching it means the value was accepted.
        FAIL();
    } catch (const EConvertError &e) {
        // The message has to name the largest quantity allowed, so the user learns the limit and
        // not just that the input was wrong.
        EXPECT_NE(std::string(e.what()).find("2147483647"), std::string::npos) << e.what();
    }
    try {
        AddLink(table, unit, third, 0, QString(300, QChar(u'з')), QStringLiteral("1"));
        FAIL();
    } catch (const EValueTooLarge &e) {
        // The message has to name the column, because a record has several text fields that could
        // be too long.
        EXPECT_NE(std::string(e.what()).find("zone"), std::string::npos) << e.what();
    }
    EXPECT_EQ(QueryLinkId(table, unit, third), 0);
    // The limit itself is still valid: 2147483647 is written, and the row below holds it
    // unchanged.
    EXPECT_EQ(AddLink(table, unit, third, 0, QString(), QStringLiteral("2147483647")) > 0, true);
    EXPECT_EQ(db().value(QStringLiteral("SELECT num FROM %1 WHERE id_child = %2").arg(table).arg(third)),
              QStringLiteral("2147483647"));
}

TEST_P(LinkTest, NoLinkMakesAUnitContainItselfAndADropAnnouncesItsLinkBeforeThePath)
{
    const int product = addItem(QStringLiteral("Izdelie"), QStringLiteral("P"));
    const int top = addItem(QStringLiteral("CE"), QStringLiteral("TOP"), QStringLiteral("Верх"));
    const int mid = addItem(QStringLiteral("CE"), QStringLiteral("MID"), QStringLiteral("Середина"));
    const int low = addItem(QStringLiteral("CE"), QStringLiteral("LOW"), QStringLiteral("Низ"));
    const int side = addItem(QStringLiteral("CE"), QStringLiteral("SIDE"));
    const int other = addItem(QStringLiteral("CE"), QStringLiteral("OTHER"));
    addLink(QStringLiteral("Izdelie_CE_tree"), product, top);
    addLink(QStringLiteral("CE_CE_tree"), top, mid);
    // A walk that followed just one parent per unit would go from LOW to SIDE, end there and miss
    // TOP. The check has to search every parent.
    addLink(QStringLiteral("CE_CE_tree"), side, low); // low's first parent leads elsewhere
    addLink(QStringLiteral("CE_CE_tree"), mid, low);
    addLink(QStringLiteral("CE_CE_tree"), other, other); // a cycle above nothing
    const QString ce = QStringLiteral("CE");
    // Compared again after all cases, to show that neither the checks nor the refused links
    // changed the table.
    const QStringList before = links(QStringLiteral("CE_CE_tree"));

    // One attempt to put child under parent, and whether it must be refused because child already
    // stands somewhere above parent or is parent itself.
    struct Case
    {
        int parent;
        int child;
        bool refused;
    };
    // Example for parent LOW and child TOP: LOW's parents are SIDE and MID, MID's parent is TOP,
    // which is the child, so the link would close a circle. For parent TOP and child LOW the walk
    // up meets only the product.
    const Case cases[] = {
        {low, low, true},   // directly
        {low, top, true},   // through two units, over low's second parent
        {mid, top, true},
        {low, mid, true},
        {top, low, false},  // downwards is fine
        {other, top, false}, // a cycle elsewhere does not hang the walk
    };
    for (const Case &c : cases) {
        // Names child and parent in each failure message, since all cases share the same check
        // lines.
        SCOPED_TRACE(QStringLiteral("%1 into %2").arg(c.child).arg(c.parent).toStdString());
        if (c.refused) {
            // Caught by hand instead of with EXPECT_THROW because the message is examined as well.
            try {
                CheckLinkCycle(ce, c.parent, ce, c.child);
                ADD_FAILURE() << "not refused";
            } catch (const ELinkCycle &error) {
                // The message must carry the cipher of the unit being linked, for instance TOP
                // when TOP is put into LOW.
                EXPECT_TRUE(QString::fromUtf8(error.what()).contains(db().value(
                    QStringLiteral("SELECT cipher FROM CE WHERE id = %1").arg(c.child))))
                    << error.what();
            }
            // LinkExistingItem makes the check itself and before it writes, so its callers are
            // covered without calling CheckLinkCycle first.
            EXPECT_THROW(LinkExistingItem(ce, c.parent, ce, c.child, 0, QString(), QStringLiteral("1")), ELinkCycle);
        } else {
            // Allowed cases are only checked and not linked; a written link would break the
            // comparison after the loop and change later cases.
            EXPECT_NO_THROW(CheckLinkCycle(ce, c.parent, ce, c.child));
        }
    }
    EXPECT_EQ(links(QStringLiteral("CE_CE_tree")), before);
    // A refused link must not announce anything, or windows would refresh for a change that did
    // not happen.
    EXPECT_TRUE(log.entries.isEmpty());
    // Other kinds never form a cycle.
    EXPECT_NO_THROW(CheckLinkCycle(ce, low, QStringLiteral("Detailes"), low));

    // A drop: the link row, the detail's link notice, then the ancestors of the parent.
    const int detail = addItem(QStringLiteral("Detailes"), QStringLiteral("D"));
    const int linkId = LinkExistingItem(ce, mid, QStringLiteral("Detailes"), detail, 4, QStringLiteral("Б2"),
                                        QStringLiteral("3"));
    EXPECT_GT(linkId, 0);
    EXPECT_EQ(db().rows(QStringLiteral("SELECT num, zone, position FROM CE_Detailes_tree WHERE id = %1").arg(linkId)),
              QList<QStringList>({{"3", "Б2", "4"}}));
    // The path starts with MID, the unit dropped on, and not with the detail.
    EXPECT_EQ(log.entries, QStringList({"0957 " + QString::number(detail),
                                        PathEntry({{ce, mid}, {ce, top}, {QStringLiteral("Izdelie"), product}})}));
    // The same drop again adds nothing and announces nothing.
    log.entries.clear();
    // Zero is the same "already linked" answer that AddLink gives, and here it also suppresses
    // both notifications.
    EXPECT_EQ(LinkExistingItem(ce, mid, QStringLiteral("Detailes"), detail, 0, QString(), QStringLiteral("1")), 0);
    EXPECT_TRUE(log.entries.isEmpty());
}

// ---- TDependent ----

class DependentTest : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function. Going on here would
        // use a database session that was never created.
        if (IsSkipped() || HasFatalFailure())
            return;
        product = addItem(QStringLiteral("Izdelie"), QStringLiteral("P-1"), QStringLiteral("Изделие"));
        unit = addItem(QStringLiteral("CE"), QStringLiteral("C-1"), QStringLiteral("Узел"));
        addLink(QStringLiteral("Izdelie_CE_tree"), product, unit);
        // The node is filled by hand with just the fields set here; the rest keep their defaults.
        parent.Id = unit;
        parent.Cipher = QStringLiteral("C-1");
        parent.Named = QStringLiteral("Узел");
        parent.TableName = QStringLiteral("CE");
        // Same order as AncestorChain gives: the parent unit first, the product last.
        path = {{QStringLiteral("CE"), unit}, {QStringLiteral("Izdelie"), product}};
    }
    // A record in the link card's setup: parent, ancestors, question.
    std::unique_ptr<TDependent> card(int kindCode)
    {
        auto record = std::make_unique<TDependent>(connectionString(), kindCode);
        // The record receives the address of the fixture's node and question stub, so it must not
        // outlive them. A test can change question.answer after the card is built.
        record->SetParentNode(&parent);
        record->SetPathList(path);
        record->SetDuplicateQuestion(&question);
        return record;
    }

    int product = 0;
    int unit = 0;
    TIzdNode parent;
    TPathList path;
    // Yes by default: a test that enters an existing item gets it linked unless it sets another
    // answer.
    TQuestionStub question{TQuestionAnswer::Yes};
};

TEST_P(DependentTest, NewItemInAParentWritesTheItemAndItsLinkAndAnnouncesBoth)
{
    auto detail = card(2);
    TEditStub cipherEdit, quantityEdit, zoneEdit, positionEdit;
    // The stubs are filled after binding and send no change signal, so the record has to fetch the
    // text itself when it inserts.
    detail->cipher.Bind(&cipherEdit);
    detail->quantity.Bind(&quantityEdit);
    detail->zone.Bind(&zoneEdit);
    detail->position.Bind(&positionEdit);
    cipherEdit.text = QStringLiteral("D'1");
    quantityEdit.text = QStringLiteral("4");
    zoneEdit.text = QStringLiteral("Б2");
    positionEdit.text = QStringLiteral("12");
    // Not bound to a control: a value set directly must be saved beside the bound ones.
    detail->named.SetValue(QStringLiteral("Ось"));
    detail->Insert();
    // Insert stores the id of the new row in the record, which later updates and the link rely on.
    const int id = detail->id.Value();
    ASSERT_GT(id, 0);
    // No item with this cipher and name exists, so there is nothing to ask.
    EXPECT_TRUE(question.asked.isEmpty());
    EXPECT_EQ(db().rows(QStringLiteral("SELECT id, id_parent, id_child, num, zone, position FROM CE_Detailes_tree")),
              QList<QStringList>({{QString::number(detail->LinkId()), QString::number(unit), QString::number(id), "4",
                                   "Б2", "12"}}));
    // The quote in the cipher is stored as typed. Author and auditor were not set by the test, yet
    // both are expected as 1.
    EXPECT_EQ(db().rows(QStringLiteral("SELECT cipher, author, auditor FROM Detailes")),
              QList<QStringList>({{"D'1", "1", "1"}}));
    // A new item is announced by its insert number and the path; its link gets no notice of its
    // own.
    EXPECT_EQ(log.entries, QStringList({"08dc " + QString::number(id), PathEntry(path)}));
}

TEST_P(DependentTest, ADuplicateIsLinkedOnlyWhenTheAnswerIsYes)
{
    const int existing = addItem(QStringLiteral("Detailes"), QStringLiteral("D-7"), QStringLiteral("Вал"));
    // Yes comes last because it writes the link. Earlier in the list it would leave the other
    // answers with an item that is linked already.
    for (TQuestionAnswer answer : {TQuestionAnswer::No, TQuestionAnswer::Cancel, TQuestionAnswer::Yes}) {
        question.answer = answer;
        auto detail = card(2);
        detail->cipher.SetValue(QStringLiteral("D-7"));
        detail->named.SetValue(QStringLiteral("Вал"));
        detail->quantity.SetValue(1);
        detail->Insert();
        // Declined, the record stays on its own new item (id 0), so that a
        // later update cannot write into the item found.
        EXPECT_EQ(detail->id.Value(), answer == TQuestionAnswer::Yes ? existing : 0);
    }
    EXPECT_EQ(question.asked.size(), 3);
    // The stub joins caption and text with " | ". The text names the item found and the parent's
    // cipher, C-1, as the place it would go to.
    EXPECT_EQ(question.asked.first(),
              QStringLiteral("Дубликат (Деталь ) | Деталь D-7 уже существует.\nДобавить ДСЕ в C-1 ?"));
    // Whatever the answer, no second D-7 is created: the choice is between linking the existing
    // item and doing nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Detailes")), 1);
    EXPECT_EQ(links(QStringLiteral("CE_Detailes_tree")), QStringList({QString::number(unit) + '>' + QString::number(existing)}));
    // Only the answer Yes saved something: the link, announced as the
    // detail's link change, and the path.
    EXPECT_EQ(log.entries, QStringList({"0957 " + QString::number(existing), PathEntry(path)}));

    // Linked already: no second link row.
    log.entries.clear();
    auto again = card(2);
    again->cipher.SetValue(QStringLiteral("D-7"));
    again->named.SetValue(QStringLiteral("Вал"));
    again->Insert();
    EXPECT_EQ(links(QStringLiteral("CE_Detailes_tree")).size(), 1);
    // Although nothing is written, the record takes over the id of the existing link row, so it
    // can go on editing that row.
    EXPECT_EQ(again->LinkId(), QueryLinkId(QStringLiteral("CE_Detailes_tree"), unit, existing));

    // Without a question to ask, an existing item is never linked.
    auto silent = std::make_unique<TDependent>(connectionString(), 2);
    silent->cipher.SetValue(QStringLiteral("D-7"));
    silent->named.SetValue(QStringLiteral("Вал"));
    silent->Insert();
    // Refusing to link does not mean creating a copy: the table still holds the one D-7.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Detailes")), 1);
}

TEST_P(DependentTest, LinkingAnExistingUnitThatWouldContainItselfIsRefused)
{
    // The parent unit C-1 typed again into the new-unit card: Yes would link it into itself.
    auto self = card(1);
    self->cipher.SetValue(QStringLiteral("C-1"));
    self->named.SetValue(QStringLiteral("Узел"));
    // The fixture's answer is Yes, so the record goes on to link C-1 under C-1 and the cycle check
    // stops it.
    EXPECT_THROW(self->Insert(), ELinkCycle);
    // The record must not keep the id of C-1 after the refusal, or a later update would write into
    // that unit.
    EXPECT_EQ(self->id.Value(), 0);
    EXPECT_TRUE(links(QStringLiteral("CE_CE_tree")).isEmpty());
    EXPECT_TRUE(log.entries.isEmpty());
}

TEST_P(DependentTest, AtTheRootOnlyTheItemIsWritten)
{
    TDependent material(connectionString(), 4);
    material.named.SetValue(QStringLiteral("Сталь 45 ГОСТ 1050-88"));
    material.Insert();
    EXPECT_GT(material.id.Value(), 0);
    // Neither count can be negative, so a sum of zero means that both tables are empty.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Izdelie_Materiales_tree")) +
                  count(QStringLiteral("SELECT COUNT(*) FROM CE_Materiales_tree")),
              0);
    EXPECT_EQ(db().value(QStringLiteral("SELECT cipher FROM Materiales")), QString());
    // No path list was given to this record, so the insert number stands alone without a path
    // entry.
    EXPECT_EQ(log.entries, QStringList({"08f0 " + QString::number(material.id.Value())}));
}

TEST_P(DependentTest, ANewUnitGetsItsDrawingAndTheLink)
{
    auto ce = card(1);
    ce->cipher.SetValue(QStringLiteral("C-2"));
    ce->named.SetValue(QStringLiteral("Подузел"));
    ce->quantity.SetValue(2);
    ce->Insert();
    const int id = ce->id.Value();
    // count() just returns the first integer of a query; here that is the id of the drawing, found
    // by the unit's cipher C-2 with "СБ" added.
    const int doc = count(QStringLiteral("SELECT id FROM Documents WHERE cipher = 'C-2СБ'"));
    ASSERT_GT(doc, 0);
    // The drawing hangs under the new unit and not under the parent C-1.
    EXPECT_EQ(links(QStringLiteral("CE_Documents_tree")), QStringList({QString::number(id) + '>' + QString::number(doc)}));
    EXPECT_EQ(links(QStringLiteral("CE_CE_tree")), QStringList({QString::number(unit) + '>' + QString::number(id)}));
    // The drawing is announced before its unit, and the path comes last. Neither link is announced
    // separately.
    EXPECT_EQ(log.entries, QStringList({"0967 " + QString::number(doc), "08d2 " + QString::number(id), PathEntry(path)}));
}

TEST_P(DependentTest, LoadUpdateAndDeleteOfAnItemInItsPlace)
{
    const int detail = addItem(QStringLiteral("Detailes"), QStringLiteral("D"), QStringLiteral("Ось"));
    // This row has the lower id and quantity 1, so a record that ignored its link id and took the
    // first match would show up in the checks below.
    addLink(QStringLiteral("CE_Detailes_tree"), unit, detail, 1); // another row of the same pair
    const int link = addLink(QStringLiteral("CE_Detailes_tree"), unit, detail, 5);
    // A link under another kind of parent, to see whether Delete also clears tables the card is
    // not working on.
    addLink(QStringLiteral("Izdelie_Detailes_tree"), product, detail);
    db().exec(QStringLiteral("UPDATE CE_Detailes_tree SET zone = 'A1', position = 3 WHERE id = %1").arg(link));
    // The ODBC date escape is translated by each driver, so the same text works on every database
    // under test.
    db().exec(QStringLiteral("UPDATE Detailes SET fdate = {d '2023-05-06'} WHERE id = %1").arg(detail));

    auto record = card(2);
    record->id.SetValue(detail);
    // Set before Load: parent and detail alone match two rows, and only the link id picks the one
    // with quantity 5.
    record->SetLinkId(link);
    record->Load();
    EXPECT_EQ(record->named.Value(), QStringLiteral("Ось"));
    EXPECT_EQ(record->fdate.Value(), EncodeDateTime(2023, 5, 6));
    EXPECT_EQ(record->quantity.Value(), 5);
    EXPECT_EQ(record->zone.Value(), QStringLiteral("A1"));
    EXPECT_EQ(record->position.Value(), 3);
    EXPECT_EQ(record->NewId(), detail);

    // Only the quantity: the link row, not the item.
    record->quantity.SetValue(6);
    record->Update();
    const QString d = QString::number(detail);
    // The link notice without the item's update number shows that the detail's own row was not
    // touched.
    EXPECT_EQ(log.entries, QStringList({"0957 " + d, PathEntry(path)}));
    EXPECT_EQ(db().value(QStringLiteral("SELECT num FROM CE_Detailes_tree WHERE id = %1").arg(link)),
              QStringLiteral("6"));
    // Only the zone, with a quote; then the item and the position together.
    log.entries.clear();
    record->zone.SetValue(QStringLiteral("B'2"));
    // The quantity was saved by the update before, so the statement checked below sets the zone
    // alone. Its quote is doubled there: B'2 becomes 'B''2'.
    record->Update();
    // Written only where the row still holds the zone read.
    EXPECT_EQ(record->WriteStatement().SQL(),
              QStringList({QStringLiteral("UPDATE CE_Detailes_tree SET  zone = 'B''2' WHERE id = %1 AND zone = 'A1'")
                               .arg(link)}));
    record->description.SetValue(QStringLiteral("примечание"));
    record->position.SetValue(8);
    record->Update();
    // The log was not cleared after the zone update, so its two entries come first. The second
    // update adds the item, the link and the path, in that order.
    EXPECT_EQ(log.entries, QStringList({"0957 " + d, PathEntry(path), "08de " + d, "0957 " + d, PathEntry(path)}));
    // The other row of the same pair keeps 1, an empty zone and 0: updates go by link id and not
    // by parent and child.
    EXPECT_EQ(db().rows(QStringLiteral("SELECT num, zone, position FROM CE_Detailes_tree ORDER BY id")),
              QList<QStringList>({{"1", "", "0"}, {"6", "B'2", "8"}}));
    // Nothing changed: only the path.
    log.entries.clear();
    record->Update();
    EXPECT_EQ(log.entries, QStringList({PathEntry(path)}));

    log.entries.clear();
    record->Delete();
    // The links removed along with the item get no notices of their own.
    EXPECT_EQ(log.entries, QStringList({"08dd " + d, PathEntry(path)}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Detailes")), 0);
    // Three link rows in two tables must be gone, the one under the product included, or they
    // would point at a missing detail.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CE_Detailes_tree")) +
                  count(QStringLiteral("SELECT COUNT(*) FROM Izdelie_Detailes_tree")),
              0);
}

// Without a link id the record edits the link row it read, and its update
// reaches that row instead of reporting a change that wrote nothing.
TEST_P(DependentTest, UpdateWithoutLinkIdWritesTheRowItRead)
{
    const int detail = addItem(QStringLiteral("Detailes"), QStringLiteral("D"), QStringLiteral("Ось"));
    // The only row for this pair, so the record can find it from parent and item.
    const int link = addLink(QStringLiteral("CE_Detailes_tree"), unit, detail, 5);
    auto record = card(2);
    record->id.SetValue(detail);
    record->Load();
    // Load takes over the id of the row it read; Update needs it to address that row.
    EXPECT_EQ(record->LinkId(), link);
    record->quantity.SetValue(7);
    record->Update();
    EXPECT_EQ(db().value(QStringLiteral("SELECT num FROM CE_Detailes_tree WHERE id = %1").arg(link)),
              QStringLiteral("7"));
}

TEST_P(DependentTest, EveryKindAnnouncesItsOwnNumbers)
{
    struct Row
    {
        int code;
        // Numbers as the log prints them: lower-case hexadecimal, four digits.
        const char *inserted, *updated, *deleted, *link;
    };
    // Written out because they do not follow from the code: the insert numbers of kinds 1 to 4 are
    // ten apart, but 6 and 7 break that step, and their link numbers are in reverse order.
    const Row rows[] = {
        {1, "08d2", "08d4", "08d3", "0956"}, {2, "08dc", "08de", "08dd", "0957"},
        {3, "08e6", "08e8", "08e7", "0958"}, {4, "08f0", "08f2", "08f1", "0959"},
        {6, "0967", "0969", "0968", "095b"}, {7, "095c", "095e", "095d", "095a"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.code);
        auto record = card(r.code);
        // The code in the name keeps the kinds distinct.
        record->named.SetValue(QStringLiteral("имя %1").arg(r.code));
        record->quantity.SetValue(1);
        log.entries.clear();
        record->Insert();
        const QString id = QString::number(record->id.Value());
        QStringList expected{QLatin1String(r.inserted) + u' ' + id, PathEntry(path)};
        // A new unit also brings its drawing, announced first. The highest document id is that
        // drawing, as it was written last.
        if (r.code == 1)
            expected.prepend(QStringLiteral("0967 ") + QString::number(count(QStringLiteral("SELECT Max(id) FROM Documents"))));
        EXPECT_EQ(log.entries, expected);

        log.entries.clear();
        // One change in the item and one in the link, so a single update must announce both, the
        // item first.
        record->named.SetValue(QStringLiteral("другое"));
        record->quantity.SetValue(2);
        record->Update();
        EXPECT_EQ(log.entries, QStringList({QLatin1String(r.updated) + u' ' + id, QLatin1String(r.link) + u' ' + id,
                                            PathEntry(path)}));
        log.entries.clear();
        record->Delete();
        // One number and the path for every kind; a deleted unit adds no entry for its drawing.
        EXPECT_EQ(log.entries, QStringList({QLatin1String(r.deleted) + u' ' + id, PathEntry(path)}));
    }
}

TEST_P(DependentTest, UserTextInTheCardStaysText)
{
    // Put into a statement unescaped, this would close the literal, start a second statement and
    // comment out the rest.
    const QString hostile = QStringLiteral("x'; DROP TABLE CE; --");
    auto record = card(2);
    record->cipher.SetValue(hostile);
    record->named.SetValue(hostile);
    record->description.SetValue(QStringLiteral("/* ; */ ' + '"));
    record->zone.SetValue(hostile);
    record->quantity.SetValue(1);
    record->Insert();
    // The update finds its row by comparing the old zone, so that text has to be escaped in the
    // condition as well as in the new value.
    record->zone.SetValue(hostile + hostile);
    record->Update();
    EXPECT_EQ(db().rows(QStringLiteral("SELECT cipher, named, description FROM Detailes")),
              QList<QStringList>({{hostile, hostile, "/* ; */ ' + '"}}));
    EXPECT_EQ(db().value(QStringLiteral("SELECT zone FROM CE_Detailes_tree")), hostile + hostile);
    // The table still exists and holds the fixture's unit C-1.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CE")), 1);
    // The duplicate search treats the same text as text as well.
    auto twin = card(2);
    twin->cipher.SetValue(hostile);
    twin->named.SetValue(hostile);
    // With No the search is tested alone, without a link being written.
    question.answer = TQuestionAnswer::No;
    twin->Insert();
    // The first record asked nothing, so the one question is the twin's. It is asked only if the
    // search compares exactly the text that was stored.
    EXPECT_EQ(question.asked.size(), 1);
}

// A TEST_P suite has no instances to run until it is instantiated, so a new fixture needs its own
// line here.
TAVREL_DB_TEST_SUITE(LinkTest);
TAVREL_DB_TEST_SUITE(DependentTest);

} // namespace
