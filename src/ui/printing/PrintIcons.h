#pragma once

#include <QIcon>

namespace kv {

// Icons of the printing buttons: the desktop theme's icon when it has one, otherwise a
// picture of our own, so that the buttons never stand empty.
QIcon PrinterIcon();       // "document-print"
QIcon PrinterSetupIcon();  // "document-print-preview" / a printer with a sheet
QIcon PdfIcon();           // "document-save-as"
QIcon ZoomInIcon();        // "zoom-in"
QIcon ZoomOutIcon();       // "zoom-out"
QIcon ZoomWholePageIcon(); // "zoom-fit-best"
QIcon ZoomPageWidthIcon(); // "zoom-fit-width"
QIcon PreviousPageIcon();  // "go-previous"
QIcon NextPageIcon();      // "go-next"

} // namespace kv
