#include "fontspec.h"

#include <cmath>

QColor toQColor(TColor color)
{
    if (color >= 0 && color <= clWhite)
        return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    // System colours (high bit set) of forms: window and button faces and
    // texts are the ones templates use.
    switch (color & 0xFF) {
    case 5: // window
        return Qt::white;
    case 15: // button face
        return QColor(240, 240, 240);
    case 16: // button shadow
        return QColor(160, 160, 160);
    default:
        return Qt::black;
    }
}

QFont TFontSpec::toQFont(int dpiY) const
{
    QFont f(name);
    f.setPixelSize(std::max(1, int(std::lround(size * double(dpiY) / 72.0))));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    // Unhinted outlines measure the same at every resolution.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}
