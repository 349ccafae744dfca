#pragma once

#include "report/engine/TPageSink.h"

#include <QByteArray>
#include <QObject>
#include <QPageLayout>
#include <QPainter>
#include <QPicture>
#include <QTemporaryFile>
#include <memory>
#include <vector>

namespace kv {

// The generated pages of a report, each recorded once as a picture and replayed on screen,
// to a printer or into a PDF. Pages arrive one by one while the report is laid out; each
// arrival is announced. Pages beyond a memory budget go to a temporary file, so a report
// of thousands of pages needs no more memory than a short one.
//
// Whoever shows the pages releases the store when done; the report that waits for it
// hears Released and stops laying out further pages.
class TPageStore : public QObject, public TPageSink {
    Q_OBJECT
public:
    explicit TPageStore(const QPageLayout &layout, QObject *parent = nullptr);
    ~TPageStore() override;

    // Paper size and orientation of every page (margins are part of the page's drawing).
    QPageLayout PageLayout() const { return layout_; }
    QString Title() const { return title_; }
    void SetTitle(const QString &title) { title_ = title; }

    // --- filling (TPageSink) ---
    QPainter &BeginPage() override;
    void EndPage() override;
    // All pages are there.
    void Finish();

    // --- reading ---
    int PageCount() const { return int(pages_.size()); }
    bool Finished() const { return finished_; }
    bool Released() const { return released_; }
    QPicture Page(int index) const; // 0-based
    // Replays page index (0-based) on painter at devicePixelsPerMm, from the painter's
    // current origin (the paper's top left corner).
    void PlayPage(QPainter &painter, int index, double devicePixelsPerMm) const;

    // Drops every page and tells the waiting report that nobody needs more.
    void Release();

    // Memory kept for pages before further pages go to the temporary file.
    static constexpr qint64 MemoryBudget = 16 * 1024 * 1024;

signals:
    void PageAvailable(int pageCount);
    void PagesFinished();
    void PagesReleased();

private:
    struct StoredPage {
        QByteArray data; // empty when the page lives in the file
        qint64 offset = -1;
        qint64 size = 0;
    };

    QPageLayout layout_;
    QString title_;
    QPicture current_;
    QPainter painter_;
    std::vector<StoredPage> pages_;
    qint64 memoryUsed_ = 0;
    mutable std::unique_ptr<QTemporaryFile> spill_;
    bool finished_ = false;
    bool released_ = false;
};

} // namespace kv
