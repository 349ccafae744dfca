#pragma once

#include <QString>

class QPagedPaintDevice;

namespace kv {

class TPageStore;
class TReport;

// Prints pages fromPage..toPage (1-based; 0 = to the last) of a page store on a paged
// device (a printer or a PDF writer) whose painter starts at the paper's corner. Throws
// kv::Exception when the device cannot be painted on.
void PrintPageStore(const TPageStore &store, QPagedPaintDevice &device, int fromPage = 1, int toPage = 0);

// Writes every page of the store into a PDF file. The file appears only when it is
// complete; a file that cannot be written throws kv::Exception with the reason and
// leaves any earlier file of that name as it was.
void SavePageStoreAsPdf(const TPageStore &store, const QString &path);

// Lays out a report straight into a PDF file, page after page, without keeping its pages:
// output that nobody previews. The same rules for the file as above.
void SaveReportAsPdf(TReport &report, const QString &path);

} // namespace kv
