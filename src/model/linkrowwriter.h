#pragma once

#include "journal.h"
#include "kvocustomobject.h"
#include "pathlist.h"

#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>

// The values of one link row as read: a NULL zone or position is nullopt.
struct TLinkRowValues
{
    int Parent = 0;
    int Child = 0;
    int Num = 0;
    std::optional<QString> Zone;
    std::optional<int> Position;

    bool operator==(const TLinkRowValues &) const = default;
};

// A link row no longer holds what was read: another session changed or
// deleted it, or gave the parent the item meanwhile. The whole change is
// rolled back.
class ELinkRowChanged : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Link rows of many parents changed in one transaction of its writing
// connection: all of them or none. Every update and delete names the values
// read in its condition, so a row that another session changed or deleted
// meanwhile is not overwritten: it raises ELinkRowChanged and everything is
// rolled back. Each row written is journalled in the same transaction. The
// notifications asked for inside the transaction are sent once it has
// committed; a rolled-back change sends none.
class TLinkRowWriter : public TKVOCustomObject
{
public:
    explicit TLinkRowWriter(const QString &connectionString);

    // Runs `body` (calls of the writes below) in one transaction.
    void Apply(const std::function<void()> &body);
    // Why: written with every journal row of the writes that follow.
    void SetReason(const QString &reason) { m_reason = reason; }

    // The row `linkId` of the table takes the values `now`; `read` are the
    // values it held when it was read.
    void UpdateLink(const QString &linkTable, int linkId, const TLinkRowValues &read, const TLinkRowValues &now);
    void DeleteLink(const QString &linkTable, int linkId, const TLinkRowValues &read);
    // A new row; ELinkRowChanged when the parent holds the child in another
    // number of rows than `heldBefore` (another session linked it meanwhile);
    // a `heldBefore` below 0 asks nothing, for a pair whose parent or child
    // this transaction wrote, which no other session can see yet.
    // Returns the new row's id.
    int InsertLink(const QString &linkTable, const TLinkRowValues &values, int heldBefore = 0);

    // Announces, after the commit, that the link rows of the child in that
    // table changed under the parent whose ancestors are `path` (lowest
    // first): "removed" (the table's number for rows removed by child, or
    // the child kind's link number when the table has none) or "updated"
    // (the child kind's link number), then 0x0432 with the path.
    void AnnounceRemoved(const QString &linkTable, int childId, const TPathList &path);
    void AnnounceUpdated(const QString &linkTable, int childId, const TPathList &path);

private:
    void announce(quint32 number, int childId, const TPathList &path);
    void expectOneRow(const QString &linkTable, int linkId);
    void journal(TJournalChange change);

    std::deque<TPathList> m_paths; // the 0x0432 parameters, alive until sent
    QString m_reason;
};
