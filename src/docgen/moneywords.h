#pragma once

#include <QString>
#include <QStringView>

enum TCurrencyType { ctRUB, ctUSD, ctDM };

// An amount in Russian words, as payment documents write it:
// "Сто двадцать три рубля 45 копеек". The amount is rounded to two
// decimals first; with showMinor the minor units follow as two digits.
// Amounts of 10^15 and more raise EDecimalConvertError: the words name
// groups up to trillions only, and dropping digits would misstate the sum.
QString amountInWords(QStringView decimalText, TCurrencyType currency, bool showMinor);
