#include "ui/printing/FormImagePrinter.h"

#include "platform/core/Exceptions.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPicture>
#include <QWidget>
#include <algorithm>

namespace kv {

void PrintWidgetImage(QWidget *area, QPagedPaintDevice &printer)
{
    // The window's own painting, recorded and replayed on the printer: letters and lines
    // stay sharp at any printer resolution, and the dates are text a reader can find. (A
    // window drawn on a printer directly would reach it as one large picture.)
    QPicture picture;
    {
        QPainter recorder(&picture);
        area->render(&recorder, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(
            QStringLiteral("Het venster kan niet worden afgedrukt: de printer is niet beschikbaar."));
    const QSize size = area->size();
    const double scale =
        std::min(double(printer.width()) / size.width(), double(printer.height()) / size.height());
    // A picture replays scaled from its own resolution to the printer's; undo that.
    painter.scale(scale * picture.logicalDpiX() / printer.logicalDpiX(),
                  scale * picture.logicalDpiY() / printer.logicalDpiY());
    painter.drawPicture(0, 0, picture);
    painter.end();
}

} // namespace kv
