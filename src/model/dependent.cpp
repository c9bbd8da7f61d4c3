/*
 * Reads and writes one item of a given kind together with the link row that joins it to its
 * parent: quantity, zone and position. The kind code picks the item's table, and LinkTable derives
 * the link's table from the parent and the kind; an empty name there means that only the item is
 * handled. Load must come before an edit, because it sets the link id and the old values that
 * Update relies on. Changes are journalled as they are written, and windows learn of them through
 * Notify.
 */
#include "dependent.h"

#include "columnlimits.h"

#include "itemkinds.h"
#include "kindmessages.h"
#include "newkey.h"
#include "queryroutines.h"
#include "rowconflict.h"
#include "structurequeries.h"

#include "db/sqlliteral.h"
#include "db/storabletext.h"

namespace {

namespace C = Schema::Col;

} // namespace

TDependent::TDependent(const QString &connectionString, int kindCode)
    : TKVOCustomObject(connectionString), m_kindCode(kindCode), m_kind(Schema::KindFromCode(kindCode))
{
    // An unknown code leaves m_kind empty and no table declared; Load, Insert, Update and Delete
    // then return without doing anything.
    if (!m_kind)
        return;
    m_kindTable = Schema::TableName(*m_kind);
    DeclareTable(m_kindTable,
                 {
                     {id, C::id, true},
                     {cipher, C::cipher, true},
                     {named, C::named, true},
                     {author, C::author, false},
                     {format, C::format, false},
                     {description, C::description, true},
                     {auditor, C::auditor, false},
                     {checker, C::checker, false},
                     {supervisor, C::supervisor, false},
                     {pages, C::pages, false},
                     {fdate, C::fdate, false},
                     {FileName, C::FileName, false},
                 },
                 Schema::HasFullColumnSet(*m_kind));
    // The link row's columns, named for the condition of their update.
    quantity.SetColumn(QStringLiteral("num"), QString());
    zone.SetColumn(QStringLiteral("zone"), QString());
    position.SetColumn(QStringLiteral("position"), QString());
}

// The labels end in a space because Insert puts the cipher straight after them. A code without a
// label, such as 5, gives an empty string.
QString TDependent::KindLabel(int kindCode)
{
    switch (kindCode) {
    case 0: return QStringLiteral("Изделие ");
    case 1: return QStringLiteral("Сборочная единица ");
    case 2: return QStringLiteral("Деталь ");
    case 3: return QStringLiteral("Ст. деталь ");
    case 4: return QStringLiteral("Материал ");
    case 6: return QStringLiteral("Документация ");
    case 7: return QStringLiteral("Покупные изделия ");
    default: return {};
    }
}

// Gives an empty name when there is no parent node, the parent's table is no known kind, or this
// kind cannot be a child. Callers test for that before they touch a link.
QString TDependent::LinkTable() const
{
    if (!m_parentNode || !m_kind)
        return {};
    const std::optional<TItemKind> parent = Schema::KindFromTableName(m_parentNode->TableName);
    if (!parent || !Schema::ChildKinds().contains(*m_kind))
        return {};
    return Schema::LinkTableName(*parent, *m_kind);
}

void TDependent::ReadRow()
{
    ReadFields();
}

// Expects id to be set beforehand. The names are cleared first, so signers of an earlier item do
// not remain when this kind has none.
void TDependent::Load()
{
    if (!m_kind)
        return;
    m_names = {};
    BuildSql(skSelect);
    AppendLine(QStringLiteral("Where id = ") + QString::number(id.Value()));
    if (OpenStatementLines())
        ReadRow();
    if (Schema::HasFullColumnSet(*m_kind))
        m_names = SignerNames(author, auditor, checker, supervisor);
    SetNewId(id.Value());
    // Comes last because the link is looked up by the parent and this item's id.
    if (m_parentNode)
        loadLink();
}

// Without a link id, the first row joining the pair is taken and its id kept, so later calls stay
// with that row. When no row is found, the link fields keep their values.
void TDependent::loadLink()
{
    const QString linkTable = LinkTable();
    if (linkTable.isEmpty())
        return;
    QStringList lines{QStringLiteral("SELECT id, num, zone, position"), QStringLiteral("FROM ") + linkTable,
                      QStringLiteral("WHERE id_parent = ") + QString::number(m_parentNode->Id),
                      QStringLiteral("AND id_child = ") + QString::number(id.Value())};
    // Two link rows may join the same pair: the one being edited is meant.
    if (m_linkId > 0)
        lines.append(QStringLiteral("AND id = ") + QString::number(m_linkId));
    TODBCStatement link;
    link.setODBCConnection(&ReadConnection());
    link.setSQL(lines);
    link.Open();
    link.First();
    if (link.Eof())
        return;
    // The row read is the row a later update writes.
    m_linkId = link.FieldByName(QStringLiteral("id"))->AsInteger();
    quantity.ReadField(*link.FieldByName(QStringLiteral("num")));
    zone.ReadField(*link.FieldByName(QStringLiteral("zone")));
    position.ReadField(*link.FieldByName(QStringLiteral("position")));
}

// Once marked, the fields no longer count as changed, so the next Update leaves them out of its
// SET list unless they are edited again.
void TDependent::markLinkSaved()
{
    quantity.MarkSaved();
    zone.MarkSaved();
    position.MarkSaved();
}

// The message carries the address of m_pathList, not a copy, so it is valid only while this object
// lives and the list is unchanged.
void TDependent::notifyPath()
{
    if (!m_pathList.isEmpty())
        Notify(Msg::PathChanged, PointerParam(&m_pathList));
}

// Either adopts an item that already has this cipher and name, after asking, or writes a new one;
// both ways then join it to the parent.
void TDependent::Insert(int tableCount)
{
    if (!m_kind)
        return;
    // The link's zone is checked with the item's texts: nothing is written when one does not fit.
    if (!LinkTable().isEmpty())
        CheckTextFits(WriteConnection(), LinkTable(), QStringLiteral("zone"), zone.Value());
    // These two texts are checked here because they go into the SameItem query, which runs before
    // Write.
    for (TKVOString *text : {&cipher, &named})
        CheckStorableText(text->Value(), text->ColumnName());
    const QString kindLabel = KindLabel(m_kindCode);
    const QString parentLabel = m_parentNode ? m_parentNode->Cipher : QStringLiteral("'дерево'");
    bool found = false;
    const int existing = QueryFirstValue(Sql::SameItem(m_kindTable, cipher.Value(), named.Value())).toInt(&found);
    // An answer that is no number, or is not positive, counts as no such item.
    const bool linkExisting = found && existing > 0;
    if (linkExisting) {
        // With no m_question set, nobody can agree, so a duplicate is treated as declined.
        const QString text = kindLabel + cipher.Value() + QStringLiteral(" уже существует.") + u'\n'
                             + QStringLiteral("Добавить ДСЕ в ") + parentLabel + QStringLiteral(" ?");
        const QString caption = QStringLiteral("Дубликат (") + kindLabel + u')';
        // Declined, the record stays on its own new item: a later update
        // must not write the typed values into the one found.
        if (!m_question || m_question->Ask(text, caption) != TQuestionAnswer::Yes)
            return;
        // An adopted item may already contain the parent, which a new one cannot. The check stands
        // before id is taken over, so a refusal by exception leaves the record on its own id.
        if (m_parentNode && m_parentNode->TableName == m_kindTable)
            CheckLinkCycle(m_parentNode->TableName, m_parentNode->Id, m_kindTable, existing);
        id.Assign(existing);
        SetNewId(existing);
    } else {
        // The defaults must be in the fields before Write builds the row, and only kinds with the
        // full column set have these people.
        if (Schema::HasFullColumnSet(*m_kind))
            ApplyPeopleDefaults(author, auditor, checker, supervisor);
        // Nothing written, nothing to link.
        if (!Write(skInsert, tableCount) || NewId() <= 0)
            return;
        // insertLink takes the child's id from this field, so it has to hold the new key by then.
        id.Assign(NewId());
        CompleteNewItem(*m_kind, ConnectionString(), NewId(), cipher.Value(), author.Value(),
                        [this](quint32 number, TLParam lParam) { Notify(number, lParam); });
    }
    insertLink(linkExisting);
    notifyPath();
}

void TDependent::insertLink(bool announce)
{
    const QString linkTable = LinkTable();
    if (linkTable.isEmpty())
        return;
    const int parentId = m_parentNode->Id;
    // The pair is not joined twice: the row already there is remembered for later updates, and the
    // typed quantity, zone and position are not written to it.
    if (const int present = QueryLinkId(linkTable, parentId, id.Value()); present > 0) {
        m_linkId = present;
        return;
    }
    // Parent 5, child 12, quantity 2, zone A1 and position 3 give VALUES ( 5,12,2,'A1',3). The
    // zone is the only text and so the only value that needs quoting.
    const QString sql = QStringLiteral("INSERT INTO ") + linkTable
                        + QStringLiteral(" (id_parent, id_child, num, zone, position)") + QStringLiteral(" VALUES ( ")
                        + QString::number(parentId) + u',' + QString::number(id.Value()) + u','
                        + QString::number(quantity.Value()) + u',' + SqlQuoted(zone.Value()) + u','
                        + QString::number(position.Value()) + u')';
    InTransaction(
        [&] {
            m_linkId = ExecInsertReadKey(WriteStatement(), {sql}, linkTable, QStringLiteral("id"));
            // The journal entry names the row by its key, so it is written only when a key came
            // back.
            if (m_linkId > 0)
                Journal(LinkChange(linkTable, m_linkId, parentId, id.Value(), Journal::Insert, quantity.Value(),
                                   zone.Value(), position.Value()));
            // An item that was there already gets no insertion notice: the
            // link's own tells the windows that show the parent.
            if (announce)
                Notify(Msg::LinkUpdated(*m_kind), id.Value());
        },
        [this] { markLinkSaved(); });
}

// Writes the changed item fields and, separately, the changed link fields. An item under a parent
// may have either part unchanged, and each part sends its own notice only if it was written.
void TDependent::Update(int tableCount)
{
    if (!m_kind)
        return;
    const QString linkTable = LinkTable();
    if (!linkTable.isEmpty() && zone.IsChanged())
        CheckTextFits(WriteConnection(), linkTable, QStringLiteral("zone"), zone.Value());
    QStringList set;
    QList<TKVOType *> written;
    // With a quantity of 0 or less the link row is left alone, even if zone or position changed.
    if (quantity.Value() > 0 && !linkTable.isEmpty()) {
        if (quantity.IsChanged())
            set.append(QStringLiteral(" num = ") + QString::number(quantity.Value()));
        if (zone.IsChanged())
            set.append(QStringLiteral(" zone = ") + SqlQuoted(zone.Value()));
        if (position.IsChanged())
            set.append(QStringLiteral(" position = ") + QString::number(position.Value()));
        // These fields carry the old values for the condition of the update, so the list must
        // match the columns in SET.
        for (TKVOType *field : std::initializer_list<TKVOType *>{&quantity, &zone, &position})
            if (field->IsChanged())
                written.append(field);
    }
    // The item and its link change together or not at all.
    InTransaction(
        [&] {
            if (Write(skUpdate, tableCount))
                Notify(Msg::ItemUpdated(*m_kind), id.Value());
            // Leaves only this step, not Update: the item's own change stands and notifyPath still
            // runs.
            if (set.isEmpty())
                return;
            // Written only while the link row holds the values read.
            ExecConditionalUpdate(WriteStatement(),
                                  {QStringLiteral("UPDATE ") + linkTable + QStringLiteral(" SET ") + set.join(u',')
                                   + QStringLiteral(" WHERE id = ") + QString::number(m_linkId)},
                                  linkTable, QStringLiteral("id"), m_linkId, written);
            TJournalChange change;
            change.Table = linkTable;
            change.RowId = m_linkId;
            change.ParentId = m_parentNode->Id;
            change.ChildId = id.Value();
            change.Action = Journal::Update.toString();
            change.Message = JournalMessage(linkTable, Journal::Update);
            const std::pair<QString, TKVOType *> linkFields[] = {
                {QStringLiteral("num"), &quantity}, {QStringLiteral("zone"), &zone}, {QStringLiteral("position"), &position}};
            // Only changed columns are recorded. A quantity going from 2 to 3 gives Before num 2
            // and After num 3. This has to happen before markLinkSaved, after which the fields no
            // longer count as changed.
            for (const auto &[column, field] : linkFields) {
                if (!field->IsChanged())
                    continue;
                change.Before.insert(column, JournalValue(*field, true));
                change.After.insert(column, JournalValue(*field, false));
            }
            Journal(change);
            Notify(Msg::LinkUpdated(*m_kind), id.Value());
        },
        [&] {
            // If the link was skipped, its fields stay marked as changed, so a later Update can
            // still write them.
            if (!set.isEmpty())
                markLinkSaved();
        });
    notifyPath();
}

// Removes the item and the link rows that point to it from either side, so that no link is left to
// a missing item.
void TDependent::Delete(int tableCount)
{
    if (!m_kind)
        return;
    // Copied first, so the cascade and the notice name the same item whatever happens to the field
    // during the delete.
    const int itemId = id.Value();
    Write(skDelete, tableCount, [&] {
        // Each entry gives a link table and the side on which this kind stands in it; every row
        // removed there gets its own journal entry.
        for (const auto &[table, side] : LinkCascade(*m_kind))
            for (const TJournalChange &change : RemoveLinkRows(WriteConnection(), table, side, itemId))
                Journal(change);
    });
    Notify(Msg::ItemDeleted(*m_kind), itemId);
    notifyPath();
}
