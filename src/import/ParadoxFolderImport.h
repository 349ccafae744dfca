#pragma once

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
//   ParadoxFolderImport import(fromFolder, databaseFolder);
//   import.OnLine = print;            // one line per table, and per record refused
//   import.Run();                     // throws EDatabaseError; nothing written then
//
// Every table file is read before anything is written. Fields are taken over by name;
// fields the program does not know are listed and left out, missing ones stay empty.
// The result gets the database upgrade an old database gets, and the previous
// version's table is spread over the cultivar and size tables as after an upgrade
// (answered Yes). All of it is one transaction: a record that cannot be taken leaves
// the database as it was. A database that already holds records is only replaced when
// asked, after a copy of it was put in the folder's "backups".
class ParadoxFolderImport {
public:
    ParadoxFolderImport(const QString &fromFolder, const QString &databaseFolder);

    // The cultivar table files in a folder, by the program's table name (file names are
    // matched without regard to case). Empty when the folder holds none.
    static QMap<QString, QString> FindTables(const QString &folder);
    // True when the database folder holds cultivar records already.
    static bool HoldsRecords(const QString &databaseFolder);

    bool Replace = false;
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

private:
    void backUp();
    void line(const QString &text);
    void progress(double position);

    QString from_;
    QString database_;
    QString backupFile_;
    QStringList refused_;
};

} // namespace kv::paradox
