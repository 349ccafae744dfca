/*
 * Prints a band in two passes. It first paints each enabled element at the band's origin, and then
 * draws the chosen sides of its frame on top of them. A band with no side chosen skips the frame.
 */
#include "report/engine/TReportBand.h"

#include "report/engine/ReportUnits.h"
#include "report/engine/TReportShape.h"

#include <QPainter>

namespace kv {

void TReportBand::Print(QPainter &painter, const QPointF &origin, double width, const TPrintContext &context)
{
    for (const auto &element : elements_)
        if (element->Enabled())
            element->Print(painter, origin, width, context);
    // With all four sides off there is no frame to draw, so no pen is set and no area is built.
    if (!(frame_.top || frame_.bottom || frame_.left || frame_.right))
        return;
    // The band's width comes in report units, but its height is kept in millimetres, so only the
    // height is converted.
    const QRectF area(origin, QSizeF(width, mmToUnits(height_)));
    // One pen serves all four sides, so every drawn side shares the frame's colour and width.
    painter.setPen(QPen(frame_.color, ReportPenWidth(frame_.penWidth)));
    if (frame_.top)
        painter.drawLine(area.topLeft(), area.topRight());
    if (frame_.bottom)
        painter.drawLine(area.bottomLeft(), area.bottomRight());
    if (frame_.left)
        painter.drawLine(area.topLeft(), area.bottomLeft());
    if (frame_.right)
        painter.drawLine(area.topRight(), area.bottomRight());
}

} // namespace kv
