#pragma once

#include "domain/programme/Programme.h"
#include "domain/programme/ProgrammeResult.h"

#include <QLocale>

namespace kv {

// Plans a programme: each batch by the schedule window's harvest-end flow on its size
// record (one truth for the dates), then the season per ISO week: the fullest day of the
// intermediate store, the cold room and the greenhouse, the harvest, the weeks that
// overflow the nursery's capacity, and the bulbs to order per size record.
class ProgrammeCalculation {
public:
    // locale: of the dates in the schedule's messages.
    explicit ProgrammeCalculation(const QLocale &locale) : locale_(locale) {}

    ProgrammeResult compute(const Programme &programme) const;
    // One batch alone, as the programme plans it.
    BatchResult planBatch(int season, const ProgrammeBatch &batch) const;
    // The season's weeks, overflows and orders from batches already planned (one per
    // batch of the programme, in its order): what a change of one batch needs besides
    // that batch's own plan.
    ProgrammeResult aggregate(const Programme &programme, QList<BatchResult> batches) const;

    // The stored field of a method: "Npertray" gives "Npertray", "Npertray_w" or "Npertray_ice".
    static QString methodField(const QString &base, int method);

private:
    QLocale locale_;
};

} // namespace kv
