/*
 * Does exact decimal arithmetic on arrays of digits and converts between plain decimal texts and
 * grouped money texts. A TDecimal holds m_int + m_frac digit values, lowest first, so index m_frac
 * is the units digit, and a zero value has sign 0. Operations that can turn digits to zero call
 * updateSign to keep that rule. Addition first brings both operands to the same size and then
 * works index by index, while comparison reads by power of ten and needs no alignment. The free
 * functions at the end build temporary TDecimal values from texts.
 */
#include "decimal.h"

#include <QLocale>

#include <algorithm>

namespace {

const char kResizeOverflow[] = "Integer part resize overflow";

int digitValue(QChar c)
{
    return (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : 0;
}

} // namespace

EDecimalConvertError::EDecimalConvertError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

// Digits are stored in reverse: "-12.5" becomes 5, 2, 1 with m_int 2, m_frac 1 and sign -1. An
// integer part that is too long raises, but a fraction that is too long is stored whole and then
// shortened by rounding.
TDecimal::TDecimal(QStringView text)
{
    qsizetype pos = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        pos = 1;
    }
    const qsizetype dot = text.indexOf(u'.', pos);
    QStringView intPart = text.mid(pos, dot < 0 ? -1 : dot - pos);
    const QStringView fracPart = dot < 0 ? QStringView() : text.mid(dot + 1);

    // Leading zeros beyond the largest size carry nothing.
    while (intPart.size() > MaxDigits && digitValue(intPart[0]) == 0)
        intPart = intPart.mid(1);
    if (intPart.size() > MaxDigits)
        throw EDecimalConvertError(QString::fromLatin1(kResizeOverflow));

    // An empty integer part, as in ".5", still gets a units digit, which stays at the 0 the array
    // is filled with.
    m_int = std::max<int>(1, int(intPart.size()));
    m_frac = int(fracPart.size());
    m_digits = QByteArray(m_int + m_frac, '\0');
    for (int i = 0; i < m_frac; ++i)
        m_digits[i] = char(digitValue(fracPart[m_frac - 1 - i]));
    for (int i = 0; i < int(intPart.size()); ++i)
        m_digits[m_frac + i] = char(digitValue(intPart[intPart.size() - 1 - i]));
    m_sign = negative ? -1 : 1;
    updateSign();
    if (m_frac > MaxDigits)
        setFracDigits(MaxDigits);
}

// Makes "-0.00" a plain zero without a minus sign, and gives a nonzero value that had sign 0 a
// positive one.
void TDecimal::updateSign()
{
    const bool zero = std::all_of(m_digits.cbegin(), m_digits.cend(), [](char d) { return d == 0; });
    if (zero)
        m_sign = 0;
    else if (m_sign == 0)
        m_sign = 1;
}

// Powers outside the stored digits read as 0, so values of different sizes can be compared and
// formatMoney can pad a fraction that trim has shortened.
int TDecimal::digitAt(int power) const
{
    const int index = m_frac + power;
    return (index >= 0 && index < m_digits.size()) ? m_digits[index] : 0;
}

QString TDecimal::text() const
{
    QString out;
    if (m_sign < 0)
        out += u'-';
    int top = m_int - 1;
    while (top > 0 && digitAt(top) == 0)
        --top;
    for (int p = top; p >= 0; --p)
        out += QChar(u'0' + digitAt(p));
    if (m_frac > 0) {
        out += u'.';
        for (int p = -1; p >= -m_frac; --p)
            out += QChar(u'0' + digitAt(p));
    }
    return out;
}

void TDecimal::setIntDigits(int n)
{
    n = std::clamp(n, 1, int(MaxDigits));
    if (n < m_int) {
        // The digits to be dropped are checked before anything changes, so a raised overflow
        // leaves the value as it was.
        for (int p = n; p < m_int; ++p)
            if (digitAt(p) != 0)
                throw EDecimalConvertError(QString::fromLatin1(kResizeOverflow));
        m_digits.truncate(m_frac + n);
    } else {
        m_digits.append(n - m_int, '\0');
    }
    m_int = n;
}

void TDecimal::setFracDigits(int n)
{
    n = std::clamp(n, 0, int(MaxDigits));
    if (n > m_frac) {
        m_digits.prepend(QByteArray(n - m_frac, '\0'));
    } else if (n < m_frac) {
        // Rounding must come first, while the dropped digits still exist. It may also add an
        // integer digit: 9.99 to one digit becomes 10.00, and the removal then leaves 10.0.
        round(n);
        m_digits.remove(0, m_frac - n);
    }
    m_frac = n;
}

// Works on a copy that is assigned at the end, so an overflow leaves the value unchanged. The
// highest dropped digit decides, and a carry runs up through the nines: 9.96 to one decimal is
// stored as 6, 9, 9, turns into 0, 0, 0 with a 1 appended, and reads 10.00.
void TDecimal::round(int n)
{
    n = std::max(n, 0);
    if (n >= m_frac)
        return;
    TDecimal r = *this;
    const int dropped = m_frac - n;
    const bool up = r.m_digits[dropped - 1] >= 5;
    std::fill(r.m_digits.begin(), r.m_digits.begin() + dropped, '\0');
    if (up) {
        int i = dropped;
        while (i < r.m_digits.size() && r.m_digits[i] == 9)
            r.m_digits[i++] = 0;
        if (i < r.m_digits.size()) {
            ++r.m_digits[i];
        } else if (r.m_int < MaxDigits) {
            r.m_digits.append(char(1));
            ++r.m_int;
        } else {
            throw EDecimalConvertError(QStringLiteral("Переполнение при округлении (точность : %1)").arg(n));
        }
    }
    r.updateSign();
    *this = r;
}

void TDecimal::truncate(int n)
{
    n = std::max(n, 0);
    if (n >= m_frac)
        return;
    std::fill(m_digits.begin(), m_digits.begin() + (m_frac - n), '\0');
    // The sign may have to go: -0.04 cut to one digit is zero.
    updateSign();
}

void TDecimal::trim()
{
    while (m_int > 1 && digitAt(m_int - 1) == 0) {
        m_digits.chop(1);
        --m_int;
    }
    while (m_frac > 0 && m_digits[0] == 0) {
        m_digits.remove(0, 1);
        --m_frac;
    }
}

// Ignores the signs and walks down from the highest power either value has; the first differing
// digit decides, so 1.5 and 1.50 are equal.
int TDecimal::magnitudeCompare(const TDecimal &other) const
{
    const int top = std::max(m_int, other.m_int) - 1;
    const int bottom = -std::max(m_frac, other.m_frac);
    for (int p = top; p >= bottom; --p) {
        const int d = digitAt(p) - other.digitAt(p);
        if (d != 0)
            return d > 0 ? 1 : -1;
    }
    return 0;
}

int TDecimal::compare(const TDecimal &a, const TDecimal &b)
{
    if (a.m_sign != b.m_sign)
        return a.m_sign > b.m_sign ? 1 : -1;
    // The signs are equal here, and the factor reverses the order of negative values: -3 has the
    // greater magnitude than -2, so 1 becomes -1.
    return a.m_sign * a.magnitudeCompare(b);
}

void TDecimal::alignTo(int intDigits, int fracDigits)
{
    setIntDigits(intDigits);
    setFracDigits(fracDigits);
}

TDecimal TDecimal::add(const TDecimal &a, const TDecimal &b)
{
    if (a.isZero())
        return b;
    TDecimal x = a;
    TDecimal y = b;
    const int ints = std::max(x.m_int, y.m_int);
    const int fracs = std::max(x.m_frac, y.m_frac);
    // From here on the same index means the same power of ten in both arrays. Both sizes can only
    // grow, so no digit is rounded or lost.
    x.alignTo(ints, fracs);
    y.alignTo(ints, fracs);

    TDecimal r = x;
    // A zero y has sign 0, which differs from the sign of x, so it is named here to take the plain
    // addition path.
    if (x.m_sign == y.m_sign || y.isZero()) {
        int carry = 0;
        for (int i = 0; i < r.m_digits.size(); ++i) {
            const int s = x.m_digits[i] + y.m_digits[i] + carry;
            r.m_digits[i] = char(s % 10);
            carry = s / 10;
        }
        if (carry) {
            if (r.m_int >= MaxDigits)
                throw EDecimalConvertError(QString::fromLatin1(kResizeOverflow));
            r.m_digits.append(char(1));
            ++r.m_int;
        }
    } else {
        // Taking the smaller magnitude from the larger leaves no borrow after the top digit, and
        // the result gets the larger one's sign: 2.5 and -4 give 4.0 - 2.5 = 1.5, made negative.
        const int m = x.magnitudeCompare(y);
        const TDecimal &big = m >= 0 ? x : y;
        const TDecimal &small = m >= 0 ? y : x;
        int borrow = 0;
        for (int i = 0; i < r.m_digits.size(); ++i) {
            int d = big.m_digits[i] - small.m_digits[i] - borrow;
            borrow = d < 0;
            r.m_digits[i] = char(d < 0 ? d + 10 : d);
        }
        r.m_sign = m == 0 ? 0 : big.m_sign;
    }
    r.updateSign();
    r.trim();
    return r;
}

int decimalCompare(QStringView a, QStringView b)
{
    return TDecimal::compare(TDecimal(a), TDecimal(b));
}

QString decimalAdd(QStringView a, QStringView b)
{
    return TDecimal::add(TDecimal(a), TDecimal(b)).text();
}

bool normalizeDecimal(QString &text, QChar skip, QChar decimalChar)
{
    if (skip.isNull()) {
        // The default makes the accepted form depend on the system's regional settings; of a
        // longer separator just the first character is used.
        const QString group = QLocale::system().groupSeparator();
        if (!group.isEmpty())
            skip = group[0];
    }
    if (decimalChar.isNull())
        decimalChar = u'.';

    const QString t = text.trimmed();
    QString out;
    bool seenPoint = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (i == 0 && c == u'-') {
            out += c;
        } else if (i == 0 && c == u'+') {
            // dropped
        } else if (!skip.isNull() && c == skip) {
            // dropped
        } else if (c == decimalChar) {
            if (seenPoint)
                return false;
            seenPoint = true;
            if (out.isEmpty() || out == u"-")
                out += u'0';
            out += u'.';
        } else if (c >= u'0' && c <= u'9') {
            // A further zero after a lone leading zero is ignored, so "000.5" becomes "0.5".
            if (c == u'0' && (out == u"0" || out == u"-0"))
                continue;
            out += c;
        } else {
            return false;
        }
    }
    // "-" and a lone decimal character are numbers without digits (0).
    if (t.isEmpty() || out.isEmpty())
        return false;
    text = out;
    return true;
}

QString formatMoney(QStringView decimalText, int n, QChar group, QChar decimalChar)
{
    TDecimal d(decimalText);
    n = std::clamp(n, 0, int(TDecimal::MaxDigits));
    // Rounding comes before the integer digits are collected because a carry can add one:
    // "999.995" with two decimals becomes 1000.00 and is written as "1.000=00" in the money form.
    d.setFracDigits(n);
    d.trim(); // integer digits only; fraction is re-padded below
    QString digits;
    for (int p = d.intDigits() - 1; p >= 0; --p)
        digits += QChar(u'0' + d.digitAt(p));
    QString out;
    if (d.sign() < 0)
        out += u'-';
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever a multiple of three digits is still to come: for 1234567
        // that is before the 2 and before the 5.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += group;
        out += digits[i];
    }
    if (n > 0) {
        out += decimalChar;
        for (int p = -1; p >= -n; --p)
            out += QChar(u'0' + d.digitAt(p));
    }
    return out;
}

QString toMoneyText(QStringView decimalText)
{
    return formatMoney(decimalText, 2, u'.', u'=');
}

// Reads "1.234=5" as "1234.5"; plain is written only on success.
bool fromMoneyText(QStringView money, QString &plain)
{
    QString t = money.toString();
    if (!normalizeDecimal(t, u'.', u'='))
        return false;
    plain = t;
    return true;
}
