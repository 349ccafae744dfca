#pragma once

#include "domain/calendar/MonthWeekNumbers.h"

#include <QList>
#include <QString>

class QFontMetrics;

namespace kv {

// Where the week numbers of one month cell are written: each at its Tuesday, one that
// would reach past the cell moved left to end at the cell's edge. Numbers never touch:
// each keeps at least a blank's width from the one before it, and a number that finds no
// room after the one before it is left out, so the grower never reads "3940".
class WeekNumberPlacement {
public:
    struct Placed {
        int left;
        QString text;
        int width;
        bool operator==(const Placed &) const = default;
    };

    // cellLeft and cellRight are the first and last pixel columns of the cell; step is
    // the width of one day in pixels.
    static QList<Placed> of(const QList<MonthWeekNumbers::Mark> &marks, const QFontMetrics &metrics,
                            int cellLeft, int cellRight, int step);
};

} // namespace kv
