/*
 * Copies an item's current structure into the side tables and reads it back as a TPastStructure.
 * The head row in tavrel_version gives the id under which the items and links are stored. A link
 * names its parent and child by their positions in the item list, not by their database ids, so
 * the order of the items is part of the data. The lookups return nothing when the tables are
 * absent, while reading a version back queries them directly and so expects a version that was
 * stored or found before.
 */
#include "fixedversion.h"

#include "model/fieldvalue.h"
#include "model/journal.h"

#include "db/odbcconnection.h"
#include "db/odbcstatement.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int kNameLength = 255;

void ensureConnected(TODBCConnection &connection)
{
    if (!connection.Connected())
        connection.Connect();
}

// The column must be in the statement's SELECT list, because the field found is dereferenced at
// once. NULL reads as an empty string.
QString text(const TODBCStatement &s, const char *column)
{
    const TODBCField &field = *s.FieldByName(QLatin1String(column));
    return field.IsNull() ? QString() : FieldText(field);
}

// Converts through the text, so NULL and text that is not an integer both give 0.
int number(const TODBCStatement &s, const char *column)
{
    return text(s, column).trimmed().toInt();
}

// The condition becomes part of the SQL text, so it holds just column names and question marks;
// the values travel in params, in the order of the marks. Descending ids put the version stored
// last at the front.
QList<TFixedVersion> readVersions(TODBCConnection &connection, const QString &where, const QVariantList &params)
{
    TODBCStatement statement;
    statement.OpenQuery(QStringLiteral("SELECT id, owner_table, owner_id, name, created_at, db_user, computer "
                                       "FROM tavrel_version WHERE ")
                            + where + QStringLiteral(" ORDER BY id DESC"),
                        &connection, params);
    QList<TFixedVersion> versions;
    while (statement.FetchRow()) {
        TFixedVersion v;
        v.Id = number(statement, "id");
        v.OwnerKind = Schema::KindFromTableName(text(statement, "owner_table")).value_or(TItemKind::Izdelie);
        v.OwnerId = number(statement, "owner_id");
        v.Name = text(statement, "name");
        v.Time = text(statement, "created_at");
        v.User = text(statement, "db_user");
        v.Computer = text(statement, "computer");
        versions.append(v);
    }
    statement.Close();
    return versions;
}

// Values go in as JSON strings, numbers included, so JournalFields gives the same text back when
// the version is read.
QString fieldsJson(const TRowFields &fields)
{
    QJsonObject object;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        object.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

bool FixedVersionsPresent(TODBCConnection &connection)
{
    // The link table stands for the whole set: its presence is taken to mean the other version
    // tables exist too.
    return SideTablePresent(connection, QStringLiteral("tavrel_version_link"));
}

// The refusals run from cheap to costly: the name by itself, then the tables, the taken names and
// at last the structure. All of them come before the transaction, so a refused version leaves no
// rows behind.
TFixedVersion StoreFixedVersion(TODBCConnection &connection, TItemKind ownerKind, int ownerId, const QString &name)
{
    ensureConnected(connection);
    TFixedVersion version;
    version.OwnerKind = ownerKind;
    version.OwnerId = ownerId;
    version.Name = name.trimmed();
    if (version.Name.isEmpty())
        throw EVersionRefused(QStringLiteral("Версии нужно имя."));
    // Counted after trimming and in UTF-16 units: 255 pass, 256 are refused.
    if (version.Name.size() > kNameLength)
        throw EVersionRefused(QStringLiteral("Имя версии длиннее %1 знаков.").arg(kNameLength));
    if (!FixedVersionsPresent(connection))
        throw EVersionRefused(QStringLiteral("В базе данных нет таблиц версий: их добавляет tavrel-initdb --upgrade."));
    if (FindFixedVersion(connection, ownerKind, ownerId, version.Name))
        throw EVersionRefused(QStringLiteral("Версия «%1» уже есть: версия не меняется, дайте другое имя.").arg(version.Name));
    const TPastStructure structure = ReadStructureNow(connection, ownerKind, ownerId);
    if (!structure.OwnerFound)
        throw EVersionRefused(QStringLiteral("%1 id %2 нет в базе данных.").arg(Schema::TableName(ownerKind)).arg(ownerId));
    // Taken in UTC, with the Z written as part of the text, so the stored time does not depend on
    // the computer's time zone.
    version.Time = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    version.User = JournalUser(connection);
    version.Computer = JournalComputer();

    JournalledTransaction(connection, [&] {
        TODBCStatement head;
        head.setODBCConnection(&connection);
        head.setExecuteMethod(emPrepareThenExecute);
        head.setSQLText(QStringLiteral("INSERT INTO tavrel_version (owner_table, owner_id, name, created_at, db_user, "
                                       "computer) VALUES (?, ?, ?, ?, ?, ?)"));
        head.ExecSQLParams({Schema::TableName(ownerKind), ownerId, version.Name, version.Time, version.User,
                            version.Computer});
        head.Close();
        // The item and link rows below carry this id, so the head row has to be inserted first.
        version.Id = int(LastInsertedKey(connection, QStringLiteral("tavrel_version"), QStringLiteral("id")));
        TODBCStatement items;
        items.setODBCConnection(&connection);
        items.setExecuteMethod(emPrepareThenExecute);
        items.setSQLText(QStringLiteral("INSERT INTO tavrel_version_item (version_id, item_index, item_table, item_id, "
                                        "fields) VALUES (?, ?, ?, ?, ?)"));
        // The loop index is stored as item_index; parent_index and child_index of the links refer
        // to it.
        for (size_t i = 0; i < structure.Items.size(); ++i) {
            const TPastItem &item = structure.Items[i];
            items.ExecSQLParams({version.Id, int(i), Schema::TableName(item.Kind), item.Id, fieldsJson(item.Fields)});
        }
        items.Close();
        TODBCStatement links;
        links.setODBCConnection(&connection);
        links.setExecuteMethod(emPrepareThenExecute);
        links.setSQLText(QStringLiteral("INSERT INTO tavrel_version_link (version_id, parent_index, link_order, "
                                        "link_table, link_id, child_index, num, zone, position) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // Links[i] holds the links whose parent is Items[i], so the outer index is stored as
        // parent_index.
        for (size_t i = 0; i < structure.Links.size(); ++i) {
            // Restarts for each parent: three links under item 0 get 0, 1, 2, and the first link
            // under item 1 gets 0 again. Reading sorts by parent_index and then link_order, which
            // restores the sequence.
            int order = 0;
            for (const TPastLink &link : structure.Links[i])
                links.ExecSQLParams({version.Id, int(i), order++, link.Table, link.LinkId, link.Child,
                                     qlonglong(link.Num), link.Zone, link.Position});
        }
        links.Close();
        // The empty list hands the transaction no journal changes for the version's own rows.
        return QList<TJournalChange>();
    });
    return version;
}

QList<TFixedVersion> ReadFixedVersions(TODBCConnection &connection, TItemKind ownerKind, int ownerId)
{
    ensureConnected(connection);
    if (!FixedVersionsPresent(connection))
        return {};
    return readVersions(connection, QStringLiteral("owner_table = ? AND owner_id = ?"),
                        {Schema::TableName(ownerKind), ownerId});
}

// The name is trimmed as in StoreFixedVersion, so " A " finds the version stored as "A". Should
// several rows match, the one with the highest id is returned.
std::optional<TFixedVersion> FindFixedVersion(TODBCConnection &connection, TItemKind ownerKind, int ownerId,
                                              const QString &name)
{
    ensureConnected(connection);
    if (!FixedVersionsPresent(connection))
        return std::nullopt;
    const QList<TFixedVersion> found = readVersions(
        connection, QStringLiteral("owner_table = ? AND owner_id = ? AND name = ?"),
        {Schema::TableName(ownerKind), ownerId, name.trimmed()});
    return found.isEmpty() ? std::nullopt : std::optional(found.front());
}

TPastStructure ReadFixedVersion(TODBCConnection &connection, const TFixedVersion &version)
{
    ensureConnected(connection);
    TPastStructure structure;
    structure.Seq = -1;
    structure.Time = version.Time;
    TODBCStatement items;
    items.OpenQuery(QStringLiteral("SELECT item_index, item_table, item_id, fields FROM tavrel_version_item "
                                   "WHERE version_id = ? ORDER BY item_index"),
                    &connection, {version.Id});
    // The rows arrive in item_index order, because the links read below find their items by
    // position.
    while (items.FetchRow()) {
        const std::optional<TItemKind> kind = Schema::KindFromTableName(text(items, "item_table"));
        if (!kind)
            continue;
        const int index = structure.Add(*kind, number(items, "item_id"));
        structure.Items[size_t(index)].Fields =
            JournalFields(QJsonDocument::fromJson(text(items, "fields").toUtf8()).object());
    }
    items.Close();
    // Storing refuses a missing owner, so a version without items is reported the same way as an
    // owner not found.
    structure.OwnerFound = !structure.Items.empty();
    TODBCStatement links;
    links.OpenQuery(QStringLiteral("SELECT parent_index, link_table, link_id, child_index, num, zone, position "
                                   "FROM tavrel_version_link WHERE version_id = ? ORDER BY parent_index, link_order"),
                    &connection, {version.Id});
    const int count = int(structure.Items.size());
    while (links.FetchRow()) {
        const int parent = number(links, "parent_index");
        const int child = number(links, "child_index");
        // Both positions must lie within the items read, since they index the structure's vectors:
        // with 3 items, 2 is accepted and 3 or -1 drops the link.
        if (parent < 0 || parent >= count || child < 0 || child >= count)
            continue;
        // The quantity is parsed as a 64-bit number, as it was written; number() would turn a
        // value beyond int into 0.
        structure.Links[size_t(parent)].push_back({text(links, "link_table"), number(links, "link_id"), child,
                                                   text(links, "num").trimmed().toLongLong(), text(links, "zone"),
                                                   number(links, "position")});
    }
    links.Close();
    return structure;
}
