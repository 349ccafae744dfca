#pragma once

#include "domain/schedule/SizeRecordValues.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace kv {

// One batch ("partij") of a forcing programme: so many bulbs of one size record, forced
// by one method, to be harvested by the market date.
struct ProgrammeBatch {
    int line = 0;     // where the grower wrote it (the plan's line, kept when stored)
    QString cultivar; // the size record's key as stored
    QString origin;   //
    QString size;     //
    int method = 0;   // MethodGrond, MethodWater, MethodIJstulpen
    QDate marketDate; // the harvest end the grower wants
    qint64 bulbs = 0; //
    std::shared_ptr<const SizeRecordValues> record; // the size record's values
};

// A season's forcing programme ("Broeiprogramma"): its batches and the room the nursery
// has. An empty capacity is no limit.
struct Programme {
    QString name;
    int season = 0; // the season Y/Y+1
    std::optional<qint64> coldRoomBoxes;
    std::optional<qint64> greenhouseTrays;
    QList<ProgrammeBatch> batches;
};

} // namespace kv
