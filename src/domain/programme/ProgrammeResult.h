#pragma once

#include "domain/programme/IsoWeek.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace kv {

// A batch as its schedule plans it.
struct BatchResult {
    int line = 0;
    QString cultivar, origin, size;
    int method = 0;
    QDate marketDate;
    qint64 bulbs = 0;
    std::optional<qint64> boxes; // none where the record gives no bulbs per box
    std::optional<qint64> trays; // none where the record gives no bulbs per tray
    // The schedule as the harvest-end flow leaves it.
    QDate gStage, coolingStart, housing, harvestEnd;
    int gDays = 0, coolingDays = 0, greenhouseDays = 0;
    int status = 0;
    QStringList messages;
    int lateDays = 0;                          // the harvest end lies this many days after the market date
    QDate harvestStart;                        // the first harvest day (counted batches only)
    QList<std::pair<IsoWeek, qint64>> harvest; // whole flowers per week

    // "niet planbaar" (status 2) batches are listed but left out of every total.
    bool counted() const { return status < 2; }
};

// What one place holds at its fullest in a week: bulbs, and boxes or trays.
struct PlaceLoad {
    qint64 bulbs = 0;
    qint64 units = 0;
};

struct WeekLoad {
    IsoWeek week;
    PlaceLoad intermediate; // units: boxes
    PlaceLoad coldRoom;     // units: boxes
    PlaceLoad greenhouse;   // units: trays
    qint64 harvest = 0;
};

struct Overflow {
    enum Place { ColdRoom, Greenhouse };
    IsoWeek week;
    Place place = ColdRoom;
    qint64 units = 0;
    qint64 capacity = 0;
};

// The bulbs to order of one size record.
struct BulbOrder {
    QString cultivar, origin, size;
    qint64 bulbs = 0;
    qint64 remaining = 0; // stock not yet booked
    qint64 shortfall = 0;
    QDate firstGStage, firstCoolingStart;
};

struct ProgrammeResult {
    int season = 0;
    QList<BatchResult> batches; // in the programme's order
    QList<WeekLoad> weeks;      // without gaps
    QList<Overflow> overflows;  // by week, cold room first
    QList<BulbOrder> orders;    // by cultivar, origin and size
};

} // namespace kv
