/*
 * Turns the structure below one owner into two sheets of text: a multi-level list and a flat
 * summary. Everything is read first: the graph, then item fields, link places and people, each by
 * batch or whole table, so that building the rows needs no further query. The graph's index of an
 * item ties the parts together: items, totals and the row numbers of units are vectors parallel to
 * graph.Items, with the owner at index 0. The rows come from a depth-first walk with its own
 * stack, which descends into a unit only at its first occurrence.
 */
#include "structureexport.h"

#include "reports/walkrows_p.h"
#include "reports/walktotals.h"

#include "model/fieldvalue.h"

#include "db/odbcstatement.h"

#include <QHash>

#include <algorithm>

namespace {

using F = TExchangeField;

// A column that the statement lacks gives an empty text instead of a failure, so one reading
// routine can serve kinds whose tables differ in columns.
QString fieldText(const TODBCStatement &s, const char *column)
{
    const TODBCField *field = s.FieldByName(QString::fromLatin1(column));
    return field ? FieldText(*field) : QString();
}

int fieldInteger(const TODBCStatement &s, const char *column)
{
    const TODBCField *field = s.FieldByName(QString::fromLatin1(column));
    return field ? FieldInteger(*field) : 0;
}

struct TLinkPlace
{
    QString Zone;
    QString Position; // empty for NULL
};

// Zone and position of every link of the graph, by link table and id.
QHash<QString, QHash<int, TLinkPlace>> readPlaces(TODBCConnection &connection, const TStructureGraph &graph,
                                                  const TWalkControl &control)
{
    // Links of different pairs of kinds live in different tables, so a link id has a meaning only
    // together with its table. Grouping by table also lets each table be read in batches of ids.
    QHash<QString, std::vector<int>> ids;
    for (size_t unit = 0; unit < graph.Links.size(); ++unit)
        for (const TWalkLink &link : graph.Links[unit])
            ids[Schema::LinkTableName(graph.Items[unit].Kind, graph.Items[size_t(link.Child)].Kind)].push_back(
                link.LinkId);
    QHash<QString, QHash<int, TLinkPlace>> places;
    for (auto it = ids.begin(); it != ids.end(); ++it) {
        QHash<int, TLinkPlace> &table = places[it.key()];
        ForEachWalkBatch(connection,
                     QStringLiteral("SELECT id, zone, position FROM ") + it.key() + QStringLiteral(" WHERE id IN ("),
                     it.value(), control, [&](const TODBCStatement &s) {
                         // The position is kept as text to tell NULL from zero: NULL leaves the
                         // cell blank, while a stored 0 is written as "0".
                         const TODBCField *position = s.Fields(2);
                         table.insert(FieldInteger(*s.Fields(0)),
                                      {FieldText(*s.Fields(1)),
                                       position->IsNull() ? QString() : QString::number(FieldInteger(*position))});
                     });
    }
    return places;
}

QHash<int, QString> readPeople(TODBCConnection &connection, const TWalkControl &control)
{
    QHash<int, QString> people;
    ForEachWalkRow(connection, QStringLiteral("SELECT id, f_name, l_name, s_name FROM Peoples"), control,
                   [&](const TODBCStatement &s) {
                       // The columns go in as surname, first name and patronymic in this order:
                       // f_name holds the surname and l_name the first name. Swapping them would
                       // break the match by name when the file is read back.
                       people.insert(FieldInteger(*s.Fields(0)),
                                     ExchangePersonName(FieldText(*s.Fields(1)), FieldText(*s.Fields(2)),
                                                        FieldText(*s.Fields(3))));
                   });
    return people;
}

QString numberText(int value)
{
    return QString::number(value);
}

TExportSheet structureSheet()
{
    TExportSheet sheet;
    sheet.Title = StructureSheetTitle();
    for (const TExchangeColumn &column : ExchangeColumns()) {
        sheet.Header.append(column.Title);
        sheet.Numeric.append(column.Numeric);
    }
    sheet.IndentColumn = int(F::Named);
    return sheet;
}

// The cells of an item's own fields.
void putItem(QStringList &cells, const TExchangeItem &item, const QHash<int, QString> &people)
{
    // Id 0 means that nobody signed and leaves the cell blank. An id with no row in Peoples is
    // written as its number, so the reference stays visible in the sheet.
    const auto person = [&](int id) { return id == 0 ? QString() : people.value(id, QString::number(id)); };
    cells[int(F::Kind)] = Schema::RussianName(item.Kind);
    cells[int(F::Cipher)] = item.Cipher;
    cells[int(F::Named)] = item.Named;
    cells[int(F::Format)] = item.Format;
    cells[int(F::FileName)] = item.FileName;
    cells[int(F::Description)] = item.Description;
    cells[int(F::Author)] = person(item.Author);
    // The kinds without the full column set have no values for the cells below. Returning here
    // leaves those cells blank, where going on would write the default 0 for pages and the closed
    // mark.
    if (!Schema::HasFullColumnSet(item.Kind))
        return;
    cells[int(F::Auditor)] = person(item.Auditor);
    cells[int(F::Checker)] = person(item.Checker);
    cells[int(F::Supervisor)] = person(item.Supervisor);
    cells[int(F::Pages)] = numberText(item.Pages);
    cells[int(F::Fdate)] = ExchangeDateText(item.Fdate);
    cells[int(F::IsClosed)] = numberText(item.IsClosed);
}

TExportSheet summarySheet(const TStructureGraph &graph, const std::vector<TPieceCount> &totals)
{
    TExportSheet sheet;
    sheet.Title = SummarySheetTitle();
    sheet.Header = SummaryColumnTitles();
    sheet.Numeric = {false, false, true, false};
    // The statement's own kinds, as the window reads them.
    std::vector<TMetItem> met;
    // The order of first meeting decides the order in which items are handed to the grouping.
    // Kinds outside the four are left out here, although the structure sheet does list them.
    for (int index : FirstMetOrder(graph)) {
        const TItemKind kind = graph.Items[size_t(index)].Kind;
        if (kind == TItemKind::CE || kind == TItemKind::Detailes || kind == TItemKind::Standartes
            || kind == TItemKind::Materiales)
            met.push_back({graph.Items[size_t(index)], totals[size_t(index)]});
    }
    for (const TSummaryRow &row : GroupSummaryRows(met))
        sheet.Rows.append(SummaryRowTexts(row));
    return sheet;
}

} // namespace

QString SummarySheetTitle()
{
    return QStringLiteral("Сводная ведомость");
}

QString StructureSheetTitle()
{
    return QStringLiteral("Состав");
}

QString ExchangeDateText(TDateTime date)
{
    return date == 0 ? QString() : DateTimeToQDate(date).toString(QStringLiteral("dd.MM.yyyy"));
}

QString ExchangePersonName(const QString &surname, const QString &firstName, const QString &patronymic)
{
    // Joining first and simplifying afterwards removes the doubled and trailing blanks that
    // missing parts leave: "А", "" and "Б" give "А Б". The import builds its names of known people
    // through the same function, so both sides compare equal.
    return (surname + u' ' + firstName + u' ' + patronymic).simplified();
}

std::vector<TExchangeItem> ReadExchangeItems(TODBCConnection &connection, const TStructureGraph &graph,
                                     const TWalkControl &control)
{
    // Sized to the graph at once, because the rows are put in by index and not appended. An entry
    // whose row does not come back keeps the defaults of TExchangeItem.
    std::vector<TExchangeItem> items(graph.Items.size());
    for (TItemKind kind : Schema::AllKinds()) {
        std::vector<int> ids;
        for (const TWalkItem &item : graph.Items)
            if (item.Kind == kind)
                ids.push_back(item.Id);
        if (ids.empty())
            continue;
        const bool full = Schema::HasFullColumnSet(kind);
        ForEachWalkBatch(connection,
                     QStringLiteral("SELECT ") + Schema::ItemColumns(kind).join(QStringLiteral(", "))
                         + QStringLiteral(" FROM ") + Schema::TableName(kind) + QStringLiteral(" WHERE id IN ("),
                     ids, control, [&](const TODBCStatement &s) {
                         // The batches need not return rows in graph order, so each row finds its
                         // place by kind and id; a row the graph does not know is passed over.
                         const int index = graph.Find(kind, fieldInteger(s, "id"));
                         if (index < 0)
                             return;
                         TExchangeItem &item = items[size_t(index)];
                         item.Kind = kind;
                         item.Id = graph.Items[size_t(index)].Id;
                         item.Cipher = fieldText(s, "cipher");
                         item.Named = fieldText(s, "named");
                         item.Format = fieldText(s, "format");
                         item.FileName = fieldText(s, "FileName");
                         item.Description = fieldText(s, "description");
                         item.Author = fieldInteger(s, "author");
                         if (!full)
                             return;
                         item.Auditor = fieldInteger(s, "auditor");
                         item.Checker = fieldInteger(s, "checker");
                         item.Supervisor = fieldInteger(s, "supervisor");
                         item.Pages = fieldInteger(s, "pages");
                         if (const TODBCField *date = s.FieldByName(QStringLiteral("fdate")))
                             item.Fdate = FieldDate(*date);
                         item.IsClosed = fieldInteger(s, "isClosed");
                     });
    }
    return items;
}

TStructureExport ReadStructureExport(TODBCConnection &connection, TItemKind ownerKind, int ownerId,
                                     const TWalkControl &control)
{
    TStructureExport result;
    const TStructureGraph graph = ReadStructureBelow(connection, ownerKind, ownerId, Schema::ChildKinds(), control);
    result.OwnerFound = graph.OwnerFound;
    result.Structure = structureSheet();
    // Without an owner the structure sheet has its header and no rows, and OwnerFound tells the
    // caller so. Everything below relies on items[0] being the owner.
    if (!graph.OwnerFound)
        return result;
    const std::vector<TPieceCount> totals = TotalsBelow(graph);
    const std::vector<TExchangeItem> items = ReadExchangeItems(connection, graph, control);
    const QHash<QString, QHash<int, TLinkPlace>> places = readPlaces(connection, graph, control);
    const QHash<int, QString> people = readPeople(connection, control);

    const qsizetype columns = ExchangeColumns().size();
    TExportSheet &sheet = result.Structure;
    // The sheet row (1 the header) where each unit's own rows begin.
    std::vector<int> opened(graph.Items.size(), 0);
    QStringList owner(columns);
    owner[int(F::Level)] = QStringLiteral("0");
    owner[int(F::Path)] = items[0].Cipher;
    putItem(owner, items[0], people);
    sheet.Rows.append(owner);
    sheet.Indent.append(0);
    // Row 1 is the header and row 2 the owner, so 2 is the owner's place. In this vector 0 means
    // that the unit has not been written yet.
    opened[0] = 2;

    struct TFrame
    {
        int Unit;
        size_t Next;
        QString Path;
    };
    // The frames on the stack are the units from the owner down to the current one, each with the
    // next link to follow and the path text that its children extend.
    std::vector<TFrame> stack{{0, 0, items[0].Cipher}};
    while (!stack.empty()) {
        // This reference is valid only until the push at the end of the loop body, which may move
        // the frames. The child's path is therefore built before that push.
        TFrame &frame = stack.back();
        const std::vector<TWalkLink> &links = graph.Links[size_t(frame.Unit)];
        if (frame.Next == links.size()) {
            stack.pop_back();
            continue;
        }
        // The position moves on before any descent, so that the walk continues with the following
        // link when it returns to this unit.
        const TWalkLink &link = links[frame.Next++];
        // The owner's frame alone makes the size 1, which is the level of its direct children;
        // each open unit below adds one.
        const int level = int(stack.size());
        const TExchangeItem &item = items[size_t(link.Child)];
        // An item without a cipher appears in the path by its name, so no step is blank: a
        // nameless-cipher part "Болт" in unit "Б" of owner "А" gives "А / Б / Болт".
        const QString path = frame.Path + QStringLiteral(" / ") + (item.Cipher.isEmpty() ? item.Named : item.Cipher);
        QStringList cells(columns);
        cells[int(F::Level)] = QString::number(level);
        cells[int(F::Path)] = path;
        const TPieceCount &total = totals[size_t(link.Child)];
        // A total that does not fit stops the whole export with the item's label, so no sheet is
        // produced with a wrong quantity.
        if (total.Overflow())
            throw EQuantityOverflow(graph.Label(link.Child));
        const QString table = Schema::LinkTableName(graph.Items[size_t(frame.Unit)].Kind, item.Kind);
        const TLinkPlace place = places.value(table).value(link.LinkId);
        cells[int(F::Num)] = QString::number(link.Num);
        cells[int(F::Total)] = QString::number(total.Value());
        cells[int(F::Zone)] = place.Zone;
        cells[int(F::Position)] = place.Position;
        const bool unit = graph.IsUnit(link.Child);
        // Quantity, zone and position belong to this link and are already filled in. The unit's
        // remaining fields and its rows stand at the first occurrence, to which the reference
        // leads.
        if (unit && opened[size_t(link.Child)] != 0) {
            cells[int(F::Kind)] = Schema::RussianName(item.Kind);
            cells[int(F::Cipher)] = item.Cipher;
            cells[int(F::Named)] = item.Named;
            cells[int(F::Reference)] = ReferenceText(opened[size_t(link.Child)]);
        } else {
            putItem(cells, item, people);
        }
        sheet.Rows.append(cells);
        sheet.Indent.append(level);
        if (unit && opened[size_t(link.Child)] == 0) {
            // The row has just been appended, so the count plus one for the header is its sheet
            // row. With owner А in row 2 and its first unit Б after it, Rows holds 2 entries and Б
            // gets 3; a later link to Б refers to row 3.
            opened[size_t(link.Child)] = int(sheet.Rows.size()) + 1;
            stack.push_back({link.Child, 0, path});
        }
    }
    result.Summary = summarySheet(graph, totals);
    return result;
}
