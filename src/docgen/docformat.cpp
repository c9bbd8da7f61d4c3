#include "docformat_p.h"

#include "docerror.h"
#include "textfile.h"

#include <array>
#include <charconv>
#include <cmath>

namespace docformat {

QString trimText(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    // Everything up to U+0020 counts as blank, so tabs and line breaks go too, but a no-break
    // space (U+00A0) stays.
    while (b < e && s[b].unicode() <= u' ')
        ++b;
    // The test against b stops the scan in an all-blank text, which then gives an empty result.
    while (e > b && s[e - 1].unicode() <= u' ')
        --e;
    return s.mid(b, e - b);
}

QString keywordLineIn(const QString &text)
{
    // The sections are found by their first line equal to the keyword, in
    // any letter case, wherever it stands; a text ends at "@#^end_str".
    static const QString sections[] = {kVars,          kEndVars,   kStyles,     kEndStyles,
                                       kQueries,       kEndQueries, kList,      kHeaderFooters,
                                       kComponents,    kEndComponents};
    for (const QString &line : splitLines(text)) {
        // Compared exactly, unlike the section keywords, because takeText ends a text only at this
        // exact spelling.
        if (line == kEndStr)
            return line;
        for (const QString &keyword : sections)
            if (line.compare(keyword, Qt::CaseInsensitive) == 0)
                return line;
    }
    // Callers test isNull(), so "nothing found" must stay a null string.
    return QString();
}

namespace {

[[noreturn]] void refuseTextLine(const QString &line)
{
    throw EDocError(QStringLiteral("A text line \"%1\" cannot be stored!").arg(line));
}

[[noreturn]] void outOfRange(const QString &value, double lo, double hi)
{
    throw EDocError(QStringLiteral("'%1' is out of range (%2 to %3)").arg(value).arg(lo).arg(hi));
}

} // namespace

TLineReader::TLineReader(const QStringList &lines, const QString &source)
    : m_lines(lines)
    , m_source(source)
{
}

void TLineReader::corrupt() const
{
    throw EDocError(m_source + QStringLiteral(" is corrupt!"));
}

const QString &TLineReader::at(int i) const
{
    // The bounds check for all cursor reads: take() and the calls built on it fail here when the
    // lines run out.
    if (i < 0 || i >= m_lines.size())
        corrupt();
    return m_lines[i];
}

int TLineReader::find(const QString &keyword) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].compare(keyword, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TLineReader::keyword(const QString &keyword, const QString &missing)
{
    // The text and width blocks are taken by position: their opening
    // keywords are read in any letter case, like the lines of a font block.
    const Qt::CaseSensitivity cs = keyword == kStr || keyword == kWidths ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // The cursor moves on only after a match; on a mismatch pos still points at the offending
    // line.
    if (at(pos).compare(keyword, cs) != 0) {
        if (!missing.isEmpty())
            throw EDocError(missing);
        corrupt();
    }
    ++pos;
}

void TLineReader::require(qint64 count) const
{
    // The sum is done in 64 bits, so a huge count read from a file, such as 2147483647 with pos at
    // 10, fails the test and does not wrap round.
    if (count < 0 || pos + count > m_lines.size())
        corrupt();
}

namespace {

// The whole text, blanks around it aside, as a number in the C locale.
template<typename T> bool parseNumber(const QString &s, T &v)
{
    const QByteArray a = s.trimmed().toLatin1();
    const char *b = a.constData();
    const char *e = b + a.size();
    // std::from_chars takes a minus sign but no leading plus, so the plus is stepped over here.
    if (b != e && *b == '+')
        ++b;
    const auto r = std::from_chars(b, e, v);
    // The parse must end at the last character: "12a" fails, and so does "1,5" as a fraction,
    // since the decimal sign is a point. A number too large for T fails through r.ec.
    return b != e && r.ec == std::errc() && r.ptr == e;
}

} // namespace

int TLineReader::toInt(const QString &s)
{
    int v = 0;
    if (!parseNumber(s, v))
        throw EDocError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

double TLineReader::toFraction(const QString &s)
{
    double v = 0;
    // std::from_chars also accepts "inf" and "nan"; a NaN would pass the range test below, since
    // comparisons with it are false.
    if (!parseNumber(s, v) || !std::isfinite(v))
        throw EDocError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    if (std::abs(v) > kMaxLineSpacing)
        outOfRange(s, -kMaxLineSpacing, kMaxLineSpacing);
    return v;
}

void TLineReader::integer(int &v, int lo, int hi)
{
    // The line is kept before takeInt moves the cursor, so that the message can quote it. v is
    // already overwritten when the range test throws.
    const QString &line = at(pos);
    v = takeInt();
    if (v < lo || v > hi)
        outOfRange(line, lo, hi);
}

TFontSpec TLineReader::takeFont()
{
    require(9);
    TFontSpec f;
    ++pos; // "@#^font:", not checked
    f.name = takeLine();
    integer(f.size, 0, kMaxFontSize);
    f.color = takeInt();
    f.bold = takeBool();
    f.italic = takeBool();
    f.underline = takeBool();
    f.strikeOut = takeBool();
    ++pos; // "@#^end_font", not checked
    return f;
}

QString TLineReader::takeText()
{
    keyword(kStr);
    QStringList parts;
    // A text without its end mark runs to the end of the lines, where at() reports a corrupt file.
    while (at(pos) != kEndStr)
        parts << take();
    ++pos;
    // What the writer could not store again is refused here already.
    const QString text = trimText(parts.join(QStringLiteral("\r\n")));
    // Trimming can uncover a keyword: a first line "  @#^end_str" does not end the loop above, but
    // is the end mark once its blanks are gone.
    if (const QString line = keywordLineIn(text); !line.isNull())
        refuseTextLine(line);
    return text;
}

QString TLineReader::takeLine()
{
    const QString &s = take();
    if (!keywordLineIn(s).isNull())
        refuseTextLine(s);
    return s;
}

TAnchor TLineReader::takeAnchor()
{
    const QString s = take();
    // Split at the first slash: "3/-20" gives Number 3 and Offset -20, while "3/4/5" fails because
    // "4/5" is no integer.
    const qsizetype slash = s.indexOf(u'/');
    if (slash < 0)
        throw EDocError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    const TAnchor a{toInt(s.left(slash)), toInt(s.mid(slash + 1))};
    if (a.Number < 0 || a.Offset < -kMaxGrid || a.Offset > kMaxGrid)
        outOfRange(s, -kMaxGrid, kMaxGrid);
    return a;
}

void TLineWriter::integer(int v, int lo, int hi)
{
    if (v < lo || v > hi)
        outOfRange(QString::number(v), lo, hi);
    integer(v);
}

void TLineWriter::fraction(double v)
{
    if (!std::isfinite(v) || std::abs(v) > kMaxLineSpacing)
        outOfRange(QString::number(v), -kMaxLineSpacing, kMaxLineSpacing);
    // The shortest fixed form of the smallest double has some 330 digits.
    std::array<char, 512> buf{};
    // Without a precision, to_chars gives the shortest digits that read back as the same double,
    // such as "0.1", and a point in any locale.
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed);
    if (r.ec != std::errc())
        outOfRange(QString::number(v), -kMaxLineSpacing, kMaxLineSpacing);
    add(QString::fromLatin1(buf.data(), r.ptr - buf.data()));
}

void TLineWriter::font(const TFontSpec &f)
{
    add(kFont);
    line(f.name); // the name stands alone on its line
    integer(f.size, 0, kMaxFontSize);
    integer(f.color);
    boolean(f.bold);
    boolean(f.italic);
    boolean(f.underline);
    boolean(f.strikeOut);
    add(kEndFont);
}

void TLineWriter::text(const QString &s)
{
    // Checked as the reader will see it, blanks at both ends trimmed.
    if (const QString line = keywordLineIn(trimText(s)); !line.isNull())
        refuseTextLine(line);
    const QStringList parts = splitLines(s);
    add(kStr);
    // An empty text still gets one empty line between its marks; takeText reads that back as an
    // empty text.
    if (parts.isEmpty())
        add(QString());
    lines << parts;
    add(kEndStr);
}

void TLineWriter::line(const QString &s)
{
    if (s.contains(u'\r') || s.contains(u'\n') || !keywordLineIn(s).isNull())
        refuseTextLine(s);
    add(s);
}

bool readMagicFile(const QString &path, const QString &magic, const QString &kind, QStringList &lines,
                   QString &message)
{
    // A file that cannot be opened or read is no damaged file: " is
    // corrupt!" is for what is read and found malformed.
    if (!readTextLines(path, lines)) {
        message = path + QStringLiteral(" cannot be read!");
        return false;
    }
    if (lines.isEmpty() || lines.first() != magic) {
        message = path + QStringLiteral(" is not KVO %1 File!").arg(kind);
        return false;
    }
    return true;
}

} // namespace docformat

namespace docformat {

void TLineWriter::anchor(const TAnchor &a)
{
    if (a.Number < 0 || a.Offset < -kMaxGrid || a.Offset > kMaxGrid)
        outOfRange(QStringLiteral("%1/%2").arg(a.Number).arg(a.Offset), -kMaxGrid, kMaxGrid);
    add(QStringLiteral("%1/%2").arg(a.Number).arg(a.Offset));
}

} // namespace docformat
