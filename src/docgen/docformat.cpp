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
    while (b < e && s[b].unicode() <= u' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= u' ')
        --e;
    return s.mid(b, e - b);
}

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
    if (at(pos) != keyword) {
        if (!missing.isEmpty())
            throw EDocError(missing);
        corrupt();
    }
    ++pos;
}

void TLineReader::require(qint64 count) const
{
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
    if (b != e && *b == '+')
        ++b;
    const auto r = std::from_chars(b, e, v);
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
    if (!parseNumber(s, v) || !std::isfinite(v))
        throw EDocError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return v;
}

TFontSpec TLineReader::takeFont()
{
    require(9);
    TFontSpec f;
    ++pos; // "@#^font:", not checked
    f.name = take();
    f.size = takeInt();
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
    while (at(pos) != kEndStr)
        parts << take();
    ++pos;
    return trimText(parts.join(QStringLiteral("\r\n")));
}

TAnchor TLineReader::takeAnchor()
{
    const QString s = take();
    const qsizetype slash = s.indexOf(u'/');
    if (slash < 0)
        throw EDocError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return TAnchor{toInt(s.left(slash)), toInt(s.mid(slash + 1))};
}

void TLineWriter::fraction(double v)
{
    std::array<char, 64> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed);
    add(QString::fromLatin1(buf.data(), r.ptr - buf.data()));
}

void TLineWriter::font(const TFontSpec &f)
{
    add(kFont);
    add(f.name);
    integer(f.size);
    integer(f.color);
    boolean(f.bold);
    boolean(f.italic);
    boolean(f.underline);
    boolean(f.strikeOut);
    add(kEndFont);
}

void TLineWriter::text(const QString &s)
{
    const QStringList parts = splitLines(s);
    if (parts.contains(kEndStr))
        throw EDocError(QStringLiteral("A text line \"%1\" cannot be stored!").arg(kEndStr));
    add(kStr);
    if (parts.isEmpty())
        add(QString());
    lines << parts;
    add(kEndStr);
}

bool readMagicFile(const QString &path, const QString &magic, const QString &kind, QStringList &lines,
                   QString &message)
{
    if (!readTextLines(path, lines)) {
        message = path + QStringLiteral(" is corrupt!");
        return false;
    }
    if (lines.isEmpty() || lines.first() != magic) {
        message = path + QStringLiteral(" is not KVO %1 File!").arg(kind);
        return false;
    }
    return true;
}

} // namespace docformat
