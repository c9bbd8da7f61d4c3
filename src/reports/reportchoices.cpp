/*
 * Builds and runs the statement that fills a choice list. ReadChoiceRows decides from the filter
 * being empty or not both the statement's form and its values, so the two markers and the two
 * bound patterns come together or not at all.
 */
#include "reportchoices.h"

#include "model/fieldvalue.h"

#include "db/odbcstatement.h"

QString ChoiceListSql(TItemKind kind, bool filtered)
{
    const bool markingFirst = kind == TItemKind::Standartes || kind == TItemKind::Materiales;
    QString sql = QStringLiteral("SELECT ")
                  + (markingFirst ? QStringLiteral("named + ' ' + cipher") : QStringLiteral("cipher + ' ' + named"))
                  + QStringLiteral(", id FROM ") + Schema::TableName(kind);
    if (filtered)
        sql += QStringLiteral(" WHERE cipher LIKE ? OR named LIKE ?");
    return sql + QStringLiteral(" ORDER BY 1");
}

QVariantList ChoiceListValues(const QString &filter)
{
    // One pattern for each marker, cipher first and then name: the filter "ab" gives "%ab%" twice.
    const QString pattern = u'%' + filter + u'%';
    return {pattern, pattern};
}

QList<TChoiceRow> ReadChoiceRows(TODBCConnection &connection, TItemKind kind, const QString &filter)
{
    TODBCStatement statement;
    statement.OpenQuery(ChoiceListSql(kind, !filter.isEmpty()), &connection,
                        filter.isEmpty() ? QVariantList() : ChoiceListValues(filter));
    QList<TChoiceRow> rows;
    // Fields are taken by position: 0 is the composed text, 1 the id.
    while (statement.FetchRow())
        rows.append({FieldText(*statement.Fields(0)), FieldInteger(*statement.Fields(1))});
    return rows;
}
