#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

#include <stdexcept>

// Raised by size changes and rounding of a TDecimal.
class EDecimalConvertError : public std::runtime_error
{
public:
    explicit EDecimalConvertError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// An exact decimal number held as a row of digits, so that money texts add
// and compare without binary rounding. The decimal point of its texts is
// always ".".
class TDecimal
{
public:
    static constexpr int MaxDigits = 255;

    TDecimal() = default; // 0, one integer digit, no fraction digits
    // Optional "-" or "+", integer digits, optional "." and fraction digits.
    // Characters that are not digits read as 0; an empty integer part is 0.
    explicit TDecimal(QStringView text);

    QString text() const;

    int intDigits() const { return m_int; }
    int fracDigits() const { return m_frac; }
    int sign() const { return m_sign; }
    bool isZero() const { return m_sign == 0; }
    // Digit at a power of ten: 0 is the units, -1 the tenths.
    int digitAt(int power) const;

    // 0 counts as 1; growing adds leading zeros; shrinking over a non-zero
    // digit raises "Integer part resize overflow".
    void setIntDigits(int n);
    // Growing appends zeros; shrinking rounds first.
    void setFracDigits(int n);
    // Half up on the magnitude, keeping the digit counts; digits past the
    // n-th become 0. A carry out of the top digit adds an integer digit, and
    // raises when the integer part is already at its largest.
    void round(int n);
    // Zeroes the fraction digits past the n-th without rounding.
    void truncate(int n);
    // Drops leading zero integer digits (keeping one) and trailing zero
    // fraction digits.
    void trim();

    // 1, 0 or -1: a greater than, equal to or smaller than b.
    static int compare(const TDecimal &a, const TDecimal &b);
    static TDecimal add(const TDecimal &a, const TDecimal &b);

private:
    void updateSign();
    int magnitudeCompare(const TDecimal &other) const;
    void alignTo(int intDigits, int fracDigits);

    int m_int = 1;
    int m_frac = 0;
    int m_sign = 0;
    QByteArray m_digits = QByteArray(1, '\0'); // fraction first, lowest digit first
};

// Exact comparison and sum of two decimal texts; the sum is trimmed, except
// that a zero first operand gives the second one's text.
int decimalCompare(QStringView a, QStringView b);
QString decimalAdd(QStringView a, QStringView b);

// Turns a number text into a plain decimal text: skip characters and a
// leading "+" are dropped, the decimal character becomes ".", leading zeros
// collapse. A null skip character means the system's thousands separator, a
// null decimal character ".". Returns false for an invalid text and leaves
// the text as it was; never raises.
bool normalizeDecimal(QString &text, QChar skip = QChar(), QChar decimalChar = QChar());

// The integer part with the group character every three digits, the decimal
// character and the fraction rounded or padded to n digits (no decimal
// character when n is 0).
QString formatMoney(QStringView decimalText, int n, QChar group, QChar decimalChar);

// The money form the generator's values travel in: "1.234.567=89".
QString toMoneyText(QStringView decimalText);
// Money form back to a plain decimal text; false when it is not readable.
bool fromMoneyText(QStringView money, QString &plain);
