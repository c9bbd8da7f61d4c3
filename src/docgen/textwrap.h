#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

// Breaking texts of labels, cells and page bands into lines, and placing
// the words of one line. Widths are printer pixels.

// Width of a piece of text as the wrapper counts it (text width plus the
// box's frames and insets). Carriage returns are not passed in.
using TPieceWidth = std::function<int(const QString &)>;

// Wraps the text to the available width. A line that ends a paragraph keeps
// a trailing carriage return (see endsParagraph); an empty text gives one
// empty line. A word wider than the line is broken into pieces, never into
// an empty line.
QStringList wrapText(const QString &text, int available, const TPieceWidth &width);

inline bool endsParagraph(const QString &line) { return line.endsWith(u'\r'); }
// The line as drawn: without its paragraph mark.
QString shownText(const QString &line);

// One run of text of a line and where it starts.
struct TPlacedText
{
    int x;
    QString text;
    friend bool operator==(const TPlacedText &, const TPlacedText &) = default;
};

// Places a wrapped line between left and right by alignment (0 left,
// 1 right, 2 centre, 3 justified). Justified lines are placed word by word
// with the free width spread over the gaps (the integer share, the
// remainder one pixel at a time to the first gaps); the last line of a
// paragraph stays left-aligned. advance gives the plain text width.
QList<TPlacedText> placeLine(const QString &line, int alignment, int left, int right,
                             const std::function<int(const QString &)> &advance);
