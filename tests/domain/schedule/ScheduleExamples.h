#pragma once

// Known schedules (season 2000 unless a row names another): the same table drives the
// calculation tests and the tests of "kelvadorn-cli schedule". A null date or a -1 day count
// is not checked (the flow stopped before it and the value is what the window showed before
// the change). Season 2000's period bounds: 17 December, 25 January, 25 February, 25 March.

#include <ostream>
#include <string>

// One row per schedule reads best unwrapped.
// clang-format off
namespace kv::examples {

struct ScheduleExample {
    const char *name;
    const char *values; // the size record, stored units (days)
    const char *method; // grond | water | ijstulpen
    const char *from;   // g-stage | cooling-start | housing | harvest-end | record
    const char *date;
    const char *gStage, *cooling, *housing, *harvestEnd;
    int gDays, coolingDays, greenhouseDays;
    int status;
    const char *messages;    // memo lines joined by '\n'
    const char *highlighted; // lime value texts, wk1..wk4 then kd1..kd4
    int gMarks, kMarks, iMarks;
    bool harvestEndMarked;
    int beeps;
    int season = 2000;
};

// A failing row reads as the schedule it expected.
inline void PrintTo(const ScheduleExample &e, std::ostream *os)
{
    // A value the row does not check shows as "?".
    const auto date = [](const char *d) { return std::string(d ? d : "?"); };
    const auto days = [](int n) { return n < 0 ? std::string("?") : std::to_string(n); };
    *os << e.name << ": season " << e.season << ", " << e.method << ", " << e.from << " " << e.date
        << " -> G " << date(e.gStage) << " +" << days(e.gDays) << "d, K " << date(e.cooling) << " +"
        << days(e.coolingDays) << "d, H " << date(e.housing) << " +" << days(e.greenhouseDays) << "d, E "
        << date(e.harvestEnd) << ", status " << e.status << ", record " << e.values;
}

#define KV_SOIL_DK "Dk_p1=70,Dk_p2=84,Dk_p3=98,Dk_p4=105"
#define KV_SOIL_KD "Kd_p1=28,Kd_p2=24,Kd_p3=21,Kd_p4=18"
#define KV_SOIL "DnaG20=21," KV_SOIL_DK "," KV_SOIL_KD
// Odd sums of two adjacent periods: 70 + 85 cooling days, 28 + 25 greenhouse days.
#define KV_ODD "DnaG20=21,Dk_p1=70,Dk_p2=85,Dk_p3=98,Dk_p4=105,Kd_p1=28,Kd_p2=25,Kd_p3=21,Kd_p4=18"
// Every method with values of its own, so that reading another method's field shows.
#define KV_ALL_METHODS                                                                                     \
    KV_SOIL ",DnaG20_w=14,Dk_p1_w=63,Dk_p2_w=77,Dk_p3_w=91,Dk_p4_w=98,Kd_p1_w=27,Kd_p2_w=23,Kd_p3_w=20,"      \
            "Kd_p4_w=17,DnaG20_ice=7,Dk_p_ice=91,Kd_p_ice=16"
#define KV_WARNING_KD1(date)                                                                                      \
    "Warning KD 1\nWaarschuwing: Inhaaldatum = " date ".Kelvadorn heeft geen gegevens voor periode na 24-3. "      \
    "Gegevens periode 25/2-24/3 zijn gebruikt voor berekening."
#define KV_ERROR_KD1(period)                                                                                      \
    "Error KD 1\nKelvadorn kan geen data berekenen, gegevens periode " period                                     \
    " ontbreken. Indien gewenst, kunt u zelf periodegegevens invullen."

inline const ScheduleExample scheduleExamples[] = {
    {"CoolingStartInPeriod1", KV_SOIL, "grond", "cooling-start", "2000-09-01", "2000-08-11", "2000-09-01",
     "2000-11-10", "2000-12-07", 21, 70, 28, 0, "", "wk1,kd1", 0, 0, 0, false, 0},
    {"GStageFlowGivesTheSameSchedule", KV_SOIL, "grond", "g-stage", "2000-08-11", "2000-08-11", "2000-09-01",
     "2000-11-10", "2000-12-07", 21, 70, 28, 0, "", "wk1,kd1", 0, 0, 0, false, 0},
    {"TwoAdjacentPeriodsAreAveraged", KV_SOIL, "grond", "cooling-start", "2000-10-01", "2000-09-10", "2000-10-01",
     "2000-12-17", "2001-01-11", 21, 77, 26, 0, "", "wk1,wk2,kd1,kd2", 0, 0, 0, false, 0},
    {"HousingAfterMarchWarns", KV_SOIL, "grond", "cooling-start", "2001-01-01", "2000-12-11", "2001-01-01",
     "2001-04-16", "2001-05-03", 21, 105, 18, 1, KV_WARNING_KD1("16-04-2001"), "wk4,kd4", 0, 0, 0, false, 1},
    {"IceTulipsAfterMarchWithoutWarning", "DnaG20_ice=21,Dk_p_ice=105,Kd_p_ice=18", "ijstulpen", "cooling-start",
     "2001-01-01", "2000-12-11", "2001-01-01", "2001-04-16", "2001-05-03", 21, 105, 18, 0, "", "", 0, 0, 0, false,
     0},
    {"DateBetweenPeriodsIsAveraged", "DnaG20=21,Dk_p1=84,Dk_p2=70,Dk_p3=98,Dk_p4=105," KV_SOIL_KD, "grond",
     "cooling-start", "2000-09-25", "2000-09-04", "2000-09-25", "2000-12-11", "2001-01-05", 21, 77, 26, 0, "",
     "wk1,wk2,kd1,kd2", 0, 0, 0, false, 0},
    {"HarvestEndCountsBack", KV_SOIL, "grond", "harvest-end", "2001-02-10", "2000-10-05", "2000-10-26",
     "2001-01-18", "2001-02-10", 21, 84, 24, 0, "", "wk2,kd2", 0, 0, 0, false, 0},
    {"MissingPeriod1", "DnaG20=21,Dk_p2=84,Dk_p3=98,Dk_p4=105," KV_SOIL_KD, "grond", "cooling-start",
     "2000-09-01", "2000-08-11", "2000-09-01", nullptr, nullptr, 21, -1, -1, 2, KV_ERROR_KD1("tot 17/12"), "", 0,
     2, 3, true, 1},
    {"AllCoolingDaysMissing", "DnaG20=21," KV_SOIL_KD, "grond", "cooling-start", "2000-09-01", "2000-08-11",
     "2000-09-01", nullptr, nullptr, 21, -1, -1, 2,
     "Kelvadorn kan geen data berekenen,\nperiodegegevens ontbreken, indien gewenst, kunt u zelf "
     "periodegegevens invullen.",
     "", 0, 2, 3, true, 1},
    {"RecordMovesHousingToPeriod1", "DnaG20=21,Dk_p1=70,Dk_p3=98,Dk_p4=105," KV_SOIL_KD, "grond", "record",
     "2001-01-10", "2000-09-16", "2000-10-07", "2000-12-16", "2001-01-12", 21, 70, 28, 0, "", "wk1,kd1", 0, 0, 0,
     false, 0},
    {"RecordMovesHousingToPeriod3", "DnaG20=21,Dk_p3=98,Dk_p4=105," KV_SOIL_KD, "grond", "record", "2001-01-10",
     "2000-09-28", "2000-10-19", "2001-01-25", "2001-02-14", 21, 98, 21, 0, "", "wk3,kd3", 0, 0, 0, false, 0},
    {"RecordMovesHousingToPeriod4", "DnaG20=21,Dk_p4=105," KV_SOIL_KD, "grond", "record", "2001-01-10",
     "2000-10-22", "2000-11-12", "2001-02-25", "2001-03-14", 21, 105, 18, 0, "", "wk4,kd4", 0, 0, 0, false, 0},
    {"RecordKeepsHousingWithoutCoolingData", "DnaG20=21," KV_SOIL_KD, "grond", "record", "2001-01-10", nullptr,
     nullptr, "2001-01-10", "2001-02-02", 21, -1, 24, 2, KV_ERROR_KD1("17/12-24/1"), "kd2", 3, 3, 2, false, 1},
    {"TwoFailedLookupsBeepOnce", "DnaG20=21", "grond", "housing", "2001-01-10", nullptr, nullptr, "2001-01-10",
     nullptr, 21, -1, -1, 2, KV_ERROR_KD1("17/12-24/1"), "", 3, 3, 2, true, 1},
    {"WaterHousingInPeriod5", "DnaG20_w=21,Dk_p1_w=70,Dk_p2_w=84,Dk_p3_w=98,Dk_p4_w=105,Kd_p1_w=28,Kd_p2_w=24,"
                              "Kd_p3_w=21,Kd_p4_w=18",
     "water", "housing", "2001-03-30", "2000-11-24", "2000-12-15", "2001-03-30", "2001-04-16", 21, 105, 18, 1,
     KV_WARNING_KD1("30-03-2001"), "wk4,kd4", 0, 0, 0, false, 1},
    {"GstageminMovesCoolingStartForward", KV_SOIL ",Gstagemin=01/09", "grond", "cooling-start", "2000-09-15",
     "2000-09-01", "2000-09-22", "2000-12-01", "2000-12-28", 21, 70, 28, 0, "", "wk1,kd1", 0, 0, 0, false, 0},
    {"WithoutGstageminTheGStageFollows", KV_SOIL, "grond", "cooling-start", "2000-09-15", "2000-08-25",
     "2000-09-15", "2000-11-24", "2000-12-21", 21, 70, 28, 0, "", "wk1,kd1", 0, 0, 0, false, 0},
    {"GstageminMovesHousingLater", KV_SOIL ",Gstagemin=01/09", "grond", "housing", "2000-11-20", "2000-09-01",
     "2000-09-22", "2000-12-01", "2000-12-28", 21, 70, 28, 0, "", "wk1,kd1", 0, 0, 0, false, 0},
    {"GstageminStretchesTheIntermediatePeriod", KV_SOIL ",Gstagemin=01/09", "grond", "cooling-start",
     "2000-10-01", "2000-09-01", "2000-10-01", "2000-12-17", "2001-01-11", 30, 77, 26, 0, "", "wk1,wk2,kd1,kd2", 0,
     0, 0, false, 0},

    // Averaged periods whose two values have an odd sum: the mean is truncated toward zero,
    // so counting forward and counting back from the harvest end give the same schedule.
    {"OddCoolingSumCountedForward", KV_ODD, "grond", "cooling-start", "2000-10-01", "2000-09-10", "2000-10-01",
     "2000-12-17", "2001-01-11", 21, 77, 26, 0, "", "wk1,wk2,kd1,kd2", 0, 0, 0, false, 0},
    {"OddSumsCountedBackTruncate", KV_ODD, "grond", "harvest-end", "2001-01-11", "2000-09-10", "2000-10-01",
     "2000-12-17", "2001-01-11", 21, 77, 26, 0, "", "wk1,wk2,kd1,kd2", 0, 0, 0, false, 0},
    // Counted back from 10 January the greenhouse days 20 and 29 fall after period 1 and before
    // period 2: between the two, their mean (49 / 2 = 24) counts back to 17 December.
    {"HarvestEndBetweenPeriodsTruncates", "DnaG20=21," KV_SOIL_DK ",Kd_p1=20,Kd_p2=29,Kd_p3=21,Kd_p4=18", "grond",
     "harvest-end", "2001-01-09", "2000-09-10", "2000-10-01", "2000-12-17", "2001-01-09", 21, 77, 24, 0, "",
     "wk1,wk2,kd1,kd2", 0, 0, 0, false, 0},
    // From 1 November 120 days end after period 3 and 105 days before period 4.
    {"CoolingBetweenPeriods3And4", "DnaG20=21,Dk_p1=70,Dk_p2=100,Dk_p3=120,Dk_p4=105," KV_SOIL_KD, "grond",
     "cooling-start", "2000-11-01", "2000-10-11", "2000-11-01", "2001-02-21", "2001-03-11", 21, 112, 19, 0, "",
     "wk3,wk4,kd3,kd4", 0, 0, 0, false, 0},

    // Each period bound, the cooling days ending on its last day and on the next day.
    {"CoolingEndsOn16December", KV_SOIL, "grond", "cooling-start", "2000-10-07", "2000-09-16", "2000-10-07",
     "2000-12-23", "2001-01-17", 21, 77, 26, 0, "", "wk1,wk2,kd1,kd2", 0, 0, 0, false, 0},
    {"CoolingEndsOn17December", KV_SOIL, "grond", "cooling-start", "2000-10-08", "2000-09-17", "2000-10-08",
     "2000-12-31", "2001-01-23", 21, 84, 24, 0, "", "wk2,kd2", 0, 0, 0, false, 0},
    {"CoolingEndsOn24January", KV_SOIL, "grond", "cooling-start", "2000-11-01", "2000-10-11", "2000-11-01",
     "2001-01-31", "2001-02-21", 21, 91, 22, 0, "", "wk2,wk3,kd2,kd3", 0, 0, 0, false, 0},
    {"CoolingEndsOn25January", KV_SOIL, "grond", "cooling-start", "2000-11-02", "2000-10-12", "2000-11-02",
     "2001-02-08", "2001-02-28", 21, 98, 21, 0, "", "wk3,kd3", 0, 0, 0, false, 0},
    {"CoolingEndsOn24February", KV_SOIL, "grond", "cooling-start", "2000-11-18", "2000-10-28", "2000-11-18",
     "2001-02-27", "2001-03-17", 21, 101, 19, 0, "", "wk3,wk4,kd3,kd4", 0, 0, 0, false, 0},
    {"CoolingEndsOn25February", KV_SOIL, "grond", "cooling-start", "2000-11-19", "2000-10-29", "2000-11-19",
     "2001-03-04", "2001-03-21", 21, 105, 18, 0, "", "wk4,kd4", 0, 0, 0, false, 0},
    {"CoolingEndsOn24March", KV_SOIL, "grond", "cooling-start", "2000-12-09", "2000-11-18", "2000-12-09",
     "2001-03-24", "2001-04-10", 21, 105, 18, 0, "", "wk4,kd4", 0, 0, 0, false, 0},
    {"CoolingEndsOn25March", KV_SOIL, "grond", "cooling-start", "2000-12-10", "2000-11-19", "2000-12-10",
     "2001-03-25", "2001-04-11", 21, 105, 18, 1, KV_WARNING_KD1("25-03-2001"), "wk4,kd4", 0, 0, 0, false, 1},

    // The grower's housing date on each side of each bound.
    {"HousingOn16December", KV_SOIL, "grond", "housing", "2000-12-16", "2000-09-16", "2000-10-07", "2000-12-16",
     "2001-01-12", 21, 70, 28, 0, "", "wk1,kd1", 0, 0, 0, false, 0},
    {"HousingOn17December", KV_SOIL, "grond", "housing", "2000-12-17", "2000-09-03", "2000-09-24", "2000-12-17",
     "2001-01-09", 21, 84, 24, 0, "", "wk2,kd2", 0, 0, 0, false, 0},
    {"HousingOn24January", KV_SOIL, "grond", "housing", "2001-01-24", "2000-10-11", "2000-11-01", "2001-01-24",
     "2001-02-16", 21, 84, 24, 0, "", "wk2,kd2", 0, 0, 0, false, 0},
    {"HousingOn25January", KV_SOIL, "grond", "housing", "2001-01-25", "2000-09-28", "2000-10-19", "2001-01-25",
     "2001-02-14", 21, 98, 21, 0, "", "wk3,kd3", 0, 0, 0, false, 0},
    {"HousingOn24February", KV_SOIL, "grond", "housing", "2001-02-24", "2000-10-28", "2000-11-18", "2001-02-24",
     "2001-03-16", 21, 98, 21, 0, "", "wk3,kd3", 0, 0, 0, false, 0},
    {"HousingOn25February", KV_SOIL, "grond", "housing", "2001-02-25", "2000-10-22", "2000-11-12", "2001-02-25",
     "2001-03-14", 21, 105, 18, 0, "", "wk4,kd4", 0, 0, 0, false, 0},
    {"HousingOn24March", KV_SOIL, "grond", "housing", "2001-03-24", "2000-11-18", "2000-12-09", "2001-03-24",
     "2001-04-10", 21, 105, 18, 0, "", "wk4,kd4", 0, 0, 0, false, 0},
    {"HousingOn25MarchWarns", KV_SOIL, "grond", "housing", "2001-03-25", "2000-11-19", "2000-12-10", "2001-03-25",
     "2001-04-11", 21, 105, 18, 1, KV_WARNING_KD1("25-03-2001"), "wk4,kd4", 0, 0, 0, false, 1},

    // Counted back from the day after the harvest end onto a bound.
    {"HarvestEndBackTo16December", KV_SOIL, "grond", "harvest-end", "2001-01-08", "2000-09-12", "2000-10-03",
     "2000-12-12", "2001-01-08", 21, 70, 28, 0, "", "wk1,kd1", 0, 0, 0, false, 0},
    {"HarvestEndBackTo17December", KV_SOIL, "grond", "harvest-end", "2001-01-09", "2000-09-08", "2000-09-29",
     "2000-12-15", "2001-01-09", 21, 77, 26, 0, "", "wk1,wk2,kd1,kd2", 0, 0, 0, false, 0},
    {"HarvestEndBackTo24March", KV_SOIL, "grond", "harvest-end", "2001-04-10", "2000-11-18", "2000-12-09",
     "2001-03-24", "2001-04-10", 21, 105, 18, 0, "", "wk4,kd4", 0, 0, 0, false, 0},
    {"HarvestEndBackTo25MarchWarns", KV_SOIL, "grond", "harvest-end", "2001-04-11", "2000-11-19", "2000-12-10",
     "2001-03-25", "2001-04-11", 21, 105, 18, 1, KV_WARNING_KD1("25-03-2001"), "wk4,kd4", 0, 0, 0, false, 1},

    // A new record without cooling data for 16 December: the housing date moves up to the
    // first day of period 2.
    {"RecordMovesHousingUpTo17December", "DnaG20=21,Dk_p2=84,Dk_p3=98,Dk_p4=105," KV_SOIL_KD, "grond", "record",
     "2000-12-16", "2000-09-03", "2000-09-24", "2000-12-17", "2001-01-09", 21, 84, 24, 0, "", "wk2,kd2", 0, 0, 0,
     false, 0},

    // The earliest G-stage date 1 September with 21 days at 20 °C: a cooling start on
    // 22 September stays, one on 21 September moves to 22 September. Within a season's
    // length of days (365 for season 2000) the intermediate period stretches back to
    // 1 September; a day later it keeps its own 21 days.
    {"CoolingStartOnTheEarliestDay", KV_SOIL ",Gstagemin=01/09", "grond", "cooling-start", "2000-09-22",
     "2000-09-01", "2000-09-22", "2000-12-01", "2000-12-28", 21, 70, 28, 0, "", "wk1,kd1", 0, 0, 0, false, 0},
    {"CoolingStartADayBeforeTheEarliestDay", KV_SOIL ",Gstagemin=01/09", "grond", "cooling-start", "2000-09-21",
     "2000-09-01", "2000-09-22", "2000-12-01", "2000-12-28", 21, 70, 28, 0, "", "wk1,kd1", 0, 0, 0, false, 0},
    {"StretchOfASeasonsLength", KV_SOIL ",Gstagemin=01/09", "grond", "cooling-start", "2001-09-01",
     "2000-09-01", "2001-09-01", "2001-12-15", "2002-01-01", 365, 105, 18, 1, KV_WARNING_KD1("15-12-2001"),
     "wk4,kd4", 0, 0, 0, false, 1},
    {"NoStretchBeyondASeason", KV_SOIL ",Gstagemin=01/09", "grond", "cooling-start", "2001-09-02", "2001-08-12",
     "2001-09-02", "2001-12-16", "2002-01-02", 21, 105, 18, 1, KV_WARNING_KD1("16-12-2001"), "wk4,kd4", 0, 0, 0,
     false, 1},

    // Each method reads its own fields.
    {"WaterReadsItsOwnFields", KV_ALL_METHODS, "water", "housing", "2001-01-10", "2000-10-11", "2000-10-25",
     "2001-01-10", "2001-02-01", 14, 77, 23, 0, "", "wk2,kd2", 0, 0, 0, false, 0},
    {"IceTulipsReadTheirOwnFields", KV_ALL_METHODS, "ijstulpen", "housing", "2001-01-10", "2000-10-04",
     "2000-10-11", "2001-01-10", "2001-01-25", 7, 91, 16, 0, "", "", 0, 0, 0, false, 0},

    // Other seasons: the bounds follow the season's years, and a leap day counts.
    {"LeapSpringCountedBack", KV_SOIL, "grond", "harvest-end", "2004-03-14", "2003-10-26", "2003-11-16",
     "2004-02-25", "2004-03-14", 21, 101, 19, 0, "", "wk3,wk4,kd3,kd4", 0, 0, 0, false, 0, 2003},
    {"HousingOnALeapDay", KV_SOIL, "grond", "housing", "2000-02-29", "1999-10-26", "1999-11-16", "2000-02-29",
     "2000-03-17", 21, 105, 18, 0, "", "wk4,kd4", 0, 0, 0, false, 0, 1999},
};

} // namespace kv::examples
// clang-format on
