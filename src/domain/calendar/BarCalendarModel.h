#pragma once

#include "platform/core/DateTime.h"

#include <QLocale>
#include <QString>
#include <functional>
#include <vector>

namespace kv {

// The state of a bar calendar without any drawing: one selected date, a period of
// Period days starting on it, and a range of whole months shown as a month bar over a
// day bar. The widget draws this model and forwards the user's actions to it; the
// schedule drives three of them. Events fire synchronously inside the operation that
// causes them, so a date-change listener runs before ApplyDate returns.
class BarCalendarModel {
public:
    using Listener = std::function<void()>;

    // MarkFlags bits.
    static constexpr int MarkDateText = 1; // the date text shows MarkText
    static constexpr int MarkBar = 2;      // the period is not coloured on the day bar

    // How a day cell of the day bar is painted.
    enum class DayCell { Day, Sunday, Period, PeriodSunday, Selected, SelectedSunday };

    BarCalendarModel();
    BarCalendarModel(const BarCalendarModel &) = delete;
    BarCalendarModel &operator=(const BarCalendarModel &) = delete;

    // Month arithmetic: keeps the day of the month, clipped to the target month's length.
    static TDateTime AddMonths(TDateTime date, int months);
    static TDateTime FirstOfMonth(TDateTime date);
    static TDateTime LastOfMonth(TDateTime date);

    // --- date ---
    TDateTime CurrentDate() const { return currentDate_; }
    // Applies the date only when it differs by more than 0.0001 day.
    void SetDate(TDateTime date);
    // Always applies the date and fires OnDateChange.
    void ApplyDate(TDateTime date);
    int DaysInCurrentMonth() const;

    // Date part properties; writing follows the control's rules (ignored values, clipping).
    int Day() const { return toQDate(currentDate_).day(); }
    int Month() const { return toQDate(currentDate_).month(); }
    int Year() const { return toQDate(currentDate_).year(); }
    void SetDay(int day);
    void SetMonth(int month);
    void SetYear(int year);

    bool UseCurrentDate() const { return useCurrentDate_; }
    void SetUseCurrentDate(bool on);

    int Period() const { return period_; }
    void SetPeriod(int days) { period_ = days; }

    // --- range ---
    TDateTime RangeStart() const { return rangeStart_; }
    TDateTime RangeEnd() const { return rangeEnd_; }
    int StartMonth() const { return toQDate(rangeStart_).month(); }
    int StartYear() const { return toQDate(rangeStart_).year(); }
    void SetStartMonth(int month);
    void SetStartYear(int year);
    int MonthRange() const { return monthRange_; }
    void SetMonthRange(int months);
    void SetStartDate(TDateTime date);
    void SetEndDate(TDateTime date);
    bool AutoRangeAdjust() const { return autoRangeAdjust_; }
    void SetAutoRangeAdjust(bool on);
    // -1 before the range, +1 after it, 0 inside.
    int RangePosition(TDateTime date) const;

    // --- columns ---
    int DayCellWidth() const { return dayCellWidth_; }
    void SetDayCellWidth(int pixels);
    int DayColumnCount() const { return dayColumns_; }
    int MonthColumnCount() const { return monthRange_; }
    TDateTime DayColumnDate(int column) const { return rangeStart_ + column; }
    // Width in pixels of month column i: its days times (DayCellWidth + 1), less one grid line.
    int MonthColumnWidth(int column) const;
    // The locale's long name of month column i.
    QString MonthColumnName(int column, const QLocale &locale = QLocale()) const;
    int SelectedDayColumn() const { return selectedDay_; }
    int SelectedMonthColumn() const { return selectedMonth_; }
    DayCell DayCellKind(int column) const;

    // --- scrolling (the widget tells how wide its bars are) ---
    // Width of the day and month bars in pixels; 0 means everything is visible.
    void SetBarWidth(int pixels) { barWidth_ = pixels; }
    int LeftMonthColumn() const { return leftMonth_; }
    int LeftDayColumn() const { return leftDay_; }
    TDateTime LeftMonthStart() const { return leftMonthStart_; }
    int VisibleDayColumns() const;
    int VisibleMonthColumns() const;
    // Largest left month column at which the last months still fill the bar.
    int LastLeftMonth() const;
    void SetLeftMonth(int column);
    void ScrollIntoView(TDateTime date);
    void ScrollByPercent(int percent);
    int VisiblePosition(TDateTime date) const;
    // Scroll bar position for the current left month; 0 when all months fit.
    int ScrollPercent() const;

    // --- marks ---
    int MarkFlags() const { return markFlags_; }
    QString MarkText() const { return markText_; }
    void MarkMissing(const QString &text, int kind);
    void ClearMark();

    // The text of the date panel: MarkText while marked, else the long date and two blanks,
    // with "<<< " / " >>>" when the date or its column lies left / right of what is visible.
    QString DateText(const QLocale &locale = QLocale()) const;
    void SetHasParent(bool on) { hasParent_ = on; }

    // --- focus: the widget reports it; the schedule asks for it ---
    bool HasFocus() const { return hasFocus_; }
    void SetHasFocus(bool on) { hasFocus_ = on; }
    // Gives the calendar the keyboard focus: sets the flag and asks the widget to focus.
    void SetFocus();

    // --- events ---
    void OnDateChange(Listener listener) { dateChange_.push_back(std::move(listener)); }
    void OnChange(Listener listener) { change_.push_back(std::move(listener)); }
    void OnLeftMonthChanged(Listener listener) { leftMonthChanged_.push_back(std::move(listener)); }
    // Something the widget must repaint (marks, range, selection).
    void OnInvalidate(Listener listener) { invalidate_.push_back(std::move(listener)); }
    void OnFocusRequest(Listener listener) { focusRequest_.push_back(std::move(listener)); }

private:
    void Rebuild();
    void SelectColumnsOf(TDateTime date);
    void DoChange() { fire(change_); }
    void DoDateChange() { fire(dateChange_); }
    static void fire(const std::vector<Listener> &listeners);
    int columnOf(TDateTime date) const;

    TDateTime currentDate_ = 0;
    TDateTime rangeStart_ = 0;
    TDateTime rangeEnd_ = 0;
    TDateTime leftMonthStart_ = 0;
    int monthRange_ = 12;
    int period_ = 7;
    int dayCellWidth_ = 3;
    int dayColumns_ = 0;
    int selectedDay_ = 0;
    int selectedMonth_ = 0;
    int leftMonth_ = 0;
    int leftDay_ = 0;
    int barWidth_ = 0;
    int markFlags_ = 0;
    QString markText_;
    bool useCurrentDate_ = true;
    bool autoRangeAdjust_ = false;
    bool hasFocus_ = false;
    bool hasParent_ = false;
    std::vector<Listener> dateChange_, change_, leftMonthChanged_, invalidate_, focusRequest_;
};

} // namespace kv
