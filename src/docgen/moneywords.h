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

// Which of the three Russian forms a count takes, by its last two digits:
// 1 for one (21, 101: "строку"), 2 for two to four ("строки"), 5 for five
// and more, zero and the teens ("строк").
int RussianPluralForm(qint64 count);
