#pragma once

// Known schedules of season 2000: the same table drives the calculation tests and the
// tests of "kelvadorn-cli schedule". A null date or a -1 day count is not checked (the
// flow stopped before it and the value is what the window showed before the change).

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
};

#define KV_SOIL_DK "Dk_p1=70,Dk_p2=84,Dk_p3=98,Dk_p4=105"
#define KV_SOIL_KD "Kd_p1=28,Kd_p2=24,Kd_p3=21,Kd_p4=18"
#define KV_SOIL "DnaG20=21," KV_SOIL_DK "," KV_SOIL_KD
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
};

} // namespace kv::examples
// clang-format on
