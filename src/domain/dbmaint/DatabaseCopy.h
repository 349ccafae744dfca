#pragma once

#include "engine/database/DatabaseLocation.h"

#include <QString>
#include <functional>

namespace kv {
class TDatabase;
}

namespace kv::dbmaint {

// A whole cultivar database copied into another one, which may live on the other kind
// of storage (a folder's file or a server database): every table the source's catalogue
// knows, with its definition, indexes, master rules and records in their order, in one
// transaction on the target; then what the folder keeps beside the tables (KDDBase.ini
// with the version mark), so that the program takes the copy for the same database and
// runs no upgrade on it. A target that already holds records is refused and left as it
// was; a copy that fails leaves no records, and no database or folder that it made. The
// source is only read.
class DatabaseCopy {
public:
    DatabaseCopy(DatabaseLocation from, DatabaseLocation to);
    // Throws Exception; on any error the target's tables stay as they were.
    void Run();
    // One line per table copied ("Cdata.DB: 72 records") and one for the ini file.
    std::function<void(const QString &)> OnLine;
    // The records written so far of all to copy, every few thousand records.
    std::function<void(qint64 done, qint64 total)> OnProgress;

private:
    void line(const QString &text) const;
    void copyInto(TDatabase &source, TDatabase &target, const QStringList &tables);
    // Copies the settings kept beside the tables; the line that says so, or "".
    QString copyIniFile() const;
    DatabaseLocation from_;
    DatabaseLocation to_;
    bool committed_ = false;
};

} // namespace kv::dbmaint
