#pragma once

#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QString>

#include <tuple>

// Colours as the files store them: red + 256 * green + 65536 * blue. Values
// outside that range (system colours) are kept as read so that files round
// trip; they draw as the nearest plain colour.
using TColor = int;
constexpr TColor clBlack = 0;
constexpr TColor clWhite = 16777215;
constexpr TColor clSilver = 0xC0C0C0;

QColor toQColor(TColor color);

// A font as template and document files describe it.
struct TFontSpec
{
    QString name = QStringLiteral("Arial");
    int size = 10; // points
    TColor color = clBlack;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    // The font at a device resolution: the size becomes pixels, so that
    // measuring and drawing agree on every surface.
    QFont toQFont(int dpiY) const;
    // Face, size and style bits: what the shape of the text depends on.
    std::tuple<QString, int, int> shapeKey() const
    {
        return {name, size, int(bold) | int(italic) << 1 | int(underline) << 2 | int(strikeOut) << 3};
    }

    friend bool operator==(const TFontSpec &, const TFontSpec &) = default;
};

Q_DECLARE_METATYPE(TFontSpec)
