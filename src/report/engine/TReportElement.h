#pragma once

#include <QDateTime>
#include <QLocale>
#include <QRectF>
#include <QString>

class QPainter;

namespace kv {

// What system texts print: the page being laid out, the moment of printing, the
// report's title and the number of detail records printed so far.
struct TPrintContext {
    int pageNumber = 0;
    QDateTime printDateTime;
    QString reportTitle;
    int detailCount = 0;
    QLocale locale;
    // The detail band prints again above sub-details that went on to a new page.
    bool continued = false;
};

// One thing printed on a band: a text, a shape or an image, placed in millimetres from
// the band's top left corner.
class TReportElement {
public:
    explicit TReportElement(const QString &name) : name_(name) {}
    virtual ~TReportElement() = default;
    TReportElement(const TReportElement &) = delete;
    TReportElement &operator=(const TReportElement &) = delete;

    const QString &Name() const { return name_; }
    // Position and size within the band, in millimetres.
    void SetBounds(double left, double top, double width, double height)
    {
        bounds_ = QRectF(left, top, width, height);
    }
    QRectF Bounds() const { return bounds_; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // Paints the element for a band whose top left corner lies at origin (report units);
    // bandWidth is the band's width in report units.
    virtual void Print(QPainter &painter, const QPointF &origin, double bandWidth,
                       const TPrintContext &context) = 0;

protected:
    // The element's box in report units for a band at origin.
    QRectF box(const QPointF &origin) const;

private:
    QString name_;
    QRectF bounds_;
    bool enabled_ = true;
};

} // namespace kv
