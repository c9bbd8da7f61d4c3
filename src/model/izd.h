#pragma once

#include <QString>

class TODBCStatement;

// The item data that a list row carries (item lists).
class TIzd
{
public:
    int Id = 0;
    int Author = 0;
    QString Cipher;
    QString Named;
    QString TableName; // kind table of the item
    QString Format;
    QString FileName;
    QString Description;
};

// The item data of a structure tree node: the item and the link row that
// brought it under its parent (none for a product at the root).
class TIzdNode : public TIzd
{
public:
    int IdTree = 0;   // id of the link row
    int IdParent = 0; // id_parent of the link row
    int IdChild = 0;  // id_child of the link row
    int Num = 0;      // quantity
    QString TreeTableName; // the link table; empty at the root
};

// Fill the fields from the current row of an item list, item header or
// children query; columns the row lacks leave their fields as they are.
void ReadIzd(TIzd &izd, const TODBCStatement &row);
void ReadIzdNode(TIzdNode &node, const TODBCStatement &row);
