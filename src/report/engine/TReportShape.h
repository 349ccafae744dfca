#pragma once

#include "report/engine/TReportElement.h"

#include <QColor>

namespace kv {

// A rectangle or a rule. A horizontal rule runs along the middle of its box, a vertical
// one down the middle; a box of no height or width gives a rule along its edge.
class TReportShape : public TReportElement {
public:
    enum class Kind { Rectangle, HorizontalLine, VerticalLine };

    TReportShape(const QString &name, Kind kind) : TReportElement(name), kind_(kind) {}
    Kind ShapeKind() const { return kind_; }
    // Pen width in screen pixels of the report's design (0.26 mm each).
    int PenWidth() const { return penWidth_; }
    void SetPenWidth(int width) { penWidth_ = width; }
    QColor PenColor() const { return penColor_; }
    void SetPenColor(const QColor &color) { penColor_ = color; }

    void Print(QPainter &painter, const QPointF &origin, double bandWidth,
               const TPrintContext &context) override;

private:
    Kind kind_;
    int penWidth_ = 1;
    QColor penColor_ = Qt::black;
};

// The pen width in report units of a design width in screen pixels.
double ReportPenWidth(int pixels);

} // namespace kv
