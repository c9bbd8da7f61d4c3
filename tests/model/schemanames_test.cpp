/*
 * Checks the fixed vocabulary of the database schema: item kinds, their numeric codes, table
 * names, link tables and column lists. One table of known kinds drives the round trips in both
 * directions, so a kind must map to its table and code and come back unchanged. The other tests
 * pin what must have no answer, and spell out the link table and column lists literally. The lists
 * are compared as ordered sequences, so a reordering fails as surely as a missing name.
 */
#include "model/schemanames.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// One row per item kind with everything the lookups should return for it. The field full selects
// which of the two column lists the kind uses.
struct KindCase
{
    TItemKind kind;
    int code;
    const char *table;
    const char16_t *russian;
    bool full;
};

// Codes have to match exactly and are not consecutive: 4 is followed by 6, and 5 belongs to no
// kind, so a code cannot be derived from a row's position.
const KindCase kKinds[] = {
    {TItemKind::Izdelie, 0, "Izdelie", u"изделие", true},
    {TItemKind::CE, 1, "CE", u"сборочная единица", true},
    {TItemKind::Detailes, 2, "Detailes", u"деталь", true},
    {TItemKind::Standartes, 3, "Standartes", u"стандартная деталь", false},
    {TItemKind::Materiales, 4, "Materiales", u"материал", false},
    {TItemKind::Documents, 6, "Documents", u"документация", true},
    {TItemKind::Shoping, 7, "Shoping", u"покупное изделие", false},
};

TEST(SchemaNames, KindsByTableCodeAndRussianName)
{
    // Equal size here, together with the contains check in the loop, proves that AllKinds holds
    // these seven distinct kinds and no duplicates.
    ASSERT_EQ(Schema::AllKinds().size(), qsizetype(std::size(kKinds)));
    for (const KindCase &c : kKinds) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(Schema::TableName(c.kind), QLatin1String(c.table));
        EXPECT_EQ(Schema::KindFromTableName(QLatin1String(c.table).toString()), c.kind);
        EXPECT_EQ(Schema::KindCode(c.kind), c.code);
        EXPECT_EQ(Schema::KindFromCode(c.code), c.kind);
        EXPECT_EQ(Schema::RussianName(c.kind), QString::fromUtf16(c.russian));
        EXPECT_EQ(Schema::HasFullColumnSet(c.kind), c.full);
        EXPECT_EQ(Schema::ItemColumns(c.kind), c.full ? Schema::FullColumns() : Schema::ShortColumns());
        EXPECT_TRUE(Schema::AllKinds().contains(c.kind));
    }
}

TEST(SchemaNames, UnknownCodesAndTablesHaveNoKind)
{
    // 5 is the gap inside the range, while -1 and 8 lie just outside its two ends.
    for (int code : {-1, 5, 8, 255})
        EXPECT_FALSE(Schema::KindFromCode(code).has_value()) << code;
    // Lookup is exact: a different letter case, a link table, a table that holds no items and a
    // shortened name all give no kind.
    for (const char *table : {"", "izdelie", "Izdelie_CE_tree", "Peoples", "Detail"})
        EXPECT_FALSE(Schema::KindFromTableName(QString::fromLatin1(table)).has_value()) << table;
}

TEST(SchemaNames, TwelveLinkTablesUnderProductsAndAssemblyUnits)
{
    const QStringList expected = {
        "Izdelie_CE_tree",         "Izdelie_Detailes_tree", "Izdelie_Standartes_tree", "Izdelie_Materiales_tree",
        "Izdelie_Shoping_tree",    "Izdelie_Documents_tree", "CE_CE_tree",            "CE_Detailes_tree",
        "CE_Standartes_tree",      "CE_Materiales_tree",     "CE_Shoping_tree",       "CE_Documents_tree",
    };
    EXPECT_EQ(Schema::LinkTableNames(), expected);
    EXPECT_EQ(Schema::LinkTableName(TItemKind::CE, TItemKind::CE), QLatin1String("CE_CE_tree"));
    // Only products and assembly units have children.
    for (TItemKind parent : {TItemKind::Detailes, TItemKind::Standartes, TItemKind::Materiales, TItemKind::Shoping,
                             TItemKind::Documents}) {
        EXPECT_FALSE(Schema::IsParentKind(parent));
        // A parent that cannot have children yields an empty name instead of one that looks valid
        // but has no table.
        EXPECT_TRUE(Schema::LinkTableName(parent, TItemKind::Detailes).isEmpty());
    }
    EXPECT_FALSE(Schema::ChildKinds().contains(TItemKind::Izdelie));
}

TEST(SchemaNames, ColumnSets)
{
    EXPECT_EQ(Schema::ShortColumns(),
              QStringList({"id", "cipher", "named", "format", "FileName", "author", "description"}));
    EXPECT_EQ(Schema::FullColumns(),
              QStringList({"id", "cipher", "named", "format", "FileName", "author", "description", "auditor",
                           "checker", "supervisor", "pages", "fdate", "isClosed"}));
    EXPECT_EQ(Schema::LinkColumns(), QStringList({"id", "id_parent", "id_child", "num", "zone", "position"}));
    EXPECT_EQ(Schema::PeoplesColumns(), QStringList({"id", "f_name", "l_name", "s_name", "logname"}));
    EXPECT_EQ(Schema::TypeBlankColumns(), QStringList({"id", "named"}));
    EXPECT_EQ(Schema::StorageColumns(), QStringList({"rus_name", "eng_name"}));
    EXPECT_EQ(Schema::Peoples, u"Peoples");
    EXPECT_EQ(Schema::Type_blank, u"Type_blank");
    EXPECT_EQ(Schema::storage, u"storage");
}

} // namespace
