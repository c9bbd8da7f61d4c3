// The texts that records and structure queries build, and the behaviour of
// the field descriptors with bound controls; no database is needed.

#include "modeltest.h"

#include "model/itemkinds.h"
#include "model/kindmessages.h"
#include "model/peoples.h"
#include "model/structurequeries.h"
#include "model/windowmessages.h"

#include "db/odbcdatetime.h"

#include <gtest/gtest.h>

namespace {

// Nothing here opens a connection.
const QString kNoDatabase;

// Converts from UTF-8 because the expected lines contain Cyrillic. Keeping one element per line
// makes the comparison cover line breaks, commas and trailing spaces as well.
QStringList L(std::initializer_list<const char *> lines)
{
    QStringList out;
    for (const char *line : lines)
        out.append(QString::fromUtf8(line));
    return out;
}

// A select is left in StatementLines, while the writing kinds fill GeneratedStatements with one
// list of lines per statement. Commas end every column line but the last.
TEST(RecordStatements, SelectOfAFullKindListsEveryColumnInFieldOrder)
{
    TDetailOne detail(kNoDatabase);
    detail.BuildSql(TKVOCustomObject::skSelect);
    EXPECT_EQ(detail.StatementLines(),
              L({"SELECT", "id,", "cipher,", "named,", "author,", "auditor,", "checker,", "supervisor,", "format,",
                 "pages,", "fdate,", "FileName,", "description,", "isClosed", "FROM", "Detailes"}));
    // This kind has no format, pages or date field, so its list is shorter: the columns come from
    // the object's own fields and not from a common list.
    TStandartOne standart(kNoDatabase);
    standart.BuildSql(TKVOCustomObject::skSelect);
    EXPECT_EQ(standart.StatementLines(), L({"SELECT", "id,", "cipher,", "named,", "author", "FROM", "Standartes"}));
    TPeopleOne person(kNoDatabase);
    person.BuildSql(TKVOCustomObject::skSelect);
    EXPECT_EQ(person.StatementLines(),
              L({"SELECT", "id,", "f_name,", "l_name,", "s_name,", "logname", "FROM", "Peoples"}));
}

TEST(RecordStatements, InsertWritesEveryNonKeyColumnWithQuotedTextAndNullDate)
{
    TDetailOne detail(kNoDatabase);
    detail.cipher.SetValue(QStringLiteral("АБВ.01"));
    detail.named.SetValue(QStringLiteral("Вал 'ведущий'"));
    detail.BuildSql(TKVOCustomObject::skInsert);
    ASSERT_EQ(detail.GeneratedStatements().size(), 1);
    // Two set fields are enough for every column except the key to be listed. The untouched ones
    // give 0, '' or NULL according to their type. In the name each inner quote is doubled and one
    // pair is put around the whole, which is why it ends in three quotes.
    EXPECT_EQ(detail.GeneratedStatements().first(),
              L({"INSERT INTO Detailes (", "cipher,", "named,", "author,", "auditor,", "checker,", "supervisor,",
                 "format,", "pages,", "fdate,", "FileName,", "description,", "isClosed)", "VALUES (", "'АБВ.01',",
                 "'Вал ''ведущий''',", "0,", "0,", "0,", "0,", "'',", "0,", "NULL,", "'',", "'',", "0)"}));

    TMaterialOne material(kNoDatabase);
    material.named.SetValue(QStringLiteral("Сталь 45"));
    material.BuildSql(TKVOCustomObject::skInsert);
    ASSERT_EQ(material.GeneratedStatements().size(), 1);
    EXPECT_EQ(material.GeneratedStatements().first(),
              L({"INSERT INTO Materiales (", "cipher,", "named,", "author)", "VALUES (", "'',", "'Сталь 45',", "0)"}));
}

TEST(RecordStatements, UpdateSetsOnlyChangedColumnsAndDeleteUsesTheKey)
{
    TCEOne unit(kNoDatabase);
    // Assign stores a value as if it had been loaded, SetValue as an edit. Together they imitate a
    // row that was read and then changed, without a database.
    unit.id.Assign(5);
    unit.cipher.Assign(QStringLiteral("C"));
    unit.fdate.Assign(0);
    unit.cipher.SetValue(QStringLiteral("C-2"));
    unit.fdate.SetValue(EncodeDateTime(2024, 1, 31));
    unit.BuildSql(TKVOCustomObject::skUpdate);
    ASSERT_EQ(unit.GeneratedStatements().size(), 1);
    // The key and the untouched columns are absent from the SET list. The last assignment ends in
    // a space where the others have a comma, and the comparison is exact about that.
    EXPECT_EQ(unit.GeneratedStatements().first(),
              L({"UPDATE CE SET", "cipher = 'C-2',", "fdate = {d '2024-01-31'} ", "Where ", "id = 5"}));

    // The same object is used again: the DELETE replaces the UPDATE in the list, and the pending
    // edits play no part in it.
    unit.BuildSql(TKVOCustomObject::skDelete);
    EXPECT_EQ(unit.GeneratedStatements(), QList<QStringList>({L({"DELETE FROM CE", "Where ", "id = 5"})}));
}

TEST(RecordStatements, NothingChangedGivesNoInsertAndNoUpdate)
{
    TPeopleOne person(kNoDatabase);
    person.id.Assign(3);
    person.f_name.Assign(QStringLiteral("Иванов"));
    person.f_name.SetValue(QStringLiteral("Петров"));
    person.f_name.SetValue(QStringLiteral("Иванов")); // back to the saved value
    // Changed() remembers that the field was edited, while CountChanged() compares the current
    // value with the saved one. Going from 'Иванов' to 'Петров' and back therefore gives true here
    // and 0 below, and BuildSql goes by the comparison.
    EXPECT_TRUE(person.f_name.Changed());
    EXPECT_EQ(person.CountChanged(), 0);
    person.BuildSql(TKVOCustomObject::skUpdate);
    EXPECT_TRUE(person.GeneratedStatements().isEmpty());
    person.BuildSql(TKVOCustomObject::skInsert);
    EXPECT_TRUE(person.GeneratedStatements().isEmpty());
}

// Two tables, one of them empty, and a condition: the generic parts of BuildSql.
class TTwoTables : public TKVOCustomObject
{
public:
    TTwoTables() : TKVOCustomObject(kNoDatabase)
    {
        a.SetColumn(QStringLiteral("x"), QStringLiteral("A"));
        b.SetColumn(QStringLiteral("y"), QStringLiteral("B"));
        // The last argument marks the key of its table, which is left out of an INSERT and used in
        // the condition of a DELETE.
        ka.SetColumn(QStringLiteral("id"), QStringLiteral("A"), true);
        kb.SetColumn(QStringLiteral("id"), QStringLiteral("B"), true);
        // The casts give the list one element type, since the fields are of different classes. The
        // fields of both tables go into one object, and each finds its table by the name set
        // above.
        for (TKVOType *field : {static_cast<TKVOType *>(&ka), static_cast<TKVOType *>(&a),
                                static_cast<TKVOType *>(&kb), static_cast<TKVOType *>(&b)})
            AddField(*field);
        // The SELECT takes its columns from here and not from the fields, so the two keys do not
        // appear in it.
        AddSelectColumn(QStringLiteral("A.x"));
        AddSelectColumn(QStringLiteral("B.y"));
        AddTable(QStringLiteral("A"));
        AddTable(QStringLiteral("B"));
        AddTable(QString()); // an empty entry is skipped
        AddCondition(QStringLiteral("A.id = B.id"));
        AddCondition(QStringLiteral("A.x > 0"));
    }
    TKVOInteger ka, kb, a;
    TKVOString b;
};

TEST(RecordStatements, TablesAreVisitedFromTheLastAndTheTableCountTakesTheLastOnes)
{
    // The object lists its tables as A, B and an empty entry, which is enough to show both the
    // order of the visits and how the count is applied.
    TTwoTables r;
    r.BuildSql(TKVOCustomObject::skSelect);
    EXPECT_EQ(r.StatementLines(), L({"SELECT", "A.x,", "B.y", "FROM", "A,", "B ", "WHERE", "A.id = B.id AND", "A.x > 0"}));

    r.a.SetValue(7);
    r.b.SetValue(QStringLiteral("--;"));
    r.BuildSql(TKVOCustomObject::skInsert);
    // B comes before A because the tables are visited from the end. The text '--;' stays inside
    // its quotes and ends neither the line nor the statement.
    EXPECT_EQ(r.GeneratedStatements(),
              QList<QStringList>({L({"INSERT INTO B (", "y)", "VALUES (", "'--;')"}),
                                  L({"INSERT INTO A (", "x)", "VALUES (", "7)"})}));
    // The empty last entry counts: the last two entries are B and "".
    r.BuildSql(TKVOCustomObject::skDelete, 2);
    // A count of 2 stops before A is reached, so A gets no DELETE. The key of B was never set,
    // which gives id = 0.
    EXPECT_EQ(r.GeneratedStatements(), QList<QStringList>({L({"DELETE FROM B", "Where ", "id = 0"})}));
}

TEST(RecordDescriptors, BoundControlIsReadBeforeTheValueAndShowsEverySet)
{
    TEditStub edit;
    TKVOString text(QStringLiteral("named"), QStringLiteral("CE"));
    text.Assign(QStringLiteral("old"));
    // Binding shows the current value in the control at once, so the edit starts with 'old' and
    // not empty.
    text.Bind(&edit);
    EXPECT_EQ(edit.text, QStringLiteral("old"));

    edit.text = QStringLiteral("typed");
    // Typing alone does not reach the field. Value() fetches the text from the control, and only
    // then does Changed() turn true, so the order of these checks matters.
    EXPECT_FALSE(text.Changed());
    EXPECT_EQ(text.Value(), QStringLiteral("typed"));
    EXPECT_TRUE(text.Changed());
    EXPECT_TRUE(text.IsChanged());
    EXPECT_EQ(text.SavedValue(), QStringLiteral("old"));

    // Revert restores the control as well as the field; otherwise the next read would bring
    // 'typed' back.
    text.Revert();
    EXPECT_EQ(edit.text, QStringLiteral("old"));
    EXPECT_FALSE(text.IsChanged());

    text.SetValue(QStringLiteral("set"));
    EXPECT_EQ(edit.text, QStringLiteral("set"));
    // The current value becomes the saved one, so later comparisons are made with 'set' and no
    // longer with 'old'.
    text.MarkSaved();
    EXPECT_FALSE(text.Changed());
    EXPECT_TRUE(text.Loaded());
    EXPECT_FALSE(text.IsChanged());
}

TEST(RecordDescriptors, IntegerControlMustHoldAWholeNumber)
{
    TEditStub spin;
    TDetailOne detail(kNoDatabase);
    detail.pages.Bind(&spin);
    EXPECT_EQ(spin.text, QStringLiteral("0"));
    // Spaces around the number are accepted, so this reads as 12.
    spin.text = QStringLiteral(" 12 ");
    EXPECT_EQ(detail.pages.Value(), 12);
    // A trailing letter, an empty text, a fraction and a number above the 32-bit maximum of
    // 2,147,483,647. Each must throw, because a silent 0 or a cut-off number would otherwise be
    // written as if the user had entered it.
    for (const char *bad : {"12x", "", "1.5", "99999999999"}) {
        spin.text = QLatin1String(bad);
        // Counting the changes already reads the control, so bad input is reported even before a
        // statement is built.
        EXPECT_THROW(detail.CountChanged(), EConvertError) << bad;
        EXPECT_THROW(detail.BuildSql(TKVOCustomObject::skInsert), EConvertError) << bad;
    }
}

TEST(RecordDescriptors, DateZeroIsNullAndBoundDateBoxIsRead)
{
    EXPECT_EQ(TKVOCustomObject::DateLiteral(0), QStringLiteral("NULL"));
    // The braces are the ODBC escape for a date, which does not depend on the date syntax of one
    // database.
    EXPECT_EQ(TKVOCustomObject::DateLiteral(EncodeDateTime(2024, 1, 31)), QStringLiteral("{d '2024-01-31'}"));
    TDateStub box;
    TKVODateTime date(QStringLiteral("fdate"), QStringLiteral("CE"));
    date.Bind(&box);
    box.date = EncodeDateTime(1999, 12, 31);
    // Nothing has called Value() yet: building the assignment reads the box itself, so a date just
    // picked is not missed.
    EXPECT_EQ(date.SqlAssignment(), QStringLiteral("fdate = {d '1999-12-31'}"));
    EXPECT_TRUE(date.IsChanged());
}

TEST(StructureQueries, TextsAsTheWindowsExtendThem)
{
    // The table name is returned as a constant column, so a row carries the table it came from.
    EXPECT_EQ(Sql::ItemList(QStringLiteral("Izdelie")),
              QStringLiteral("SELECT id,cipher,named,format,FileName,author,description,'Izdelie' as TableName FROM Izdelie"));
    // An id of 0 means no particular item and leaves the WHERE out, while 7 below adds it.
    EXPECT_EQ(Sql::ItemHeader(QStringLiteral("CE"), 0),
              QStringLiteral("SELECT id,cipher,named,format,FileName,author,'CE' as TableName FROM CE"));
    EXPECT_EQ(Sql::ItemHeader(QStringLiteral("CE"), 7),
              QStringLiteral("SELECT id,cipher,named,format,FileName,author,'CE' as TableName FROM CE WHERE id = 7"));
    // L is the item and T its link row. Both have an id, so the link's key is returned as id_tree
    // to keep it apart from the item's.
    EXPECT_EQ(Sql::Children(3, QStringLiteral("CE_Detailes_tree"), QStringLiteral("Detailes")),
              QStringLiteral("SELECT L.id as id, L.cipher, L.named,'Detailes' as TableName,T.id as id_tree, "
                             "T.id_parent, T.id_child, T.num,L.format, T.zone, T.position, L.description,"
                             "'CE_Detailes_tree' as TreeTableName FROM Detailes L,CE_Detailes_tree T "
                             "WHERE T.id_parent = 3 AND L.id = T.id_child"));
    // When both sides are the same table a row can link a unit to itself. The extra condition
    // leaves such rows out, as a walk down the tree would otherwise never end.
    EXPECT_TRUE(Sql::Children(3, QStringLiteral("CE_CE_tree"), QStringLiteral("CE"))
                    .endsWith(QStringLiteral(" AND L.id = T.id_child AND T.id_parent <> T.id_child ")));
    // The link table's name is put together from the two kinds, parent first: Izdelie and CE give
    // Izdelie_CE_tree.
    EXPECT_EQ(Sql::ParentOf(QStringLiteral("Izdelie"), QStringLiteral("CE"), 9),
              QStringLiteral("SELECT id_parent FROM Izdelie_CE_tree WHERE id_child = 9"));
    EXPECT_EQ(Sql::LinkId(QStringLiteral("CE_CE_tree"), 1, 2),
              QStringLiteral("SELECT id FROM CE_CE_tree WHERE id_parent = 1 AND id_child  = 2"));
    EXPECT_EQ(Sql::SameItem(QStringLiteral("Detailes"), QStringLiteral("a'b"), QStringLiteral("x")),
              QStringLiteral("SELECT id FROM Detailes WHERE cipher = 'a''b' AND named = 'x'"));
    // The names are joined with +, whereas PostgreSQL and SQLite join text with ||. This is the
    // text as built, before any conversion for a backend.
    EXPECT_EQ(Sql::PersonName(4),
              QStringLiteral("SELECT f_name + ' '  + l_name + ' ' + s_name FROM Peoples WHERE id = 4"));
    // 2,3,4 are positions in the column list, here f_name, l_name and s_name. A column added
    // before them would silently change the sorting.
    EXPECT_EQ(Sql::PeopleList(), QStringLiteral("SELECT id, f_name, l_name, s_name, logname FROM Peoples ORDER BY 2,3,4"));
}

TEST(KindMessages, NumbersOfEveryKindAndLinkTable)
{
    struct Row
    {
        TItemKind kind;
        quint32 inserted, deleted, updated, link;
    };
    // Written out in full because no single formula gives them: the first five kinds start ten
    // apart from 0x08C8, but Shoping jumps to 0x095C and Documents to 0x0967. Within a kind,
    // inserted, deleted and updated follow one another.
    const Row rows[] = {
        {TItemKind::Izdelie, 0x08C8, 0x08C9, 0x08CA, 0x0955},    {TItemKind::CE, 0x08D2, 0x08D3, 0x08D4, 0x0956},
        {TItemKind::Detailes, 0x08DC, 0x08DD, 0x08DE, 0x0957},   {TItemKind::Standartes, 0x08E6, 0x08E7, 0x08E8, 0x0958},
        {TItemKind::Materiales, 0x08F0, 0x08F1, 0x08F2, 0x0959}, {TItemKind::Shoping, 0x095C, 0x095D, 0x095E, 0x095A},
        {TItemKind::Documents, 0x0967, 0x0968, 0x0969, 0x095B},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(Msg::ItemInserted(r.kind), r.inserted);
        EXPECT_EQ(Msg::ItemDeleted(r.kind), r.deleted);
        EXPECT_EQ(Msg::ItemUpdated(r.kind), r.updated);
        EXPECT_EQ(Msg::LinkUpdated(r.kind), r.link);
    }
    struct Removal
    {
        const char *table;
        quint32 child, parent;
    };
    // The child numbers rise by one from 0x094D and the parent numbers by ten from 0x0905. The
    // last two link tables have no number for either side and must give 0, not that of another
    // table.
    const Removal removals[] = {
        {"Izdelie_CE_tree", 0x094D, 0x0905},         {"Izdelie_Detailes_tree", 0x094E, 0x090F},
        {"Izdelie_Materiales_tree", 0x094F, 0x0919}, {"Izdelie_Standartes_tree", 0x0950, 0x0923},
        {"CE_Detailes_tree", 0x0951, 0x092D},        {"CE_Materiales_tree", 0x0952, 0x0937},
        {"CE_Standartes_tree", 0x0953, 0x0941},      {"CE_CE_tree", 0x0954, 0x094B},
        {"Izdelie_Shoping_tree", 0, 0},              {"CE_Documents_tree", 0, 0},
    };
    for (const Removal &r : removals) {
        EXPECT_EQ(Msg::LinksRemoved(QLatin1String(r.table), TLinkSide::Child), r.child) << r.table;
        EXPECT_EQ(Msg::LinksRemoved(QLatin1String(r.table), TLinkSide::Parent), r.parent) << r.table;
    }
}

} // namespace
