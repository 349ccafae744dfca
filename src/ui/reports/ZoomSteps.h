#pragma once

#include <array>

namespace kv {

// The fixed zoom factors of the print preview, in the order of its zoom box.
inline constexpr std::array<int, 6> PreviewZoomFactors{25, 50, 75, 100, 150, 200};

// The zoom box item that zooming in chooses from any current zoom: the next larger
// factor; -1 at 200 % and above.
int ZoomInItem(int zoom);
// The item that zooming out chooses: the next smaller factor; -1 at 25 % and below.
int ZoomOutItem(int zoom);

} // namespace kv
