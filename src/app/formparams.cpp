/*
 * Builds and reads "name=value" texts; only the first "=" separates, so a value may contain
 * further ones.
 */
#include "formparams.h"

TFormParam NamedParam(const QString &name, const QString &value)
{
    return {name + u'=' + value, 0};
}

TFormParam NamedParam(const QString &name, int value)
{
    return NamedParam(name, QString::number(value));
}

bool IsNamedParam(const TFormParam &param, const QString &name)
{
    // A text without "=", such as the table name of a path entry, gives -1 and matches no name.
    const qsizetype at = param.first.indexOf(u'=');
    return at >= 0 && QStringView(param.first).left(at).compare(name, Qt::CaseInsensitive) == 0;
}

std::optional<QString> ParamValue(const TFormParams &params, const QString &name)
{
    for (const TFormParam &param : params)
        if (IsNamedParam(param, name))
            return param.first.mid(param.first.indexOf(u'=') + 1);
    return std::nullopt;
}
