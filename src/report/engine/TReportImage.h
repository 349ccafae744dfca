/*
 * Declares an image element that holds a QImage and, on every print, stretches it over its box in
 * the band.
 */
#pragma once

#include "report/engine/TReportElement.h"

#include <QImage>

namespace kv {

// A picture stretched over its box.
class TReportImage : public TReportElement {
public:
    using TReportElement::TReportElement;
    QImage Picture() const { return picture_; }
    void SetPicture(const QImage &picture) { picture_ = picture; }

    void Print(QPainter &painter, const QPointF &origin, double bandWidth,
               const TPrintContext &context) override;

private:
    // Stays null until SetPicture is called; while it is null the element prints nothing.
    QImage picture_;
};

} // namespace kv
