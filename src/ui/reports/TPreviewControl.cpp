/*
 * Shows one page of a page store in a scroll area: an inner PageView widget is sized to the page
 * at the current zoom plus a margin and a shadow, and the scroll area moves it. The zoom is either
 * a fixed percentage or a fitted mode (whole page or page width), worked out again on each resize.
 * PageView draws the page into an image once per store, page and size, so scrolling only copies
 * that image.
 */
#include "ui/reports/TPreviewControl.h"

#include "report/engine/TPageStore.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace kv {

namespace {
// Room around the page inside the control, in pixels.
constexpr int PageMargin = 10;
} // namespace

// The page on its grey desk.
class TPreviewControl::PageView : public QWidget {
public:
    explicit PageView(TPreviewControl &control) : QWidget(&control), control_(control) {}
    // Another store arrived: what was drawn belongs to the previous one.
    void Forget() { image_ = QImage(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        // At 96 dpi a millimetre is about 3.78 pixels, so an A4 page of 210 mm is about 794 pixels
        // wide at 100 percent.
        const double scale = control_.pixelsPerMm() * control_.zoom_ / 100.0;
        const QSizeF size = control_.pageSizeMm() * scale;
        const QRectF pageRect(PageMargin, PageMargin, size.width(), size.height());
        // The 3-pixel offset of this shadow is the 3 that relayout and applyFitting add to the
        // margins.
        painter.fillRect(pageRect.translated(3, 3), QColor(60, 60, 60));
        painter.drawImage(pageRect.topLeft(), pageImage(size.toSize(), scale));
    }

private:
    // The current page drawn once at the current zoom; scrolling only copies it.
    QImage pageImage(const QSize &size, double scale)
    {
        const TPageStore *store = control_.store_;
        const int page = control_.pageNumber_;
        // Page 0, or a page beyond the count, draws a blank white sheet and caches it under page
        // 0.
        const bool shown = store && page >= 1 && page <= store->PageCount();
        const Key key{store, shown ? page : 0, size};
        // A hit on the same store, page and size reuses the image; a zoom change alters the size
        // and draws the page again.
        if (key == key_ && !image_.isNull())
            return image_;
        key_ = key;
        image_ = QImage(size, QImage::Format_RGB32);
        image_.fill(Qt::white);
        if (shown) {
            QPainter painter(&image_);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // The store counts pages from 0; the control counts them from 1.
            store->PlayPage(painter, page - 1, scale);
        }
        return image_;
    }

    struct Key {
        const TPageStore *store = nullptr;
        int page = 0;
        QSize size;
        bool operator==(const Key &) const = default;
    };
    Key key_;
    QImage image_;
    TPreviewControl &control_;
};

TPreviewControl::TPreviewControl(QWidget *parent) : QScrollArea(parent), view_(new PageView(*this))
{
    setObjectName(QStringLiteral("QRPreview"));
    setWidget(view_);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
    relayout();
}

void TPreviewControl::SetPageStore(TPageStore *store)
{
    store_ = store;
    pageNumber_ = 0;
    view_->Forget();
    relayout();
}

int TPreviewControl::PageCount() const
{
    return store_ ? store_->PageCount() : 0;
}

void TPreviewControl::SetPageNumber(int page)
{
    // With no pages the range is 0 to 0, so the page is 0; with 5 pages, 9 becomes 5 and 0 becomes
    // 1.
    pageNumber_ = std::clamp(page, PageCount() > 0 ? 1 : 0, PageCount());
    verticalScrollBar()->setValue(0);
    view_->update();
}

void TPreviewControl::SetZoom(int percent)
{
    mode_ = ZoomMode::Fixed;
    // Kept at 1 percent or more, so the page never reaches zero size.
    zoom_ = std::max(1, percent);
    relayout();
}

void TPreviewControl::ZoomToFit()
{
    mode_ = ZoomMode::WholePage;
    applyFitting();
}

void TPreviewControl::ZoomToWidth()
{
    mode_ = ZoomMode::PageWidth;
    applyFitting();
}

void TPreviewControl::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Only the fitted modes follow the window; a fixed percentage keeps its size and the view
    // scrolls.
    if (mode_ != ZoomMode::Fixed)
        applyFitting();
}

QSizeF TPreviewControl::pageSizeMm() const
{
    // Without a store, an A4 portrait page gives the empty view its size.
    const QPageLayout layout =
        store_ ? store_->PageLayout()
               : QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    return layout.fullRect(QPageLayout::Millimeter).size();
}

double TPreviewControl::pixelsPerMm() const
{
    return logicalDpiX() / 25.4;
}

void TPreviewControl::applyFitting()
{
    const QSizeF page = pageSizeMm() * pixelsPerMm();
    // The room left for the page after the margins and the shadow.
    const QSize room = maximumViewportSize() - QSize(2 * PageMargin + 3, 2 * PageMargin + 3);
    double factor = room.width() / page.width();
    if (mode_ == ZoomMode::WholePage)
        factor = std::min(factor, room.height() / page.height());
    else if (factor * page.height() > room.height())
        // The page runs below the view: its vertical scroll bar takes room beside it.
        factor = (room.width() - verticalScrollBar()->sizeHint().width()) / page.width();
    // Rounded down, so the fitted page is never wider than the room; at least 1 percent.
    zoom_ = std::max(1, int(std::floor(factor * 100)));
    relayout();
}

void TPreviewControl::relayout()
{
    const QSizeF size = pageSizeMm() * (pixelsPerMm() * zoom_ / 100.0);
    // Rounded up, so the widget covers every pixel of the page.
    view_->resize(int(std::ceil(size.width())) + 2 * PageMargin + 3,
                  int(std::ceil(size.height())) + 2 * PageMargin + 3);
    view_->update();
}

} // namespace kv
