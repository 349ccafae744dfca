/*
 * Computes a forcing season's period bounds, sorts dates into periods against them with a small
 * tolerance, and builds per-method field names and captions. SetPeriodBounds must have run for a
 * year before the comparisons and EarliestGStageDate use that year.
 */
#include "domain/season/SeasonModel.h"

#include "platform/messages/ResourceStrings.h"

namespace kv {

void SeasonModel::SetPeriodBounds(int year)
{
    year_ = year;
    bounds_ = {toDateTime(QDate(year, 12, 17)), toDateTime(QDate(year + 1, 1, 25)),
               toDateTime(QDate(year + 1, 2, 25)), toDateTime(QDate(year + 1, 3, 25))};
}

int SeasonModel::ComparePeriod(int n, TDateTime d) const
{
    if (n <= 1)
        return d < bound(1) - Tolerance ? 0 : 1;
    if (n >= 5)
        return d < bound(4) - Tolerance ? -1 : 0;
    // For n = 2, a date on the second bound already gives +1, while a date on the first bound
    // gives 0, so each bound day lies in the later period.
    if (d >= bound(n) - Tolerance)
        return 1;
    if (d < bound(n - 1) - Tolerance)
        return -1;
    return 0;
}

int SeasonModel::PeriodOf(TDateTime d) const
{
    for (int n = 1; n < 4; ++n)
        if (ComparePeriod(n, d) == 0)
            return n;
    // Periods 1..3 are tried in turn. A date past all of them is period 4 before the fourth bound
    // and period 5 from that bound on.
    return d < bound(4) - Tolerance ? 4 : 5;
}

QString SeasonModel::PeriodName(int n)
{
    if (n < 1 || n > 4)
        return {};
    return LoadResString(QStringLiteral("SPeriod%1").arg(n));
}

QString SeasonModel::PeriodFieldName(const QString &base, int n, int method)
{
    switch (method) {
    case MethodWater:
        return base + QString::number(n) + QStringLiteral("_w");
    case MethodIJstulpen:
        return base + QStringLiteral("_ice");
    default:
        return base + QString::number(n);
    }
}

TDateTime SeasonModel::EarliestGStageDate(TDateTime gstagemin) const
{
    const QDate typed = toQDate(gstagemin);
    const int month = typed.month();
    const int day = std::min(typed.day(), QDate(year_, month, 1).daysInMonth());
    return toDateTime(QDate(year_, month, day));
}

QString SeasonModel::SeasonCaption(int year)
{
    return QString::number(year) + u'/' + QString::number(year + 1);
}

int SeasonModel::DefaultSeason(int storedSeason, const QDate &today)
{
    if (storedSeason >= MinYear)
        return storedSeason;
    return today.month() >= 4 ? today.year() : today.year() - 1;
}

} // namespace kv
