#pragma once

#include "paststructure.h"

#include <QList>
#include <QString>

#include <optional>

class TODBCConnection;

// Fixed versions: a named, dated, signed copy of the whole structure of a
// product or an assembly unit (every level, every link row with quantity,
// zone and position, and the items' columns) stored in the side tables when
// a user fixes it. A version is written once, in one transaction, and never
// changed afterwards; it reads back as the structure it was.

struct TFixedVersion
{
    int Id = 0;
    TItemKind OwnerKind = TItemKind::Izdelie;
    int OwnerId = 0;
    QString Name;
    QString Time;     // UTC, yyyy-MM-ddTHH:mm:ss.zzzZ
    QString User;     // who fixed it (the database user)
    QString Computer;
};

// A version that cannot be stored (no side tables, no such owner, an empty
// or taken name); the message is one line for the user.
class EVersionRefused : public EWalkError
{
public:
    using EWalkError::EWalkError;
};

// Whether the database holds the tables of the versions.
bool FixedVersionsPresent(TODBCConnection &connection);

// Stores the owner's structure as it is now under the name (trimmed).
// EVersionRefused, EODBCError (then nothing is stored).
TFixedVersion StoreFixedVersion(TODBCConnection &connection, TItemKind ownerKind, int ownerId, const QString &name);

// The versions of an item, newest first (none without the tables).
QList<TFixedVersion> ReadFixedVersions(TODBCConnection &connection, TItemKind ownerKind, int ownerId);
std::optional<TFixedVersion> FindFixedVersion(TODBCConnection &connection, TItemKind ownerKind, int ownerId,
                                              const QString &name);

// The structure as the version holds it (Seq -1, Time the version's).
TPastStructure ReadFixedVersion(TODBCConnection &connection, const TFixedVersion &version);
