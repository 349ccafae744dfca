/*
 * Draws the picture scaled to fill the element's box; a null picture draws nothing.
 */
#include "report/engine/TReportImage.h"

#include <QPainter>

namespace kv {

void TReportImage::Print(QPainter &painter, const QPointF &origin, double, const TPrintContext &)
{
    if (!picture_.isNull())
        painter.drawImage(box(origin), picture_);
}

} // namespace kv
