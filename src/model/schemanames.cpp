/*
 * Answers questions about item kinds, their tables and columns from one constant table, kKinds,
 * whose row number is the kind code. Link-table names are not stored but composed from a parent
 * and a child table name, and the reverse lookup composes them again to compare. The lists of
 * kinds and columns are built on first use and returned by reference, so callers share one
 * unchanging copy.
 */
#include "schemanames.h"

namespace Schema {

namespace {

// The views point at string literals, which live as long as the program, so the table can be
// constexpr and needs no setup at start.
struct TKindInfo
{
    TItemKind kind;
    QStringView table;
    QStringView russian;
    bool full;
};

// Indexed by kind code; code 5 is the reserved hole.
constexpr TKindInfo kKinds[] = {
    {TItemKind::Izdelie, u"Izdelie", u"изделие", true},
    {TItemKind::CE, u"CE", u"сборочная единица", true},
    {TItemKind::Detailes, u"Detailes", u"деталь", true},
    {TItemKind::Standartes, u"Standartes", u"стандартная деталь", false},
    {TItemKind::Materiales, u"Materiales", u"материал", false},
    {static_cast<TItemKind>(5), {}, {}, false},
    {TItemKind::Documents, u"Documents", u"документация", true},
    {TItemKind::Shoping, u"Shoping", u"покупное изделие", false},
};

// The kind is the index and is not range-checked, so it must be a value of the enum; plain
// integers go through KindFromCode first. A new kind needs its row at the position of its code.
const TKindInfo &info(TItemKind kind)
{
    return kKinds[static_cast<int>(kind)];
}

QStringList names(std::initializer_list<QStringView> list)
{
    QStringList out;
    out.reserve(qsizetype(list.size()));
    for (QStringView name : list)
        out.append(name.toString());
    return out;
}

} // namespace

const QList<TItemKind> &AllKinds()
{
    // The order is not that of the codes: Shoping (7) comes before Documents (6), so a position in
    // this list must not be used as a kind code.
    static const QList<TItemKind> kinds{TItemKind::Izdelie,    TItemKind::CE,      TItemKind::Detailes,
                                        TItemKind::Standartes, TItemKind::Materiales, TItemKind::Shoping,
                                        TItemKind::Documents};
    return kinds;
}

const QList<TItemKind> &ChildKinds()
{
    static const QList<TItemKind> kinds{TItemKind::CE,         TItemKind::Detailes, TItemKind::Standartes,
                                        TItemKind::Materiales, TItemKind::Shoping,  TItemKind::Documents};
    return kinds;
}

const QList<TItemKind> &ParentKinds()
{
    static const QList<TItemKind> kinds{TItemKind::Izdelie, TItemKind::CE};
    return kinds;
}

QString TableName(TItemKind kind)
{
    return info(kind).table.toString();
}

std::optional<TItemKind> KindFromTableName(QStringView tableName)
{
    // Going through AllKinds skips the reserved row, so an empty name doesn't match its empty
    // table name.
    for (TItemKind kind : AllKinds()) {
        if (info(kind).table == tableName)
            return kind;
    }
    return std::nullopt;
}

int KindCode(TItemKind kind)
{
    return static_cast<int>(kind);
}

std::optional<TItemKind> KindFromCode(int code)
{
    // The range is tested before the table is indexed. Code 7 gives Shoping; 5 passes the range
    // test but is turned away by its empty table name, and 8 and -1 never reach the table.
    if (code < 0 || code >= int(std::size(kKinds)) || kKinds[code].table.isEmpty())
        return std::nullopt;
    return kKinds[code].kind;
}

QString RussianName(TItemKind kind)
{
    return info(kind).russian.toString();
}

bool IsParentKind(TItemKind kind)
{
    // Must name the same kinds as ParentKinds, or LinkTableName would return empty names for a
    // parent listed there.
    return kind == TItemKind::Izdelie || kind == TItemKind::CE;
}

std::optional<TItemKind> ParentKindOf(QStringView tableName)
{
    const std::optional<TItemKind> kind = KindFromTableName(tableName);
    // An unknown table stops at the first test, before the empty optional is dereferenced. "CE"
    // gives its kind, "Detailes" gives none.
    return kind && IsParentKind(*kind) ? kind : std::nullopt;
}

bool HasFullColumnSet(TItemKind kind)
{
    return info(kind).full;
}

QString LinkTableName(TItemKind parent, TItemKind child)
{
    // CE with Detailes gives "CE_Detailes_tree", and CE may also be its own child kind, as
    // "CE_CE_tree". Izdelie as a child gives an empty name.
    if (!IsParentKind(parent) || !ChildKinds().contains(child))
        return {};
    return TableName(parent) + QLatin1Char('_') + TableName(child) + QLatin1String("_tree");
}

QStringList LinkTableNames()
{
    QStringList out;
    for (TItemKind parent : ParentKinds()) {
        for (TItemKind child : ChildKinds())
            out.append(LinkTableName(parent, child));
    }
    return out;
}

std::optional<std::pair<TItemKind, TItemKind>> LinkTableKinds(QStringView linkTable)
{
    // Comparing composed names avoids taking the text apart. Each pair tried here is a valid one,
    // so no empty name is composed and an empty argument finds nothing.
    for (TItemKind parent : ParentKinds())
        for (TItemKind child : ChildKinds())
            if (LinkTableName(parent, child) == linkTable)
                return std::pair{parent, child};
    return std::nullopt;
}

const QStringList &ShortColumns()
{
    static const QStringList columns =
        names({Col::id, Col::cipher, Col::named, Col::format, Col::FileName, Col::author, Col::description});
    return columns;
}

const QStringList &FullColumns()
{
    // Built on ShortColumns, so the first seven positions are the same in both sets, and a column
    // added to the short set appears here too.
    static const QStringList columns = ShortColumns()
        + names({Col::auditor, Col::checker, Col::supervisor, Col::pages, Col::fdate, Col::isClosed});
    return columns;
}

const QStringList &ItemColumns(TItemKind kind)
{
    return HasFullColumnSet(kind) ? FullColumns() : ShortColumns();
}

const QStringList &LinkColumns()
{
    static const QStringList columns =
        names({Col::id, Col::id_parent, Col::id_child, Col::num, Col::zone, Col::position});
    return columns;
}

const QStringList &PeoplesColumns()
{
    static const QStringList columns = names({Col::id, Col::f_name, Col::l_name, Col::s_name, Col::logname});
    return columns;
}

const QStringList &TypeBlankColumns()
{
    static const QStringList columns = names({Col::id, Col::named});
    return columns;
}

// Unlike the other column sets here, this one has no id.
const QStringList &StorageColumns()
{
    static const QStringList columns = names({Col::rus_name, Col::eng_name});
    return columns;
}

} // namespace Schema
