#include "sqlliteral.h"

QString SqlQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString SqlDateLiteral(TDateTime date)
{
    if (date == 0)
        return QStringLiteral("NULL");
    return QStringLiteral("{d '") + DateTimeToQDate(date).toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral("'}");
}

bool SqlIntegerLiteral(const QString &text, QString &literal)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (ok)
        literal = QString::number(value);
    return ok;
}
