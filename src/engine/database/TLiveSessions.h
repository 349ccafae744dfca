#pragma once

#include <QString>

namespace kv {

class TDatabase;

// Which programs have a database open: one record per program and database in the
// database itself (user, host, process, start time), written when a program opens the
// database for writing and removed when it closes it. Records of programs on this host
// that no longer run are cleared, as record locks are. Work that needs a table to
// itself (the schema upgrade) asks whether any other live program is there.
class TLiveSessions {
public:
    explicit TLiveSessions(TDatabase &database) : database_(database) {}

    static void ensureTable(TDatabase &database);
    // Records this program (once per database, however many connections it has).
    void enter();
    // Removes this program's record.
    void leave();
    // Removes records of programs on this host that no longer run.
    void clearStale();
    // The user of another live program that has the database open, or empty.
    QString otherLiveUser();

private:
    TDatabase &database_;
};

} // namespace kv
