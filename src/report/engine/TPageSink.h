#pragma once

class QPainter;

namespace kv {

// Where a report lays out its pages: each page is painted between BeginPage and EndPage,
// in report units from the paper's top left corner.
class TPageSink {
public:
    virtual ~TPageSink() = default;
    virtual QPainter &BeginPage() = 0;
    virtual void EndPage() = 0;
};

} // namespace kv
