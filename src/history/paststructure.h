#pragma once

#include "itemrows.h"

#include "reports/structuregraph.h"

#include "model/schemanames.h"

#include <QDateTime>
#include <QString>

#include <vector>

class TODBCConnection;

// The structure of a product or an assembly unit as it was at a past
// moment, rebuilt from the current rows by undoing, newest first, every
// journalled change made since: all levels, every link row with its
// quantity, zone and position, and the items' columns. Only what the
// journal holds can be undone, so a moment before its first entry is out
// of reach (EPastOutOfReach): what was changed before the journal existed
// is not known, and nothing is guessed.

struct TPastLink
{
    QString Table;   // the link table
    int LinkId = 0;
    int Child = 0;   // index into TPastStructure::Items
    qint64 Num = 0;
    QString Zone;
    int Position = 0;
};

struct TPastItem
{
    TItemKind Kind = TItemKind::Detailes;
    int Id = 0;
    TRowFields Fields; // every column but id, names in lower case

    QString Cipher() const { return Fields.value(QStringLiteral("cipher")); }
    QString Named() const { return Fields.value(QStringLiteral("named")); }
    QString Description() const { return Fields.value(QStringLiteral("description")); }
    QString Label() const { return ItemFieldsLabel(Kind, Id, Fields); }
};

class TPastStructure
{
public:
    qint64 Seq = 0;          // the state after this journal entry; -1 for the structure now
    QString Time;            // its time (UTC, as the journal holds it); empty before the first
    bool OwnerFound = false; // the owner existed then
    std::vector<TPastItem> Items;               // item 0 the owner
    std::vector<std::vector<TPastLink>> Links;  // per item: assembly units first, then by kind, each by link id

    int Find(TItemKind kind, int id) const;
    int Add(TItemKind kind, int id);
    // The graph of the summary statement: the assembly units, details,
    // standard parts and materials with their links (as ReadStructureBelow
    // reads them today).
    TStructureGraph SummaryGraph() const;

private:
    QHash<quint64, int> m_index;
};

class EPastOutOfReach : public EWalkError
{
public:
    using EWalkError::EWalkError;
};

// The journal entry whose state a moment shows: the last committed at or
// before it. EPastOutOfReach when the database has no journal, when the
// journal is empty or when the moment is before its first entry.
qint64 PastSeqAt(TODBCConnection &connection, const QDateTime &moment);

// The structure below the owner after the journal entry `seq` (the state
// just before the first entry is seq = that entry's number − 1).
// EPastOutOfReach for a state before the journal, EODBCError from the driver.
TPastStructure ReadStructureAt(TODBCConnection &connection, TItemKind ownerKind, int ownerId, qint64 seq);
// The structure below the owner as it is now, read the same way.
TPastStructure ReadStructureNow(TODBCConnection &connection, TItemKind ownerKind, int ownerId);
