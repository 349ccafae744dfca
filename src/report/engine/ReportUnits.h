#pragma once

#include <QFont>
#include <QString>

namespace kv {

// Reports are laid out in hundredths of a millimetre: fine enough for text metrics of
// small print, so that a page looks the same on screen, on paper and in a PDF.
constexpr double ReportUnitsPerMm = 100.0;

constexpr double mmToUnits(double millimetres)
{
    return millimetres * ReportUnitsPerMm;
}
constexpr double unitsToMm(double units)
{
    return units / ReportUnitsPerMm;
}
constexpr double pointsToUnits(double points)
{
    return points * 25.4 / 72.0 * ReportUnitsPerMm;
}

// The family reports print in; Liberation Sans has the metrics of Arial.
inline const QString ReportFontFamily = QStringLiteral("Liberation Sans");

// A report font of the given point size, sized in report units.
QFont ReportFont(double points, bool bold = false, bool italic = false, bool underline = false);

} // namespace kv
