#pragma once

#include "walkerror.h"

#include "model/pathlist.h"
#include "model/schemanames.h"

#include <QList>
#include <QString>
#include <QStringList>

class TODBCConnection;

// Where a part is used: every product and assembly unit that the part
// (an assembly unit, detail, standard part or material) enters at any depth,
// with the part's total quantity in it by the rule of the entry count. Rows:
// the products, then the assembly units, each by cipher without regard to
// letter case.
struct TWhereUsedRow
{
    TItemKind Kind = TItemKind::CE;
    int Id = 0;
    QString Cipher;
    QString Named;
    qint64 Quantity = 0;
    // From this parent up to a product through parents that hold the part
    // (lowest first), as the tree opens it; ends at the topmost assembly unit
    // when no product holds it.
    TPathList Path;
};

struct TWhereUsed
{
    TItemKind PartKind = TItemKind::Detailes;
    int PartId = 0;
    bool PartFound = false;
    QString PartCipher;
    QString PartNamed;
    QList<TWhereUsedRow> Rows;
    int UnitsRead = 0;
    int Queries = 0;
};

// "Вид", "Обозначение", "Наименование", "Количество".
const QStringList &WhereUsedColumnTitles();
QStringList WhereUsedRowTexts(const TWhereUsedRow &row);
// "Изделие" or "Сборочная единица".
QString WhereUsedKindText(TItemKind kind);

// EStructureCycle, EQuantityOverflow, EWalkStopped, EODBCError.
TWhereUsed FindWhereUsed(TODBCConnection &connection, TItemKind partKind, int partId, const TWalkControl &control = {});
