// The decimal parser: any text is either refused unchanged or becomes a
// plain decimal text that reads again as itself, compares equal to itself
// and survives the money form.

#include "fuzzcheck.h"

#include "docgen/decimal.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QChar skip = QChar(char16_t(data[0] % 2 ? u' ' : u','));
    const QChar decimal = QChar(char16_t(data[1] % 2 ? u'.' : u'='));
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    QString text = input;
    if (!normalizeDecimal(text, skip, decimal)) {
        FuzzCheck(text == input, QStringLiteral("a refused text was changed"));
        return 0;
    }
    QString again = text;
    FuzzCheck(normalizeDecimal(again), QStringLiteral("a normalised text is refused: ") + text);
    FuzzCheck(again == text, QStringLiteral("normalising twice changed ") + text);
    if (text.size() > 200)
        return 0; // beyond the digits a decimal holds
    try {
        FuzzCheck(decimalCompare(text, text) == 0, QStringLiteral("a number differs from itself: ") + text);
        const QString sum = decimalAdd(text, u"0");
        FuzzCheck(decimalCompare(sum, text) == 0, QStringLiteral("adding 0 changed ") + text);
        QString plain;
        const QString money = toMoneyText(text);
        FuzzCheck(fromMoneyText(money, plain), QStringLiteral("a money text is not readable: ") + money);
    } catch (const EDecimalConvertError &) {
        // too many digits for a decimal
    }
    return 0;
}
