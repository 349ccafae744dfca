/*
 * Draws rectangles and rules with a pen whose width is given in design pixels, at 0.26 mm each.
 */
#include "report/engine/TReportShape.h"

#include "report/engine/ReportUnits.h"

#include <QPainter>

namespace kv {

// For example, 2 pixels give the report units of 0.52 mm. The band frames use this conversion too.
double ReportPenWidth(int pixels)
{
    return mmToUnits(0.26) * pixels;
}

void TReportShape::Print(QPainter &painter, const QPointF &origin, double, const TPrintContext &)
{
    const QRectF area = box(origin);
    QPen pen(penColor_, ReportPenWidth(penWidth_));
    // Mitred joins keep the rectangle's corners square at wide pens.
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // No brush, so a rectangle is only outlined and whatever lies under it stays visible.
    painter.setBrush(Qt::NoBrush);
    switch (kind_) {
    case Kind::Rectangle: {
        // The pen lies inside the box, as the frame of a printed form.
        const double inset = pen.widthF() / 2;
        painter.drawRect(area.adjusted(inset, inset, -inset, -inset));
        break;
    }
    case Kind::HorizontalLine:
        // The rule runs through the box's vertical centre, so a box 0 mm high gives a rule along
        // its top edge.
        painter.drawLine(QPointF(area.left(), area.center().y()), QPointF(area.right(), area.center().y()));
        break;
    case Kind::VerticalLine:
        painter.drawLine(QPointF(area.center().x(), area.top()), QPointF(area.center().x(), area.bottom()));
        break;
    }
}

} // namespace kv
