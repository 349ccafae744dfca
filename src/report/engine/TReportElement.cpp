/*
 * Turns an element's bounds in millimetres into a box in report units, offset from the band's
 * origin.
 */
#include "report/engine/TReportElement.h"

#include "report/engine/ReportUnits.h"

namespace kv {

QRectF TReportElement::box(const QPointF &origin) const
{
    // Each of the four values is converted separately, so position and size scale alike.
    return QRectF(origin.x() + mmToUnits(bounds_.left()), origin.y() + mmToUnits(bounds_.top()),
                  mmToUnits(bounds_.width()), mmToUnits(bounds_.height()));
}

} // namespace kv
