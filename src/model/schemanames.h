#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <utility>

// Names of the product-structure schema: item kinds with their tables and
// kind codes, the link-table rule and the column sets. Every SQL text of the
// program takes its table and column names from here.

enum class TItemKind : quint8 {
    Izdelie = 0,    // product
    CE = 1,         // assembly unit
    Detailes = 2,   // detail
    Standartes = 3, // standard part
    Materiales = 4, // material
    // 5 is reserved: no table
    Documents = 6,  // documentation
    Shoping = 7,    // purchased item
};

namespace Schema {

// All seven kinds, in the order the program lists them.
const QList<TItemKind> &AllKinds();
// The kinds that may enter a parent, in the order of the link tables.
const QList<TItemKind> &ChildKinds();
// Izdelie and CE.
const QList<TItemKind> &ParentKinds();

QString TableName(TItemKind kind);
// Exact match of a table name ("Izdelie", not "izdelie").
std::optional<TItemKind> KindFromTableName(QStringView tableName);

int KindCode(TItemKind kind);
// 5 and anything outside 0..7 have no kind.
std::optional<TItemKind> KindFromCode(int code);

// "изделие", "сборочная единица", ...
QString RussianName(TItemKind kind);

bool IsParentKind(TItemKind kind);
// The kind of the table (exact name) when its items hold links of their
// own, a product or an assembly unit; none for the other kinds and tables.
std::optional<TItemKind> ParentKindOf(QStringView tableName);
// Izdelie, CE, Detailes and Documents carry the full column set.
bool HasFullColumnSet(TItemKind kind);

// Parent + "_" + child + "_tree"; empty when there is no such link table
// (the parent kind has no children, or the child is a product).
QString LinkTableName(TItemKind parent, TItemKind child);
// The twelve link tables: Izdelie_* first, then CE_*.
QStringList LinkTableNames();
// The parent and the child kind of a link table (exact name); none for
// other tables.
std::optional<std::pair<TItemKind, TItemKind>> LinkTableKinds(QStringView linkTable);

// Column names.
namespace Col {
inline constexpr QStringView id = u"id";
inline constexpr QStringView cipher = u"cipher";
inline constexpr QStringView named = u"named";
inline constexpr QStringView format = u"format";
inline constexpr QStringView FileName = u"FileName";
inline constexpr QStringView author = u"author";
inline constexpr QStringView description = u"description";
inline constexpr QStringView auditor = u"auditor";
inline constexpr QStringView checker = u"checker";
inline constexpr QStringView supervisor = u"supervisor";
inline constexpr QStringView pages = u"pages";
inline constexpr QStringView fdate = u"fdate";
inline constexpr QStringView isClosed = u"isClosed";

inline constexpr QStringView id_parent = u"id_parent";
inline constexpr QStringView id_child = u"id_child";
inline constexpr QStringView num = u"num";
inline constexpr QStringView zone = u"zone";
inline constexpr QStringView position = u"position";

inline constexpr QStringView f_name = u"f_name";
inline constexpr QStringView l_name = u"l_name";
inline constexpr QStringView s_name = u"s_name";
inline constexpr QStringView logname = u"logname";

inline constexpr QStringView rus_name = u"rus_name";
inline constexpr QStringView eng_name = u"eng_name";
} // namespace Col

// id, cipher, named, format, FileName, author, description.
const QStringList &ShortColumns();
// The short set followed by auditor, checker, supervisor, pages, fdate, isClosed.
const QStringList &FullColumns();
const QStringList &ItemColumns(TItemKind kind);
// id, id_parent, id_child, num, zone, position.
const QStringList &LinkColumns();

inline constexpr QStringView Peoples = u"Peoples";
inline constexpr QStringView Type_blank = u"Type_blank";
inline constexpr QStringView storage = u"storage";

// id, f_name, l_name, s_name, logname.
const QStringList &PeoplesColumns();
// id, named.
const QStringList &TypeBlankColumns();
// rus_name, eng_name.
const QStringList &StorageColumns();

} // namespace Schema
