/*
 * Builds the icons of the printing buttons: each public function asks the desktop icon theme for a
 * named icon and, only when the theme has none, paints a 32 x 32 fallback with a drawing function.
 * Every drawing function receives the painter that drawn sets up, with antialiasing and a 2-pixel
 * round-capped ink pen. The printer and magnifier shapes serve as bases that the set-up and zoom
 * icons draw over.
 */
#include "ui/printing/PrintIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace kv {

namespace {

// Outline colour for the default pen and for the wider pens that magnifier and arrow set.
const QColor ink(60, 60, 70);

// A 32 x 32 picture drawn by draw, on a transparent field.
QIcon drawn(const std::function<void(QPainter &)> &draw)
{
    // A new QPixmap holds undefined pixels; filling it with transparent gives the fallback a
    // see-through background.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(painter);
    // Ending the painter finishes the drawing before the pixmap is handed to QIcon.
    painter.end();
    return QIcon(pixmap);
}

QIcon themed(const char *name, const std::function<void(QPainter &)> &draw)
{
    // fromTheme gives a null icon when the theme lacks the name, and only then is the fallback
    // painted.
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    return icon.isNull() ? drawn(draw) : icon;
}

// Drawn back to front: the body covers the lower edge of the incoming sheet (y 3 to 13 against 12
// to 23), and the outgoing sheet with its two printed lines lies over the body.
void printer(QPainter &p)
{
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 10)); // paper in
    p.setBrush(QColor(170, 175, 185));
    p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2); // body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 19, 14, 10)); // paper out
    p.drawLine(QPointF(12, 23), QPointF(20, 23));
    p.drawLine(QPointF(12, 26), QPointF(18, 26));
}

// The lens is centred on (13, 13), where the zoom icons put their marks; the pen goes back to
// width 2 so those marks stay thin.
void magnifier(QPainter &p)
{
    p.setBrush(QColor(225, 235, 250));
    p.drawEllipse(QRectF(4, 4, 18, 18));
    p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 20), QPointF(28, 28));
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
}

void page(QPainter &p, const QRectF &r)
{
    p.setBrush(Qt::white);
    p.drawRect(r);
}

// A chevron pointing right (tip at x 23) or left (tip at x 9), with its point at height 16; the
// wide pen is left in place because nothing is drawn after it.
void arrow(QPainter &p, bool right)
{
    QPainterPath path;
    if (right) {
        path.moveTo(10, 5);
        path.lineTo(23, 16);
        path.lineTo(10, 27);
    } else {
        path.moveTo(22, 5);
        path.lineTo(9, 16);
        path.lineTo(22, 27);
    }
    p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

} // namespace

QIcon PrinterIcon()
{
    return themed("document-print", printer);
}

QIcon PrinterSetupIcon()
{
    return themed("document-page-setup", [](QPainter &p) {
        printer(p);
        // A yellow disc from (20, 1) to (30, 11) drawn over the printer's top right corner.
        p.setBrush(QColor(250, 200, 60));
        p.drawEllipse(QRectF(20, 1, 10, 10));
    });
}

QIcon PdfIcon()
{
    return themed("document-save-as", [](QPainter &p) {
        page(p, QRectF(6, 2, 20, 28));
        // The 9-pixel bold type keeps "PDF" within the 20-pixel-wide page; setPen with a colour
        // only changes the text colour, because the page outline is already drawn.
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(190, 30, 30));
        p.drawText(QRectF(6, 10, 20, 12), Qt::AlignCenter, QStringLiteral("PDF"));
    });
}

QIcon ZoomInIcon()
{
    return themed("zoom-in", [](QPainter &p) {
        magnifier(p);
        p.drawLine(QPointF(9, 13), QPointF(17, 13));
        p.drawLine(QPointF(13, 9), QPointF(13, 17));
    });
}

QIcon ZoomOutIcon()
{
    return themed("zoom-out", [](QPainter &p) {
        magnifier(p);
        p.drawLine(QPointF(9, 13), QPointF(17, 13));
    });
}

QIcon ZoomWholePageIcon()
{
    return themed("zoom-fit-best", [](QPainter &p) {
        // A page standing on a base line that spans almost the full icon width.
        page(p, QRectF(9, 3, 14, 20));
        p.drawLine(QPointF(4, 27), QPointF(28, 27));
    });
}

QIcon ZoomPageWidthIcon()
{
    return themed("zoom-fit-width", [](QPainter &p) {
        // A dimension line with end ticks from x 2 to 30 above the page.
        page(p, QRectF(6, 6, 20, 24));
        p.drawLine(QPointF(2, 3), QPointF(30, 3));
        p.drawLine(QPointF(2, 1), QPointF(2, 5));
        p.drawLine(QPointF(30, 1), QPointF(30, 5));
    });
}

QIcon PreviousPageIcon()
{
    return themed("go-previous", [](QPainter &p) { arrow(p, false); });
}

QIcon NextPageIcon()
{
    return themed("go-next", [](QPainter &p) { arrow(p, true); });
}

} // namespace kv
