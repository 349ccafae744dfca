#pragma once

#include <QDate>
#include <QList>

namespace kv {

// The week numbers written along the bottom of a month cell: one at each Tuesday of
// the month, the first being the ISO week of the month's first Tuesday and each next
// one a number higher (also across the turn of the year, as growers count on).
class MonthWeekNumbers {
public:
    struct Mark {
        int dayOffset; // days from the first of the month to the Tuesday
        int number;
        bool operator==(const Mark &) const = default;
    };

    static QList<Mark> of(const QDate &firstOfMonth);
};

} // namespace kv
