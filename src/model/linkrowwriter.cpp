/*
 * Writes link rows inside one transaction and turns any mismatch with what the caller read into an
 * exception that undoes the whole change. The caller gives Apply a body that calls the write
 * methods. UpdateLink and DeleteLink put the read values into their WHERE clause and demand one
 * affected row, while InsertLink can compare the number of rows the pair already has. Each write
 * then passes a journal entry to Journal, stamped with the current m_reason. The announce methods
 * queue messages whose path parameters live in m_paths, which Apply empties once InTransaction has
 * ended.
 */
#include "linkrowwriter.h"

#include "columnlimits.h"
#include "fieldvalue.h"
#include "journal.h"
#include "kindmessages.h"
#include "newkey.h"
#include "schemanames.h"

#include "db/sqlliteral.h"

namespace {

const char kChanged[] = "Связь изменена или удалена в другом сеансе после чтения. Ничего не записано.";
const char kHeldAlready[] = "Узел уже содержит эту ДСЕ: связь добавлена в другом сеансе после чтения. "
                            "Ничего не записано.";

QString zoneLiteral(const std::optional<QString> &zone)
{
    return zone ? SqlQuoted(*zone) : QStringLiteral("NULL");
}

QString positionLiteral(const std::optional<int> &position)
{
    return position ? QString::number(*position) : QStringLiteral("NULL");
}

// The row still holds what was read: every column named, NULL as NULL.
QString heldCondition(int linkId, const TLinkRowValues &read)
{
    // NULL needs its own form because in SQL "zone = NULL" is never true, so a row without a zone
    // would look changed. For row 12 read as parent 5, child 9, num 2 with neither zone nor
    // position, the text is "WHERE id = 12 AND id_parent = 5 AND id_child = 9 AND num = 2 AND zone
    // IS NULL AND position IS NULL".
    return QStringLiteral("WHERE id = ") + QString::number(linkId) + QStringLiteral(" AND id_parent = ")
           + QString::number(read.Parent) + QStringLiteral(" AND id_child = ") + QString::number(read.Child)
           + QStringLiteral(" AND num = ") + QString::number(read.Num)
           + (read.Zone ? QStringLiteral(" AND zone = ") + SqlQuoted(*read.Zone) : QStringLiteral(" AND zone IS NULL"))
           + (read.Position ? QStringLiteral(" AND position = ") + QString::number(*read.Position)
                            : QStringLiteral(" AND position IS NULL"));
}

// Keeps NULL distinct from an empty text, so a zone going from NULL to "" still counts as a change
// in updateChange.
QJsonValue zoneValue(const std::optional<QString> &zone)
{
    return zone ? QJsonValue(*zone) : QJsonValue(QJsonValue::Null);
}

QJsonValue positionValue(const std::optional<int> &position)
{
    return position ? QJsonValue(*position) : QJsonValue(QJsonValue::Null);
}

// The journal row of an update: the columns that changed, before and after.
TJournalChange updateChange(const QString &linkTable, int linkId, const TLinkRowValues &read, const TLinkRowValues &now)
{
    TJournalChange change;
    change.Table = linkTable;
    change.RowId = linkId;
    // The entry is filed under the new parent and child. A row moved from parent 5 to 8 has
    // ParentId 8, and the old 5 is found in Before under id_parent.
    change.ParentId = now.Parent;
    change.ChildId = now.Child;
    change.Action = Journal::Update.toString();
    change.Message = JournalMessage(linkTable, Journal::Update);
    const auto column = [&](const char *name, const QJsonValue &before, const QJsonValue &after) {
        // Equal columns stay out of both objects: if only Num goes from 2 to 3, Before holds num
        // 2, After holds num 3 and nothing else.
        if (before == after)
            return;
        change.Before.insert(QLatin1String(name), before);
        change.After.insert(QLatin1String(name), after);
    };
    column("id_parent", read.Parent, now.Parent);
    column("id_child", read.Child, now.Child);
    column("num", read.Num, now.Num);
    column("zone", zoneValue(read.Zone), zoneValue(now.Zone));
    column("position", positionValue(read.Position), positionValue(now.Position));
    return change;
}

// Serves inserts and deletes, where the whole row is recorded. Unlike updateChange it flattens
// NULL: a missing zone is passed as an empty text and a missing position as 0.
TJournalChange rowChange(const QString &linkTable, int linkId, const TLinkRowValues &row, QStringView action)
{
    return LinkChange(linkTable, linkId, row.Parent, row.Child, action, row.Num, row.Zone.value_or(QString()),
                      row.Position.value_or(0));
}

// Finds the child kind by building the table name of each parent and child pair until one matches;
// a name that no pair yields gives nullopt.
std::optional<TItemKind> childKindOf(const QString &linkTable)
{
    for (TItemKind parent : Schema::ParentKinds())
        for (TItemKind child : Schema::ChildKinds())
            if (Schema::LinkTableName(parent, child) == linkTable)
                return child;
    return std::nullopt;
}

} // namespace

TLinkRowWriter::TLinkRowWriter(const QString &connectionString) : TKVOCustomObject(connectionString)
{
}

void TLinkRowWriter::Apply(const std::function<void()> &body)
{
    // The held notifications are sent at the end of InTransaction, with
    // pointers to the paths: those go only afterwards.
    try {
        InTransaction(body);
    } catch (...) {
        // A failed change must drop its paths too, or they would pile up in the next Apply.
        m_paths.clear();
        throw;
    }
    m_paths.clear();
}

void TLinkRowWriter::expectOneRow(const QString &linkTable, int linkId)
{
    // Must follow the write directly, while the row count still belongs to it. Zero rows means
    // that the id is gone or a column differs from the read values; the exception then leaves the
    // body and reaches InTransaction.
    if (WriteStatement().RowCount() != 1)
        throw ELinkRowChanged(
            (QString::fromUtf8(kChanged) + QStringLiteral(" (") + linkTable + QStringLiteral(", id ")
             + QString::number(linkId) + u')')
                .toStdString());
}

void TLinkRowWriter::journal(TJournalChange change)
{
    // The parameter is a copy, so the reason is filled in here for every write. It stays in force
    // until SetReason is called again.
    change.Reason = m_reason;
    Journal(change);
}

void TLinkRowWriter::UpdateLink(const QString &linkTable, int linkId, const TLinkRowValues &read,
                                const TLinkRowValues &now)
{
    // Checked before the UPDATE, so a zone that does not fit is reported before the row is
    // touched. A NULL zone has no text to measure.
    if (now.Zone)
        CheckTextFits(WriteConnection(), linkTable, Schema::Col::zone.toString(), *now.Zone);
    ExecWrite({QStringLiteral("UPDATE ") + linkTable + QStringLiteral(" SET id_parent = ") + QString::number(now.Parent)
                   + QStringLiteral(", id_child = ") + QString::number(now.Child) + QStringLiteral(", num = ")
                   + QString::number(now.Num) + QStringLiteral(", zone = ") + zoneLiteral(now.Zone)
                   + QStringLiteral(", position = ") + positionLiteral(now.Position),
               heldCondition(linkId, read)});
    expectOneRow(linkTable, linkId);
    journal(updateChange(linkTable, linkId, read, now));
}

void TLinkRowWriter::DeleteLink(const QString &linkTable, int linkId, const TLinkRowValues &read)
{
    ExecWrite({QStringLiteral("DELETE FROM ") + linkTable, heldCondition(linkId, read)});
    expectOneRow(linkTable, linkId);
    journal(rowChange(linkTable, linkId, read, Journal::Delete));
}

int TLinkRowWriter::InsertLink(const QString &linkTable, const TLinkRowValues &values, int heldBefore)
{
    if (values.Zone)
        CheckTextFits(WriteConnection(), linkTable, Schema::Col::zone.toString(), *values.Zone);
    TODBCStatement &statement = WriteStatement();
    // With heldBefore 0, one row already joining this parent and child makes held 1 and raises the
    // exception. With heldBefore 1 the same row is expected and the insert goes on.
    if (heldBefore >= 0) {
        statement.Close();
        statement.setSQL({QStringLiteral("SELECT COUNT(*) FROM ") + linkTable + QStringLiteral(" WHERE id_parent = ")
                          + QString::number(values.Parent) + QStringLiteral(" AND id_child = ")
                          + QString::number(values.Child)});
        statement.Open();
        statement.First();
        const int held = statement.Eof() ? 0 : FieldInteger(*statement.Fields(0));
        statement.Close();
        if (held != heldBefore)
            throw ELinkRowChanged(QString::fromUtf8(kHeldAlready).toStdString());
    }
    const int id = ExecInsertReadKey(
        statement,
        {QStringLiteral("INSERT INTO ") + linkTable + QStringLiteral(" (id_parent, id_child, num, zone, position)"),
         QStringLiteral("VALUES (") + QString::number(values.Parent) + u',' + QString::number(values.Child) + u','
             + QString::number(values.Num) + u',' + zoneLiteral(values.Zone) + u','
             + positionLiteral(values.Position) + u')'},
        linkTable, Schema::Col::id.toString());
    // Without a key there is no row to journal or return, so the whole change is abandoned.
    if (id <= 0)
        throw ELinkRowChanged(QString::fromUtf8(kChanged).toStdString());
    journal(rowChange(linkTable, id, values, Journal::Insert));
    return id;
}

void TLinkRowWriter::announce(quint32 number, int childId, const TPathList &path)
{
    // Number 0 means that there is no message for the child; the path message below is sent
    // regardless.
    if (number != 0)
        Notify(number, childId);
    if (path.isEmpty()) {
        Notify(Msg::PathChanged, 0);
        return;
    }
    // The message carries only a pointer, so the path is copied to a place that outlives the
    // caller's. A deque keeps its elements where they are on push_back, which a vector would not,
    // so pointers queued earlier stay valid.
    m_paths.push_back(path);
    Notify(Msg::PathChanged, PointerParam(&m_paths.back()));
}

void TLinkRowWriter::AnnounceRemoved(const QString &linkTable, int childId, const TPathList &path)
{
    quint32 number = Msg::LinksRemoved(linkTable, TLinkSide::Child);
    if (number == 0)
        if (const std::optional<TItemKind> kind = childKindOf(linkTable))
            number = Msg::LinkUpdated(*kind);
    announce(number, childId, path);
}

void TLinkRowWriter::AnnounceUpdated(const QString &linkTable, int childId, const TPathList &path)
{
    const std::optional<TItemKind> kind = childKindOf(linkTable);
    announce(kind ? Msg::LinkUpdated(*kind) : 0, childId, path);
}
