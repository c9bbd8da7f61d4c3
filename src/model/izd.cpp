/*
 * Copies the columns of the current result row into item and tree node objects. TIzdColumns finds
 * the fields by name once and keeps the pointers; each Read then takes the values of whichever row
 * the result stands on. ReadIzd and ReadIzdNode do both steps for a single row.
 */
#include "izd.h"

#include "fieldvalue.h"

#include "db/odbcstatement.h"

namespace {

void readText(const TODBCField *field, QString &target)
{
    // A null pointer means the result has no such column, and the target keeps its value. A column
    // that is present but NULL does overwrite it, with the empty text.
    if (field)
        target = FieldText(*field);
}

void readInteger(const TODBCField *field, int &target)
{
    if (field)
        target = FieldInteger(*field);
}

} // namespace

TIzdColumns::TIzdColumns(const TODBCStatement &result)
    : m_id(result.FindField(QStringLiteral("id"))), m_author(result.FindField(QStringLiteral("author"))),
      m_cipher(result.FindField(QStringLiteral("cipher"))), m_named(result.FindField(QStringLiteral("named"))),
      m_tableName(result.FindField(QStringLiteral("TableName"))),
      m_format(result.FindField(QStringLiteral("format"))),
      m_fileName(result.FindField(QStringLiteral("FileName"))),
      m_description(result.FindField(QStringLiteral("description"))),
      m_idTree(result.FindField(QStringLiteral("id_tree"))),
      m_idParent(result.FindField(QStringLiteral("id_parent"))),
      m_idChild(result.FindField(QStringLiteral("id_child"))), m_num(result.FindField(QStringLiteral("num"))),
      m_treeTableName(result.FindField(QStringLiteral("TreeTableName")))
{
}

void TIzdColumns::Read(TIzd &izd) const
{
    readInteger(m_id, izd.Id);
    readInteger(m_author, izd.Author);
    readText(m_cipher, izd.Cipher);
    readText(m_named, izd.Named);
    readText(m_tableName, izd.TableName);
    readText(m_format, izd.Format);
    readText(m_fileName, izd.FileName);
    readText(m_description, izd.Description);
}

void TIzdColumns::Read(TIzdNode &node) const
{
    // The cast selects the overload for the item part; without it this method would call itself
    // endlessly.
    Read(static_cast<TIzd &>(node));
    readInteger(m_idTree, node.IdTree);
    readInteger(m_idParent, node.IdParent);
    readInteger(m_idChild, node.IdChild);
    readInteger(m_num, node.Num);
    readText(m_treeTableName, node.TreeTableName);
}

void ReadIzd(TIzd &izd, const TODBCStatement &row)
{
    // Looks up all 13 columns on each call, so a loop over many rows should keep one TIzdColumns
    // instead.
    TIzdColumns(row).Read(izd);
}

void ReadIzdNode(TIzdNode &node, const TODBCStatement &row)
{
    TIzdColumns(row).Read(node);
}
