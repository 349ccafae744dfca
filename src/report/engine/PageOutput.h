#pragma once

#include <QString>
#include <functional>

class QPageLayout;
class QPagedPaintDevice;
class QPdfWriter;

namespace kv {

class TPageStore;
class TReport;

// Prints pages fromPage..toPage (1-based; 0 = to the last) of a page store on a paged
// device (a printer or a PDF writer) set up by the caller, whose painter starts at the
// paper's corner; paper smaller than the store's pages gets them scaled down whole.
// Throws kv::Exception when the device cannot be painted on.
void PrintPageStore(const TPageStore &store, QPagedPaintDevice &device, int fromPage = 1, int toPage = 0);

// Writes every page of the store into a PDF file. The file appears only when it is
// complete; a file that cannot be written throws kv::Exception with the reason and
// leaves any earlier file of that name as it was.
void SavePageStoreAsPdf(const TPageStore &store, const QString &path);

// Writes a PDF file of the given paper whose pages paint draws. The same rules for the
// file as above.
void WritePdfFile(const QString &path, const QString &title, const QPageLayout &layout,
                  const std::function<void(QPdfWriter &)> &paint);

// Lays out a report straight into a PDF file, page after page, without keeping its pages:
// output that nobody previews. The same rules for the file as above.
void SaveReportAsPdf(TReport &report, const QString &path);

} // namespace kv
