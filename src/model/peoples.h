#pragma once

#include "kvocustomobject.h"

#include <QString>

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
