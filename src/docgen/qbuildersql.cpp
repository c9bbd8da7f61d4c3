/*
 * Turns a visual query description into the lines of one SQL Server batch: temporary tables are
 * created, filled by each object's own select text, and then joined in a single SELECT.
 * BuildQBuilderSql() fixes the order; joinLines() also records which objects the links reached,
 * and checkReached() needs that record before the SELECT is added. Table and column names pass
 * through identifier() on their way into the text, and constants through constant(). A description
 * that cannot be used raises EDocError, so the caller gets a whole batch or none.
 */
#include "qbuildersql.h"

#include "docerror.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// Returns the name unchanged so that it can stand inside a concatenation. `what` is the UTF-8 noun
// put before the name in the error message.
QString identifier(const QString &name, const char *what)
{
    if (!IsPlainIdentifier(name))
        throw EDocError(QStringLiteral("Построитель запросов: %1 \"%2\" не является простым именем "
                                       "(допустимы буквы, цифры и \"_\")")
                            .arg(QString::fromUtf8(what), name));
    return name;
}

// A type is one or more words ("int", "double precision"), maybe followed
// by a list of numbers in parentheses ("decimal(12,2)"), and nothing else.
QString typeName(const QString &sql)
{
    // Captures the words before the parentheses: "decimal(12, 2)" gives "decimal". "varchar(max)"
    // has no digits inside and does not match, so it is then checked as a single word and refused.
    static const QRegularExpression precision(QStringLiteral("^([^(]*)\\(\\s*[0-9]+(\\s*,\\s*[0-9]+)*\\s*\\)$"));
    const QString trimmed = sql.trimmed();
    const QRegularExpressionMatch withPrecision = precision.match(trimmed);
    const QString name = withPrecision.hasMatch() ? withPrecision.captured(1) : trimmed;
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty() || !std::all_of(words.begin(), words.end(), IsPlainIdentifier))
        throw EDocError(QStringLiteral("Построитель запросов: тип \"%1\" не является простым именем").arg(sql));
    // Without a number list, runs of blanks collapse, so "double   precision" becomes "double
    // precision"; with one, the trimmed text is kept as written.
    return withPrecision.hasMatch() ? trimmed : words.join(u' ');
}

// The leading # makes it a temporary table, visible to the connection that created it.
QString tableRef(const QString &table)
{
    return u'#' + identifier(table, "таблица");
}

QString columnRef(const QString &table, const QString &column)
{
    return tableRef(table) + u'.' + identifier(column, "столбец");
}

QString rightTrimmed(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

QStringList createTables(const TQBQuery &query)
{
    QStringList lines{QStringLiteral("/* Создание временных таблиц */")};
    for (const TQBObject &object : query.objects) {
        QStringList columns;
        for (const TQBColumn &column : object.columns) {
            QString type = typeName(column.typeSql);
            // The length comes from the column description, not from the type text: "varchar(20)"
            // with length 50 becomes VARCHAR(50).
            if (type.contains(QLatin1String("VARCHAR"), Qt::CaseInsensitive))
                type = QStringLiteral("VARCHAR(%1)").arg(column.length);
            columns.append(identifier(column.columnName, "столбец") + u' ' + type + QStringLiteral(" NULL"));
        }
        // A table left over from an earlier run of the batch on the same
        // connection would refuse the creation or keep its old rows.
        lines << QString() << QStringLiteral("DROP TABLE IF EXISTS ") + tableRef(object.tableName)
              << QStringLiteral("CREATE TABLE ") + tableRef(object.tableName) + QStringLiteral(" ( ")
                     + columns.join(QStringLiteral(" ,")) + u')';
    }
    return lines;
}

QStringList fillTables(const TQBQuery &query)
{
    QStringList lines{QStringLiteral("/* Заполнение временных таблиц */")};
    for (const TQBObject &object : query.objects)
        lines << QString() << object.select.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    return lines;
}

// The alias joins table and column, which keeps equal column names of different tables apart: Id
// of Orders becomes "#Orders.Id AS Orders_Id".
QString selectList(const TQBQuery &query)
{
    QStringList out;
    for (const TQBQueryField &field : query.fields)
        if (field.out)
            out.append(columnRef(field.tableName, field.columnName) + QStringLiteral(" AS ") + field.tableName + u'_'
                       + field.columnName);
    return out.join(QStringLiteral(", "));
}

// Positions 1, 2, 3, ... up to the first one that no field has.
QString sortClause(const TQBQuery &query)
{
    QStringList order;
    // Sort values 1, 2 and 4 order by the first two fields only, since 3 is not found. When two
    // fields share a position, the earlier one in the list is taken.
    for (int position = 1;; ++position) {
        const auto field = std::find_if(query.fields.begin(), query.fields.end(),
                                        [position](const TQBQueryField &f) { return f.sort == position; });
        if (field == query.fields.end())
            break;
        order.append(columnRef(field->tableName, field->columnName));
    }
    return order.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + order.join(QStringLiteral(", "));
}

// The joined table stands to the right of the JOIN. If that is the foreign one, the primary is on
// the left, so keeping all primary rows needs LEFT; if the primary is being joined, the same wish
// needs RIGHT.
QString joinKind(const TQBLink &link, bool joinedIsForeign)
{
    if (link.primaryAll && link.foreignAll)
        return QStringLiteral("FULL OUTER JOIN");
    if (link.primaryAll)
        return joinedIsForeign ? QStringLiteral("LEFT OUTER JOIN") : QStringLiteral("RIGHT OUTER JOIN");
    if (link.foreignAll)
        return joinedIsForeign ? QStringLiteral("RIGHT OUTER JOIN") : QStringLiteral("LEFT OUTER JOIN");
    return QStringLiteral("INNER JOIN");
}

// The id must exist, because running off the end is undefined behaviour. joinLines() ensures it by
// skipping links that name unknown objects.
const TQBObject &objectById(const TQBQuery &query, int id)
{
    for (const TQBObject &object : query.objects)
        if (object.id == id)
            return object;
    Q_UNREACHABLE();
}

// The joins, walked out from the first object: a link that reaches an object
// not yet in the query joins it; a link between two objects already in it
// adds its condition to the join of the one that came in later. No line
// names an object before the FROM line or a join has brought it in.
QStringList joinLines(const TQBQuery &query, QSet<int> &reached)
{
    // The first object never gets an entry, as it stands in the FROM line.
    QHash<int, qsizetype> lineOf; // object id -> its join line
    QStringList lines;
    QList<bool> used(query.links.size(), false);
    QSet<int> known;
    for (const TQBObject &object : query.objects)
        known.insert(object.id);
    reached.insert(query.objects.first().id);

    // Passes repeat until one uses no link. With objects 1, 2, 3 and links 2-3, 1-2, the first
    // pass skips 2-3 and joins 2, the second joins 3, and the third finds nothing and ends the
    // loop. Each earlier pass uses up at least one link, so the loop terminates.
    for (bool progress = true; progress;) {
        progress = false;
        for (qsizetype i = 0; i < query.links.size(); ++i) {
            const TQBLink &link = query.links.at(i);
            if (used[i] || !known.contains(link.primaryObjectId) || !known.contains(link.foreignObjectId))
                continue;
            const bool hasPrimary = reached.contains(link.primaryObjectId);
            const bool hasForeign = reached.contains(link.foreignObjectId);
            if (!hasPrimary && !hasForeign)
                continue; // later, once a link has brought one of them in
            const QString on = columnRef(objectById(query, link.primaryObjectId).tableName, link.primaryColumn)
                + QStringLiteral(" = ")
                + columnRef(objectById(query, link.foreignObjectId).tableName, link.foreignColumn);
            used[i] = true;
            progress = true;
            if (hasPrimary && hasForeign) {
                const qsizetype primaryLine = lineOf.value(link.primaryObjectId, -1);
                const qsizetype foreignLine = lineOf.value(link.foreignObjectId, -1);
                const qsizetype later = qMax(primaryLine, foreignLine);
                if (later >= 0)
                    lines[later] += QStringLiteral(" AND ") + on;
                continue; // a link of the first object to itself has no join to extend
            }
            const int joined = hasPrimary ? link.foreignObjectId : link.primaryObjectId;
            lineOf.insert(joined, lines.size());
            reached.insert(joined);
            lines.append(QStringLiteral("  ") + joinKind(link, joined == link.foreignObjectId) + u' '
                         + tableRef(objectById(query, joined).tableName) + QStringLiteral(" ON ") + on);
        }
    }
    return lines;
}

// A constant that names a builder variable: "@name@", replaced by the query
// runner with a literal.
bool isVariable(const QString &text)
{
    // Unicode properties let \w match Cyrillic letters too. "@@" is no variable, since at least
    // one character must stand between the signs.
    static const QRegularExpression variable(QStringLiteral("^@[\\w]+@$"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    return text.size() >= 2 && variable.match(text).hasMatch();
}

bool isNumeral(const QString &text)
{
    // Only a point separates decimals: "-3.50" is a numeral, while "1,5", ".5", "+1" and "1e5" are
    // not and end up quoted.
    static const QRegularExpression numeral(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return numeral.match(text).hasMatch();
}

// Doubling inner quotes keeps the text one literal: O'Neil becomes 'O''Neil'.
QString quoted(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Text types (1, 3, 4) take their constants in quotes; numbers stand bare.
// Whatever is not a numeral is quoted whatever the type, so that no
// constant can add to the statement.
QString constant(const QString &text, int typeId)
{
    const QString trimmed = text.trimmed();
    if (isVariable(trimmed))
        return trimmed;
    const bool textType = typeId == 1 || typeId == 3 || typeId == 4;
    if (!textType && isNumeral(trimmed))
        return trimmed;
    // The original text is quoted, not the trimmed one, so blanks around a text constant survive.
    // For type 2, 12 stays bare and 1,5 becomes '1,5'; for type 1, 12 becomes '12'.
    return quoted(text);
}

QString operand(const TQBQuery &query, int fieldId)
{
    for (const TQBQueryField &field : query.fields)
        if (field.fieldId == fieldId)
            return columnRef(field.tableName, field.columnName);
    return QString();
}

QString condition(const TQBQuery &query, const TQBCondition &c)
{
    QString left = operand(query, c.leftFieldId);
    // A constant has no type of its own and takes that of the left field.
    QString right = c.rightFieldId ? operand(query, *c.rightFieldId) : constant(c.rightText, c.leftTypeId);
    QString op = c.operatorSql;
    // Tested first, because IS NULL and IS NOT NULL take no right operand.
    if (op.contains(QLatin1String("NULL"), Qt::CaseInsensitive))
        return left + u' ' + op;
    if (!op.contains(QLatin1String("LIKE"), Qt::CaseInsensitive))
        return left + op + right;
    // NOT moves in front of the left operand, and cutting it off lets the tests below see where
    // the % stands. "NOT LIKE%" with 'ab' gives NOT left LIKE 'ab'+'%'.
    if (op.startsWith(QLatin1String("NOT "), Qt::CaseInsensitive)) {
        left = QStringLiteral("NOT ") + left;
        op = op.mid(4);
    }
    // A leading % matches the end of the value, a % elsewhere its beginning, and none at all
    // matches anywhere inside.
    if (op.contains(u'%')) {
        right = op.startsWith(u'%') ? QStringLiteral("'%'+") + right : right + QStringLiteral("+'%'");
    } else {
        right = QStringLiteral("'%'+") + right + QStringLiteral("+'%'");
    }
    return left + QStringLiteral(" LIKE ") + right;
}

// Type 0 joins conditions by OR within a group and by AND between groups; other types do the
// reverse. A group ends when groupId differs from the previous condition's, so equal ids must be
// adjacent: 1, 2, 1 makes three groups.
QStringList conditionLines(const TQBQuery &query)
{
    if (query.conditions.isEmpty())
        return {};
    const QString inner = query.type == 0 ? QStringLiteral("OR") : QStringLiteral("AND");
    const QString outer = query.type == 0 ? QStringLiteral("AND") : QStringLiteral("OR");
    QStringList lines{QStringLiteral("WHERE")};
    QString group;
    for (qsizetype i = 0; i < query.conditions.size(); ++i) {
        const TQBCondition &c = query.conditions.at(i);
        const QString text = condition(query, c);
        if (i == 0) {
            // The first group opens one parenthesis more, which the last line closes. For type 0
            // with a and b in one group and c in the next, the lines are "(( (a) OR ( b ) )",
            // "AND" and "( (c) ))".
            group = QStringLiteral("  (( (") + text + QStringLiteral(") ");
        } else if (c.groupId != query.conditions.at(i - 1).groupId) {
            lines << group + QStringLiteral(" )") << QStringLiteral("  ") + outer;
            group = QStringLiteral("  ( (") + text + QStringLiteral(") ");
        } else {
            group += inner + QStringLiteral(" ( ") + text + QStringLiteral(" )");
        }
    }
    lines << group + QStringLiteral("))");
    return lines;
}

// The lines of a block as one piece with its trailing blanks removed.
QStringList block(const QStringList &lines)
{
    // An empty list comes back as one empty line, so a query without joins or conditions has a
    // blank line there.
    return rightTrimmed(lines.join(u'\n')).split(u'\n');
}

// An unlinked object passes if none of its fields is output or sorted by; its table is still
// created and filled but does not appear in the FROM part.
void checkReached(const TQBQuery &query, const QSet<int> &reached)
{
    QSet<QString> usedTables;
    for (const TQBQueryField &field : query.fields)
        if (field.out || field.sort > 0)
            usedTables.insert(field.tableName);
    for (const TQBObject &object : query.objects)
        if (!reached.contains(object.id) && usedTables.contains(object.tableName))
            throw EDocError(QStringLiteral("Построитель запросов: таблица \"%1\" не связана с таблицей \"%2\"")
                                .arg(object.tableName, query.objects.first().tableName));
}

} // namespace

bool IsPlainIdentifier(const QString &name)
{
    // Letters of any alphabet pass, so "Заказ_1" is plain, while "1a", "a b" and an empty name are
    // not.
    if (name.isEmpty() || name.front().isDigit())
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) { return c.isLetter() || (c >= u'0' && c <= u'9') || c == u'_'; });
}

QStringList BuildQBuilderSql(const TQBQuery &query)
{
    // joinLines() and the FROM line take the first object, so the list must not be empty.
    if (query.objects.isEmpty())
        throw EDocError(QStringLiteral("Построитель запросов: в запросе нет ни одной таблицы"));
    // Silences the row counts of the creating and filling statements, so that the client does not
    // meet them ahead of the final SELECT's result.
    QStringList lines{QStringLiteral("SET NOCOUNT ON")};
    lines << createTables(query) << fillTables(query);
    QSet<int> reached;
    // Fills `reached`, which checkReached() reads, so the two calls cannot change places.
    const QStringList joins = joinLines(query, reached);
    checkReached(query, reached);
    lines << QStringLiteral("SET NOCOUNT OFF") << QString() << QStringLiteral("SELECT\t") + selectList(query)
          << QStringLiteral("FROM\t") + tableRef(query.objects.first().tableName) << block(joins)
          << block(conditionLines(query)) << sortClause(query);
    return lines;
}
