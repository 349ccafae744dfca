/*
 * Spreads a batch's bulbs over its harvest days and then over ISO weeks. dayShares gives one
 * weight per day for the kind and scales the weights to add up to 1. byWeek multiplies the bulbs
 * by those shares, adds the days of one week together, and rounds the weeks by largest remainder
 * so that their totals equal the bulbs exactly.
 */
#include "domain/programme/HarvestDistribution.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kv {

// An empty optional never equals a value, so empty and unknown stored numbers both reach Uniform.
HarvestDistribution::Kind HarvestDistribution::kindOf(std::optional<int> stored)
{
    if (stored == Beta)
        return Beta;
    if (stored == SCurve)
        return SCurve;
    return Uniform;
}

std::vector<double> HarvestDistribution::dayShares(Kind kind, int days)
{
    const int n = std::max(1, days);
    // A logistic curve centred on the middle of the period with steepness 10; a day's weight is
    // the rise of the curve across that day, so the days near the middle weigh most.
    const auto logistic = [](double x) { return 1.0 / (1.0 + std::exp(-10.0 * (x - 0.5))); };
    std::vector<double> weights(n, 1.0);
    for (int i = 0; i < n; ++i) {
        if (kind == Beta) {
            // Weights t(1-t) at each day's midpoint: with 4 days, t = 0.125, 0.375, 0.625, 0.875
            // gives 0.109, 0.234, 0.234, 0.109.
            const double t = (i + 0.5) / n;
            weights[i] = t * (1.0 - t);
        } else if (kind == SCurve) {
            weights[i] = logistic(double(i + 1) / n) - logistic(double(i) / n);
        }
    }
    // Every weight of every kind is above zero, so the total is too.
    const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    for (double &w : weights)
        w /= total;
    return weights;
}

QList<std::pair<IsoWeek, qint64>> HarvestDistribution::byWeek(Kind kind, int days, const QDate &harvestEnd,
                                                              qint64 bulbs)
{
    const std::vector<double> shares = dayShares(kind, days);
    const qint64 n = qint64(shares.size());
    QList<IsoWeek> weeks;
    std::vector<double> exact;
    for (qint64 i = 0; i < n; ++i) {
        // Day i lies n-1-i days before the harvest end, so the last share falls on the harvest end
        // itself.
        const IsoWeek week = IsoWeek::of(harvestEnd.addDays(i - n + 1));
        if (weeks.isEmpty() || weeks.constLast() != week) {
            weeks.append(week);
            exact.push_back(0.0);
        }
        exact.back() += double(bulbs) * shares[size_t(i)];
    }
    QList<std::pair<IsoWeek, qint64>> result;
    std::vector<double> remainders;
    qint64 given = 0;
    for (qsizetype w = 0; w < weeks.size(); ++w) {
        double x = exact[size_t(w)];
        // Sums of shares that should be whole come out a hair below; they are whole.
        const double whole = std::round(x);
        if (std::abs(x - whole) < 1e-9 * std::max(1.0, x))
            x = whole;
        const qint64 floor = qint64(std::floor(x));
        result.append({weeks.at(w), floor});
        // Remainders that differ only by rounding noise are a tie: the earlier week wins.
        remainders.push_back(std::round((x - double(floor)) * 1e9) / 1e9);
        given += floor;
    }
    std::vector<size_t> order(remainders.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return remainders[a] > remainders[b]; });
    // The bulbs still missing go one each to the weeks with the largest remainders, and
    // stable_sort keeps equal remainders in week order. Example: 10 bulbs as 3.4, 3.3 and 3.3 give
    // 3, 3 and 3, and the tenth bulb goes to the first week.
    for (size_t k = 0; given < bulbs && k < order.size(); ++k, ++given)
        result[qsizetype(order[k])].second += 1;
    return result;
}

} // namespace kv
