#include "ui/printing/FormImagePrinter.h"

#include "platform/core/Exceptions.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <algorithm>

namespace kv {

void PrintWidgetImage(QWidget *area, QPagedPaintDevice &printer)
{
    const QImage image = area->grab().toImage();
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(
            QStringLiteral("Het venster kan niet worden afgedrukt: de printer is niet beschikbaar."));
    const double scale =
        std::min(double(printer.width()) / image.width(), double(printer.height()) / image.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, image.width() * scale, image.height() * scale), image);
    painter.end();
}

} // namespace kv
