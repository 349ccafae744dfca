#pragma once

#include "report/engine/TPageStore.h"

#include <QPointer>
#include <QScrollArea>

namespace kv {

// Shows one page of a page store at a zoom factor, with scroll bars that track. The
// zoom is a fixed factor or follows the control's size (whole page, page width).
class TPreviewControl : public QScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { Fixed, WholePage, PageWidth };

    explicit TPreviewControl(QWidget *parent = nullptr);

    void SetPageStore(TPageStore *store);
    TPageStore *PageStore() const { return store_; }
    int PageCount() const;

    // 1-based; 0 when nothing is shown.
    int PageNumber() const { return pageNumber_; }
    void SetPageNumber(int page);

    int Zoom() const { return zoom_; } // percent
    void SetZoom(int percent);
    void ZoomToFit();
    void ZoomToWidth();
    ZoomMode Mode() const { return mode_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class PageView;
    QSizeF pageSizeMm() const;
    double pixelsPerMm() const; // at 100 %
    void applyFitting();
    void relayout();

    PageView *view_;
    QPointer<TPageStore> store_;
    int pageNumber_ = 0;
    int zoom_ = 100;
    ZoomMode mode_ = ZoomMode::Fixed;
};

} // namespace kv
