/*
 * Lets a report paint its pages in order on one device through a single painter. The painter
 * begins on the first page and is ended by Finish.
 */
#include "report/engine/TDevicePageSink.h"

#include "platform/core/Exceptions.h"
#include "report/engine/ReportUnits.h"

#include <QPagedPaintDevice>

namespace kv {

QPainter &TDevicePageSink::BeginPage()
{
    // The first BeginPage opens the painter and sets the scale; each later call only asks the
    // device for a new page. At 1200 dpi the scale is 1200 / 25.4 / 100 ≈ 0.472 pixels per report
    // unit.
    if (!started_) {
        if (!painter_.begin(&device_))
            throw Exception(
                QStringLiteral("Het rapport kan niet worden afgedrukt: de uitvoer is niet beschikbaar."));
        // Report units (hundredths of a millimetre) to device pixels.
        painter_.scale(device_.logicalDpiX() / 25.4 / ReportUnitsPerMm,
                       device_.logicalDpiY() / 25.4 / ReportUnitsPerMm);
        started_ = true;
    } else if (!device_.newPage()) {
        throw Exception(
            QStringLiteral("Het rapport kan niet worden afgedrukt: de uitvoer weigert een nieuwe pagina."));
    }
    return painter_;
}

void TDevicePageSink::Finish()
{
    // Without any page the painter never began, so Finish does nothing.
    if (started_ && !painter_.end())
        throw Exception(QStringLiteral("Het rapport kan niet worden afgedrukt: de uitvoer is onderbroken."));
}

} // namespace kv
