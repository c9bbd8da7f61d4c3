#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A query of the visual query builder as its vqb_ tables describe it, and
// the server batch made from it: every source object becomes a temporary
// table filled by its own SELECT, and the query's output columns are
// selected from those tables, joined along the builder's links, filtered by
// its condition groups and ordered by its sort positions.

struct TQBColumn
{
    int fieldId = 0;
    QString columnName;
    QString typeSql; // "int", "VARCHAR", ...
    int length = 0;  // for character types
};

struct TQBObject
{
    int id = 0;
    QString tableName; // without "#"
    QString select;    // fills the table; run as it stands
    QList<TQBColumn> columns;
};

struct TQBQueryField
{
    int fieldId = 0;
    QString columnName;
    bool out = false;
    int sort = 0; // 1, 2, ... or 0
    QString tableName;
};

// A join of a foreign field of one object to a primary field of another.
struct TQBLink
{
    bool primaryAll = false;
    bool foreignAll = false;
    int primaryObjectId = 0;
    QString primaryColumn;
    int foreignObjectId = 0;
    QString foreignColumn;
};

struct TQBCondition
{
    int groupId = 0;
    int leftFieldId = 0;
    std::optional<int> rightFieldId;
    QString rightText;
    QString operatorSql;
    int leftTypeId = 0;
};

struct TQBQuery
{
    int id = 0;
    // 0: conditions inside a group are joined by OR and groups by AND;
    // 1: the other way round.
    int type = 0;
    QList<TQBObject> objects; // the first one stands in the FROM line
    QList<TQBQueryField> fields;
    QList<TQBLink> links;
    QList<TQBCondition> conditions; // a group's conditions one after another
};

// The batch as lines. Raises EDocError naming the first table, column or
// type name that is not a plain identifier, and a used object that no link
// reaches from the first one.
QStringList BuildQBuilderSql(const TQBQuery &query);

// Letters, digits and "_", not starting with a digit.
bool IsPlainIdentifier(const QString &name);
