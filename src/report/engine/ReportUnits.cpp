#include "report/engine/ReportUnits.h"

#include <cmath>

namespace kv {

QFont ReportFont(double points, bool bold, bool italic, bool underline)
{
    QFont font(ReportFontFamily);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(int(std::lround(pointsToUnits(points))));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    // Text is measured at report units, far above screen pixels: no hinting, so widths
    // are the same on every device.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace kv
