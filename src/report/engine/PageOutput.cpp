#include "report/engine/PageOutput.h"

#include "platform/core/Exceptions.h"
#include "report/engine/TDevicePageSink.h"
#include "report/engine/TPageStore.h"
#include "report/engine/TReport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <functional>

namespace kv {

void PrintPageStore(const TPageStore &store, QPagedPaintDevice &device, int fromPage, int toPage)
{
    const int last = toPage <= 0 ? store.PageCount() : std::min(toPage, store.PageCount());
    const int first = std::max(1, fromPage);
    device.setPageLayout(store.PageLayout());
    QPainter painter;
    if (!painter.begin(&device))
        throw Exception(
            QStringLiteral("Het rapport kan niet worden afgedrukt: de printer is niet beschikbaar."));
    const double pixelsPerMm = device.logicalDpiX() / 25.4;
    for (int page = first; page <= last; ++page) {
        if (page > first && !device.newPage())
            throw Exception(QStringLiteral("Het rapport kan niet worden afgedrukt: de printer weigert een "
                                           "nieuwe pagina."));
        store.PlayPage(painter, page - 1, pixelsPerMm);
    }
    painter.end();
}

namespace {

// Writes a PDF file through paint: the file appears only when it is complete.
void writePdf(const QString &path, const QString &title, const QPageLayout &layout,
              const std::function<void(QPdfWriter &)> &paint)
{
    const auto failure = [&path](const QString &reason) {
        return Exception(QStringLiteral("Het PDF-bestand \"%1\" kan niet worden geschreven: %2")
                             .arg(QFileInfo(path).absoluteFilePath(), reason));
    };
    if (path.isEmpty())
        throw failure(QStringLiteral("geen bestandsnaam"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw failure(file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setCreator(QCoreApplication::applicationName());
        writer.setTitle(title);
        writer.setResolution(1200);
        writer.setPageLayout(layout);
        paint(writer);
    }
    if (file.error() != QFileDevice::NoError)
        throw failure(file.errorString());
    if (!file.commit())
        throw failure(file.errorString());
}

} // namespace

void SavePageStoreAsPdf(const TPageStore &store, const QString &path)
{
    writePdf(path, store.Title(), store.PageLayout(),
             [&store](QPdfWriter &writer) { PrintPageStore(store, writer); });
}

void SaveReportAsPdf(TReport &report, const QString &path)
{
    writePdf(path, report.ReportTitle, report.PageLayout(), [&report](QPdfWriter &writer) {
        TDevicePageSink sink(writer);
        report.Generate(sink);
        sink.Finish();
    });
}

} // namespace kv
