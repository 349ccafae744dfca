#pragma once

class QPagedPaintDevice;
class QWidget;

namespace kv {

// Prints a window's area as it looks on one page: as large as the page allows, in
// proportion, from the top left corner of the printable area, drawn by the window itself
// so that texts print as text. Throws kv::Exception when the printer cannot be opened.
void PrintWidgetImage(QWidget *area, QPagedPaintDevice &printer);

} // namespace kv
