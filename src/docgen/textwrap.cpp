#include "textwrap.h"

#include <algorithm>

namespace {

// Spaces and line feeds at both ends go; carriage returns stay, they mark
// paragraph ends.
QString stripBlanks(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\n'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\n'))
        --e;
    return s.mid(b, e - b).toString();
}

class Wrapper
{
public:
    Wrapper(int available, const TPieceWidth &width)
        : m_available(available)
        , m_width(width)
    {
    }

    int widthOf(const QString &piece) const
    {
        if (!piece.contains(u'\r'))
            return m_width(piece);
        QString plain = piece;
        plain.remove(u'\r');
        return m_width(plain);
    }

    static qsizetype shownLength(const QString &s) { return s.size() - s.count(u'\r'); }

    bool tooWide(const QString &piece) const { return widthOf(piece) > m_available; }

    void emitLine(const QString &line) { m_lines << stripBlanks(line); }

    // Emits the full pieces of a word too wide for a line; returns the rest.
    // A paragraph mark is not a character of its own: it stays with the
    // last piece.
    QString breakWord(QString word)
    {
        // Each turn takes at least one character, so the loop ends even when a single character is
        // too wide. With room for three equal characters, "abcdefgh" emits "abc" and "def" and
        // returns "gh".
        while (shownLength(word) > 1 && tooWide(word)) {
            qsizetype k = 1;
            while (k < word.size() && !tooWide(word.left(k)))
                ++k;
            const qsizetype cut = k == 1 ? 1 : k - 1;
            emitLine(word.left(cut));
            word = word.mid(cut);
        }
        return word;
    }

    void paragraph(const QString &text)
    {
        // Most paragraphs fit whole. Every line the words would build is a
        // start of the paragraph that ends before a space, never wider than
        // the whole, so the paragraph is then the one line they give.
        if (!tooWide(text)) {
            if (!text.isEmpty())
                emitLine(text);
            return;
        }
        const QStringList words = text.split(u' ');
        QString line;
        for (const QString &word : words) {
            if (line.isEmpty()) {
                line = tooWide(word) ? breakWord(word) : word;
            } else if (!tooWide(line + word)) {
                line += word;
            } else {
                emitLine(line); // the line without the word that did not fit
                line = tooWide(word) ? breakWord(word) : word;
            }
            line += u' ';
        }
        if (line != u" ")
            emitLine(line);
    }

    QStringList lines() const { return m_lines; }

private:
    int m_available;
    const TPieceWidth &m_width;
    QStringList m_lines;
};

} // namespace

QStringList wrapText(const QString &text, int available, const TPieceWidth &width)
{
    Wrapper w(available, width);
    const QStringList paragraphs = stripBlanks(text).split(u'\r');
    // With the mark back on before stripping, only blanks at the paragraph's start go. An empty
    // paragraph still gives a line, holding just the mark.
    for (const QString &p : paragraphs)
        w.paragraph(stripBlanks(QString(p + u'\r')));
    return w.lines();
}

QString shownText(const QString &line)
{
    QString s = line;
    s.remove(u'\r');
    return s;
}

QList<TPlacedText> placeLine(const QString &line, int alignment, int left, int right,
                             const std::function<int(const QString &)> &advance)
{
    const QString text = shownText(line);
    const int room = right - left;
    if (alignment == 3 && !endsParagraph(line)) {
        const QStringList words = text.split(u' ');
        if (words.size() > 1) {
            QList<int> widths;
            int used = 0;
            for (const QString &w : words) {
                widths << advance(w);
                used += widths.last();
            }
            const int gaps = int(words.size()) - 1;
            // Spaces are not measured, the gaps replace them. Three words of 20 in a room of 101
            // leave 41, so the gaps get 21 and 20; words wider than the room get gaps of 0.
            const int free = std::max(0, room - used);
            const int share = free / gaps;
            int extra = free % gaps;
            QList<TPlacedText> out;
            int x = left;
            for (qsizetype i = 0; i < words.size(); ++i) {
                out << TPlacedText{x, words[i]};
                x += widths[i] + share + (extra > 0 ? 1 : 0);
                if (extra > 0)
                    --extra;
            }
            return out;
        }
    }
    // Other alignment codes stay at the left edge, as do justified lines of a single word.
    int x = left;
    if (alignment == 1)
        x = right - advance(text);
    else if (alignment == 2)
        x = left + (room - advance(text)) / 2;
    return {TPlacedText{x, text}};
}
