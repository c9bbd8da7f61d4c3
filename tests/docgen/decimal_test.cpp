/*
 * Checks decimal arithmetic carried out on digit texts, the money form of amounts, and amounts
 * written out in words. Numbers travel as text throughout: typed or money text is turned into
 * plain text with a point, compared, added or rounded digit by digit, and then put out as money
 * text or words. This keeps sums exact where a double would not be. Most tests loop over a local
 * table and stream the input into the message, so a failure names its row.
 */
#include "docgen/decimal.h"
#include "docgen/moneywords.h"

#include "qtprint.h"

#include <gtest/gtest.h>

namespace {

// The literals hold Cyrillic text, so they are decoded as UTF-8.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

TEST(Decimal, TextRoundTripsAndKeepsFractionZeros)
{
    // The columns ints and fracs count stored digits, not the digits shown: "007.10" keeps three
    // integer digits although its text is "7.10". Zero has sign 0, so "-0" loses its minus, and
    // even empty text has one integer digit.
    const struct { const char *in; const char *out; int ints; int fracs; int sign; } cases[] = {
        {"", "0", 1, 0, 0},
        {"0", "0", 1, 0, 0},
        {"-0", "0", 1, 0, 0},
        {"12.50", "12.50", 2, 2, 1},
        {"+7", "7", 1, 0, 1},
        {"-0.05", "-0.05", 1, 2, -1},
        {".5", "0.5", 1, 1, 1},
        {"007.10", "7.10", 3, 2, 1},
        {"1a2", "102", 3, 0, 1}, // not a digit: reads as 0
        {"1234567890123456789012345.000000000000000000001", "1234567890123456789012345.000000000000000000001", 25, 21, 1},
    };
    for (const auto &c : cases) {
        const TDecimal d{S(c.in)};
        EXPECT_EQ(d.text(), S(c.out)) << c.in;
        EXPECT_EQ(d.intDigits(), c.ints) << c.in;
        EXPECT_EQ(d.fracDigits(), c.fracs) << c.in;
        EXPECT_EQ(d.sign(), c.sign) << c.in;
    }
}

TEST(Decimal, ResizingAndRounding)
{
    // Widening the integer part adds leading zeros that text() does not show, so only intDigits()
    // tells the difference.
    TDecimal d(u"12.345");
    d.setIntDigits(5);
    EXPECT_EQ(d.intDigits(), 5);
    EXPECT_EQ(d.text(), u"12.345");
    d.setIntDigits(2);
    // The value 12 needs two integer digits. Only leading zeros may be given up, so a smaller size
    // raises an error instead of cutting the number.
    EXPECT_THROW(d.setIntDigits(1), EDecimalConvertError);
    EXPECT_EQ(d.text(), u"12.345") << "a failed resize changes nothing";
    // Shortening the fraction rounds it, 12.345 to 12.35, and lengthening pads it with zeros. The
    // digit lost before does not come back.
    d.setFracDigits(2);
    EXPECT_EQ(d.text(), u"12.35");
    d.setFracDigits(4);
    EXPECT_EQ(d.text(), u"12.3500");
    EXPECT_THROW(d.setIntDigits(0), EDecimalConvertError) << "0 counts as 1, which cannot hold 12";
    TDecimal small(u"0.5");
    small.setIntDigits(0);
    EXPECT_EQ(small.intDigits(), 1);

    // truncate clears the digits behind the given place but keeps the length of the fraction,
    // hence "-2.700". Removing those zeros is the work of trim.
    TDecimal t(u"-2.789");
    t.truncate(1);
    EXPECT_EQ(t.text(), u"-2.700");
    t.trim();
    EXPECT_EQ(t.text(), u"-2.7");

    // round also keeps the length of the fraction, so 2.999 to two places is "3.000". Asking for
    // more places than there are changes nothing. A negative value that rounds to zero loses its
    // sign.
    const struct { const char *in; int n; const char *out; } rounds[] = {
        {"2.999", 2, "3.000"},
        {"-2.345", 2, "-2.350"}, // half away from zero on the magnitude
        {"2.344", 2, "2.340"},
        {"9.995", 2, "10.000"}, // the carry adds an integer digit
        {"-0.004", 2, "0.000"},
        {"1.5", 3, "1.5"},
    };
    for (const auto &r : rounds) {
        TDecimal x{S(r.in)};
        x.round(r.n);
        EXPECT_EQ(x.text(), S(r.out)) << r.in;
    }
}

TEST(Decimal, RoundingOverflowAtLargestSizeRaises)
{
    // Every integer place is taken by a 9, so rounding .99 to one place carries through all of
    // them and needs one digit more than MaxDigits. The error must leave the number as it was,
    // which is checked after the catch.
    TDecimal d(QString(TDecimal::MaxDigits, u'9') + QStringLiteral(".99"));
    try {
        d.round(1);
        FAIL() << "no error";
    } catch (const EDecimalConvertError &e) {
        EXPECT_EQ(e.message(), S("Переполнение при округлении (точность : 1)"));
    }
    EXPECT_EQ(d.text(), QString(TDecimal::MaxDigits, u'9') + QStringLiteral(".99"));
    try {
        // 300 integer digits are more than a TDecimal can hold, so the constructor itself raises.
        TDecimal wide(QString(300, u'1'));
        FAIL() << "no error";
    } catch (const EDecimalConvertError &e) {
        EXPECT_EQ(e.message(), u"Integer part resize overflow");
    }
}

TEST(Decimal, CompareAndAdd)
{
    // Sums normally come out without trailing zeros: "1.50" and "1.5" give "3". A zero as the
    // first operand returns the second text unchanged, so the text of a sum can depend on the
    // order: "12.50" one way and "12.5" the other.
    const struct { const char *a; const char *b; int cmp; const char *sum; } cases[] = {
        {"1.50", "1.5", 0, "3"},
        {"5.5", "-7.25", 1, "-1.75"},
        {"-7.25", "5.5", -1, "-1.75"},
        {"-1", "-2", 1, "-3"},
        {"0", "12.50", -1, "12.50"}, // zero first: the second's text
        {"12.50", "0", 1, "12.5"},
        {"3.25", "-3.25", 1, "0"},
        {"999.99", "0.01", 1, "1000"},
        {"-0.1", "0", -1, "-0.1"},
        {"100", "99.999", 1, "199.999"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(decimalCompare(S(c.a), S(c.b)), c.cmp) << c.a << " " << c.b;
        // The swapped comparison must give the opposite sign, which covers both orders of each
        // row.
        EXPECT_EQ(decimalCompare(S(c.b), S(c.a)), -c.cmp) << c.b << " " << c.a;
        EXPECT_EQ(decimalAdd(S(c.a), S(c.b)), S(c.sum)) << c.a << " + " << c.b;
    }
}

TEST(Decimal, Normalize)
{
    // On success the text is rewritten in place with a point as the decimal character and without
    // the skipped characters or a plus sign. A missing integer part becomes 0, as in "=75" to
    // "0.75". Leading zeros may remain, as in "012.5". On failure the text stays exactly as it
    // came, spaces included.
    const struct { const char *in; QChar skip; QChar dec; bool ok; const char *out; } cases[] = {
        {"1.234.567=89", u'.', u'=', true, "1234567.89"},
        {" +0012,5 ", u' ', u',', true, "012.5"},
        {"-000=5", u'.', u'=', true, "-0.5"},
        {"=75", u'.', u'=', true, "0.75"},
        {"-=75", u'.', u'=', true, "-0.75"},
        {"1 234,5", u' ', u',', true, "1234.5"},
        {"1,2,3", u' ', u',', false, "1,2,3"},
        {"12a", u' ', u'.', false, "12a"},
        {"", u' ', u'.', false, ""},
        {"1-2", u' ', u'.', false, "1-2"},
        {"5", QChar(), QChar(), true, "5"},
        // Texts without digits: a sign, a decimal character; nothing left is invalid.
        {"-", u' ', u'.', true, "-"},
        {"=", u'.', u'=', true, "0."},
        {"-=", u'.', u'=', true, "-0."},
        {"+", u' ', u'.', false, "+"},
        {" . ", u'.', u'=', false, " . "},
    };
    for (const auto &c : cases) {
        QString t = S(c.in);
        EXPECT_EQ(normalizeDecimal(t, c.skip, c.dec), c.ok) << c.in;
        EXPECT_EQ(t, S(c.out)) << c.in;
    }
}

TEST(Decimal, MoneyForm)
{
    // The money form groups thousands with '.', marks the decimals with '=' and rounds to two
    // places, half away from zero: -1234.005 becomes "-1.234=01". An amount that rounds to nothing
    // has no minus.
    const struct { const char *plain; const char *money; } cases[] = {
        {"1234567.891", "1.234.567=89"},
        {"1234.5", "1.234=50"},
        {"0", "0=00"},
        {"-1234.005", "-1.234=01"},
        {"999", "999=00"},
        {"-0.001", "0=00"},
        {"100000", "100.000=00"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(toMoneyText(S(c.plain)), S(c.money)) << c.plain;
        QString plain;
        ASSERT_TRUE(fromMoneyText(S(c.money), plain)) << c.money;
        // The expected value is the money text turned back by hand. The group points must be
        // removed before '=' becomes a point, or the decimal point would be removed with them. The
        // two are compared as numbers, so trailing zeros do not matter.
        EXPECT_EQ(decimalCompare(plain, toMoneyText(S(c.plain)).remove(u'.').replace(u'=', u'.')), 0);
    }
    // With no decimals the decimal character is left out and the half rounds up to 1 234 568; with
    // three, zeros are added.
    EXPECT_EQ(formatMoney(u"1234567.5", 0, u' ', u','), u"1 234 568");
    EXPECT_EQ(formatMoney(u"1234567.5", 3, u' ', u','), u"1 234 567,500");
}

// Money texts summed as the generator sums a column: exact, where binary
// floating point drifts.
TEST(Decimal, ManyMoneyTextsSumExactly)
{
    // Half of the 100000 amounts are 1000.01 and half are 0.10, which makes 50000500 + 5000 =
    // 50005500.
    QString total = QStringLiteral("0");
    double drift = 0;
    for (int i = 0; i < 100000; ++i) {
        const QString money = (i % 2) ? QStringLiteral("0=10") : QStringLiteral("1.000=01");
        QString plain;
        ASSERT_TRUE(fromMoneyText(money, plain));
        total = decimalAdd(total, plain);
        // Neither 0.10 nor 1000.01 has an exact binary form, so the small errors pile up in the
        // double sum.
        drift += plain.toDouble();
    }
    EXPECT_EQ(toMoneyText(total), u"50.005.500=00");
    EXPECT_NE(drift, 50005500.0) << "the double sum drifts; the decimal one must not";

    // 1000 times 50005.5 is again 50005500, so taking it away step by step must end at exactly
    // "0", with no sign and no leftover fraction.
    QString back = total;
    for (int i = 0; i < 1000; ++i)
        back = decimalAdd(back, u"-50005.5");
    EXPECT_EQ(back, u"0");
}

TEST(MoneyWords, Roubles)
{
    // The noun follows the last digits: 1 takes "рубль", 2 to 4 "рубля" and the rest "рублей",
    // while 11 to 14 also take "рублей", as 111 shows. Thousands are feminine ("Одна тысяча", "Две
    // тысячи"), and groups of zeros are left out, as in 1000000. The amount is rounded to two
    // places first, so 2.999 reads as three roubles and -0.001 as zero without "Минус".
    const struct { const char *amount; const char *words; } cases[] = {
        {"0", "Ноль рублей 00 копеек"},
        {"1", "Один рубль 00 копеек"},
        {"2", "Два рубля 00 копеек"},
        {"5", "Пять рублей 00 копеек"},
        {"10", "Десять рублей 00 копеек"},
        {"11", "Одиннадцать рублей 00 копеек"},
        {"12", "Двенадцать рублей 00 копеек"},
        {"13", "Тринадцать рублей 00 копеек"},
        {"14", "Четырнадцать рублей 00 копеек"},
        {"15", "Пятнадцать рублей 00 копеек"},
        {"16", "Шестнадцать рублей 00 копеек"},
        {"17", "Семнадцать рублей 00 копеек"},
        {"18", "Восемнадцать рублей 00 копеек"},
        {"19", "Девятнадцать рублей 00 копеек"},
        {"21", "Двадцать один рубль 00 копеек"},
        {"22", "Двадцать два рубля 00 копеек"},
        {"40", "Сорок рублей 00 копеек"},
        {"101", "Сто один рубль 00 копеек"},
        {"111", "Сто одиннадцать рублей 00 копеек"},
        {"123.45", "Сто двадцать три рубля 45 копеек"},
        {"999", "Девятьсот девяносто девять рублей 00 копеек"},
        {"1000", "Одна тысяча рублей 00 копеек"},
        {"2000", "Две тысячи рублей 00 копеек"},
        {"5000", "Пять тысяч рублей 00 копеек"},
        {"11000", "Одиннадцать тысяч рублей 00 копеек"},
        {"21001", "Двадцать одна тысяча один рубль 00 копеек"},
        {"1000000", "Один миллион рублей 00 копеек"},
        {"2000000", "Два миллиона рублей 00 копеек"},
        {"1002300", "Один миллион две тысячи триста рублей 00 копеек"},
        {"1000000000", "Один миллиард рублей 00 копеек"},
        {"5000000000", "Пять миллиардов рублей 00 копеек"},
        {"1000000000000", "Один триллион рублей 00 копеек"},
        {"999999999999999.99", "Девятьсот девяносто девять триллионов девятьсот девяносто девять миллиардов "
                               "девятьсот девяносто девять миллионов девятьсот девяносто девять тысяч "
                               "девятьсот девяносто девять рублей 99 копеек"},
        {"0.05", "Ноль рублей 05 копеек"},
        {"0.01", "Ноль рублей 01 копейка"},
        {"0.02", "Ноль рублей 02 копейки"},
        {"0.11", "Ноль рублей 11 копеек"},
        {"0.21", "Ноль рублей 21 копейка"},
        {"3.5", "Три рубля 50 копеек"},
        {"2.999", "Три рубля 00 копеек"},
        {"-5", "Минус пять рублей 00 копеек"},
        {"-0.001", "Ноль рублей 00 копеек"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(amountInWords(S(c.amount), ctRUB, true), S(c.words)) << c.amount;
}

TEST(MoneyWords, OtherCurrenciesAndNoMinorUnits)
{
    // The gender of the numeral comes from the currency: "Один доллар" but "Одна немецкая марка".
    // The minor unit is written in digits and declined by its own number.
    EXPECT_EQ(amountInWords(u"1.01", ctUSD, true), S("Один доллар США 01 цент"));
    EXPECT_EQ(amountInWords(u"3.02", ctUSD, true), S("Три доллара США 02 цента"));
    EXPECT_EQ(amountInWords(u"2", ctDM, true), S("Две немецкие марки 00 пфенигов"));
    EXPECT_EQ(amountInWords(u"1.01", ctDM, true), S("Одна немецкая марка 01 пфениг"));
    EXPECT_EQ(amountInWords(u"25", ctDM, true), S("Двадцать пять немецких марок 00 пфенигов"));
    // Without minor units the 45 kopecks are simply left out.
    EXPECT_EQ(amountInWords(u"123.45", ctRUB, false), S("Сто двадцать три рубля"));
    // This amount has 16 integer digits, one more than the largest amount in the table above,
    // whose words end at trillions.
    EXPECT_THROW(amountInWords(u"1000000000000000", ctRUB, true), EDecimalConvertError);
}

} // namespace
