#pragma once

#include "report/engine/TReportElement.h"

#include <QColor>
#include <functional>
#include <memory>
#include <vector>

namespace kv {

class TDataSet;

enum class TBandType {
    Title,        // first page only, at its top
    PageHeader,   // top of every page
    ColumnHeader, // under the page header of every page
    Detail,       // once per record of the report's data set
    SubDetail,    // once per record of its own (detail) data set, after each detail
    Summary,      // once, after the last detail
    PageFooter    // bottom of every page
};

// A horizontal strip of a report page with its elements. Bands of one type print in the
// order they were added.
class TReportBand {
public:
    TReportBand(TBandType type, const QString &name, double heightMm)
        : type_(type), name_(name), height_(heightMm)
    {
    }
    TReportBand(const TReportBand &) = delete;
    TReportBand &operator=(const TReportBand &) = delete;

    TBandType BandType() const { return type_; }
    const QString &Name() const { return name_; }
    double Height() const { return height_; } // millimetres
    void SetHeight(double heightMm) { height_ = heightMm; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // The frame drawn on the chosen sides of the band.
    struct Frame {
        bool top = false, bottom = false, left = false, right = false;
        int penWidth = 1;
        QColor color = Qt::black;
    };
    void SetFrame(const Frame &frame) { frame_ = frame; }
    void SetFrameAll(int penWidth = 1) { frame_ = Frame{true, true, true, true, penWidth, Qt::black}; }
    const Frame &BandFrame() const { return frame_; }

    // The records a sub-detail band walks (a detail data set following its master).
    TDataSet *DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet *dataSet) { dataSet_ = dataSet; }

    template <class Element, class... Args> Element *Add(Args &&...args)
    {
        auto element = std::make_unique<Element>(std::forward<Args>(args)...);
        Element *raw = element.get();
        elements_.push_back(std::move(element));
        return raw;
    }
    const std::vector<std::unique_ptr<TReportElement>> &Elements() const { return elements_; }

    // Paints the band with its top left corner at origin (report units).
    void Print(QPainter &painter, const QPointF &origin, double width, const TPrintContext &context);

private:
    TBandType type_;
    QString name_;
    double height_;
    bool enabled_ = true;
    Frame frame_;
    TDataSet *dataSet_ = nullptr;
    std::vector<std::unique_ptr<TReportElement>> elements_;
};

} // namespace kv
