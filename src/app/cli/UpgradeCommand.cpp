// kelvadorn-cli upgrade --db FOLDER: brings the cultivar database in a folder up to date,
// as the program does at start-up, without opening any window. For administrators of
// a database shared by several workstations.
#include "app/cli/CliRegistry.h"
#include "domain/dbmaint/TDBaseTableUpgrade.h"
#include "engine/database/TDatabase.h"
#include "engine/session/TSession.h"
#include "platform/core/Exceptions.h"
#include "platform/settings/THMRegistry.h"
#include "platform/settings/TIniFile.h"
#include "platform/version/FileVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

void printLine(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The machine's own database (alias KELVA) is the one whose forced upgrade the
// machine-wide settings ask for; another folder leaves them alone.
bool isProgramDatabase(const QString &folder)
{
    kv::TSession &session = kv::TSession::Session();
    if (!session.isAlias(QStringLiteral("KELVA")))
        return false;
    const QString path = kv::TDatabase::resolveFolder(QStringLiteral("KELVA"));
    return !path.isEmpty() && QFileInfo(path).canonicalFilePath() == QFileInfo(folder).canonicalFilePath();
}

void clearForcedUpgrade()
{
    kv::THMRegistry &settings = kv::CreateSettingsStore();
    settings.setAppRootKey(kv::rhLocalMachine);
    settings.DeleteValue(QStringLiteral("DBaseVersion"));
    settings.DeleteValue(QStringLiteral("UpdateDBase"));
}

int runUpgrade(const QStringList &args)
{
    if (args.size() != 2 || args.first() != QLatin1String("--db")) {
        std::fprintf(stderr, "usage: kelvadorn-cli upgrade --db FOLDER\n");
        return 2;
    }
    const QString folder = QDir(args.at(1)).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "kelvadorn-cli: no such folder: %s\n", qPrintable(folder));
        return 1;
    }
    if (!QFileInfo::exists(QDir(folder).filePath(kv::TDatabase::FileName))) {
        std::fprintf(stderr, "kelvadorn-cli: no database in %s\n", qPrintable(folder));
        return 1;
    }
    const QString version = kv::FileVersionText(QCoreApplication::applicationFilePath(), 2);
    try {
        kv::TDatabase database;
        database.setDatabaseName(folder);
        database.open();
        kv::dbmaint::TDBaseTableUpgrade upgrade(folder);
        upgrade.OnChange = printLine;
        upgrade.Run();
        database.close();

        // The mark is written only after every table change is in.
        kv::TIniFile ini(QDir(folder).filePath(QStringLiteral("KDDBase.ini")));
        const QString section = QStringLiteral("DBase");
        const QString key = QStringLiteral("Version");
        if (ini.ReadString(section, key, QString()) != version || !ini.ValueExists(section, key)) {
            ini.WriteString(section, key, version);
            printLine(QStringLiteral("KDDBase.ini: version mark %1").arg(version));
        }
        if (isProgramDatabase(folder))
            clearForcedUpgrade();
    } catch (const kv::Exception &error) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(QString(error.message()).replace(QLatin1Char('\r'), QString())));
        return 1;
    }
    return 0;
}

const kv::cli::Registration
    registration(QStringLiteral("upgrade"),
                 QStringLiteral("bring the database in FOLDER up to date (--db FOLDER)"), runUpgrade);

} // namespace
