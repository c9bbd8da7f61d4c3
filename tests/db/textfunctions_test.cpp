/*
 * Checks the splitting of text into tokens and the trimming, grouping and formatting of number
 * texts, mostly through tables of cases. Each table has a row struct, a PrintTo overload that
 * describes a row in failure messages, and a parameterized fixture whose single test body runs
 * once for each row. A new case therefore needs only a new row. Results are compared as exact
 * text, so separators, signs and trailing zeros all count. Infinity and NaN are the exception and
 * have a plain test at the end.
 */
#include "db/textfunctions.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

// ---- tokens ---------------------------------------------------------------

struct TokenCase
{
    const char *text;
    char separator;
    int count;
    QStringList pieces; // pieces 0..count-1; every further index must be empty
};

// GoogleTest finds PrintTo through the namespace of its argument, so it must stay in the same
// namespace as the struct. Without it a failing row would be shown as raw bytes.
void PrintTo(const TokenCase &c, std::ostream *os) { *os << '"' << c.text << "\" at '" << c.separator << '\''; }

class Tokens : public testing::TestWithParam<TokenCase>
{
};

TEST_P(Tokens, CountAndEveryPiece)
{
    const TokenCase &c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    const QChar sep = QLatin1Char(c.separator);
    EXPECT_EQ(TokenCount(text, sep), c.count);
    for (int i = 0; i < c.pieces.size(); ++i)
        EXPECT_EQ(ExtractToken(text, sep, i), c.pieces.at(i)) << "index " << i;
    // Tries three indexes past the last piece. For the empty text, which has no pieces, these are
    // 0, 1 and 2.
    for (int i = int(c.pieces.size()); i < int(c.pieces.size()) + 3; ++i)
        EXPECT_TRUE(ExtractToken(text, sep, i).isEmpty()) << "index " << i;
    EXPECT_TRUE(ExtractToken(text, sep, -1).isEmpty());
}

// The count is the number of separators plus one, so "a;b;" has three pieces with an empty last
// one, and ";" has two empty ones. Empty text is the exception, with 0 and not 1.
INSTANTIATE_TEST_SUITE_P(TextFunctions, Tokens,
    testing::Values(TokenCase{"", ';', 0, {}},
                    TokenCase{"a", ';', 1, {"a"}},
                    TokenCase{"DSN=B2;UID=u", ';', 2, {"DSN=B2", "UID=u"}},
                    TokenCase{"DSN=B2", '=', 2, {"DSN", "B2"}},
                    TokenCase{"a;;b", ';', 3, {"a", "", "b"}},
                    TokenCase{";", ';', 2, {"", ""}},
                    TokenCase{"a;b;", ';', 3, {"a", "b", ""}},
                    TokenCase{"Изделие;Деталь", ';', 2, {"Изделие", "Деталь"}}));

// ---- number texts changed in place -----------------------------------------

using InPlace = void (*)(QString &);

// One row for any of the three functions that change their argument; the name serves only the
// failure message.
struct InPlaceCase
{
    const char *name;
    InPlace function;
    const char *input;
    const char *expected;
};

void PrintTo(const InPlaceCase &c, std::ostream *os) { *os << c.name << "(\"" << c.input << "\")"; }

class NumberTextInPlace : public testing::TestWithParam<InPlaceCase>
{
};

TEST_P(NumberTextInPlace, Result)
{
    const InPlaceCase &c = GetParam();
    // A local copy, because the function under test overwrites its argument.
    QString s = QString::fromLatin1(c.input);
    c.function(s);
    EXPECT_EQ(s, QString::fromLatin1(c.expected));
}

// Typed as InPlace, so a change of the parameter or return type of any of the three functions
// stops the build here.
constexpr InPlace kTrim = TrimNumberText;
constexpr InPlace kStrip = StripGroupSeparators;
constexpr InPlace kInsert = InsertGroupSeparators;

// Trim drops leading zeros, and trailing zeros only behind a point: "0012.3400" becomes "12.34",
// while "10.000" loses the point as well. Strip gives "0" when only separators were there, but
// leaves empty text empty. Insert counts threes leftwards from the point and does not count the
// sign, so "-123456" becomes "-123,456" with no comma after the minus.
INSTANTIATE_TEST_SUITE_P(TextFunctions, NumberTextInPlace,
    testing::Values(InPlaceCase{"Trim", kTrim, "", ""},
                    InPlaceCase{"Trim", kTrim, "0", "0"},
                    InPlaceCase{"Trim", kTrim, "000", "0"},
                    InPlaceCase{"Trim", kTrim, "00120", "120"},      // no point: trailing zeros stay
                    InPlaceCase{"Trim", kTrim, "0012.3400", "12.34"},
                    InPlaceCase{"Trim", kTrim, "0.50", "0.5"},
                    InPlaceCase{"Trim", kTrim, ".5", "0.5"},
                    InPlaceCase{"Trim", kTrim, "10.000", "10"},
                    InPlaceCase{"Trim", kTrim, "0.000", "0"},
                    InPlaceCase{"Trim", kTrim, ".", "0"},
                    InPlaceCase{"Trim", kTrim, "-1.50", "-1.5"},
                    InPlaceCase{"Strip", kStrip, "1,234,567.5", "1234567.5"},
                    InPlaceCase{"Strip", kStrip, ",", "0"},
                    InPlaceCase{"Strip", kStrip, ",,", "0"},
                    InPlaceCase{"Strip", kStrip, "1,", "1"},
                    InPlaceCase{"Strip", kStrip, "", ""},
                    InPlaceCase{"Insert", kInsert, "1234567.5", "1,234,567.5"},
                    InPlaceCase{"Insert", kInsert, "1234", "1,234"},
                    InPlaceCase{"Insert", kInsert, "123", "123"},
                    InPlaceCase{"Insert", kInsert, "123456", "123,456"},
                    InPlaceCase{"Insert", kInsert, "-123.00", "-123.00"},
                    InPlaceCase{"Insert", kInsert, "-1234.00", "-1,234.00"},
                    InPlaceCase{"Insert", kInsert, "-123456", "-123,456"},
                    InPlaceCase{"Insert", kInsert, "1234567890.12345", "1,234,567,890.12345"},
                    InPlaceCase{"Insert", kInsert, "", ""}));

// ---- FormatNumberText -------------------------------------------------------

struct FormatCase
{
    const char *input;
    int decimals;
    const char *expected;
};

void PrintTo(const FormatCase &c, std::ostream *os) { *os << '"' << c.input << "\" with " << c.decimals; }

class FormatNumber : public testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatNumber, Result)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(FormatNumberText(QString::fromLatin1(c.input), c.decimals), QString::fromLatin1(c.expected));
}

// The input may already hold group commas or leading zeros, and empty text reads as zero. Missing
// decimals are padded, so "1234.5" with 2 ends in ".50". A negative number of decimals works like
// 0.
INSTANTIATE_TEST_SUITE_P(TextFunctions, FormatNumber,
    testing::Values(FormatCase{"1234.5000", 2, "1,234.50"},
                    FormatCase{"1234", 2, "1,234.00"},
                    FormatCase{"1.239", 2, "1.23"},          // cut, not rounded
                    FormatCase{"", 2, "0.00"},
                    FormatCase{"0.50", 2, "0.50"},
                    FormatCase{"-1234.5", 2, "-1,234.50"},
                    FormatCase{"1,234.5", 2, "1,234.50"},
                    FormatCase{"-123.456", 2, "-123.45"},
                    FormatCase{"12.9", 0, "12"},             // the point goes with the decimals
                    FormatCase{"1234567", 0, "1,234,567"},
                    FormatCase{"0", 3, "0.000"},
                    FormatCase{"007.10", 1, "7.1"},
                    FormatCase{"5", -1, "5"}));

// ---- FormatFloatGrouped ------------------------------------------------------

struct FloatCase
{
    // The group and decimal marks are strings, not single characters: a mark may be empty or lie
    // outside ASCII, which is why the test reads them as UTF-8.
    int decimals;
    const char *group;
    const char *decimalText;
    double x;
    const char *expected;
};

void PrintTo(const FloatCase &c, std::ostream *os) { *os << c.x << " with " << c.decimals; }

class FormatFloat : public testing::TestWithParam<FloatCase>
{
};

TEST_P(FormatFloat, Result)
{
    const FloatCase &c = GetParam();
    EXPECT_EQ(FormatFloatGrouped(c.decimals, QString::fromUtf8(c.group), QString::fromUtf8(c.decimalText), c.x),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(TextFunctions, FormatFloat,
    testing::Values(FloatCase{0, " ", ",", 1234567, "1 234 567,"},
                    FloatCase{2, ",", ".", 1234567.891, "1,234,567.89"},
                    FloatCase{2, ",", ".", -1234.5, "-1,234.50"},
                    FloatCase{0, "'", ".", -1234, "-1'234."},
                    FloatCase{0, " ", ",", -123, "-123,"},
                    FloatCase{1, " ", ",", 999.96, "1 000,0"},
                    FloatCase{2, " ", ",", 0.5, "0,50"},
                    FloatCase{2, "", ".", 1234.5, "1234.50"},
                    FloatCase{3, "\u00a0", ",", 12345.6789, "12\u00a0345,679"},
                    FloatCase{1, " ", ",", -0.04, "0,0"}, // no "-0"
                    FloatCase{-2, " ", ",", 12.7, "13,"}));

// Only some non-empty text is required for these values; its wording is left open. The
// parameterized suite is reported under the TextFunctions prefix, so this plain test can share its
// name.
TEST(FormatFloat, NonFiniteValuesDoNotCrash)
{
    EXPECT_FALSE(FormatFloatGrouped(2, " ", ",", std::numeric_limits<double>::infinity()).isEmpty());
    EXPECT_FALSE(FormatFloatGrouped(2, " ", ",", std::numeric_limits<double>::quiet_NaN()).isEmpty());
}

} // namespace
