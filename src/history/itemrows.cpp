/*
 * Brings item columns to one form, lower-case names with text values, whether they come from
 * journal JSON or from a database row. JournalFields and ReadItemRows both build such maps, and
 * ItemFieldsLabel makes a label from either.
 */
#include "itemrows.h"

#include "model/fieldvalue.h"

#include "db/odbcconnection.h"
#include "db/odbcstatement.h"

#include <QStringList>

#include <cmath>

QString JournalValueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers are printed without a fraction or exponent, so 3.0 gives "3". Below this
        // limit a double holds integers exactly and the cast to qint64 cannot overflow.
        if (std::floor(number) == number && std::abs(number) < 9.0e15)
            return QString::number(qint64(number));
        // Fifteen digits hide binary rounding: 0.1 + 0.2 gives "0.3".
        return QString::number(number, 'g', 15);
    }
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // Null, a missing value, arrays and objects all become an empty string.
    default: return {};
    }
}

TRowFields JournalFields(const QJsonObject &object)
{
    TRowFields fields;
    for (auto it = object.begin(); it != object.end(); ++it)
        fields.insert(it.key().toLower(), JournalValueText(it.value()));
    return fields;
}

std::map<int, TRowFields> ReadItemRows(TODBCConnection &connection, TItemKind kind, const QList<int> &ids)
{
    std::map<int, TRowFields> rows;
    // Keeps the IN list bounded: 1200 ids run as queries of 500, 500 and 200. An empty list runs
    // none.
    constexpr qsizetype batch = 500;
    for (qsizetype from = 0; from < ids.size(); from += batch) {
        QStringList list;
        for (qsizetype i = from; i < std::min(ids.size(), from + batch); ++i)
            list.append(QString::number(ids.at(i)));
        TODBCStatement statement;
        statement.OpenQuery(QStringLiteral("SELECT * FROM ") + Schema::TableName(kind) + QStringLiteral(" WHERE id IN (")
                                + list.join(u',') + u')',
                            &connection);
        while (statement.FetchRow()) {
            TRowFields fields;
            int id = 0;
            for (int c = 0; c < statement.FieldCount(); ++c) {
                const TODBCField &field = *statement.Fields(c);
                const QString name = field.Name().toLower();
                const QString text = field.IsNull() ? QString() : FieldText(field);
                // The id becomes the map key and is left out of the fields. Ids without a row are
                // absent from the result.
                if (name == Schema::Col::id)
                    id = text.trimmed().toInt();
                else
                    fields.insert(name, text);
            }
            rows.emplace(id, std::move(fields));
        }
        statement.Close();
    }
    return rows;
}

QString ItemFieldsLabel(TItemKind kind, int id, const TRowFields &fields)
{
    const QString cipher = fields.value(Schema::Col::cipher.toString()).trimmed();
    const QString named = fields.value(Schema::Col::named.toString()).trimmed();
    if (cipher.isEmpty() && named.isEmpty())
        return Schema::TableName(kind) + QStringLiteral(" id ") + QString::number(id);
    return cipher.isEmpty() ? named : named.isEmpty() ? cipher : cipher + u' ' + named;
}

QString KindAndLabel(TItemKind kind, const QString &label)
{
    return Schema::RussianName(kind) + u' ' + label;
}
