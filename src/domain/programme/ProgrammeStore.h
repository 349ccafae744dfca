#pragma once

#include "domain/programme/PlanReader.h"
#include "engine/schema/TTableDef.h"

#include <QStringList>
#include <optional>

namespace kv {

class SqlConnection;
class TDatabase;
struct Programme;

// The programmes of a cultivar database and their batches, in tables of their own
// (Broeiprogramma.DB, Partijen.DB) beside the cultivar tables, on a folder or a server
// alike. Older databases gain the tables when they are first needed; the cultivar
// tables are never changed for them.
class ProgrammeStore {
public:
    static inline const QString ProgrammeTable = QStringLiteral("Broeiprogramma.DB");
    static inline const QString BatchTable = QStringLiteral("Partijen.DB");
    static constexpr int NameLength = 40;

    // A programme: key Naam; season, cold room boxes and greenhouse trays (empty: no limit).
    static TTableDef Programmes();
    // Its batches: key Programma, Regel (the plan's line); the size record's key, method,
    // market date and bulbs. Master rule: a programme is removed with its batches only.
    static TTableDef Batches();
    static void CreateMissingTables(TDatabase &database);

    // Stores the programme under its name, replacing one of that name (in any case) only
    // once the new one is complete: one transaction. Throws EDatabaseError.
    static void Save(TDatabase &database, const Programme &programme);

    struct Stored {
        QString name;
        int season = 0;
        std::optional<qint64> coldRoomBoxes, greenhouseTrays;
        QList<PlanLine> lines; // in line order
    };
    // The stored programme of that name (in any case), nullopt when there is none.
    static std::optional<Stored> Load(SqlConnection &connection, const QString &name);
    static QStringList Names(SqlConnection &connection);
    // Removes the programme of that name (in any case) with its batches: one transaction.
    // Throws EDatabaseError, also when someone is editing one of its records.
    static void Remove(TDatabase &database, const QString &name);

    // The name of a programme with a batch of this cultivar and origin (and size, when
    // given), empty when none uses it: such records cannot be deleted.
    static QString ProgrammeUsing(TDatabase &database, const QString &cultivar, const QString &source,
                                  const std::optional<QString> &size = std::nullopt);
};

} // namespace kv
