/*
 * Lays out a cell's week numbers from left to right. firstFree, the first pixel the next number
 * may start at, is carried from one placed number to the next.
 */
#include "ui/barcalendar/WeekNumberPlacement.h"

#include <QFontMetrics>

#include <algorithm>

namespace kv {

QList<WeekNumberPlacement::Placed> WeekNumberPlacement::of(const QList<MonthWeekNumbers::Mark> &marks,
                                                           const QFontMetrics &metrics, int cellLeft,
                                                           int cellRight, int step)
{
    // The gap is one blank's width, but never under 2 pixels.
    const int gap = std::max(2, metrics.horizontalAdvance(QLatin1Char(' ')));
    QList<Placed> placed;
    int firstFree = cellLeft;
    for (const MonthWeekNumbers::Mark &mark : marks) {
        const QString text = QString::number(mark.number);
        const int width = metrics.horizontalAdvance(text);
        int left = std::max(cellLeft + step * mark.dayOffset, firstFree);
        // Example: cellRight 99, width 12 and a wanted left of 95 give left 88, so the number ends
        // on pixel 99.
        if (left + width > cellRight + 1)
            left = cellRight + 1 - width;
        if (left < firstFree)
            continue; // no room after the number before it
        placed.append({left, text, width});
        firstFree = left + width + gap;
    }
    return placed;
}

} // namespace kv
