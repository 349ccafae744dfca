/*
 * Sends a report's pages to a paged device. PrintPageStore replays recorded pages through one
 * painter, shrinking them by a common factor when the paper is smaller. WritePdfFile wraps any
 * painting into a PDF written through a save file, so the target is replaced only on commit. The
 * two Save functions feed it either a finished page store or a report laid out live through a
 * TDevicePageSink. Every failure reaches the caller as kv::Exception with a Dutch reason.
 */
#include "report/engine/PageOutput.h"

#include "platform/core/Exceptions.h"
#include "report/engine/TDevicePageSink.h"
#include "report/engine/TPageStore.h"
#include "report/engine/TReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <functional>

namespace kv {

void PrintPageStore(const TPageStore &store, QPagedPaintDevice &device, int fromPage, int toPage)
{
    // toPage 0 or less means the last page, and larger values are clamped. For a 5-page store,
    // toPage 0 or 9 gives 5 and fromPage 0 gives 1. If first ends up beyond last, no page is
    // played.
    const int last = toPage <= 0 ? store.PageCount() : std::min(toPage, store.PageCount());
    const int first = std::max(1, fromPage);
    QPainter painter;
    if (!painter.begin(&device))
        throw Exception(
            QStringLiteral("Het rapport kan niet worden afgedrukt: de printer is niet beschikbaar."));
    // Paper smaller than the report's, or turned the other way, gets the whole page smaller.
    const double pixelsPerMmX = device.logicalDpiX() / 25.4;
    const double pixelsPerMmY = device.logicalDpiY() / 25.4;
    const QSizeF paper = store.PageLayout().fullRect(QPageLayout::Millimeter).size();
    // The factor is capped at 1, so larger paper never enlarges the page. For example, a 200 mm
    // wide device and a 210 mm page give min(1, 0.952, height ratio), which is 0.952 when the
    // height fits.
    const double scale = std::min({1.0, device.width() / pixelsPerMmX / paper.width(),
                                   device.height() / pixelsPerMmY / paper.height()});
    for (int page = first; page <= last; ++page) {
        // The first page is the one the painter began on; only later pages need newPage.
        if (page > first && !device.newPage())
            throw Exception(QStringLiteral("Het rapport kan niet worden afgedrukt: de printer weigert een "
                                           "nieuwe pagina."));
        // Store pages are 0-based while the range here is 1-based.
        store.PlayPage(painter, page - 1, pixelsPerMmX * scale);
    }
    painter.end();
}

namespace {

// Why a file cannot be written, in the grower's words rather than the system's.
QString writeFailureReason(const QString &path, const QFileDevice &file)
{
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    const QString folderName = QDir::toNativeSeparators(folder.absoluteFilePath());
    // Checks run from folder to file to rights to the device's own error; the first that holds is
    // the reason given.
    if (!folder.exists())
        return QStringLiteral("de map \"%1\" bestaat niet").arg(folderName);
    if (!folder.isDir())
        return QStringLiteral("\"%1\" is geen map").arg(folderName);
    if (info.isDir())
        return QStringLiteral("er is al een map met die naam");
    if (info.exists() && !info.isWritable())
        return QStringLiteral("het bestand is alleen-lezen");
    if (!folder.isWritable())
        return QStringLiteral("geen schrijfrechten in de map \"%1\"").arg(folderName);
    if (file.error() == QFileDevice::WriteError || file.error() == QFileDevice::ResourceError)
        return QStringLiteral("het schrijven is mislukt; is de schijf vol?");
    return QStringLiteral("het bestand kan niet worden aangemaakt");
}

} // namespace

void WritePdfFile(const QString &path, const QString &title, const QPageLayout &layout,
                  const std::function<void(QPdfWriter &)> &paint)
{
    // Every failure names the absolute path, so a relative name still shows where it was meant to
    // go.
    const auto failure = [&path](const QString &reason) {
        return Exception(QStringLiteral("Het PDF-bestand \"%1\" kan niet worden geschreven: %2")
                             .arg(QFileInfo(path).absoluteFilePath(), reason));
    };
    if (path.isEmpty())
        throw failure(QStringLiteral("geen bestandsnaam"));
    // QSaveFile writes beside the target and only replaces it on commit, which keeps an earlier
    // file intact on failure.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw failure(writeFailureReason(path, file));
    {
        // The writer lives in its own scope, so it is gone before the file's error is checked and
        // the file is committed.
        QPdfWriter writer(&file);
        writer.setCreator(QCoreApplication::applicationName());
        writer.setTitle(title);
        // At 1200 dpi one millimetre is about 47.24 device pixels.
        writer.setResolution(1200);
        writer.setPageLayout(layout);
        paint(writer);
    }
    // A write error seen during painting, or a failed commit, both discard the new file.
    if (file.error() != QFileDevice::NoError || !file.commit())
        throw failure(writeFailureReason(path, file));
}

void SavePageStoreAsPdf(const TPageStore &store, const QString &path)
{
    WritePdfFile(path, store.Title(), store.PageLayout(),
                 [&store](QPdfWriter &writer) { PrintPageStore(store, writer); });
}

void SaveReportAsPdf(TReport &report, const QString &path)
{
    // Pages go straight to the writer with no keepGoing, so every page is laid out. Finish ends
    // the painter inside the writer's lifetime.
    WritePdfFile(path, report.ReportTitle, report.PageLayout(), [&report](QPdfWriter &writer) {
        TDevicePageSink sink(writer);
        report.Generate(sink);
        sink.Finish();
    });
}

} // namespace kv
