#pragma once

#include "domain/programme/IsoWeek.h"

#include <QDate>
#include <QList>
#include <utility>
#include <vector>

namespace kv {

// How a batch's flowers come to market over its harvest days: the stored distribution
// (Oogstverdeling: 0 "Uniform", 1 "Beta", 2 "S-curve") over the harvest days (Oogstdagen)
// that end on the harvest end.
class HarvestDistribution {
public:
    enum Kind { Uniform = 0, Beta = 1, SCurve = 2 };

    // A stored value to its kind: empty or unknown counts as uniform.
    static Kind kindOf(std::optional<int> stored);
    // The share of each harvest day, first day first; they add up to 1. Fewer than one
    // day counts as one.
    static std::vector<double> dayShares(Kind kind, int days);
    // The bulbs harvested per ISO week, rounded to whole flowers by largest remainder so
    // that the weeks add up to exactly the bulbs (on a tie the earlier week first).
    static QList<std::pair<IsoWeek, qint64>> byWeek(Kind kind, int days, const QDate &harvestEnd,
                                                    qint64 bulbs);
};

} // namespace kv
