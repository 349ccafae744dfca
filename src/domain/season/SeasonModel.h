#pragma once

#include "platform/core/DateTime.h"

#include <QDate>
#include <QString>
#include <array>

namespace kv {

// Forcing methods in the order of the method combo box; the index also picks the
// field suffix of the per-method data of a size record.
enum ForcingMethod : int { MethodGrond = 0, MethodWater = 1, MethodIJstulpen = 2 };

// A forcing season, named by its start year Y: autumn of Y into spring of Y+1, cut into
// housing periods 1 "tot 17/12", 2 "17/12-24/1", 3 "25/1-24/2", 4 "25/2-24/3" and 5
// (after 24 March, no data). A bound day belongs to the later period.
class SeasonModel {
public:
    static constexpr double Tolerance = 0.001; // dates are whole days; bounds compare with this slack
    static constexpr int MinYear = 1990;
    static constexpr int MaxYear = 3000;

    SeasonModel() { SetPeriodBounds(MinYear); }

    // Any index other than water (1) and ice tulips (2) is soil (0).
    static int NormalizedMethod(int index) { return index == 1 || index == 2 ? index : 0; }

    // ScheduleDates 1..4: 17 Dec Y, 25 Jan Y+1, 25 Feb Y+1, 25 Mar Y+1.
    void SetPeriodBounds(int year);
    int year() const { return year_; }
    // First day of period k + 1 (k = 1..4); the fifth bound closes period 4.
    TDateTime bound(int k) const { return bounds_.at(k - 1); }

    // -1 when d lies before period n, 0 inside it, +1 after it.
    int ComparePeriod(int n, TDateTime d) const;
    // The period 1..5 of date d.
    int PeriodOf(TDateTime d) const;

    // The catalogue name of period 1..4; an empty text for any other n.
    static QString PeriodName(int n);
    // "Dk_p3_w" for water, "Dk_p_ice" for ice tulips (one value for all periods), "Dk_p3" for soil.
    static QString PeriodFieldName(const QString &base, int n, int method);

    // Day and month of the size record's Gstagemin in the season's start year, the day
    // clipped to that month's length (29 February becomes 28 in a common year).
    TDateTime EarliestGStageDate(TDateTime gstagemin) const;
    // Days of the season year: 1 April of the start year up to 1 April of the next.
    int lengthInDays() const { return static_cast<int>(QDate(year_, 4, 1).daysTo(QDate(year_ + 1, 4, 1))); }

    // "2000/2001": start year and following year without digit grouping.
    static QString SeasonCaption(int year);
    static int ClampYear(int year) { return year < MinYear ? MinYear : (year > MaxYear ? MaxYear : year); }
    // The season shown at start: a stored season of 1990 or later as it is, otherwise the
    // season running today (it starts in April: January to March belong to last year's).
    static int DefaultSeason(int storedSeason, const QDate &today);

private:
    int year_ = MinYear;
    std::array<TDateTime, 4> bounds_{};
};

} // namespace kv
