// kelvadorn-cli upgrade --db FOLDER|URI: brings the cultivar database in a folder or on
// a server up to date, as the program does at start-up, without opening any window. For
// administrators of a database shared by several workstations.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "domain/dbmaint/TDBaseTableUpgrade.h"
#include "engine/database/TDatabase.h"
#include "engine/database/TDatabaseIni.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/session/TSession.h"
#include "platform/core/Exceptions.h"
#include "platform/settings/THMRegistry.h"
#include "platform/version/FileVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

// The machine's own database (alias KELVA) is the one whose forced upgrade the
// machine-wide settings ask for; another folder leaves them alone.
bool isProgramDatabase(const kv::DatabaseLocation &database)
{
    if (!kv::TSession::Session().isAlias(QStringLiteral("KELVA")))
        return false;
    try {
        return kv::DatabaseLocation::fromName(QStringLiteral("KELVA")).identity() == database.identity();
    } catch (const kv::EDatabaseError &) {
        return false; // an alias the program cannot read names no database
    }
}

void clearForcedUpgrade()
{
    kv::THMRegistry &settings = kv::CreateSettingsStore();
    settings.setAppRootKey(kv::rhLocalMachine);
    settings.DeleteValue(QStringLiteral("DBaseVersion"));
    settings.DeleteValue(QStringLiteral("UpdateDBase"));
}

// The tables the upgrade brings up to date: a folder without them holds no cultivar
// database to upgrade.
const QStringList UpgradedTables{QStringLiteral("Cdata.DB"), QStringLiteral("Csizes.DB"),
                                 QStringLiteral("Sizes.DB")};

int runUpgrade(const kv::cli::CliOptions &options)
{
    const kv::DatabaseLocation database = options.database(QStringLiteral("db"));
    const QString folder = database.place();
    if (!database.onServer()) {
        if (!QFileInfo(folder).isDir())
            throw kv::Exception(QStringLiteral("no such folder: %1").arg(folder));
        const QFileInfo file(QDir(folder).filePath(kv::TDatabase::FileName));
        if (!file.isFile())
            throw kv::Exception(QStringLiteral("no database in %1").arg(folder));
        if (!file.isWritable() || !QFileInfo(folder).isWritable())
            throw kv::Exception(
                QStringLiteral("the database in %1 is read-only: it cannot be upgraded").arg(folder));
    }
    const QString version = kv::FileVersionText(QCoreApplication::applicationFilePath(), 2);

    QStringList changes;
    {
        kv::TDatabase opened;
        opened.setDatabaseName(folder);
        opened.open();
        for (const QString &table : UpgradedTables)
            if (!kv::TTableCatalog(opened).tableExists(table))
                throw kv::Exception(QStringLiteral("the database in %1 has no table %2: nothing was changed")
                                        .arg(folder, table));
        kv::dbmaint::TDBaseTableUpgrade upgrade(folder);
        upgrade.Run();
        // Only what was committed is reported: a failing run changed nothing.
        changes = upgrade.Changes();
        opened.close();
    }
    for (const QString &change : std::as_const(changes))
        kv::cli::printLine(change);

    // The mark is written only after every table change is in.
    const std::unique_ptr<kv::TCustomIniFile> ini = kv::TDatabaseIni::open(folder);
    const QString section = QStringLiteral("DBase");
    const QString key = QStringLiteral("Version");
    if (ini->ReadString(section, key, QString()) != version || !ini->ValueExists(section, key)) {
        ini->WriteString(section, key, version);
        kv::cli::printLine(QStringLiteral("KDDBase.ini: version mark %1").arg(version));
    }
    if (isProgramDatabase(database))
        clearForcedUpgrade();
    return 0;
}

const kv::cli::Registration
    registration(QStringLiteral("upgrade"),
                 {.summary = QStringLiteral("bring the database in a folder or on a server up to date"),
                  .usage = QStringLiteral("--db FOLDER|URI"),
                  .options = {QStringLiteral("db")},
                  .run = runUpgrade});

} // namespace
