#include "domain/calendar/MonthWeekNumbers.h"

namespace kv {

namespace {
// Weekdays numbered Sunday = 1 .. Saturday = 7.
int sundayBasedDayOfWeek(const QDate &date)
{
    return date.dayOfWeek() % 7 + 1;
}
} // namespace

QList<MonthWeekNumbers::Mark> MonthWeekNumbers::of(const QDate &firstOfMonth)
{
    QList<Mark> marks;
    if (!firstOfMonth.isValid())
        return marks;
    // Days from the first to the month's first Tuesday (0 when it is a Tuesday).
    const int offset = 7 - sundayBasedDayOfWeek(firstOfMonth.addDays(-3));
    const int firstWeek = firstOfMonth.addDays(offset).weekNumber();
    for (int i = 0; offset + 7 * i < firstOfMonth.daysInMonth(); ++i)
        marks.append({offset + 7 * i, firstWeek + i});
    return marks;
}

} // namespace kv
