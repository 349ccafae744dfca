#pragma once

#include "domain/cultivardb/TDMod.h"
#include "engine/database/DatabaseLocation.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace kv {
class TProgressBox;
}

namespace kv::paradox {

// Takes the cultivar tables of an earlier installation (Paradox files Cdata.DB,
// Csizes.DB, Cstdoogst.DB, Sizes.DB, Locaties.db and the previous version's Kbroei14.DB)
// into the database of a folder:
//
//   ParadoxFolderImport import(fromFolder, DatabaseLocation::fromName(databaseFolder));
//   import.OnLine = print;            // one line per table, and per record refused
//   import.Run();                     // throws EDatabaseError; nothing written then
//
// Every table file is read before anything is written. Fields are taken over by name;
// fields the program does not know are listed and left out, missing ones stay empty.
// Sizes and standard harvest records of a cultivar the tables lack are listed and left
// out. The result gets the database upgrade an old database gets, and the previous
// version's table is spread over the cultivar and size tables as after an upgrade (or
// only dropped, as the grower chose). All of it is one transaction: a record that cannot
// be taken leaves the database as it was, and a database file or folder the import made
// is removed again. A database that already holds records is only replaced when asked,
// after a copy of it was put in the folder's "backups". A database on a server is
// refused: the tables go into a folder first, which copy-db then moves to the server.
class ParadoxFolderImport {
public:
    ParadoxFolderImport(const QString &fromFolder, const DatabaseLocation &database);

    // The cultivar table files in a folder, by the program's table name (file names are
    // matched without regard to case). Empty when the folder holds none.
    static QMap<QString, QString> FindTables(const QString &folder);
    // True when the database folder holds cultivar records already.
    static bool HoldsRecords(const QString &databaseFolder);

    bool Replace = false;
    // What becomes of the previous version's table (Kbroei14.DB) when the folder has one.
    TDMod::PreviousDataChoice PreviousData = TDMod::PreviousDataChoice::TakeOver;
    // The version mark written to KDDBase.ini after the upgrade ("" writes none).
    QString VersionMark;
    // Shown while the import runs (its caption is set by the caller); optional.
    TProgressBox *Progress = nullptr;
    std::function<void(const QString &line)> OnLine;

    // Throws EDatabaseError naming the file or the record when the import cannot be done.
    void Run();

    // After Run: the copy of the database made before it was replaced ("" when none).
    QString BackupFile() const { return backupFile_; }
    // The records refused by the last Run, each with its reason.
    QStringList Refused() const { return refused_; }
    // The records the last Run left out because their cultivar or size is missing.
    QStringList LeftOut() const { return leftOut_; }

private:
    void importTables();
    void backUp();
    void line(const QString &text);
    void progress(double position);

    QString from_;
    DatabaseLocation target_;
    // The target's folder (empty for a server database, which is refused).
    QString database_;
    QString backupFile_;
    QStringList refused_;
    QStringList leftOut_;
    bool committed_ = false;
    int lastProgress_ = -1;
};

} // namespace kv::paradox
