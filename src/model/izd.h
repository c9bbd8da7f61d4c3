#pragma once

#include <QString>

class TODBCField;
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

// The columns of the item data in an open result, looked up by name once
// (without regard to case) for all its rows: for reading many rows. Valid
// until the result is closed.
class TIzdColumns
{
public:
    explicit TIzdColumns(const TODBCStatement &result);
    // The current row, as ReadIzd and ReadIzdNode read it.
    void Read(TIzd &izd) const;
    void Read(TIzdNode &node) const;

private:
    const TODBCField *m_id, *m_author, *m_cipher, *m_named, *m_tableName, *m_format, *m_fileName, *m_description;
    const TODBCField *m_idTree, *m_idParent, *m_idChild, *m_num, *m_treeTableName;
};
