/*
 * Paints the logo into an 80 x 80 pixel image in drawing order: first the background, then the
 * stem, the leaf and the cup. Later shapes cover earlier ones, so the cup's base hides the top of
 * the stem.
 */
#include "report/forms/ProductLogo.h"

#include <QPainter>
#include <QPainterPath>

namespace kv {

QImage ProductLogo()
{
    QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
    // The whole image is filled first, so no pixel is left transparent.
    image.fill(QColor(235, 245, 235));
    QPainter painter(&image);
    // Antialiasing smooths the curved edges of the leaf and cup.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 120, 40), 4));
    painter.drawLine(QPointF(40, 44), QPointF(40, 74));
    painter.setBrush(QColor(60, 150, 60));
    // With the pen off, the leaf is a filled shape without an outline.
    painter.setPen(Qt::NoPen);
    QPainterPath leaf;
    leaf.moveTo(40, 72);
    leaf.cubicTo(22, 66, 16, 52, 20, 44);
    leaf.cubicTo(30, 52, 36, 60, 40, 72);
    // The leaf is closed by its second curve returning to the start point at (40, 72).
    painter.drawPath(leaf);
    QPainterPath cup;
    cup.moveTo(24, 18);
    cup.lineTo(32, 26);
    cup.lineTo(40, 12);
    cup.lineTo(48, 26);
    cup.lineTo(56, 18);
    cup.cubicTo(58, 36, 52, 46, 40, 46);
    cup.cubicTo(28, 46, 22, 36, 24, 18);
    painter.setBrush(QColor(210, 30, 50));
    // The cup is filled first and then, at 723, outlined with a 1-pixel pen and no brush, so the
    // outline lies over the fill's edge.
    painter.drawPath(cup);
    painter.setPen(QPen(QColor(120, 20, 30), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(cup);
    return image;
}

} // namespace kv
