/*
 * Each function builds SQL text from input that passed its check: SqlQuoted throws on a refusal,
 * while the two number functions return false and leave `literal` untouched.
 */
#include "sqlliteral.h"

#include "storabletext.h"

#include <QRegularExpression>

QString SqlQuoted(const QString &text)
{
    CheckStorableText(text);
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
    const int value = text.trimmed().toInt(&ok);
    // The parsed value is printed anew, so "007" gives 7; 2147483648 overflows int and is refused.
    if (ok)
        literal = QString::number(value);
    return ok;
}

bool SqlNumberLiteral(const QString &text, QString &literal)
{
    // Exponents, ".5" and "5." do not match. The digits stay as typed, without passing through a
    // double, so none are lost to rounding.
    static const QRegularExpression numeral(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    const QString t = text.trimmed();
    if (!numeral.match(t).hasMatch())
        return false;
    literal = t.startsWith(QLatin1Char('+')) ? t.mid(1) : t;
    return true;
}
