#include "izd.h"

#include "fieldvalue.h"

#include "db/odbcstatement.h"

namespace {

void readText(const TODBCStatement &row, const char *column, QString &target)
{
    if (const TODBCField *field = row.FindField(QLatin1String(column)))
        target = FieldText(*field);
}

void readInteger(const TODBCStatement &row, const char *column, int &target)
{
    if (const TODBCField *field = row.FindField(QLatin1String(column)))
        target = FieldInteger(*field);
}

} // namespace

void ReadIzd(TIzd &izd, const TODBCStatement &row)
{
    readInteger(row, "id", izd.Id);
    readInteger(row, "author", izd.Author);
    readText(row, "cipher", izd.Cipher);
    readText(row, "named", izd.Named);
    readText(row, "TableName", izd.TableName);
    readText(row, "format", izd.Format);
    readText(row, "FileName", izd.FileName);
    readText(row, "description", izd.Description);
}

void ReadIzdNode(TIzdNode &node, const TODBCStatement &row)
{
    ReadIzd(node, row);
    readInteger(row, "id_tree", node.IdTree);
    readInteger(row, "id_parent", node.IdParent);
    readInteger(row, "id_child", node.IdChild);
    readInteger(row, "num", node.Num);
    readText(row, "TreeTableName", node.TreeTableName);
}
