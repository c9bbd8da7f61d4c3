/*
 * Works out which template variables the user must supply, checks typed text against a variable's
 * type and lines the values up for the generator. needed() chooses the variables, valueError()
 * tests an answer, and parameterList() spreads the answers over all variables by position.
 */
#include "templateparams.h"

#include "docgen/docdate.h"

#include "db/sqlliteral.h"

namespace templateparams {

QList<TTemplateParam> needed(const TTemplateData &data)
{
    QList<TTemplateParam> params;
    for (int i = 0; i < data.Vars.count(); ++i) {
        const TVar &v = data.Vars[i];
        bool used = false;
        for (const TQue &q : data.Queries) {
            // A variable taken only by queries of kind 0 is not asked for.
            if (q.Kind == 0)
                continue;
            for (int k = 0; k < q.VarsIn.count() && !used; ++k)
                used = q.VarsIn[k].Source == v.Name;
        }
        bool seen = false;
        for (const TTemplateParam &p : std::as_const(params))
            seen = seen || p.Name == v.Name;
        // With variables A, B, C and queries taking C and A, the result is A at position 0 and C
        // at position 2.
        if (used && !seen)
            params.append({v.Name, v.Type, i});
    }
    return params;
}

bool readsDatabase(const TTemplateData &data)
{
    for (const TQue &q : data.Queries)
        if (q.Kind != 0)
            return true;
    return false;
}

QString valueError(const TTemplateParam &param, const QString &value)
{
    // The literal checks fill this in, but only their yes or no is used here.
    QString literal;
    switch (param.Type) {
    case vtInteger:
        return SqlIntegerLiteral(value, literal)
                   ? QString()
                   : QStringLiteral("Параметр \"%1\": нужно целое число, а введено \"%2\".").arg(param.Name, value);
    case vtNumber:
        return SqlNumberLiteral(value, literal)
                   ? QString()
                   : QStringLiteral("Параметр \"%1\": нужно число с точкой перед дробной частью, а введено \"%2\".")
                         .arg(param.Name, value);
    case vtDate:
        return ReadDocDate(value)
                   ? QString()
                   : QStringLiteral("Параметр \"%1\": нужна дата в виде дд.мм.гггг, а введено \"%2\".")
                         .arg(param.Name, value);
    default:
        // Text takes whatever is typed, an empty value included.
        return {};
    }
}

QStringList parameterList(const TTemplateData &data, const QHash<QString, QString> &values)
{
    QStringList list;
    // A variable without a value still adds an empty entry; skipping it would shift the later
    // ones. With only A and C given out of A, B, C, the middle entry is empty.
    for (int i = 0; i < data.Vars.count(); ++i)
        list << values.value(data.Vars[i].Name);
    return list;
}

QString typeHint(int type)
{
    switch (type) {
    case vtInteger:
        return QStringLiteral("целое число");
    case vtNumber:
        return QStringLiteral("число, например 12.5");
    case vtDate:
        return QStringLiteral("дата, дд.мм.гггг");
    default:
        return QStringLiteral("текст");
    }
}

} // namespace templateparams
