#pragma once

#include "domain/global/TProgressBox.h"
#include "domain/global/TableUpgradeSteps.h"
#include "engine/database/TDatabase.h"
#include "platform/settings/TIniFile.h"

#include <QString>
#include <memory>
#include <vector>

namespace kv {

// The program's global data module: finds the program's own database through the alias
// "KELVA", keeps its connection open for the whole run, upgrades the database when its
// version mark differs from the program's file version, and owns the database's settings
// (KDDBase.ini in a folder, the table kv_ini on a server) and the shared progress box.
//
// Create it, then call KDglobalDmodCreate(); an error raised there (unknown alias, missing
// folder, unreadable database, a failing upgrade) leaves the module in place with what it
// got so far, and goes on to the caller, who shows it and carries on.
class TKDglobalDmod {
public:
    TKDglobalDmod();
    ~TKDglobalDmod();
    TKDglobalDmod(const TKDglobalDmod &) = delete;
    TKDglobalDmod &operator=(const TKDglobalDmod &) = delete;

    // The creation steps; see the source for their order.
    void KDglobalDmodCreate();

    // True when the machine-wide setting "UpdateDBase" exists (of any type) or the version
    // mark in KDDBase.ini ("DBase"/"Version", default "") differs from FileVersionStr.
    bool NeedsDBaseUpdate();
    // Shows "Error DB 1" for a database that cannot be opened (error box, OK and Cancel)
    // and clears the version mark, so the next start upgrades the database. A mark that
    // cannot be written (no ini file, folder gone or read-only) is passed over.
    void ReportDBaseOpenError(const QString &errorText, const QString &databaseTitle);
    // The two upgrade phases run at start-up.
    void UpdateLocalTables();
    void UpdateDBaseTables();

    // The connection to the program's database, open for the whole run.
    TDatabase KDDatabase;
    // Alias of the program's own database ("KELVA" once created).
    QString DBaseAlias;
    // Progress box of the upgrade and of the import of older data; no Cancel button.
    std::unique_ptr<TProgressBox> ProgressBox;
    // True only during a run in which the database tables were upgraded.
    bool DBaseUpdated = false;
    // The database's settings (KDDBase.ini of its folder, or kv_ini on its server); null
    // when the database could not be found.
    std::unique_ptr<TCustomIniFile> DBaseIni;
    // The table changes UpdateDBaseTables makes.
    std::vector<TableUpgradeStep> DBaseTableSteps;
};

// The one global data module of the program (null before creation and after destruction).
extern TKDglobalDmod *KDglobalDmod;

} // namespace kv
