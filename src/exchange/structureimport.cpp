/*
 * Compares a table file with the database and works out what an import would add or change;
 * writing is left to TImportWriter, which gets the finished plan. A mapping first ties the file's
 * columns to known fields, from the headings or from saved pairs. TImportPlanner then turns rows
 * into items by kind and key, finds the existing ones, and plans new items, people and links. Its
 * steps share m_rows, m_items and m_plan and refer to each other by index, so they must run in the
 * order Run gives. Errors in rows are collected and not thrown, and a plan that holds one is
 * refused before writing.
 */
#include "structureimport.h"

#include "importwriter.h"
#include "structureexport.h"

#include "reports/structuregraph.h"
#include "reports/walkrows_p.h"

#include "model/fieldvalue.h"

#include "db/odbcstatement.h"

#include <QDate>

#include <algorithm>
#include <map>

namespace {

using F = TExchangeField;

// Titles here must be written as folded() would return them, in lower case with single blanks,
// because the lookup folds only the heading of the file and compares these as they stand.
struct TShortForm
{
    const char16_t *Title;
    F Field;
};
// The usual short forms of a parts list's headings.
const TShortForm kShortForms[] = {
    {u"шифр", F::Cipher},           {u"шифр чертежа", F::Cipher}, {u"обозн.", F::Cipher},
    {u"наим.", F::Named},           {u"кол.", F::Num},            {u"кол-во", F::Num},
    {u"кол", F::Num},               {u"поз.", F::Position},       {u"поз", F::Position},
    {u"прим.", F::Description},     {u"тип", F::Kind},            {u"ур.", F::Level},
    {u"уровень вложенности", F::Level},
};

QString folded(const QString &text)
{
    return text.simplified().toCaseFolded();
}

// A whole number that fits an integer column; empty text gives `empty`.
std::optional<int> wholeNumber(const QString &text, int empty, bool allowNegative = false)
{
    // The value for blank text is returned without the sign check, which lets a caller pass -1 to
    // recognise a blank cell.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return empty;
    bool ok = false;
    const int value = t.toInt(&ok);
    // Text such as "1.5" or "2 шт", and a number too large for int, fail the conversion and give
    // no value, so the caller can tell bad text from a blank cell.
    if (!ok || (!allowNegative && value < 0))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<int> TImportMapping::Column(TExchangeField field) const
{
    const auto found = Columns.constFind(field);
    if (found == Columns.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<TExchangeField> FieldFromTitle(const QString &title)
{
    // Letter case and extra blanks do not matter: " Кол-во " becomes "кол-во" and gives the
    // quantity field. The full column titles are tried before the short forms, so a short form
    // cannot take over a real title.
    const QString key = folded(title);
    for (const TExchangeColumn &column : ExchangeColumns())
        if (key == column.Title.toCaseFolded())
            return column.Field;
    for (const TShortForm &form : kShortForms)
        if (key == QString::fromUtf16(form.Title))
            return form.Field;
    return std::nullopt;
}

TImportMapping MappingFromHeader(const QStringList &header)
{
    TImportMapping mapping;
    for (qsizetype c = 0; c < header.size(); ++c)
        if (const std::optional<TExchangeField> field = FieldFromTitle(header[c]))
            if (!mapping.Columns.contains(*field))
                mapping.Columns.insert(*field, int(c));
    return mapping;
}

QStringList MappingPairs(const QStringList &header, const TImportMapping &mapping)
{
    QStringList pairs;
    // A pair holds the file's heading and the field's title, not a column number, so
    // MappingFromPairs can apply it to a file whose columns stand in another order. A mapped
    // column beyond the header has no heading to save and is left out.
    for (const TExchangeColumn &column : ExchangeColumns())
        if (const std::optional<int> c = mapping.Column(column.Field); c && *c < header.size())
            pairs.append(header[*c] + u'=' + column.Title);
    return pairs;
}

TImportMapping MappingFromPairs(const QStringList &header, const QStringList &pairs)
{
    TImportMapping mapping;
    for (const QString &pair : pairs) {
        // The last equals sign divides the pair, because the file's heading may contain one
        // itself: "a=b=Вид" gives the heading "a=b" and the field title "Вид".
        const qsizetype at = pair.lastIndexOf(u'=');
        if (at < 0)
            continue;
        const QString title = folded(pair.left(at));
        const std::optional<TExchangeField> field = FieldFromTitle(pair.mid(at + 1));
        if (!field)
            continue;
        // The first matching heading is taken. A pair whose heading is not in this file maps
        // nothing, and of two pairs for one field the later one replaces the earlier.
        for (qsizetype c = 0; c < header.size(); ++c)
            if (folded(header[c]) == title) {
                mapping.Columns.insert(*field, int(c));
                break;
            }
    }
    return mapping;
}

QString TImportError::Text() const
{
    return Line > 0 ? QStringLiteral("Строка %1: %2").arg(Line).arg(Message) : Message;
}

int TImportPlan::NewLinks() const
{
    // The link counts are taken from the lines of the plan. A line marked Repeated enters none of
    // the three, since its link was already counted where the parent's rows first stand.
    return int(std::count_if(Lines.begin(), Lines.end(), [](const TImportLine &l) { return l.Link == TImportLinkAction::New; }));
}

int TImportPlan::ChangedLinks() const
{
    return int(std::count_if(Lines.begin(), Lines.end(),
                             [](const TImportLine &l) { return l.Link == TImportLinkAction::Changed; }));
}

int TImportPlan::UnchangedLinks() const
{
    return int(std::count_if(Lines.begin(), Lines.end(),
                             [](const TImportLine &l) { return l.Link == TImportLinkAction::Unchanged; }));
}

QString TImportPlan::Summary() const
{
    QString text = QStringLiteral("новых ДСЕ: %1, новых связей: %2, изменённых связей: %3, без изменений: %4")
                       .arg(NewItems())
                       .arg(NewLinks())
                       .arg(ChangedLinks())
                       .arg(UnchangedLinks());
    // People and errors are mentioned only when there are some; the four counts before them appear
    // even when they are zero.
    if (!m_people.empty())
        text += QStringLiteral(", новых персон: %1").arg(m_people.size());
    if (!Errors.isEmpty())
        text += QStringLiteral(", ошибок: %1").arg(Errors.size());
    return text;
}

// ---- planning ---------------------------------------------------------------

class TImportPlanner
{
public:
    // The connection, the table and the mapping are held by reference and must outlive the
    // planner.
    TImportPlanner(TODBCConnection &connection, const TSheetTable &table, const TImportMapping &mapping,
                   std::optional<std::pair<TItemKind, int>> into)
        : m_connection(connection), m_table(table), m_mapping(mapping), m_into(into)
    {
    }

    TImportPlan Run();

private:
    // An item of the file: its kind and key, the row that gave its fields,
    // and the existing item it matched (0: a new one).
    struct TFileItem
    {
        TItemKind Kind;
        QString Key;
        int Row = -1;   // index into m_rows
        int Id = 0;     // existing
        int New = -1;   // index into the plan's new items
        int Block = -1; // the first block that gave its rows
    };
    struct TRow
    {
        int Line = 0;
        int Level = 0;
        TItemKind Kind = TItemKind::Detailes;
        QStringList Cells;
        int Num = 1;
        int Position = 0;
        int Item = -1;   // index into m_items
        int Parent = -1; // index into m_items of the row above it
        int Block = -1;  // the block of rows (one parent occurrence) it stands in
        bool Valid = false;
        bool Below = false; // stands below a refused row
    };

    QString cell(const TRow &row, F field) const
    {
        // An unmapped field and a row shorter than the header both read as blank, so optional
        // columns need no checks elsewhere and fall back to the defaults for blank cells.
        const std::optional<int> c = m_mapping.Column(field);
        return c && *c < row.Cells.size() ? row.Cells[*c] : QString();
    }
    void error(int line, const QString &message) { m_plan.Errors.append({line, message}); }
    bool readRows();
    void linkRows();
    void matchItems();
    void newItems();
    void planLinks();
    void checkCycles();
    int person(const QString &name);
    QString itemLabel(int item) const;

    TODBCConnection &m_connection;
    const TSheetTable &m_table;
    const TImportMapping &m_mapping;
    std::optional<std::pair<TItemKind, int>> m_into;
    TImportPlan m_plan;
    std::vector<TRow> m_rows;
    std::vector<TFileItem> m_items;
    std::map<std::pair<TItemKind, QString>, int> m_itemIndex;
    QHash<QString, int> m_peopleIds; // existing, by name
    QHash<QString, int> m_newPeople; // by name: index into the plan's people
    int m_target = -1;               // the file item standing for `into`
    QString m_targetLabel;
};

QString TImportPlanner::itemLabel(int item) const
{
    // The target comes from the database and has no row in the file, so its Row is -1 and must not
    // be used as an index. Its label is ready only after matchItems. Other items are labelled from
    // the row that first gave them.
    if (item == m_target)
        return m_targetLabel;
    const TRow &row = m_rows[size_t(m_items[size_t(item)].Row)];
    const QString cipher = cell(row, F::Cipher).trimmed();
    const QString named = cell(row, F::Named).trimmed();
    return cipher.isEmpty() ? named : named.isEmpty() ? cipher : cipher + u' ' + named;
}

bool TImportPlanner::readRows()
{
    // Faults of the mapping end the planning before any row is read, since they would otherwise
    // repeat in each row. Faults of single rows are only recorded, and the function still returns
    // true.
    const bool levels = m_mapping.Column(F::Level).has_value();
    if (!m_mapping.Column(F::Kind))
        error(0, QStringLiteral("Не указан столбец «Вид»"));
    if (!m_mapping.Column(F::Cipher) && !m_mapping.Column(F::Named))
        error(0, QStringLiteral("Не указан столбец «Обозначение» или «Наименование»"));
    if (!levels && !m_into)
        error(0, QStringLiteral("Без столбца «Уровень» нужен узел, в который импортировать"));
    if (!m_plan.Errors.isEmpty())
        return false;
    for (const TTableRow &source : m_table.Rows) {
        TRow row;
        row.Line = source.Line;
        row.Cells = source.Cells;
        bool valid = true;
        // A row goes on being checked after a refusal, so that all the faults found here in one
        // row are reported together.
        const auto refuse = [&](const QString &message) {
            error(row.Line, message);
            valid = false;
        };
        if (levels) {
            // Blank text gives -1 and is refused like a wrong number: the level has no default,
            // because the row's parent depends on it.
            const std::optional<int> level = wholeNumber(cell(row, F::Level), -1);
            if (!level || *level < 0) {
                refuse(QStringLiteral("уровень «%1» — не целое число от 0").arg(cell(row, F::Level)));
                // With level -1 the row hides no rows below it in linkRows. The rows that follow
                // are judged by the levels that were open before it.
                row.Level = -1;
            } else
                row.Level = *level;
        } else {
            // A file without levels is a flat list, each row a direct child of the target, which
            // the check above has made sure of.
            row.Level = 1;
        }
        const std::optional<TItemKind> kind = KindFromExchangeText(cell(row, F::Kind));
        if (!kind)
            refuse(QStringLiteral("неизвестный вид «%1»").arg(cell(row, F::Kind)));
        else
            row.Kind = *kind;
        // The kind decides which column is the key, so the key can be checked only when the kind
        // is known. A blank key would otherwise join unrelated rows into one item.
        if (kind) {
            const bool byName = KeyedByName(*kind);
            if (MatchKey(cell(row, byName ? F::Named : F::Cipher)).isEmpty())
                refuse(byName ? QStringLiteral("нет наименования") : QStringLiteral("нет обозначения"));
        }
        // A blank cell takes the default, which makes a missing quantity 1 and a missing position
        // 0. On bad text the field keeps its initial value and the row is refused.
        const auto number = [&](F field, int empty, int &into) {
            const std::optional<int> value = wholeNumber(cell(row, field), empty);
            if (!value)
                refuse(QStringLiteral("%1 «%2» — не целое число")
                           .arg(ExchangeColumn(field).Title.toLower(), cell(row, field).trimmed()));
            else
                into = *value;
        };
        number(F::Num, 1, row.Num);
        number(F::Position, 0, row.Position);
        // Pages and the closed mark are parsed here only to report bad text with its line;
        // newItems reads them again for the items it creates.
        int unused = 0;
        number(F::Pages, 0, unused);
        number(F::IsClosed, 0, unused);
        // The accepted form is the one ExchangeDateText writes, and blank means no date. A day
        // that does not exist, such as 31.02.2020, is refused.
        const QString date = cell(row, F::Fdate).trimmed();
        if (!date.isEmpty() && !QDate::fromString(date, QStringLiteral("dd.MM.yyyy")).isValid())
            refuse(QStringLiteral("дата выпуска «%1» — не дата дд.ММ.гггг").arg(date));
        // Refused rows are stored too: linkRows needs their levels to know what stands below them,
        // and planLinks shows a line for them.
        row.Valid = valid;
        m_rows.push_back(row);
    }
    return true;
}

// The rows' parents by their levels; the file's items, each once.
void TImportPlanner::linkRows()
{
    struct TOpen
    {
        int Item;
        int Line;
        int Block; // of the rows below it; -1 before the first
    };
    // Index l holds the item last met at level l on the current branch, so the parent of a row at
    // level n is open[n - 1].
    std::vector<TOpen> open; // per level: the item standing there
    // The target takes level 0 from the start, so rows of level 1 find a parent even when the file
    // has no row for the target. Its id is set already, which keeps matchItems from searching for
    // it and newItems from creating it.
    if (m_into) {
        m_target = int(m_items.size());
        m_items.push_back({m_into->first, QString(), -1, m_into->second, -1, -1});
        open.push_back({m_target, 0, -1});
    }
    bool targetRow = false;
    int blocks = 0;
    int skipBelow = -1; // rows deeper than this stand below a refused row
    for (size_t r = 0; r < m_rows.size(); ++r) {
        TRow &row = m_rows[r];
        // Rows under a refused row have no reliable parent. They are marked without an error of
        // their own: after a refused row of level 2, rows of level 3 and deeper are skipped until
        // one of level 2 or less comes.
        if (skipBelow >= 0 && row.Level > skipBelow) {
            row.Valid = false;
            row.Below = true;
            continue;
        }
        skipBelow = -1;
        if (!row.Valid) {
            skipBelow = row.Level;
            continue;
        }
        const auto refuse = [&](const QString &message) {
            error(row.Line, message);
            row.Valid = false;
            skipBelow = row.Level;
        };
        // A row may go at most one level deeper than the row before it. After a row of level 1 two
        // levels are open, so 2 is accepted and 3 is refused; at the start of a file without a
        // target only 0 is accepted.
        if (row.Level > int(open.size())) {
            refuse(open.empty() ? QStringLiteral("уровень %1 в начале: нужен уровень 0").arg(row.Level)
                                : QStringLiteral("уровень %1 после уровня %2: уровень пропущен")
                                      .arg(row.Level)
                                      .arg(open.size() - 1));
            continue;
        }
        if (row.Level == 0) {
            if (!Schema::IsParentKind(row.Kind)) {
                refuse(QStringLiteral("на уровне 0 — %1: нужно изделие или сборочная единица")
                           .arg(Schema::RussianName(row.Kind)));
                continue;
            }
            if (m_into) {
                if (targetRow) {
                    refuse(QStringLiteral("при импорте в узел в файле может быть одна строка уровня 0"));
                    continue;
                }
                // This row stands for the target, so no item is made from it. Reopening the list
                // with its line lets later messages name that line, and the rows below it start a
                // new block.
                targetRow = true;
                row.Item = m_target;
                open = {{m_target, row.Line, -1}};
                continue;
            }
        } else {
            if (row.Kind == TItemKind::Izdelie) {
                refuse(QStringLiteral("изделие не входит в другие ДСЕ"));
                continue;
            }
            // The level check has made sure that this entry exists. The reference must be used
            // before the list is resized further down.
            TOpen &above = open[size_t(row.Level - 1)];
            const TItemKind aboveKind = m_items[size_t(above.Item)].Kind;
            if (!Schema::IsParentKind(aboveKind)) {
                refuse(QStringLiteral("%1 в строке %2 не может содержать ДСЕ")
                           .arg(Schema::RussianName(aboveKind))
                           .arg(above.Line));
                continue;
            }
            // A block gets its number with the first row below this occurrence of the parent. An
            // occurrence with nothing below it has none, so planLinks never compares it with the
            // rows given elsewhere.
            if (above.Block < 0)
                above.Block = blocks++;
            row.Parent = above.Item;
            row.Block = above.Block;
        }
        const QString key = MatchKey(cell(row, KeyedByName(row.Kind) ? F::Named : F::Cipher));
        const auto found = m_itemIndex.find({row.Kind, key});
        // The first row with a kind and key makes the item, and later rows only point to it. Item
        // fields in later rows, such as format or author, are therefore not used; their quantity,
        // zone and position still belong to their own links.
        if (found == m_itemIndex.end()) {
            row.Item = int(m_items.size());
            m_items.push_back({row.Kind, key, int(r), 0, -1, -1});
            m_itemIndex.insert({{row.Kind, key}, row.Item});
        } else {
            row.Item = found->second;
        }
        // Deeper levels of the previous branch are closed before this row is opened. With levels
        // 0, 1 and 2 open, a row of level 1 leaves only level 0 and then becomes the new level 1.
        open.resize(size_t(row.Level));
        open.push_back({row.Item, row.Line, -1});
    }
}

// Existing items by kind and key: the lowest id of each key.
void TImportPlanner::matchItems()
{
    for (TItemKind kind : Schema::AllKinds()) {
        bool wanted = false;
        // A table is read only when the file has an item of its kind that still lacks an id.
        for (const TFileItem &item : m_items)
            wanted = wanted || (item.Kind == kind && item.Id == 0);
        if (!wanted)
            continue;
        const QString column = KeyedByName(kind) ? QStringLiteral("named") : QStringLiteral("cipher");
        // The keys are compared after MatchKey has been applied to both sides, which a condition
        // in the statement would not do, so the whole table is read and looked up in memory.
        ForEachWalkRow(m_connection,
                       QStringLiteral("SELECT id, ") + column + QStringLiteral(" FROM ") + Schema::TableName(kind)
                           + QStringLiteral(" ORDER BY id"),
                       {}, [&](const TODBCStatement &s) {
                           const auto found = m_itemIndex.find({kind, MatchKey(FieldText(*s.Fields(1)))});
                           // Rows come in the order of their ids and an id once set is kept. If
                           // ids 7 and 12 have the same key, the item becomes 7.
                           if (found != m_itemIndex.end() && m_items[size_t(found->second)].Id == 0)
                               m_items[size_t(found->second)].Id = FieldInteger(*s.Fields(0));
                       });
    }
    if (m_target >= 0) {
        bool found = false;
        ForEachWalkRow(m_connection,
                       QStringLiteral("SELECT cipher, named FROM ") + Schema::TableName(m_into->first)
                           + QStringLiteral(" WHERE id = ") + QString::number(m_into->second),
                       {}, [&](const TODBCStatement &s) {
                           found = true;
                           m_targetLabel = ItemLabel({m_into->first, m_into->second, FieldText(*s.Fields(0)),
                                                      FieldText(*s.Fields(1)), {}});
                       });
        // The missing target is recorded as an error of the whole file and planning goes on, so
        // the faults in the rows are reported along with it.
        if (!found)
            error(0, QStringLiteral("Узла %1:%2, в который импортировать, нет в базе данных")
                         .arg(Schema::TableName(m_into->first))
                         .arg(m_into->second));
    }
}

// The result carries three cases in one number: 0 for a blank name, the id of a person in the
// database, or -1 - index for a new person in the plan. Index 0 gives -1 and index 2 gives -3, so
// a new person is never confused with a blank name.
int TImportPlanner::person(const QString &text)
{
    const QString name = text.simplified();
    if (name.isEmpty())
        return 0;
    if (const auto found = m_peopleIds.constFind(name); found != m_peopleIds.constEnd())
        return *found;
    // A new name used by several signers or items gets one entry in the plan, and each use returns
    // the same number.
    if (const auto found = m_newPeople.constFind(name); found != m_newPeople.constEnd())
        return -1 - *found;
    // The first word is the surname, the second the first name, and all the rest the patronymic:
    // "А Б В Г" gives "А", "Б" and "В Г". Missing words give empty parts.
    const QStringList words = name.split(u' ');
    TImportPlan::TPerson p;
    p.Surname = words.value(0);
    p.FirstName = words.value(1);
    p.Patronymic = words.mid(2).join(u' ');
    m_plan.m_people.push_back(p);
    const int index = int(m_plan.m_people.size()) - 1;
    m_newPeople.insert(name, index);
    return -1 - index;
}

void TImportPlanner::newItems()
{
    // The names must be loaded before the first call of person(), which would otherwise take each
    // known person for a new one. Of people with equal names the lowest id is kept.
    ForEachWalkRow(m_connection, QStringLiteral("SELECT id, f_name, l_name, s_name FROM Peoples ORDER BY id"), {},
                   [&](const TODBCStatement &s) {
                       const QString name = ExchangePersonName(FieldText(*s.Fields(1)), FieldText(*s.Fields(2)),
                                                               FieldText(*s.Fields(3)));
                       if (!m_peopleIds.contains(name))
                           m_peopleIds.insert(name, FieldInteger(*s.Fields(0)));
                   });
    for (TFileItem &item : m_items) {
        // Existing items get no entry here, so the fields the file gives for them are not part of
        // the plan; only their links are compared.
        if (item.Id != 0)
            continue;
        const TRow &row = m_rows[size_t(item.Row)];
        TImportPlan::TItem made;
        made.Kind = item.Kind;
        made.Line = row.Line;
        made.Cipher = cell(row, F::Cipher).trimmed();
        made.Named = cell(row, F::Named);
        made.Format = cell(row, F::Format);
        made.FileName = cell(row, F::FileName);
        made.Description = cell(row, F::Description);
        made.Signers[0] = person(cell(row, F::Author));
        // For other kinds these cells are ignored altogether, so a name in them does not add a
        // person to the plan either.
        if (Schema::HasFullColumnSet(item.Kind)) {
            // The item's row has passed readRows, so bad numbers have been refused there and a
            // blank cell gives 0.
            made.Pages = wholeNumber(cell(row, F::Pages), 0).value_or(0);
            made.IsClosed = wholeNumber(cell(row, F::IsClosed), 0).value_or(0);
            const QDate date = QDate::fromString(cell(row, F::Fdate).trimmed(), QStringLiteral("dd.MM.yyyy"));
            made.Fdate = date.isValid() ? EncodeDateTime(date.year(), date.month(), date.day()) : 0;
            made.Signers[1] = person(cell(row, F::Auditor));
            made.Signers[2] = person(cell(row, F::Checker));
            made.Signers[3] = person(cell(row, F::Supervisor));
        }
        // The index is taken before the entry is appended and so points to it. planLinks uses it
        // to name an end of a link that has no id yet.
        item.New = int(m_plan.m_items.size());
        m_plan.m_items.push_back(made);
    }
}

void TImportPlanner::planLinks()
{
    // The link rows the existing parents hold now, by table, parent and child.
    struct THeld
    {
        int Id;
        int Num;
        // NULL is kept apart from an empty zone or position 0, so that a changed link can carry
        // exactly what was read.
        std::optional<QString> Zone;
        std::optional<int> Position;
    };
    // The table is part of the key because ids are unique only within a table: the same pair of
    // numbers may stand for other items in another link table.
    std::map<std::tuple<QString, int, int>, std::vector<THeld>> held;
    for (TItemKind parentKind : Schema::ParentKinds()) {
        std::vector<int> ids;
        for (const TFileItem &item : m_items)
            if (item.Kind == parentKind && item.Id > 0)
                ids.push_back(item.Id);
        // An id listed twice could fall into two batches and bring its links in twice, which would
        // upset the counting of equal pairs below.
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        for (TItemKind childKind : Schema::ChildKinds()) {
            const QString table = Schema::LinkTableName(parentKind, childKind);
            ForEachWalkBatch(m_connection,
                             QStringLiteral("SELECT id, id_parent, id_child, num, zone, position FROM ") + table
                                 + QStringLiteral(" WHERE id_parent IN ("),
                             ids, {}, [&](const TODBCStatement &s) {
                                 THeld h{FieldInteger(*s.Fields(0)), FieldInteger(*s.Fields(3)), std::nullopt,
                                         std::nullopt};
                                 if (!s.Fields(4)->IsNull())
                                     h.Zone = FieldText(*s.Fields(4));
                                 if (!s.Fields(5)->IsNull())
                                     h.Position = FieldInteger(*s.Fields(5));
                                 held[{table, FieldInteger(*s.Fields(1)), FieldInteger(*s.Fields(2))}].push_back(h);
                             });
        }
    }
    // The rows of each pair in the order of their ids, as the batches may not give them.
    for (auto &[pair, rows] : held)
        std::sort(rows.begin(), rows.end(), [](const THeld &a, const THeld &b) { return a.Id < b.Id; });

    // Per parent, the block that gives its rows; later blocks must repeat it.
    struct TBlockLink
    {
        int Child;
        int Num;
        QString Zone;
        int Position;
        int Line;
    };
    std::map<int, std::vector<TBlockLink>> blocks; // by block
    std::map<int, int> parentBlock;                // parent item -> its first block
    std::map<std::pair<int, int>, int> taken;      // (parent, child) -> rows of the pair met so far
    const auto endOf = [&](int item) {
        const TFileItem &f = m_items[size_t(item)];
        return TImportPlan::TEnd{f.Kind, f.Id, f.New};
    };
    // Each row of the file gives one line of the plan in the same order, refused rows and repeated
    // ones included.
    for (TRow &row : m_rows) {
        TImportLine line;
        line.Line = row.Line;
        line.Level = row.Level;
        line.Kind = row.Kind;
        line.Cipher = cell(row, F::Cipher);
        line.Named = cell(row, F::Named);
        if (!row.Valid) {
            line.Text = row.Below ? QStringLiteral("ниже строки с ошибкой") : QStringLiteral("ошибка");
            m_plan.Lines.append(line);
            continue;
        }
        const TFileItem &item = m_items[size_t(row.Item)];
        if (row.Item == m_target) {
            line.Item = TImportItemAction::Target;
            line.ItemId = item.Id;
            line.Text = QStringLiteral("узел, в который импортируется состав");
        } else if (item.Id > 0) {
            line.Item = TImportItemAction::Existing;
            line.ItemId = item.Id;
            line.Text = QStringLiteral("есть в базе");
        } else {
            line.Item = TImportItemAction::New;
            // The row's index is found from its address in m_rows, so the loop must run over
            // references. It tells the row that gives a new item its fields from later rows that
            // only use the item.
            line.Text = m_items[size_t(row.Item)].Row == int(&row - m_rows.data()) ? QStringLiteral("новая ДСЕ")
                                                                                   : QStringLiteral("новая ДСЕ (выше)");
        }
        if (row.Level == 0 || row.Parent < 0) {
            m_plan.Lines.append(line);
            continue;
        }
        const QString zone = cell(row, F::Zone).trimmed();
        // try_emplace leaves an existing entry alone, so the block whose rows come first in the
        // file stays the one that defines the parent.
        const auto first = parentBlock.try_emplace(row.Parent, row.Block).first;
        if (first->second != row.Block) {
            // The parent's rows were given above: this block must repeat them.
            const std::vector<TBlockLink> &given = blocks[first->second];
            // Adding an entry to a std::map keeps references to other entries valid, so the list
            // of the first block may be held across this access.
            std::vector<TBlockLink> &again = blocks[row.Block];
            const size_t at = again.size();
            // The row is recorded even if it differs, so that the next row is compared with the
            // next place. If the first block has quantities 2 and 1 and this one 2 and 3, the
            // first row counts as a repeat and the second as an error.
            again.push_back({row.Item, row.Num, zone, row.Position, row.Line});
            const bool same = at < given.size() && given[at].Child == row.Item && given[at].Num == row.Num
                              && given[at].Zone == zone && given[at].Position == row.Position;
            if (!same) {
                error(row.Line, QStringLiteral("состав «%1» уже задан выше (строка %2) иначе")
                                    .arg(itemLabel(row.Parent))
                                    .arg(given.empty() ? 0 : given.front().Line));
                line.Text = QStringLiteral("ошибка");
            } else {
                // A repeated link is shown but not added to m_links; otherwise the same link would
                // be planned a second time.
                line.Link = TImportLinkAction::Repeated;
                line.Text += QStringLiteral("; связь повторяет строку %1").arg(given[at].Line);
            }
            m_plan.Lines.append(line);
            continue;
        }
        blocks[row.Block].push_back({row.Item, row.Num, zone, row.Position, row.Line});
        const TFileItem &parent = m_items[size_t(row.Parent)];
        const QString table = Schema::LinkTableName(parent.Kind, item.Kind);
        TImportPlan::TLink link;
        link.Parent = endOf(row.Parent);
        link.Child = endOf(row.Item);
        link.Num = row.Num;
        link.Zone = zone;
        link.Position = row.Position;
        link.Line = row.Line;
        // A parent may hold the same child in several rows. The first such row of the file is
        // paired with the held row of lowest id, the second with the next one, and so on.
        const int nth = taken[{row.Parent, row.Item}]++;
        const std::vector<THeld> *rows = nullptr;
        // Only two existing items can have a link in the database. With a new item at either end
        // the pointer stays null and the link is new.
        if (parent.Id > 0 && item.Id > 0)
            if (const auto found = held.find({table, parent.Id, item.Id}); found != held.end())
                rows = &found->second;
        if (rows && size_t(nth) < rows->size()) {
            const THeld &h = (*rows)[size_t(nth)];
            // NULL counts as a blank zone and as position 0, so blank cells in the file do not
            // turn a stored NULL into a change.
            const bool same = h.Num == row.Num && h.Zone.value_or(QString()) == zone
                              && h.Position.value_or(0) == row.Position;
            if (same) {
                line.Link = TImportLinkAction::Unchanged;
                line.Text += QStringLiteral("; связь без изменений");
            } else {
                line.Link = TImportLinkAction::Changed;
                QStringList changes;
                if (h.Num != row.Num)
                    changes.append(QStringLiteral("количество %1 → %2").arg(h.Num).arg(row.Num));
                if (h.Zone.value_or(QString()) != zone)
                    changes.append(QStringLiteral("зона «%1» → «%2»").arg(h.Zone.value_or(QString()), zone));
                if (h.Position.value_or(0) != row.Position)
                    changes.append(QStringLiteral("позиция %1 → %2").arg(h.Position.value_or(0)).arg(row.Position));
                line.Text += QStringLiteral("; связь изменится: ") + changes.join(QStringLiteral(", "));
                // The id says which row changes, and the values read go along with the new ones as
                // the state this plan was made from. An unchanged link gets no entry in m_links.
                link.LinkId = h.Id;
                link.ReadNum = h.Num;
                link.ReadZone = h.Zone;
                link.ReadPosition = h.Position;
                m_plan.m_links.push_back(link);
            }
        } else {
            line.Link = TImportLinkAction::New;
            line.Text += QStringLiteral("; новая связь");
            // This is the number of rows of the pair that come before this one in the file. If the
            // database holds one row and the file two, the first is compared with it and the
            // second becomes new with HeldBefore 1.
            link.HeldBefore = nth;
            m_plan.m_links.push_back(link);
        }
        m_plan.Lines.append(line);
    }
}

// A unit may not contain itself, through the file's links and those the
// database holds below the existing units the file links.
void TImportPlanner::checkCycles()
{
    // Nodes: the file's units, then units of the database met below them.
    std::map<std::pair<TItemKind, int>, int> byId;
    std::vector<QString> labels;
    std::vector<std::vector<std::pair<int, int>>> edges; // node -> (node, line; 0 for a database link)
    // Kinds that cannot contain others keep -1 and stay out of the search, as no cycle can pass
    // through them.
    std::vector<int> nodeOf(m_items.size(), -1);
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (!Schema::IsParentKind(m_items[i].Kind))
            continue;
        nodeOf[i] = int(labels.size());
        labels.push_back(itemLabel(int(i)));
        edges.emplace_back();
        // This lets a unit met while reading the database meet the node of the file's own item.
        // New units have no id, and no stored link can lead to them.
        if (m_items[i].Id > 0)
            byId[{m_items[i].Kind, m_items[i].Id}] = nodeOf[i];
    }
    // The parent needs no check for a node, because linkRows refuses rows under a kind that cannot
    // contain others. The line is kept with the link so that an error can point to it.
    for (const TRow &row : m_rows)
        if (row.Valid && row.Parent >= 0 && nodeOf[size_t(row.Item)] >= 0)
            edges[size_t(nodeOf[size_t(row.Parent)])].push_back({nodeOf[size_t(row.Item)], row.Line});
    // The database's units below the existing units that the file puts into a unit.
    std::vector<bool> read(m_items.size(), false);
    for (const TRow &row : m_rows) {
        // A cycle through a link of the file goes on from that link's child, so stored links are
        // read only below units that the file puts into another one, and once for each item.
        if (!row.Valid || row.Parent < 0 || nodeOf[size_t(row.Item)] < 0 || read[size_t(row.Item)])
            continue;
        const TFileItem &child = m_items[size_t(row.Item)];
        read[size_t(row.Item)] = true;
        if (child.Id <= 0)
            continue;
        const TStructureGraph graph = ReadStructureBelow(m_connection, child.Kind, child.Id, {});
        std::vector<int> node(graph.Items.size());
        for (size_t g = 0; g < graph.Items.size(); ++g) {
            const auto key = std::make_pair(graph.Items[g].Kind, graph.Items[g].Id);
            auto found = byId.find(key);
            if (found == byId.end()) {
                // The node's number is the size of labels before the append. Labels and edges must
                // grow together, as one number indexes both.
                found = byId.insert({key, int(labels.size())}).first;
                labels.push_back(graph.Label(int(g)));
                edges.emplace_back();
            }
            node[g] = found->second;
        }
        for (size_t g = 0; g < graph.Items.size(); ++g)
            for (const TWalkLink &link : graph.Links[g]) {
                // All nodes of this graph were added in the loop above, so edges does not grow
                // here and the reference holds.
                auto &out = edges[size_t(node[g])];
                const std::pair<int, int> edge{node[size_t(link.Child)], 0};
                // Structures below different units may overlap and bring in the same stored link
                // again. A link given by the file carries its line and stays beside the stored
                // one.
                if (std::find(out.begin(), out.end(), edge) == out.end())
                    out.push_back(edge);
            }
    }
    // Depth first; a link back to a unit on the stack closes a cycle.
    std::vector<int> state(labels.size(), 0); // 0 new, 1 on the stack, 2 done
    for (size_t start = 0; start < labels.size(); ++start) {
        if (state[start] != 0)
            continue;
        // The two lists grow and shrink together: lines[i] is the line of the link by which
        // stack[i] was entered. The start was not entered by a link and has 0.
        std::vector<std::pair<int, size_t>> stack{{int(start), 0}};
        std::vector<int> lines{0};
        state[start] = 1;
        while (!stack.empty()) {
            // These names refer into the stack, so they must not be used after the push at the end
            // of the loop body.
            auto &[node, next] = stack.back();
            if (next == edges[size_t(node)].size()) {
                state[size_t(node)] = 2;
                stack.pop_back();
                lines.pop_back();
                continue;
            }
            const auto [to, line] = edges[size_t(node)][next++];
            if (state[size_t(to)] == 1) {
                QStringList units;
                int fileLine = line;
                size_t at = 0;
                // The search ends because state 1 means that the unit is on the stack. The units
                // from there to the top form the cycle.
                while (stack[at].first != to)
                    ++at;
                for (size_t i = at; i < stack.size(); ++i) {
                    units.append(labels[size_t(stack[i].first)]);
                    if (fileLine == 0 && i > at)
                        fileLine = lines[i];
                }
                error(fileLine, QStringLiteral("сборочная единица вошла бы сама в себя: ")
                                    + units.join(QStringLiteral(" → ")) + QStringLiteral(" → ") + units.first());
                // One cycle is enough to refuse the plan, so the search stops at the first.
                return;
            }
            // A unit in state 2 has been searched to the end without closing a cycle and is not
            // entered again, which keeps the work in proportion to the number of links.
            if (state[size_t(to)] == 0) {
                state[size_t(to)] = 1;
                stack.push_back({to, 0});
                lines.push_back(line);
            }
        }
    }
}

TImportPlan TImportPlanner::Run()
{
    // With a faulty mapping the plan returns with its errors and no lines.
    if (!readRows())
        return std::move(m_plan);
    // linkRows makes the items, matchItems gives them ids, and newItems gives the rest an index in
    // the plan. planLinks needs both to name the ends of links, and checkCycles needs the ids and
    // the target's label.
    linkRows();
    matchItems();
    newItems();
    planLinks();
    checkCycles();
    std::stable_sort(m_plan.Errors.begin(), m_plan.Errors.end(),
                     [](const TImportError &a, const TImportError &b) { return a.Line < b.Line; });
    // A member is not moved by a plain return, which would copy the plan. The planner is left
    // without its plan and cannot be run again.
    return std::move(m_plan);
}

TImportPlan PlanImport(TODBCConnection &connection, const TSheetTable &table, const TImportMapping &mapping,
                       std::optional<std::pair<TItemKind, int>> into)
{
    return TImportPlanner(connection, table, mapping, into).Run();
}

TImportResult ApplyImport(const QString &connectionString, const TImportPlan &plan)
{
    // One error refuses the whole plan, before a writer is even created, so the rows without
    // faults are not imported on their own.
    if (!plan.Errors.isEmpty())
        throw EImportRefused(
            QStringLiteral("В файле есть ошибки (%1): ничего не записано").arg(plan.Errors.size()).toStdString());
    TImportWriter writer(connectionString);
    return writer.Write(plan);
}
