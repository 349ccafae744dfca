#pragma once

#include "domain/programme/PlanReader.h"
#include "domain/programme/Programme.h"

#include <QList>
#include <QString>
#include <optional>

namespace kv {

// A programme kept in a cultivar database, read back with every batch's size record
// looked up, ready to be computed (the command line, the print-out, the exports).
class StoredProgramme {
public:
    struct Loaded {
        Programme programme;
        // Batches whose size record or market date no longer fits, by line.
        QList<PlanProblem> problems;
    };
    // The programme of that name (in any case) in the database of a folder or server;
    // nullopt when there is none. Throws Exception when the database cannot be read.
    static std::optional<Loaded> load(const QString &database, const QString &name);
};

} // namespace kv
