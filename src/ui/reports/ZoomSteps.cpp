/*
 * Scans the ascending zoom factor table from one end or the other and returns the index of the
 * first factor strictly beyond the given zoom, or -1 when there is none.
 */
#include "ui/reports/ZoomSteps.h"

namespace kv {

int ZoomInItem(int zoom)
{
    // Strictly greater: at exactly 100 this returns item 4 (150), and at 110 it also returns item
    // 4.
    for (int item = 0; item < int(PreviewZoomFactors.size()); ++item)
        if (PreviewZoomFactors[std::size_t(item)] > zoom)
            return item;
    return -1;
}

int ZoomOutItem(int zoom)
{
    for (int item = int(PreviewZoomFactors.size()) - 1; item >= 0; --item)
        if (PreviewZoomFactors[std::size_t(item)] < zoom)
            return item;
    return -1;
}

} // namespace kv
