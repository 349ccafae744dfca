#pragma once

#include "report/engine/TPageSink.h"

#include <QPainter>

class QPagedPaintDevice;

namespace kv {

// Paints a report's pages straight onto a paged device (a PDF writer or a printer), one
// after the other, for output that nobody previews.
class TDevicePageSink : public TPageSink {
public:
    explicit TDevicePageSink(QPagedPaintDevice &device) : device_(device) {}
    QPainter &BeginPage() override;
    void EndPage() override {}
    // Ends the last page; throws kv::Exception when the device reports a failure.
    void Finish();

private:
    QPagedPaintDevice &device_;
    QPainter painter_;
    bool started_ = false;
};

} // namespace kv
