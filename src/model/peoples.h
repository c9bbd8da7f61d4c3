#pragma once

#include "kvocustomobject.h"

#include <QString>

// "Nobody": person 1 of every new database, whose surname is "—" and whose
// other names are empty. Signers left empty are stored as 1 (the record
// layer writes 0 as 1), so an item signed by this person is signed by
// nobody and shows an empty name.
inline const QString kNoPersonSurname = QStringLiteral("—");
// True for the name of that person as any list or query shows it: the
// surname alone or the full name ("—  "), also an empty name.
bool IsPlaceholderPersonName(const QString &name);
// The name to show for a signer: empty for the placeholder.
QString ShownPersonName(const QString &name);

// The people who sign drawings (table Peoples).
class TPeoples : public TKVOCustomObject
{
public:
    explicit TPeoples(const QString &connectionString);

    TKVOInteger id;
    TKVOString f_name;  // surname
    TKVOString l_name;  // first name
    TKVOString s_name;  // patronymic
    TKVOString logname; // login identifier

    // Every person; reads the first row.
    void Load() override;
    void ReadRow() override;
};

// One person by id; announces its writes (0x0972, 0x0973, 0x0974).
class TPeopleOne final : public TPeoples
{
public:
    using TPeoples::TPeoples;

    void Load() override;
    // id := the new id.
    void Insert(int tableCount = -1) override;
    // Announced also when nothing changed.
    void Update(int tableCount = -1) override;
    void Delete(int tableCount = -1) override;
};
