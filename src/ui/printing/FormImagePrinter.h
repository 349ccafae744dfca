#pragma once

class QPagedPaintDevice;
class QWidget;

namespace kv {

// Prints an image of a window's area on one page: as large as the page allows, in
// proportion, from the top left corner of the printable area. Throws kv::Exception
// when the printer cannot be opened.
void PrintWidgetImage(QWidget *area, QPagedPaintDevice &printer);

} // namespace kv
