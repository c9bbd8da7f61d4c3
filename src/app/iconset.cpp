/*
 * Draws the tree and command pictures with QPainter calls in a square of 16 by 16 units. Painters
 * such as cube, sheet and gear draw one shape, and larger pictures are put together from them.
 * treeDrawing and actionDrawing turn an image index into a drawing function, which render runs on
 * a transparent pixmap scaled to the wanted size. Shape painters such as sheet leave their pen and
 * brush behind, so calling one changes what the next drawing call uses. The functions in Icons
 * build pixmaps and icons on top of this, and NodeIcon keeps its results in a cache.
 */
#include "iconset.h"

#include "treeimages.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// These objects are created during static initialization, which works because QColor, unlike
// QPixmap, needs no application object. Some serve in several pictures: kProduct, for instance,
// also colours the text lines of sheet, so changing it affects more than the product cube.
const QColor kOutline(0x1f, 0x2d, 0x5a);
const QColor kProduct(0x3b, 0x6f, 0xd8);
const QColor kAssembly(0x1f, 0x9e, 0x8f);
const QColor kDetail(0xe0, 0x8a, 0x1e);
const QColor kStandard(0x8a, 0x94, 0xa6);
const QColor kMaterial(0x9a, 0x6a, 0x3a);
const QColor kPurchased(0x2f, 0x9e, 0x44);
const QColor kPaper(0xfd, 0xfd, 0xf8);
const QColor kFolder(0xe8, 0xb6, 0x3a);
const QColor kPlus(0x1f, 0x9d, 0x3a);
const QColor kAlarm(0xc8, 0x2a, 0x2a);

QPen outline(qreal width = 1.0)
{
    QPen pen(kOutline, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// An isometric cube in the square (x, y, s).
void cube(QPainter &p, qreal x, qreal y, qreal s, const QColor &color)
{
    // The slanted edges drop by a quarter of s, so the top face takes half the height. For
    // product, with x and y 1.5 and s 13, h is 3.25: the three faces meet at (8, 8) and the lowest
    // corner is at y 14.5.
    const qreal h = s / 4;
    const QPointF top[] = {{x + s / 2, y}, {x + s, y + h}, {x + s / 2, y + 2 * h}, {x, y + h}};
    const QPointF left[] = {{x, y + h}, {x + s / 2, y + 2 * h}, {x + s / 2, y + s}, {x, y + s - h}};
    const QPointF right[] = {{x + s / 2, y + 2 * h}, {x + s, y + h}, {x + s, y + s - h}, {x + s / 2, y + s}};
    p.setPen(outline(0.8));
    p.setBrush(color.lighter(150));
    p.drawPolygon(top, 4);
    p.setBrush(color);
    p.drawPolygon(left, 4);
    p.setBrush(color.darker(130));
    p.drawPolygon(right, 4);
}

void product(QPainter &p)
{
    cube(p, 1.5, 1.5, 13, kProduct);
}

// Three cubes: an assembly of parts.
void assembly(QPainter &p)
{
    cube(p, 0.5, 7, 8, kAssembly);
    cube(p, 7.5, 7, 8, kAssembly);
    // Drawn last so that it overlaps the lower two: it reaches down to y 8.5, while they begin at
    // y 7.
    cube(p, 4, 0.5, 8, kAssembly);
}

void gear(QPainter &p, QPointF c, qreal r, const QColor &color)
{
    QPainterPath path;
    const int teeth = 8;
    // Each tooth takes two steps of 22.5 degrees, one at the full radius and one at 0.74 of it;
    // with r 7 that is 7 and 5.18. Both ends of a step share one radius, so the line to the next
    // p0 runs radially and forms the flank of the tooth.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a0 = M_PI * i / teeth;
        const qreal a1 = M_PI * (i + 1) / teeth;
        const qreal rr = (i % 2 == 0) ? r : r * 0.74;
        const QPointF p0 = c + QPointF(std::cos(a0) * rr, std::sin(a0) * rr);
        const QPointF p1 = c + QPointF(std::cos(a1) * rr, std::sin(a1) * rr);
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    // The last step ends at the small radius, so closing the path draws the flank still lacking at
    // angle 0.
    path.closeSubpath();
    path.addEllipse(c, r * 0.3, r * 0.3);
    // With the odd-even rule the inner circle counts as outside, which leaves a real, transparent
    // hole.
    path.setFillRule(Qt::OddEvenFill);
    p.setPen(outline(0.8));
    p.setBrush(color);
    p.drawPath(path);
}

void detail(QPainter &p)
{
    gear(p, {8, 8}, 7, kDetail);
}

// A bolt: hexagon head and threaded shank.
void standard(QPainter &p)
{
    p.setPen(outline(0.8));
    p.setBrush(kStandard.lighter(115));
    p.drawRect(QRectF(6, 6, 4, 9));
    for (qreal y = 7.5; y < 15; y += 2)
        p.drawLine(QPointF(6, y), QPointF(10, y + 1));
    const QPointF head[] = {{2, 3}, {4.5, 0.8}, {11.5, 0.8}, {14, 3}, {11.5, 5.8}, {4.5, 5.8}};
    p.setBrush(kStandard);
    p.drawPolygon(head, 6);
}

// A stack of bars.
void material(QPainter &p)
{
    p.setPen(outline(0.8));
    const QColor shades[] = {kMaterial.lighter(125), kMaterial, kMaterial.darker(115)};
    for (int i = 0; i < 3; ++i) {
        // The bars start at y 2, 6.3 and 10.6 and are 3.6 high, leaving gaps of 0.7; the middle
        // one is shifted left by 2.
        const qreal y = 2 + i * 4.3;
        const qreal x = i == 1 ? 1 : 3;
        p.setBrush(shades[i]);
        p.drawRoundedRect(QRectF(x, y, 12, 3.6), 1, 1);
    }
}

void cart(QPainter &p)
{
    p.setPen(outline(1.1));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{0.8, 2}, {3, 2}, {5, 11}, {13.5, 11}}));
    const QPointF basket[] = {{3.6, 4}, {15, 4}, {13.5, 9}, {4.7, 9}};
    p.setPen(outline(0.8));
    p.setBrush(kPurchased);
    p.drawPolygon(basket, 4);
    p.setBrush(kOutline);
    p.drawEllipse(QPointF(6, 13.5), 1.5, 1.5);
    p.drawEllipse(QPointF(12.5, 13.5), 1.5, 1.5);
}

// A sheet with a folded corner and a few lines of text.
void sheet(QPainter &p, const QRectF &r, const QColor &paper = kPaper, bool lines = true)
{
    // The fold depends on the width alone and also sets where the text begins, so a narrow sheet
    // gets a small corner.
    const qreal fold = r.width() * 0.3;
    const QPointF outlinePoints[] = {r.topLeft(), {r.right() - fold, r.top()}, {r.right(), r.top() + fold},
                                     r.bottomRight(), r.bottomLeft()};
    p.setPen(outline(0.8));
    p.setBrush(paper);
    p.drawPolygon(outlinePoints, 5);
    p.drawPolyline(QPolygonF({{r.right() - fold, r.top()}, {r.right() - fold, r.top() + fold},
                              {r.right(), r.top() + fold}}));
    if (!lines)
        return;
    p.setPen(QPen(kProduct, 0.8));
    // For the sheet of documents (top 0.5, width 11, height 15) fold is 3.3, so lines fall at y
    // 5.8, 8, 10.2 and 12.4; the next, 14.6, is past the limit of 14.
    for (qreal y = r.top() + fold + 2; y < r.bottom() - 1.5; y += 2.2)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

void documents(QPainter &p)
{
    sheet(p, QRectF(2.5, 0.5, 11, 15));
}

void folder(QPainter &p, bool open)
{
    p.setPen(outline(0.8));
    p.setBrush(kFolder.darker(110));
    const QPointF back[] = {{0.8, 3}, {5.5, 3}, {7, 4.8}, {15, 4.8}, {15, 14}, {0.8, 14}};
    p.drawPolygon(back, 6);
    p.setBrush(kFolder);
    if (open) {
        const QPointF front[] = {{3, 7.5}, {15.5, 7.5}, {13.2, 14}, {0.8, 14}};
        p.drawPolygon(front, 4);
    } else {
        p.drawRect(QRectF(0.8, 6.2, 14.2, 7.8));
    }
}

void plusBadge(QPainter &p)
{
    // The white rim sets the badge off from the picture beneath it.
    p.setPen(QPen(Qt::white, 0.8));
    p.setBrush(kPlus);
    p.drawEllipse(QPointF(11.5, 11.5), 4.2, 4.2);
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(11.5, 9), QPointF(11.5, 14));
    p.drawLine(QPointF(9, 11.5), QPointF(14, 11.5));
}

// Draws `kind` a little smaller in the upper left, leaving room for a badge.
template <class Draw>
void smaller(QPainter &p, Draw draw)
{
    // Save and restore confine the scaling to this picture, so a badge drawn afterwards has its
    // full size and place. The factor multiplies the one set by render: the 16 units shrink to
    // 12.8.
    p.save();
    p.scale(0.8, 0.8);
    draw(p);
    p.restore();
}

void refresh(QPainter &p)
{
    cube(p, 4, 4, 8, kProduct);
    p.setPen(QPen(kPlus, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arc runs from 30 to 310 degrees, leaving a gap on the right, and the arrow head sits at its
    // 30-degree end.
    p.drawArc(QRectF(1, 1, 14, 14), 30 * 16, 280 * 16);
    const QPointF head[] = {{14.6, 1.5}, {14.8, 6.5}, {10.2, 5.2}};
    p.setPen(Qt::NoPen);
    p.setBrush(kPlus);
    p.drawPolygon(head, 3);
}

void quit(QPainter &p)
{
    p.setPen(outline(0.8));
    p.setBrush(kMaterial.lighter(130));
    p.drawRect(QRectF(1.5, 1, 8, 14));
    p.setBrush(kOutline);
    p.drawEllipse(QPointF(7.7, 8.5), 0.8, 0.8);
    p.setPen(QPen(kAlarm, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(14, 8));
    const QPointF head[] = {{15.5, 8}, {12, 4.8}, {12, 11.2}};
    p.setPen(Qt::NoPen);
    p.setBrush(kAlarm);
    p.drawPolygon(head, 3);
}

// A rough blank for a part not yet made.
void procurement(QPainter &p)
{
    smaller(p, [](QPainter &q) {
        q.setPen(outline(0.8));
        q.setBrush(kStandard.lighter(120));
        const QPointF blank[] = {{1, 4}, {6, 1}, {15, 3}, {14, 12}, {8, 15}, {2, 12}};
        q.drawPolygon(blank, 6);
    });
    plusBadge(p);
}

void treeToggle(QPainter &p)
{
    p.setPen(outline(1));
    // The connecting lines go first so that the product box covers the upper end of the trunk.
    p.drawLine(QPointF(3.5, 3), QPointF(3.5, 13));
    p.drawLine(QPointF(3.5, 8), QPointF(8, 8));
    p.drawLine(QPointF(3.5, 13), QPointF(8, 13));
    p.setBrush(kProduct);
    p.drawRect(QRectF(1, 0.8, 5, 4));
    p.setBrush(kAssembly);
    p.drawRect(QRectF(8, 6, 5, 4));
    p.setBrush(kDetail);
    p.drawRect(QRectF(8, 11, 5, 4));
}

void listOfLists(QPainter &p)
{
    const QColor bullets[] = {kAssembly, kDetail, kStandard, kMaterial};
    for (int i = 0; i < 4; ++i) {
        const qreal y = 1.5 + i * 3.7;
        p.setPen(outline(0.6));
        p.setBrush(bullets[i]);
        p.drawRect(QRectF(1, y, 3, 3));
        p.setPen(QPen(kOutline, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, y + 1.5), QPointF(15, y + 1.5));
    }
}

void sigmaSheet(QPainter &p)
{
    sheet(p, QRectF(2, 0.5, 12, 15), kPaper, false);
    p.setPen(QPen(kAlarm, 1.4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{11, 6}, {11, 5}, {5, 5}, {8.5, 9}, {5, 13}, {11, 13}, {11, 12}}));
}

void tableSheet(QPainter &p)
{
    sheet(p, QRectF(1, 0.5, 14, 15), kPaper, false);
    p.setPen(QPen(kProduct, 0.8));
    // Draws three rules, at y 6, 8.7 and 11.4; the next step, 14.1, is beyond the limit.
    for (qreal y = 6; y <= 14; y += 2.7)
        p.drawLine(QPointF(2.5, y), QPointF(13.5, y));
    p.drawLine(QPointF(6, 5), QPointF(6, 14.5));
    p.drawLine(QPointF(10, 5), QPointF(10, 14.5));
}

void administrator(QPainter &p)
{
    p.setPen(outline(0.8));
    p.setBrush(kStandard.lighter(125));
    p.drawRect(QRectF(1.5, 3, 10, 10));
    p.drawEllipse(QRectF(1.5, 11, 10, 4));
    // A borderless fill wipes out the lower edge of the rectangle and the upper half of the bottom
    // ellipse. The sides and the lower arcs are then drawn again, which turns the two shapes into
    // a cylinder.
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(2, 3, 9, 10));
    p.setPen(outline(0.8));
    p.drawArc(QRectF(1.5, 11, 10, 4), 180 * 16, 180 * 16);
    p.drawLine(QPointF(1.5, 3), QPointF(1.5, 13));
    p.drawLine(QPointF(11.5, 3), QPointF(11.5, 13));
    p.drawArc(QRectF(1.5, 7, 10, 4), 180 * 16, 180 * 16);
    p.setBrush(kStandard.lighter(150));
    p.drawEllipse(QRectF(1.5, 1, 10, 4));
    gear(p, {12, 11.5}, 4, kDetail);
}

void printer(QPainter &p, const QString &digit)
{
    p.setPen(outline(0.8));
    sheet(p, QRectF(4, 0.5, 8, 7), kPaper, false);
    p.setBrush(kStandard.lighter(120));
    p.drawRoundedRect(QRectF(0.8, 6, 14.4, 6.5), 1.2, 1.2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(3.5, 10.5, 9, 5));
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size is measured in painter units here, so the digit scales with the picture; a
    // point size would depend on the screen resolution as well.
    font.setPixelSize(6);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kAlarm);
    p.drawText(QRectF(3.5, 10, 9, 6), Qt::AlignCenter, digit);
}

void key(QPainter &p)
{
    p.setPen(outline(0.8));
    p.setBrush(kFolder);
    p.drawEllipse(QPointF(4.5, 8), 3.8, 3.8);
    p.drawRect(QRectF(8, 7, 7.3, 2.2));
    p.drawRect(QRectF(12, 9, 1.6, 2.5));
    p.drawRect(QRectF(9.5, 9, 1.6, 1.8));
    // This hole is painted in the paper colour, not cut out as in gear, so it stays light on a
    // dark background.
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(3.8, 8), 1.3, 1.3);
}

using TPainterFunction = void (*)(QPainter &);

void plusOver(QPainter &p, TPainterFunction kind)
{
    smaller(p, kind);
    // The badge must come after the picture, which would otherwise cover it where they overlap.
    plusBadge(p);
}

QPixmap render(int size, const std::function<void(QPainter &)> &draw)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    // An empty function is how the two index tables report an unused index; calling it would throw
    // std::bad_function_call.
    if (!draw)
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(size / 16.0, size / 16.0);
    draw(painter);
    return pixmap;
}

std::function<void(QPainter &)> treeDrawing(int index)
{
    using namespace TreeImages;
    switch (index) {
    case ParentClosed:
        return [](QPainter &p) { folder(p, false); };
    case ParentOpen:
        return [](QPainter &p) { folder(p, true); };
    case Leaf: // also the state image of documentation
        return documents;
    case LeafSelected:
        return [](QPainter &p) { sheet(p, QRectF(2.5, 0.5, 11, 15), QColor(0xcf, 0xe0, 0xff)); };
    case CE:
        return assembly;
    case Detailes:
        return detail;
    case Standartes:
        return standard;
    case Materiales:
        return material;
    case Izdelie:
        return product;
    case Shoping:
        return cart;
    default:
        return {};
    }
}

std::function<void(QPainter &)> actionDrawing(int index)
{
    // The numbers are positions in the command image list, so they cannot be renumbered here
    // alone. Gaps such as 2 to 4 fall to the default. The highest, 25, agrees with
    // ActionImageCount; the lambdas bind the extra arguments, since render passes only the
    // painter.
    switch (index) {
    case 0:
        return refresh;
    case 1:
        return quit;
    case 5:
        return procurement;
    case 8:
        return treeToggle;
    case 10:
        return listOfLists;
    case 11:
        return sigmaSheet;
    case 12:
        return tableSheet;
    case 13:
        return administrator;
    case 16:
        return [](QPainter &p) { plusOver(p, product); };
    case 17:
        return [](QPainter &p) { plusOver(p, detail); };
    case 18:
        return [](QPainter &p) { plusOver(p, assembly); };
    case 19:
        return [](QPainter &p) { plusOver(p, standard); };
    case 20:
        return [](QPainter &p) { plusOver(p, material); };
    case 21:
        return [](QPainter &p) { plusOver(p, cart); };
    case 22:
        return [](QPainter &p) { plusOver(p, documents); };
    case 23:
        return [](QPainter &p) { printer(p, QStringLiteral("1")); };
    case 24:
        return [](QPainter &p) { printer(p, QStringLiteral("2")); };
    case 25:
        return key;
    default:
        return {};
    }
}

} // namespace

namespace Icons {

QPixmap TreeImage(int index, int size)
{
    return render(size, treeDrawing(index));
}

QPixmap ActionImage(int index, int size)
{
    return render(size, actionDrawing(index));
}

QIcon ActionIcon(int index)
{
    QIcon icon;
    // A negative index gives a null icon, whereas an unused index from 0 up gives an icon holding
    // transparent pixmaps.
    if (index < 0)
        return icon;
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(ActionImage(index, size));
    return icon;
}

QSize NodeIconSize()
{
    // Two images of 16 and a gap of 2 between them; the offsets in NodeIcon have to match this
    // width.
    return {34, 16};
}

QIcon NodeIcon(int stateImage, int nodeImage, int selectedNodeImage)
{
    // Never freed: pixmaps must not outlive the application object in a
    // static destructor.
    static auto &cache = *new QHash<int, QIcon>;
    // Each index gets eight bits, so the key is unique only for indices from 0 to 255. State 1,
    // node 2 and selected 3 give 65536 + 512 + 3 = 66051.
    const int key = (stateImage << 16) | (nodeImage << 8) | selectedNodeImage;
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    QIcon icon;
    // The second round makes a 68 by 32 picture for high-resolution screens; its node image starts
    // at 32 + 4 = 36, against 18 in the first.
    for (int scale : {1, 2}) {
        const int s = 16 * scale;
        // Only the node image changes with selection; the state image is the same in both modes.
        for (const auto &[mode, image] : {std::pair{QIcon::Normal, nodeImage}, {QIcon::Selected, selectedNodeImage}}) {
            QPixmap pair(NodeIconSize() * scale);
            pair.fill(Qt::transparent);
            QPainter painter(&pair);
            painter.drawPixmap(0, 0, TreeImage(stateImage, s));
            painter.drawPixmap(s + 2 * scale, 0, TreeImage(image, s));
            // Painting has to end before the icon takes its copy of the pixmap.
            painter.end();
            icon.addPixmap(pair, mode);
        }
    }
    cache.insert(key, icon);
    return icon;
}

} // namespace Icons
