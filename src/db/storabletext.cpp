/*
 * A scan over the UTF-16 units gives the reason for the first character that cannot be stored, and
 * the check turns a non-empty reason into an exception; empty text passes.
 */
#include "storabletext.h"

QString UnstorableTextReason(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isNull())
            return QStringLiteral("знак с кодом 0");
        // A complete pair is stepped over as two units, so a surrogate that reaches the test below
        // stands alone.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return QStringLiteral("непарная половина суррогатной пары U+")
                   + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
    }
    return QString();
}

void CheckStorableText(QStringView text, const QString &field)
{
    const QString reason = UnstorableTextReason(text);
    if (reason.isEmpty())
        return;
    if (field.isEmpty())
        throw ETextRefused(QStringLiteral("Текст нельзя передать базе данных: в нём %1.").arg(reason));
    // The two-argument arg() fills both places in one pass, so a "%2" inside the field name is not
    // taken for a placeholder.
    throw ETextRefused(
        QStringLiteral("Текст поля %1 нельзя записать в базу данных: в нём %2. Изменения не записаны.").arg(field, reason));
}
