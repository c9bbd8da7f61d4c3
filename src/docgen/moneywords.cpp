/*
 * Spells a decimal amount in Russian words with its currency nouns. amountInWords rounds the
 * number to two decimals, cuts the integer part into groups of three digits and lets addGroupWords
 * turn each non-zero group into words followed by the group's noun. Words and nouns come from one
 * table, searched by digit place, plural form, gender and key, so that numerals agree with the
 * noun they count. RussianPluralForm picks the noun form and can also be used on its own.
 */
#include "moneywords.h"

#include "decimal.h"

#include <QStringList>

namespace {

enum Gender { Masculine, Feminine, AnyGender = -1 };
constexpr int Any = -1;

// One row of the number words: hundreds, tens and units digits, plural form
// (1, 2 or 5), gender and noun key; -1 matches anything. Looked up by the
// first row that matches.
struct MoneyWord
{
    int hundreds;
    int tens;
    int units;
    int form;
    int gender;
    const char16_t *key;
    const char16_t *word;
};

// Teens need rows of their own, with tens 1 and units 0 to 9, since they are not composed of a
// tens word and a units word. A noun's form-1 row must name a definite gender, because genderOf
// reads it to choose between один and одна.
const MoneyWord FMoneyWrite[] = {
    {Any, Any, 0, Any, AnyGender, u"", u"ноль"},
    {Any, Any, 1, Any, Masculine, u"", u"один"},
    {Any, Any, 1, Any, Feminine, u"", u"одна"},
    {Any, Any, 2, Any, Masculine, u"", u"два"},
    {Any, Any, 2, Any, Feminine, u"", u"две"},
    {Any, Any, 3, Any, AnyGender, u"", u"три"},
    {Any, Any, 4, Any, AnyGender, u"", u"четыре"},
    {Any, Any, 5, Any, AnyGender, u"", u"пять"},
    {Any, Any, 6, Any, AnyGender, u"", u"шесть"},
    {Any, Any, 7, Any, AnyGender, u"", u"семь"},
    {Any, Any, 8, Any, AnyGender, u"", u"восемь"},
    {Any, Any, 9, Any, AnyGender, u"", u"девять"},
    {Any, 1, 0, Any, AnyGender, u"", u"десять"},
    {Any, 1, 1, Any, AnyGender, u"", u"одиннадцать"},
    {Any, 1, 2, Any, AnyGender, u"", u"двенадцать"},
    {Any, 1, 3, Any, AnyGender, u"", u"тринадцать"},
    {Any, 1, 4, Any, AnyGender, u"", u"четырнадцать"},
    {Any, 1, 5, Any, AnyGender, u"", u"пятнадцать"},
    {Any, 1, 6, Any, AnyGender, u"", u"шестнадцать"},
    {Any, 1, 7, Any, AnyGender, u"", u"семнадцать"},
    {Any, 1, 8, Any, AnyGender, u"", u"восемнадцать"},
    {Any, 1, 9, Any, AnyGender, u"", u"девятнадцать"},
    {Any, 2, Any, Any, AnyGender, u"", u"двадцать"},
    {Any, 3, Any, Any, AnyGender, u"", u"тридцать"},
    {Any, 4, Any, Any, AnyGender, u"", u"сорок"},
    {Any, 5, Any, Any, AnyGender, u"", u"пятьдесят"},
    {Any, 6, Any, Any, AnyGender, u"", u"шестьдесят"},
    {Any, 7, Any, Any, AnyGender, u"", u"семьдесят"},
    {Any, 8, Any, Any, AnyGender, u"", u"восемьдесят"},
    {Any, 9, Any, Any, AnyGender, u"", u"девяносто"},
    {1, Any, Any, Any, AnyGender, u"", u"сто"},
    {2, Any, Any, Any, AnyGender, u"", u"двести"},
    {3, Any, Any, Any, AnyGender, u"", u"триста"},
    {4, Any, Any, Any, AnyGender, u"", u"четыреста"},
    {5, Any, Any, Any, AnyGender, u"", u"пятьсот"},
    {6, Any, Any, Any, AnyGender, u"", u"шестьсот"},
    {7, Any, Any, Any, AnyGender, u"", u"семьсот"},
    {8, Any, Any, Any, AnyGender, u"", u"восемьсот"},
    {9, Any, Any, Any, AnyGender, u"", u"девятьсот"},

    {Any, Any, Any, 1, Feminine, u"103XX", u"тысяча"},
    {Any, Any, Any, 2, Feminine, u"103XX", u"тысячи"},
    {Any, Any, Any, 5, AnyGender, u"103XX", u"тысяч"},
    {Any, Any, Any, 1, Masculine, u"106XX", u"миллион"},
    {Any, Any, Any, 2, Masculine, u"106XX", u"миллиона"},
    {Any, Any, Any, 5, AnyGender, u"106XX", u"миллионов"},
    {Any, Any, Any, 1, Masculine, u"109XX", u"миллиард"},
    {Any, Any, Any, 2, Masculine, u"109XX", u"миллиарда"},
    {Any, Any, Any, 5, AnyGender, u"109XX", u"миллиардов"},
    {Any, Any, Any, 1, Masculine, u"1012X", u"триллион"},
    {Any, Any, Any, 2, Masculine, u"1012X", u"триллиона"},
    {Any, Any, Any, 5, AnyGender, u"1012X", u"триллионов"},
    {Any, Any, Any, 1, Feminine, u"DM", u"немецкая марка"},
    {Any, Any, Any, 2, Feminine, u"DM", u"немецкие марки"},
    {Any, Any, Any, 5, AnyGender, u"DM", u"немецких марок"},
    {Any, Any, Any, 1, Masculine, u"USD", u"доллар США"},
    {Any, Any, Any, 2, Masculine, u"USD", u"доллара США"},
    {Any, Any, Any, 5, AnyGender, u"USD", u"долларов США"},
    {Any, Any, Any, 1, Masculine, u"RUB", u"рубль"},
    {Any, Any, Any, 2, Masculine, u"RUB", u"рубля"},
    {Any, Any, Any, 5, AnyGender, u"RUB", u"рублей"},
    {Any, Any, Any, 1, Feminine, u"KOP", u"копейка"},
    {Any, Any, Any, 2, Feminine, u"KOP", u"копейки"},
    {Any, Any, Any, 5, AnyGender, u"KOP", u"копеек"},
    {Any, Any, Any, 1, Masculine, u"CENT", u"цент"},
    {Any, Any, Any, 2, Masculine, u"CENT", u"цента"},
    {Any, Any, Any, 5, AnyGender, u"CENT", u"центов"},
    {Any, Any, Any, 1, Masculine, u"PF", u"пфениг"},
    {Any, Any, Any, 2, Masculine, u"PF", u"пфенига"},
    {Any, Any, Any, 5, AnyGender, u"PF", u"пфенигов"},
};

// Both arrays are indexed by TCurrencyType and must keep its order: ctRUB, ctUSD, ctDM.
const char16_t *const kCurrencyKeys[] = {u"RUB", u"USD", u"DM"};
const char16_t *const kMinorKeys[] = {u"KOP", u"CENT", u"PF"};

// A wildcard on either side matches, so a row without gender serves both genders, and a noun can
// be asked for without knowing its gender.
bool fits(int rowValue, int asked)
{
    return rowValue == Any || asked == Any || rowValue == asked;
}

// The word of the first row whose places match exactly (-1 for a place the
// word does not name), whose gender fits and whose key is the one asked.
QString word(int hundreds, int tens, int units, int form, int gender, QStringView key)
{
    // Digit places are compared exactly, not through fits: asking for units 5 with tens Any must
    // find пять and not пятнадцать, whose row has tens 1.
    for (const MoneyWord &row : FMoneyWrite)
        if (row.hundreds == hundreds && row.tens == tens && row.units == units && row.form == form
            && fits(row.gender, gender) && QStringView(row.key) == key)
            return QString::fromUtf16(row.word);
    return {};
}

QString hundredsWord(int h) { return word(h, Any, Any, Any, AnyGender, u""); }
QString tensWord(int t) { return word(Any, t, Any, Any, AnyGender, u""); }
QString teenWord(int u) { return word(Any, 1, u, Any, AnyGender, u""); }
QString unitsWord(int u, int gender) { return word(Any, Any, u, Any, gender, u""); }
QString noun(QStringView key, int form) { return word(Any, Any, Any, form, AnyGender, key); }

// The gender of a key is that of its form-1 noun.
int genderOf(QStringView key)
{
    // 103XX yields Feminine, so 2000 becomes две тысячи, while 106XX yields Masculine and gives
    // два миллиона.
    for (const MoneyWord &row : FMoneyWrite)
        if (QStringView(row.key) == key && row.form == 1)
            return row.gender;
    return Masculine;
}

int pluralForm(int value)
{
    return RussianPluralForm(value);
}

// Appends a group of 1 to 999 and its noun. For 215 with key 103XX, h = 2, t = 1 and u = 5 give
// двести пятнадцать, and plural form 5 gives тысяч.
void addGroupWords(QStringList &words, int g, QStringView key)
{
    const int h = g / 100;
    const int t = g / 10 % 10;
    const int u = g % 10;
    if (h > 0)
        words << hundredsWord(h);
    if (t == 1)
        words << teenWord(u);
    else if (t > 0)
        words << tensWord(t);
    // A teen word already contains its units digit, and a zero units digit is silent: 20 is just
    // двадцать.
    if (t != 1 && u > 0)
        words << unitsWord(u, genderOf(key));
    words << noun(key, pluralForm(g));
}

} // namespace

QString amountInWords(QStringView decimalText, TCurrencyType currency, bool showMinor)
{
    TDecimal d(decimalText);
    d.setIntDigits(TDecimal::MaxDigits);
    d.setFracDigits(2);
    // Position p stands for 10^p, and the five groups below cover positions 0 to 14. The check
    // comes after the rounding, so a carry into position 15 is refused too.
    for (int p = 15; p < TDecimal::MaxDigits; ++p)
        if (d.digitAt(p) != 0)
            throw EDecimalConvertError(QStringLiteral("Сумма слишком велика для записи прописью"));

    // For 12345, group(1) reads positions 5, 4 and 3 and gives 12; group(0) gives 345.
    auto group = [&d](int index) {
        const int p = index * 3;
        return d.digitAt(p + 2) * 100 + d.digitAt(p + 1) * 10 + d.digitAt(p);
    };
    const QStringView currencyKey(kCurrencyKeys[currency]);
    const QStringView minorKey(kMinorKeys[currency]);
    static const char16_t *const groupKeys[] = {u"", u"103XX", u"106XX", u"109XX", u"1012X"};

    QStringList words;
    // Zero groups are skipped together with their nouns: 1000005 gets no word for thousands.
    for (int i = 4; i >= 1; --i)
        if (group(i) > 0)
            addGroupWords(words, group(i), groupKeys[i]);
    if (group(0) > 0) {
        addGroupWords(words, group(0), currencyKey);
    } else {
        // The currency is named even when the last group is zero: 1000 gives одна тысяча рублей.
        // The word for zero is added only if no higher group has produced words, as for 0.
        if (words.isEmpty())
            words << unitsWord(0, AnyGender);
        words << noun(currencyKey, 5);
    }
    if (showMinor) {
        // Positions -1 and -2 are tenths and hundredths; padding to two digits makes 0.05 end in
        // 05 копеек.
        const int k = d.digitAt(-1) * 10 + d.digitAt(-2);
        words << QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')) << noun(minorKey, pluralForm(k));
    }
    // Prepended after all groups so that it stands first, and before the capitalization so that
    // the capital letter falls on it.
    if (d.sign() < 0)
        words.prepend(QStringLiteral("минус"));
    QString result = words.join(u' ');
    if (!result.isEmpty())
        result[0] = result[0].toUpper();
    return result;
}

int RussianPluralForm(qint64 count)
{
    // The remainder is taken before the sign changes: negating the smallest qint64 directly would
    // overflow, a value from -99 to 99 cannot.
    const qint64 magnitude = count < 0 ? -(count % 100) : count % 100;
    const qint64 t = magnitude / 10;
    const qint64 u = magnitude % 10;
    // 112 has t = 1 and takes form 5 although it ends in 2; 122 has t = 2 and u = 2 and takes form
    // 2.
    if (t == 1 || u == 0 || u >= 5)
        return 5;
    return u == 1 ? 1 : 2;
}
