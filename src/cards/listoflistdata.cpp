/*
 * Describes the tabs of the item lists and builds the reads that fill and refresh them. The tab
 * table is the base: its order gives the tab index, and its kinds decide which notification
 * numbers are recognised. ItemListRead fills a whole tab, while ListNotification turns a number
 * into a kind and a change, and ItemRowRead fetches a single row under the same search.
 * SpecificationNode is the one function here that queries the database itself; the other reads are
 * returned as text and values for the caller to run.
 */
#include "listoflistdata.h"

#include "model/itemkinds.h"
#include "model/queryroutines.h"
#include "model/structurequeries.h"
#include "model/windowmessages.h"

namespace {

TListColumn cipherColumn(const QString &caption)
{
    return {caption, 200, QStringLiteral("cipher")};
}

TListColumn nameColumn(const QString &caption, int width)
{
    return {caption, width, QStringLiteral("named")};
}

// The text may stand anywhere in the column: "вал" becomes "%вал%".
QString searchPattern(const QString &searchText)
{
    return QLatin1Char('%') + searchText + QLatin1Char('%');
}

// "(cipher LIKE ? OR named LIKE ?)" with the pattern for both markers.
void addSearchCondition(TListRead &read, const QString &searchText)
{
    // The parentheses matter in ItemRowRead, where this follows "id = 5 AND". Without them AND
    // would bind tighter than OR, and rows with other ids whose name matches would come back too.
    read.Text += QStringLiteral("(cipher LIKE ? OR named LIKE ?)");
    // One value for each of the two markers. This replaces the list, so a condition with values of
    // its own would have to be added after this call.
    read.Values = {searchPattern(searchText), searchPattern(searchText)};
}

} // namespace

const QList<TListOfListTab> &ListOfListTabs()
{
    // The position in this list is the index that ListOfListTabIndex returns, so reordering
    // entries reorders the tabs. The card aliases start with a blank, which keeps them apart from
    // the link card's aliases.
    static const QList<TListOfListTab> tabs = {
        {TItemKind::CE, QStringLiteral("Сборочные ед-цы"),
         {cipherColumn(QStringLiteral("Шифр чертежа")), nameColumn(QStringLiteral("Наименование"), 380)},
         QStringLiteral(" Новая сборочная единица"), QStringLiteral(" Изменить сборочную единицу"),
         QStringLiteral("Удаление сборочной единицы")},
        {TItemKind::Detailes, QStringLiteral("Детали"),
         {cipherColumn(QStringLiteral("Шифр чертежа")), nameColumn(QStringLiteral("Наименование"), 380)},
         QStringLiteral(" Новая деталь"), QStringLiteral(" Изменить деталь"), QStringLiteral("Удаление детали")},
        {TItemKind::Standartes, QStringLiteral("Стандартные дет."),
         {nameColumn(QStringLiteral("Обозначение"), 500)},
         QStringLiteral(" Новая стандартная деталь"), QStringLiteral(" Изменить стандартную деталь"),
         QStringLiteral("Удаление стандартной детали")},
        {TItemKind::Materiales, QStringLiteral("Материалы"),
         {nameColumn(QStringLiteral("Обозначение"), 500)},
         QStringLiteral(" Новый материал"), QStringLiteral(" Изменить материал"),
         QStringLiteral("Удаление материала")},
        {TItemKind::Shoping, QStringLiteral("Покупные изд."),
         {cipherColumn(QStringLiteral("Обозначение")), nameColumn(QStringLiteral("Наименование"), 300)},
         QStringLiteral(" Новое покупное изделие"), QStringLiteral(" Изменить покупное изделие"),
         QStringLiteral("Удаление покупного изделия")},
        {TItemKind::Documents, QStringLiteral("Документация"),
         {cipherColumn(QStringLiteral("Обозначение")), nameColumn(QStringLiteral("Наименование"), 300)},
         QStringLiteral(" Новая документация"), QStringLiteral(" Изменить документацию"),
         QStringLiteral("Удаление документации")},
    };
    return tabs;
}

int ListOfListTabIndex(TItemKind kind)
{
    const QList<TListOfListTab> &tabs = ListOfListTabs();
    for (int i = 0; i < tabs.size(); ++i)
        if (tabs.at(i).Kind == kind)
            return i;
    return -1;
}

TListRead ItemListRead(TItemKind kind, const QString &searchText)
{
    TListRead read{Sql::ItemList(Schema::TableName(kind)), {}};
    if (!searchText.isEmpty()) {
        read.Text += QStringLiteral(" WHERE ");
        addSearchCondition(read, searchText);
    }
    // The ordering has to follow the optional WHERE; 1 and 2 are positions in the select list, not
    // column names.
    read.Text += QStringLiteral(" ORDER BY 1,2");
    return read;
}

TListRead ItemRowRead(TItemKind kind, int id, const QString &searchText)
{
    // The id is an int written into the text, so the markers belong to the search alone. An item
    // that does not match the current search gives no row, and so a filtered list does not gain
    // it.
    TListRead read{Sql::ItemList(Schema::TableName(kind)) + QStringLiteral(" WHERE id = ") + QString::number(id), {}};
    if (!searchText.isEmpty()) {
        read.Text += QStringLiteral(" AND ");
        addSearchCondition(read, searchText);
    }
    return read;
}

std::optional<TListNotification> ListNotification(quint32 number)
{
    // Each tab's kind has three numbers to compare. A number of a kind without a tab matches none
    // of them and ends as nullopt.
    for (const TListOfListTab &tab : ListOfListTabs()) {
        if (number == Msg::ItemInserted(tab.Kind))
            return TListNotification{tab.Kind, TListChange::Added};
        if (number == Msg::ItemDeleted(tab.Kind))
            return TListNotification{tab.Kind, TListChange::Deleted};
        if (number == Msg::ItemUpdated(tab.Kind))
            return TListNotification{tab.Kind, TListChange::Changed};
    }
    return std::nullopt;
}

QString DeleteQuestion(const TIzd &row)
{
    // Cipher "А1" and name "Вал" give "Удалить А1 Вал ?".
    return QStringLiteral("Удалить ") + row.Cipher + QLatin1Char(' ') + row.Named + QStringLiteral(" ?");
}

TIzdNode SpecificationNode(const TIzd &unit)
{
    TIzdNode node;
    // Assigning through the base class copies only the unit's own fields; the link fields keep the
    // values the node was constructed with.
    static_cast<TIzd &>(node) = unit;
    // The order sets the priority: a link to a parent assembly is taken before a link to a
    // product, which is looked up only when the first table has no row. The query has no ordering,
    // so with several parents the database decides which link comes first.
    for (const char *linkTable : {"CE_CE_tree", "Izdelie_CE_tree"}) {
        const QStringList values = QueryFirstRow(QStringLiteral("SELECT id as id_tree, id_parent, id_child, num  FROM ")
                                                 + QLatin1String(linkTable) + QStringLiteral(" WHERE id_child = ")
                                                 + QString::number(unit.Id));
        if (values.isEmpty())
            continue;
        node.IdTree = values.value(0).toInt();
        node.IdParent = values.value(1).toInt();
        node.IdChild = values.value(2).toInt();
        bool isNumber = false;
        // A failed conversion yields 0, so the flag is needed to tell it from a stored 0: an empty
        // text becomes 1, "0" stays 0 and " 4 " becomes 4.
        node.Num = values.value(3).trimmed().toInt(&isNumber);
        if (!isNumber)
            node.Num = 1;
        // Records which of the two link tables IdTree belongs to.
        node.TreeTableName = QLatin1String(linkTable);
        break;
    }
    return node;
}
