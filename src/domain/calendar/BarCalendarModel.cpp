/*
 * Keeps a bar calendar's selected date, month range and scroll position as TDateTime day values,
 * and derives from them the day and month columns a widget paints. Range, date and cell-width
 * changes end in Rebuild. Rebuild recomputes the range end and column count, pulls the scroll back
 * within what the bar width allows, re-selects the current date's columns and fires invalidate.
 * ApplyDate is where a date outside the range moves the range, and only while auto adjust is on.
 * Listeners run synchronously, in the order they were added, over a copy of their list.
 */
#include "domain/calendar/BarCalendarModel.h"

#include "platform/core/Clock.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {
// Dates closer than this many days count as the same; columnOf also adds it so a value a hair
// below a whole day still floors to that day.
constexpr double SameDateSlack = 0.0001;

QDate clippedDate(int year, int month, int day)
{
    // Clips the day to the month's length: day 31 asked for in a 30-day month gives the 30th.
    return QDate(year, month, std::min(day, QDate(year, month, 1).daysInMonth()));
}
} // namespace

BarCalendarModel::BarCalendarModel()
{
    currentDate_ = toDateTime(Clock::today());
    SetStartDate(currentDate_);
    leftMonthStart_ = rangeStart_;
    Rebuild();
}

TDateTime BarCalendarModel::AddMonths(TDateTime date, int months)
{
    const QDate d = toQDate(date);
    // Steps from the first of the month and clips the day afterwards, so the 31st plus one month
    // into a 30-day month lands on the 30th, not in the month after.
    const QDate first = QDate(d.year(), d.month(), 1).addMonths(months);
    return toDateTime(clippedDate(first.year(), first.month(), d.day()));
}

TDateTime BarCalendarModel::FirstOfMonth(TDateTime date)
{
    const QDate d = toQDate(date);
    return toDateTime(QDate(d.year(), d.month(), 1));
}

TDateTime BarCalendarModel::LastOfMonth(TDateTime date)
{
    const QDate d = toQDate(date);
    return toDateTime(QDate(d.year(), d.month(), d.daysInMonth()));
}

void BarCalendarModel::fire(const std::vector<Listener> &listeners)
{
    // A listener may add listeners while it runs; call a copy so that none is moved under it.
    const std::vector<Listener> current = listeners;
    for (const Listener &listener : current)
        if (listener)
            listener();
}

// ---------------------------------------------------------------- date

void BarCalendarModel::SetDate(TDateTime date)
{
    if (std::abs(date - currentDate_) > SameDateSlack)
        ApplyDate(date);
}

void BarCalendarModel::ApplyDate(TDateTime date)
{
    currentDate_ = date;
    // A date inside the range only moves the selection; outside it, the range follows only while
    // autoRangeAdjust_ is on, and otherwise the selected columns keep their old values.
    const int position = RangePosition(date);
    if (position == 0) {
        SelectColumnsOf(date);
    } else if (position > 0 && autoRangeAdjust_) {
        // A later date becomes the range's last month, and the bar scrolls as far right as
        // LastLeftMonth allows.
        SetEndDate(date);
        selectedDay_ = columnOf(date);
        SetLeftMonth(monthRange_ - 1);
        SelectColumnsOf(date);
    } else if (position < 0 && autoRangeAdjust_) {
        // An earlier date becomes the range's first month, and the bar returns to its left edge.
        SetStartDate(date);
        selectedDay_ = columnOf(date);
        SetLeftMonth(0);
        SelectColumnsOf(date);
    }
    fire(invalidate_); // the date text
    DoDateChange();
    Rebuild();
}

int BarCalendarModel::DaysInCurrentMonth() const
{
    return toQDate(currentDate_).daysInMonth();
}

void BarCalendarModel::SetDay(int day)
{
    // A day past the current month's length is ignored rather than clipped, so SetDay never
    // changes the month.
    if (day < 1 || day == Day() || day > DaysInCurrentMonth())
        return;
    useCurrentDate_ = false;
    SetDate(toDateTime(clippedDate(Year(), Month(), day)));
    DoChange();
}

void BarCalendarModel::SetMonth(int month)
{
    if (month < 1 || month == Month() || month > 12)
        return;
    useCurrentDate_ = false;
    SetDate(toDateTime(clippedDate(Year(), month, Day())));
    DoChange();
}

void BarCalendarModel::SetYear(int year)
{
    if (year < 1 || year == Year())
        return;
    useCurrentDate_ = false;
    SetDate(toDateTime(clippedDate(year, Month(), Day())));
    DoChange();
}

void BarCalendarModel::SetUseCurrentDate(bool on)
{
    useCurrentDate_ = on;
    if (on) {
        // Only switching on reads the clock, and no date-change event fires for this jump.
        currentDate_ = toDateTime(Clock::today());
        Rebuild();
    }
}

// ---------------------------------------------------------------- range

void BarCalendarModel::SetStartMonth(int month)
{
    if (month < 1 || month > 12)
        return;
    // There is no same-month check: the range is rebuilt and change fires even for the unchanged
    // month, and the scroll is kept, clamped by Rebuild.
    rangeStart_ = toDateTime(QDate(StartYear(), month, 1));
    Rebuild();
    DoChange();
}

void BarCalendarModel::SetStartYear(int year)
{
    if (year < 1 || year == StartYear())
        return;
    rangeStart_ = toDateTime(QDate(year, StartMonth(), 1));
    Rebuild();
    DoChange();
}

void BarCalendarModel::SetMonthRange(int months)
{
    if (months < 1 || months == monthRange_)
        return;
    monthRange_ = months;
    Rebuild();
    DoChange();
}

void BarCalendarModel::SetStartDate(TDateTime date)
{
    // This compares against the raw date, so a mid-month date in the start month still passes and
    // resets the scroll.
    if (std::abs(rangeStart_ - date) <= SameDateSlack)
        return;
    rangeStart_ = FirstOfMonth(date);
    leftMonthStart_ = rangeStart_;
    const bool scrolled = leftMonth_ != 0;
    leftMonth_ = 0;
    leftDay_ = 0;
    Rebuild();
    if (scrolled)
        fire(leftMonthChanged_);
    DoChange();
}

void BarCalendarModel::SetEndDate(TDateTime date)
{
    rangeEnd_ = LastOfMonth(date);
    // The range always starts on a first of the month: count whole months back from the
    // end month (counting back from a 28 February could land on a 29 February).
    rangeStart_ = AddMonths(FirstOfMonth(date), -(monthRange_ - 1));
    Rebuild();
    DoChange();
}

void BarCalendarModel::SetAutoRangeAdjust(bool on)
{
    if (on == autoRangeAdjust_)
        return;
    autoRangeAdjust_ = on;
    // Re-applies the current date so that a date outside the range moves the range at once; date
    // change fires even though the date is unchanged.
    ApplyDate(currentDate_);
}

int BarCalendarModel::RangePosition(TDateTime date) const
{
    if (date < rangeStart_)
        return -1;
    if (date > rangeEnd_)
        return 1;
    return 0;
}

void BarCalendarModel::Rebuild()
{
    // A 12-month range from the first of January ends on the next first of January less one day,
    // 31 December, giving 365 or 366 day columns.
    rangeEnd_ = AddMonths(rangeStart_, monthRange_) - 1;
    dayColumns_ = static_cast<int>(std::lround(rangeEnd_ - rangeStart_)) + 1;
    // A shorter range or a wider bar can leave the view past its last allowed left month; pull it
    // back and recompute its first day.
    if (leftMonth_ > LastLeftMonth()) {
        leftMonth_ = LastLeftMonth();
        leftMonthStart_ = AddMonths(rangeStart_, leftMonth_);
        leftDay_ = static_cast<int>(std::lround(leftMonthStart_ - rangeStart_));
    }
    // The selected columns always name the current date while it lies in the range.
    if (RangePosition(currentDate_) == 0)
        SelectColumnsOf(currentDate_);
    fire(invalidate_);
}

void BarCalendarModel::SelectColumnsOf(TDateTime date)
{
    const QDate d = toQDate(date);
    selectedDay_ = columnOf(date);
    // Counts months from the range's start month across years: a range starting in November puts
    // the next year's February in column 3.
    selectedMonth_ = (d.month() - StartMonth()) + 12 * (d.year() - StartYear());
}

int BarCalendarModel::columnOf(TDateTime date) const
{
    return static_cast<int>(std::floor(date - rangeStart_ + SameDateSlack));
}

// ---------------------------------------------------------------- columns

void BarCalendarModel::SetDayCellWidth(int pixels)
{
    if (pixels < 1)
        return;
    dayCellWidth_ = pixels;
    Rebuild();
}

int BarCalendarModel::MonthColumnWidth(int column) const
{
    const int days = toQDate(AddMonths(rangeStart_, column)).daysInMonth();
    // Each day takes its cell plus one grid line, less the month's final line: 31 days at 3 pixels
    // give 31 × 4 − 1 = 123.
    return days * (dayCellWidth_ + 1) - 1;
}

QString BarCalendarModel::MonthColumnName(int column, const QLocale &locale) const
{
    return locale.standaloneMonthName(toQDate(AddMonths(rangeStart_, column)).month(), QLocale::LongFormat);
}

BarCalendarModel::DayCell BarCalendarModel::DayCellKind(int column) const
{
    const TDateTime date = DayColumnDate(column);
    const bool sunday = toQDate(date).dayOfWeek() == Qt::Sunday;
    if (column == selectedDay_ && RangePosition(currentDate_) == 0)
        return sunday ? DayCell::SelectedSunday : DayCell::Selected;
    // The period colours the days after the current date up to current date + period − 1, so a
    // period of 7 colours the six following days; MarkBar turns this off.
    if (currentDate_ < date && date <= currentDate_ + period_ - 1 && !(markFlags_ & MarkBar))
        return sunday ? DayCell::PeriodSunday : DayCell::Period;
    return sunday ? DayCell::Sunday : DayCell::Day;
}

// ---------------------------------------------------------------- scrolling

int BarCalendarModel::VisibleDayColumns() const
{
    const int remaining = dayColumns_ - leftDay_;
    if (barWidth_ <= 0)
        return remaining;
    // Counts whole cells with one grid line each and none after the last: 399 pixels with 3-pixel
    // cells give 400 / 4 = 100 columns, kept between 1 and the columns right of the left day.
    return std::clamp((barWidth_ + 1) / (dayCellWidth_ + 1), 1, std::max(1, remaining));
}

int BarCalendarModel::VisibleMonthColumns() const
{
    if (barWidth_ <= 0)
        return monthRange_ - leftMonth_;
    int used = 0;
    int count = 0;
    for (int i = leftMonth_; i < monthRange_; ++i) {
        used += MonthColumnWidth(i) + 1;
        if (used > barWidth_ + 1)
            break;
        ++count;
    }
    return std::max(1, count);
}

int BarCalendarModel::LastLeftMonth() const
{
    if (barWidth_ <= 0)
        return 0;
    int used = 0;
    // Walks leftwards from the last month; the first month that overflows lies just left of the
    // answer, so if the last three months fit but four do not, the result is monthRange_ − 3.
    for (int i = monthRange_ - 1; i >= 0; --i) {
        used += MonthColumnWidth(i) + 1;
        if (used > barWidth_ + 1)
            return std::min(i + 1, monthRange_ - 1);
    }
    return 0;
}

void BarCalendarModel::SetLeftMonth(int column)
{
    column = std::clamp(column, 0, LastLeftMonth());
    if (column == leftMonth_)
        return;
    leftMonth_ = column;
    leftMonthStart_ = AddMonths(rangeStart_, column);
    leftDay_ = std::max(0, static_cast<int>(std::lround(leftMonthStart_ - rangeStart_)));
    Rebuild();
    fire(leftMonthChanged_);
}

void BarCalendarModel::ScrollIntoView(TDateTime date)
{
    if (VisiblePosition(date) < 0) {
        // Steps a month at a time, each step rebuilding and firing leftMonthChanged; the loop
        // stops at either end even if the date never comes into view.
        while (leftMonth_ > 0 && VisiblePosition(date) < 0)
            SetLeftMonth(leftMonth_ - 1);
    } else if (VisiblePosition(date) > 0) {
        while (leftMonth_ < LastLeftMonth() && VisiblePosition(date) > 0)
            SetLeftMonth(leftMonth_ + 1);
    }
}

void BarCalendarModel::ScrollByPercent(int percent)
{
    // Maps 0..100 onto the allowed left months: with LastLeftMonth 8, 50 percent gives month 4.
    SetLeftMonth(static_cast<int>(std::lround(LastLeftMonth() * percent / 100.0)));
    fire(invalidate_);
}

int BarCalendarModel::VisiblePosition(TDateTime date) const
{
    const TDateTime firstVisible = rangeStart_ + leftDay_;
    if (date < firstVisible)
        return -1;
    if (date >= firstVisible + VisibleDayColumns())
        return 1;
    return 0;
}

int BarCalendarModel::ScrollPercent() const
{
    const int last = LastLeftMonth();
    if (last <= 0)
        return 0;
    return std::clamp(static_cast<int>(std::lround(leftMonth_ * 100.0 / last)), 0, 100);
}

// ---------------------------------------------------------------- marks, text, focus

void BarCalendarModel::MarkMissing(const QString &text, int kind)
{
    // Kinds accumulate bitwise until ClearMark, while the text is replaced on each call.
    markFlags_ |= kind;
    markText_ = text;
    fire(invalidate_);
}

void BarCalendarModel::ClearMark()
{
    markFlags_ = 0;
    fire(invalidate_);
}

QString BarCalendarModel::DateText(const QLocale &locale) const
{
    if (markFlags_ & MarkDateText)
        return markText_;
    QString text = locale.toString(toQDate(currentDate_), QLocale::LongFormat) + QStringLiteral("  ");
    if (hasParent_) {
        const int position = RangePosition(currentDate_);
        // The left arrow shows when the date lies before the range or its column is scrolled off
        // to the left; the right arrow is the mirror case.
        if (position < 0 || selectedDay_ < leftDay_)
            text.prepend(QStringLiteral("<<< "));
        if (position > 0 || selectedDay_ >= leftDay_ + VisibleDayColumns())
            text.append(QStringLiteral(" >>>"));
    }
    return text;
}

void BarCalendarModel::SetFocus()
{
    hasFocus_ = true;
    fire(focusRequest_);
}

} // namespace kv
