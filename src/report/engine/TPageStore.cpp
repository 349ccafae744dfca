/*
 * Records each page a report lays out as a QPicture and keeps its bytes, in memory within a budget
 * and in a lazily created temporary file beyond it. Page and PlayPage read the bytes back from
 * either place. After Release, pages still painted are dropped.
 */
#include "report/engine/TPageStore.h"

#include "platform/core/Exceptions.h"
#include "report/engine/ReportUnits.h"

#include <QDir>
#include <QPaintDevice>

namespace kv {

namespace {
Exception spillFailure()
{
    return Exception(
        QStringLiteral("De pagina's van het rapport kunnen niet tijdelijk worden opgeslagen: de map "
                       "voor tijdelijke bestanden (%1) is vol of niet beschrijfbaar.")
            .arg(QDir::toNativeSeparators(QDir::tempPath())));
}
} // namespace

TPageStore::TPageStore(const QPageLayout &layout, QObject *parent) : QObject(parent), layout_(layout) {}

TPageStore::~TPageStore() = default;

QPainter &TPageStore::BeginPage()
{
    // A fresh picture per page, so nothing of the previous page is recorded again.
    current_ = QPicture();
    painter_.begin(&current_);
    return painter_;
}

void TPageStore::EndPage()
{
    painter_.end();
    // After Release the painter is still ended, but the page is not kept.
    if (released_)
        return;
    StoredPage page;
    page.size = current_.size();
    // The budget is checked per page. With 15.9 MiB used, a 200 KB page goes to the file, while a
    // later 50 KB page still fits in memory. offset stays -1 for pages held in memory.
    if (memoryUsed_ + page.size <= MemoryBudget) {
        page.data = QByteArray(current_.data(), current_.size());
        memoryUsed_ += page.size;
    } else {
        if (!spill_) {
            // The file is created only on the first page over budget.
            spill_ = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                      QStringLiteral("/kelvadorn-pages-XXXXXX"));
            if (!spill_->open())
                throw spillFailure();
        }
        // Pages are appended, so each page's offset is the file size before it was written.
        page.offset = spill_->size();
        spill_->seek(page.offset);
        if (spill_->write(current_.data(), page.size) != page.size)
            throw spillFailure();
    }
    current_ = QPicture();
    pages_.push_back(std::move(page));
    emit PageAvailable(PageCount());
}

void TPageStore::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    emit PagesFinished();
}

QPicture TPageStore::Page(int index) const
{
    QPicture picture;
    // Out of range returns a null picture, which PlayPage skips.
    if (index < 0 || index >= PageCount())
        return picture;
    const StoredPage &page = pages_[std::size_t(index)];
    if (page.offset < 0) {
        picture.setData(page.data.constData(), uint(page.data.size()));
    } else {
        spill_->seek(page.offset);
        const QByteArray data = spill_->read(page.size);
        picture.setData(data.constData(), uint(data.size()));
    }
    return picture;
}

void TPageStore::PlayPage(QPainter &painter, int index, double devicePixelsPerMm) const
{
    const QPicture picture = Page(index);
    if (picture.isNull())
        return;
    // A picture replays scaled from its own resolution to the device's; undo that, so
    // that one report unit becomes devicePixelsPerMm / 100 device pixels.
    const QPaintDevice *device = painter.device();
    // drawPicture rescales by device dpi over picture dpi; multiplying by the inverse cancels
    // that. At 47.24 pixels per mm one unit becomes 0.4724 pixels.
    const double sx = devicePixelsPerMm / ReportUnitsPerMm * picture.logicalDpiX() / device->logicalDpiX();
    const double sy = devicePixelsPerMm / ReportUnitsPerMm * picture.logicalDpiY() / device->logicalDpiY();
    // save and restore keep the caller's transform unchanged for the next page.
    painter.save();
    painter.scale(sx, sy);
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

void TPageStore::Release()
{
    if (released_)
        return;
    released_ = true;
    // shrink_to_fit returns the page list's memory. Resetting spill_ deletes the temporary file.
    pages_.clear();
    pages_.shrink_to_fit();
    memoryUsed_ = 0;
    spill_.reset();
    emit PagesReleased();
}

} // namespace kv
