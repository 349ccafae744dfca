#pragma once

#include "domain/schedule/ScheduleCalculation.h"

#include <QJsonObject>
#include <optional>

namespace kv {

// One change of one date as the schedule window makes it, without the window: the
// window shown for a season and method, then the user's change. The command line, the
// benchmark and the tests drive the calculation through it.
class ScheduleScenario {
public:
    enum class From { GStage, CoolingStart, Housing, HarvestEnd, Record };

    // "g-stage", "cooling-start", "housing", "harvest-end", "record".
    static std::optional<From> parseFrom(const QString &text);
    // "grond", "water", "ijstulpen" (any case) to the method index.
    static std::optional<int> parseMethod(const QString &text);

    // The window after it was shown (visible and active) for this season and method.
    static void Show(ScheduleCalculation &schedule, int season, int method);
    // A calendar date: that calendar focused, the date applied (it fires even when unchanged).
    // The harvest end: set, then derived backwards. A record: the housing date set while
    // no calendar has the focus, then RecalcForRecord.
    static void Change(ScheduleCalculation &schedule, From from, TDateTime date);

    // The schedule as one JSON object: dates (ISO), day counts, status, memo lines,
    // highlighted value texts, marks, and the beeps given since beepsBefore.
    static QJsonObject toJson(const ScheduleCalculation &schedule, int beepsBefore);
};

} // namespace kv
