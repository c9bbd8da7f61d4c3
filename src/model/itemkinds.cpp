/*
 * Saves, loads and deletes single items of each kind, and keeps their link rows and signers in
 * step. InsertOne fills in missing signers, writes the row and hands over to CompleteNewItem,
 * which gives a product or unit its assembly drawing before the insert is announced. DeleteOne
 * takes the link tables from LinkCascade and clears each through RemoveLinks, which journals the
 * rows that RemoveLinkRows read before deleting them. The functions outside the class take the
 * kind, connection or ids as arguments and hold no state.
 */
#include "itemkinds.h"

#include "journal.h"
#include "newkey.h"
#include "peoples.h"
#include "queryroutines.h"
#include "structurequeries.h"

#include <exception>

namespace {

namespace C = Schema::Col;

} // namespace

TIzdCustom::TIzdCustom(const QString &connectionString, TItemKind kind)
    : TKVOCustomObject(connectionString), m_kind(kind)
{
    // All thirteen columns are listed for every kind; the last argument tells the base class
    // whether this kind's table has the full set.
    DeclareTable(KindTable(),
                 {
                     {id, C::id, true},
                     {cipher, C::cipher, true},
                     {named, C::named, true},
                     {author, C::author, true},
                     {auditor, C::auditor, false},
                     {checker, C::checker, false},
                     {supervisor, C::supervisor, false},
                     {format, C::format, false},
                     {pages, C::pages, false},
                     {fdate, C::fdate, false},
                     {FileName, C::FileName, false},
                     {description, C::description, false},
                     {isClosed, C::isClosed, false},
                 },
                 Schema::HasFullColumnSet(kind));
}

void TIzdCustom::Load()
{
    // Adds no condition on the id, unlike LoadOne, and reads one row at most.
    BuildSql(skSelect);
    if (OpenStatementLines())
        ReadRow();
}

void TIzdCustom::ReadRow()
{
    ReadFields();
}

// Works on m_cascadeId, not on an argument, so DeleteOne must set it first.
void TIzdCustom::RemoveLinks(const QString &linkTable, TLinkSide side)
{
    InTransaction([&] {
        for (const TJournalChange &change : RemoveLinkRows(WriteConnection(), linkTable, side, m_cascadeId))
            Journal(change);
        // Number 0 means that this table and side have no message of their own; the rows are still
        // deleted and journalled, but neither notification is sent.
        if (const quint32 number = Msg::LinksRemoved(linkTable, side)) {
            Notify(number, m_cascadeId);
            Notify(Msg::PathChanged, PathParam());
        }
    });
}

void TIzdCustom::LoadOne()
{
    // Cleared before the query, so that an id that is not found does not leave the previous item's
    // names on show.
    m_names = {};
    BuildSql(skSelect);
    AppendLine(QStringLiteral("Where id =") + QString::number(id.Value()));
    if (!OpenStatementLines())
        return;
    ReadRow();
    // The names are looked up from the signer ids that ReadRow has just filled in, so this has to
    // follow it.
    if (Schema::HasFullColumnSet(m_kind))
        m_names = SignerNames(author, auditor, checker, supervisor);
}

void TIzdCustom::InsertOne(int tableCount)
{
    // Done before the write so that the row is stored with the defaults; the drawing made later
    // then gets the same author.
    if (Schema::HasFullColumnSet(m_kind))
        ApplyPeopleDefaults(author, auditor, checker, supervisor);
    if (!Write(skInsert, tableCount) || NewId() <= 0)
        return;
    // The id is set before CompleteNewItem, which may throw over the drawing although the item row
    // exists. Saving the record again then takes the update path in UpdateOne and does not insert
    // a second item.
    id.Assign(NewId());
    CompleteNewItem(m_kind, ConnectionString(), NewId(), cipher.Value(), author.Value(),
                    [this](quint32 number, TLParam lParam) { Notify(number, lParam); });
}

void TIzdCustom::UpdateOne(int tableCount)
{
    // A record without an id has no row yet. Calling Insert rather than InsertOne lets a derived
    // class's own insert run.
    if (id.Value() <= 0) {
        Insert(tableCount);
        return;
    }
    // Makes NewId() name the saved row after an update just as it does after an insert.
    SetNewId(id.Value());
    Write(skUpdate, tableCount);
    Notify(Msg::ItemUpdated(m_kind), id.Value());
}

void TIzdCustom::DeleteOne(int tableCount)
{
    // Kept apart from the id field because RemoveLinks, called from the function given to Write,
    // reads it.
    m_cascadeId = id.Value();
    Write(skDelete, tableCount, [&] {
        for (const auto &[table, side] : LinkCascade(m_kind))
            RemoveLinks(table, side);
    });
    Notify(Msg::ItemDeleted(m_kind), id.Value());
}

// Lists each link table that can hold the kind, with the side on which it stands there. A product
// is only ever a parent; a unit can be both, so the unit-to-unit table appears twice, once for
// each side. Parts, standard items, materials, purchases and documents are only children, with two
// entries each.
QList<QPair<QString, TLinkSide>> LinkCascade(TItemKind kind)
{
    using K = TItemKind;
    const auto link = [](K parent, K child) { return Schema::LinkTableName(parent, child); };
    const TLinkSide child = TLinkSide::Child;
    const TLinkSide parent = TLinkSide::Parent;
    // There is no default label, so a compiler that checks enum switches can point out a kind
    // added later and not handled here.
    switch (kind) {
    case K::Izdelie:
        return {{link(K::Izdelie, K::CE), parent},         {link(K::Izdelie, K::Detailes), parent},
                {link(K::Izdelie, K::Standartes), parent}, {link(K::Izdelie, K::Materiales), parent},
                {link(K::Izdelie, K::Shoping), parent},    {link(K::Izdelie, K::Documents), parent}};
    case K::CE:
        return {{link(K::Izdelie, K::CE), child},     {link(K::CE, K::CE), parent},
                {link(K::CE, K::CE), child},          {link(K::CE, K::Detailes), parent},
                {link(K::CE, K::Standartes), parent}, {link(K::CE, K::Materiales), parent},
                {link(K::CE, K::Shoping), parent},    {link(K::CE, K::Documents), parent}};
    case K::Detailes:
    case K::Standartes:
    case K::Materiales:
    case K::Shoping:
    case K::Documents:
        return {{link(K::Izdelie, kind), child}, {link(K::CE, kind), child}};
    }
    return {};
}

QStringList RemoveLinksStatement(const QString &linkTable, TLinkSide side, int id)
{
    // The condition must stay the second line, because RemoveLinkRows takes it from there for its
    // select. For the child side and id 42 it reads "WHERE id_child = 42".
    return {QStringLiteral("DELETE FROM ") + linkTable,
            (side == TLinkSide::Child ? QStringLiteral("WHERE id_child = ") : QStringLiteral("WHERE id_parent = "))
                + QString::number(id)};
}

QList<TJournalChange> RemoveLinkRows(TODBCConnection &connection, const QString &linkTable, TLinkSide side, int id)
{
    const QStringList remove = RemoveLinksStatement(linkTable, side, id);
    TODBCStatement statement;
    // The rows are read first because the journal needs their values, which are gone after the
    // delete. Both statements use the same condition; the caller's transaction holds them
    // together, as RemoveLinks does.
    statement.OpenQuery(QStringLiteral("SELECT id, id_parent, id_child, num, zone, position FROM ") + linkTable
                            + u' ' + remove.at(1),
                        &connection);
    QList<TJournalChange> changes;
    while (statement.FetchRow())
        changes.append(LinkRowChange(statement, linkTable, Journal::Delete));
    const quint32 number = Msg::LinksRemoved(linkTable, side);
    for (TJournalChange &change : changes)
        change.Message = number;
    statement.setExecuteMethod(emExecDirect);
    statement.setSQL(remove);
    statement.ExecSQL();
    return changes;
}

void ApplyPeopleDefaults(TKVOInteger &author, TKVOInteger &auditor, TKVOInteger &checker, TKVOInteger &supervisor)
{
    for (TKVOInteger *signer : {&author, &auditor, &checker, &supervisor}) {
        // Only 0 counts as missing: signers 0, 5, 0, 7 become 1, 5, 1, 7.
        if (signer->Value() == 0)
            signer->SetValue(1);
    }
}

QString PersonDisplayName(int id)
{
    // An id of 0 or below gives an empty name without a query.
    return id > 0 ? ShownPersonName(QueryFirstValue(Sql::PersonName(id))) : QString();
}

std::array<QString, 4> SignerNames(TKVOInteger &author, TKVOInteger &auditor, TKVOInteger &checker,
                                   TKVOInteger &supervisor)
{
    // Position alone tells the names apart, so the order author, auditor, checker, supervisor must
    // be kept.
    return {PersonDisplayName(author.Value()), PersonDisplayName(auditor.Value()), PersonDisplayName(checker.Value()),
            PersonDisplayName(supervisor.Value())};
}

void CompleteNewItem(TItemKind kind, const QString &connectionString, int id, const QString &cipher, int author,
                     const std::function<void(quint32, TLParam)> &announce)
{
    std::exception_ptr drawingFailure;
    if (kind == TItemKind::Izdelie || kind == TItemKind::CE) {
        try {
            CreateAutoDocumentation(connectionString, Schema::LinkTableName(kind, TItemKind::Documents), cipher, id,
                                    author);
        } catch (...) {
            // The item row is already written, so a failed drawing must not keep others from
            // hearing of it. The exception is held until the announcement is out and then thrown
            // on to the caller.
            drawingFailure = std::current_exception();
        }
    }
    announce(Msg::ItemInserted(kind), id);
    if (drawingFailure)
        std::rethrow_exception(drawingFailure);
}

int CreateAutoDocumentation(const QString &connectionString, const QString &linkTable, const QString &cipher,
                            int itemId, int author)
{
    TDocumentsOne drawing(connectionString);
    // An item with the cipher "12.01" gets a drawing with the cipher "12.01СБ".
    drawing.cipher.SetValue(cipher + QStringLiteral("СБ"));
    drawing.named.SetValue(QStringLiteral("Сборочный чертеж"));
    if (author > 0)
        drawing.author.SetValue(author);
    // The drawing goes in first, because its new key becomes id_child of the link row. Without a
    // key no link is written.
    drawing.Insert();
    const int drawingId = drawing.NewId();
    if (drawingId > 0) {
        // On the drawing's own writing connection, journalled with it.
        TODBCConnection &connection = drawing.WriteConnection();
        JournalledTransaction(connection, [&] {
            TODBCStatement insert;
            insert.setODBCConnection(&connection);
            const int linkId = ExecInsertReadKey(
                insert,
                {QStringLiteral("INSERT INTO ") + linkTable + QStringLiteral(" (id_parent, id_child, num)")
                 + QStringLiteral(" VALUES ( ") + QString::number(itemId) + u',' + QString::number(drawingId) + u','
                 + QStringLiteral("1") + u')'},
                linkTable, QStringLiteral("id"));
            QList<TJournalChange> changes;
            // These values must match the INSERT above: quantity 1, and zone and position, which
            // it does not set, recorded as empty and 0. Without a link key the list stays empty
            // and no change is journalled.
            if (linkId > 0)
                changes.append(LinkChange(linkTable, linkId, itemId, drawingId, Journal::Insert, 1, QString(), 0));
            return changes;
        });
    }
    return drawingId;
}

std::unique_ptr<TIzdCustom> MakeItemOne(TItemKind kind, const QString &connectionString)
{
    // The caller owns the new record; a value outside the enum gives a null pointer, so the result
    // needs a check when the kind comes from a raw number.
    switch (kind) {
    case TItemKind::Izdelie: return std::make_unique<TIzdelieOne>(connectionString);
    case TItemKind::CE: return std::make_unique<TCEOne>(connectionString);
    case TItemKind::Detailes: return std::make_unique<TDetailOne>(connectionString);
    case TItemKind::Standartes: return std::make_unique<TStandartOne>(connectionString);
    case TItemKind::Materiales: return std::make_unique<TMaterialOne>(connectionString);
    case TItemKind::Shoping: return std::make_unique<TShopingOne>(connectionString);
    case TItemKind::Documents: return std::make_unique<TDocumentsOne>(connectionString);
    }
    return nullptr;
}
