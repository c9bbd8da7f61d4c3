#pragma once

// Line-level reading and writing of template and document files.

#include "docdata.h"

#include <QString>
#include <QStringList>

namespace docformat {

inline const QString kTemplateMagic = QStringLiteral("*** KVO Template File ***");
inline const QString kDocumentMagic = QStringLiteral("*** KVO Document File ***");
inline const QString kFont = QStringLiteral("@#^font:");
inline const QString kEndFont = QStringLiteral("@#^end_font");
inline const QString kStr = QStringLiteral("@#^str:");
inline const QString kEndStr = QStringLiteral("@#^end_str");
inline const QString kVars = QStringLiteral("@#^vars:");
inline const QString kEndVars = QStringLiteral("@#^end_vars");
inline const QString kStyles = QStringLiteral("@#^styles:");
inline const QString kEndStyles = QStringLiteral("@#^end_styles");
inline const QString kQueries = QStringLiteral("@#^iqueries:");
inline const QString kEndQueries = QStringLiteral("@#^end_iqueries");
inline const QString kQuery = QStringLiteral("@#^iquery:");
inline const QString kList = QStringLiteral("@#^list:");
inline const QString kEndList = QStringLiteral("@#^end_list");
inline const QString kHeaderFooters = QStringLiteral("@#^headerfooters:");
inline const QString kEndHeaderFooter = QStringLiteral("@#^end_headerfooter");
inline const QString kComponents = QStringLiteral("@#^components:");
inline const QString kEndComponents = QStringLiteral("@#^end_components");
inline const QString kLabel = QStringLiteral("@#^label:");
inline const QString kEndLabel = QStringLiteral("@#^end_label");
inline const QString kTable = QStringLiteral("@#^table:");
inline const QString kEndTable = QStringLiteral("@#^end_table");
inline const QString kWidths = QStringLiteral("@#^widths:");
inline const QString kEndWidths = QStringLiteral("@#^end_widths:");
inline const QString kCell = QStringLiteral("@#^cell:");
inline const QString kEndCell = QStringLiteral("@#^end_cell");

// The values a page can hold. A grid cell is at least a millimetre, so no
// paper comes near these; they keep every sum of coordinates far from
// overflowing. The reader refuses values outside, and so does the writer.
inline constexpr int kMaxGrid = 10000;       // grid columns or rows of a position, size or offset
inline constexpr int kMaxFrame = 1000;       // frame width, tenths of a millimetre
inline constexpr int kMaxFontSize = 1000;    // points
inline constexpr int kMaxMargin = 2000;      // millimetres
inline constexpr double kMaxLineSpacing = 100; // line heights

// A line of a text that a reader would take for the end of the text or for
// a section keyword; empty when every line of the text can be stored.
QString keywordLineIn(const QString &text);

// Reads values line by line; every failure raises EDocError with the
// message for the user. Running past the end of the lines is a damaged
// file: the source name followed by " is corrupt!".
//
// TLineReader and TLineWriter share the value calls (keyword, integer,
// fraction, boolean, font, text, anchor), so that one walk over the fields
// of a block serves both reading and writing.
class TLineReader
{
public:
    static constexpr bool Reading = true;

    TLineReader(const QStringList &lines, const QString &source);

    // A line that must be exactly the keyword; missing replaces the
    // " is corrupt!" message.
    void keyword(const QString &keyword, const QString &missing = QString());
    void integer(int &v) { v = takeInt(); }
    // An integer that must lie in lo..hi.
    void integer(int &v, int lo, int hi);
    // A line spacing: a fraction in -kMaxLineSpacing..kMaxLineSpacing.
    void fraction(double &v) { v = takeFraction(); }
    void boolean(bool &v) { v = takeBool(); }
    void font(TFontSpec &f) { f = takeFont(); }
    void text(QString &s) { s = takeText(); }
    void anchor(TAnchor &a) { a = takeAnchor(); }

    int pos = 0;

    int size() const { return int(m_lines.size()); }
    const QString &at(int i) const;
    const QString &take() { return at(pos++); }
    // The first line equal to the keyword, letter case ignored; -1 if none.
    int find(const QString &keyword) const;
    // Lines that must still be there after pos.
    void require(qint64 count) const;

    int takeInt() { return toInt(take()); }
    double takeFraction() { return toFraction(take()); }
    bool takeBool() { return take() == u"true"; }
    TFontSpec takeFont();
    QString takeText();
    TAnchor takeAnchor();
    // A text value on one line (a name, a column, a query); a line that a
    // reader would take for a section keyword is refused.
    QString takeLine();

    [[noreturn]] void corrupt() const;
    static int toInt(const QString &s);
    static double toFraction(const QString &s);

private:
    const QStringList &m_lines;
    QString m_source;
};

// Collects lines in the forms the reader takes.
class TLineWriter
{
public:
    static constexpr bool Reading = false;

    QStringList lines;

    void add(const QString &s) { lines << s; }

    void keyword(const QString &keyword, const QString & = QString()) { add(keyword); }
    void integer(int v) { add(QString::number(v)); }
    // Raises EDocError for a value the reader would refuse.
    void integer(int v, int lo, int hi);
    void fraction(double v);
    void boolean(bool v) { add(v ? QStringLiteral("true") : QStringLiteral("false")); }
    void font(const TFontSpec &f);
    // Raises EDocError for a text holding a line that a reader would take
    // for a keyword (keywordLineIn).
    void text(const QString &s);
    void anchor(const TAnchor &a);
    // A text value on one line (takeLine); raises EDocError for a value that
    // holds a line break or is a keyword line.
    void line(const QString &s);
};

// Spaces and control characters at both ends go, as the reader trims texts.
QString trimText(const QString &s);

// Reads a line file whose first line must be the magic line; kind names
// the file in the message for a wrong first line ("Document", "Template").
bool readMagicFile(const QString &path, const QString &magic, const QString &kind, QStringList &lines,
                   QString &message);

} // namespace docformat
