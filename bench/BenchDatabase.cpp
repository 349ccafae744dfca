/*
 * Builds a private configuration inside a temporary directory. Environment variables point both
 * settings hives there, and the machine aliases file maps KELVA/PATH to a new db folder. The
 * session then rereads its configuration before the settings store is created.
 */
#include "bench/BenchDatabase.h"

#include "engine/session/TSession.h"
#include "platform/settings/THMRegistry.h"

#include <QDir>
#include <QSettings>

namespace kv::bench {

QString PrepareKelvaFolder(const QTemporaryDir &dir)
{
    const QString folder = dir.filePath(QStringLiteral("db"));
    QDir().mkpath(folder);
    QDir().mkpath(dir.filePath(QStringLiteral("machine")));
    qputenv("KELVADORN_MACHINE_CONFIG", dir.filePath(QStringLiteral("machine")).toUtf8());
    qputenv("KELVADORN_USER_CONFIG", dir.filePath(QStringLiteral("user")).toUtf8());
    {
        QSettings aliases(dir.filePath(QStringLiteral("machine/aliases.ini")), QSettings::IniFormat);
        aliases.setValue(QStringLiteral("KELVA/PATH"), folder);
    }
    // The aliases QSettings went out of scope just above, so its value is in the ini file by the
    // time the session rereads its configuration.
    TSession::Session().reloadConfig();
    CreateSettingsStore();
    return folder;
}

} // namespace kv::bench
