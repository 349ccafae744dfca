// kelvadorn-cli upgrade --db FOLDER|URI: brings the cultivar database in a folder or on
// a server up to date, as the program does at start-up, without opening any window. For
// administrators of a database shared by several workstations.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "domain/dbmaint/TDBaseTableUpgrade.h"
#include "engine/database/DatabaseLocation.h"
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
bool isProgramDatabase(const QString &folder)
{
    kv::TSession &session = kv::TSession::Session();
    if (!session.isAlias(QStringLiteral("KELVA")))
        return false;
    const QString path = kv::TDatabase::resolveFolder(QStringLiteral("KELVA"));
    if (kv::DatabaseLocation::onServer(folder))
        return path == folder;
    return !path.isEmpty() && QFileInfo(path).canonicalFilePath() == QFileInfo(folder).canonicalFilePath();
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

int runUpgrade(const QStringList &args)
{
    if (args.size() != 2 || args.first() != QLatin1String("--db"))
        throw kv::cli::UsageError(QStringLiteral("usage: kelvadorn-cli upgrade --db FOLDER|URI"));
    // A folder by its absolute path; a server database by its address.
    const bool onServer = kv::DatabaseLocation::onServer(args.at(1));
    const QString folder = onServer ? args.at(1) : QDir(args.at(1)).absolutePath();
    if (!onServer) {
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
        kv::TDatabase database;
        database.setDatabaseName(folder);
        database.open();
        for (const QString &table : UpgradedTables)
            if (!kv::TTableCatalog(database).tableExists(table))
                throw kv::Exception(QStringLiteral("the database in %1 has no table %2: nothing was changed")
                                        .arg(folder, table));
        kv::dbmaint::TDBaseTableUpgrade upgrade(folder);
        upgrade.Run();
        // Only what was committed is reported: a failing run changed nothing.
        changes = upgrade.Changes();
        database.close();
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
    if (isProgramDatabase(folder))
        clearForcedUpgrade();
    return 0;
}

const kv::cli::Registration registration(
    QStringLiteral("upgrade"),
    QStringLiteral("bring the database in FOLDER or at URI up to date (--db FOLDER|URI)"),
    [](const QStringList &args) { return kv::cli::runCommand("upgrade", [&] { return runUpgrade(args); }); });

} // namespace
