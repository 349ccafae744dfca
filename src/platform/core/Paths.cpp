/*
 * Builds the configuration locations: each root is taken from its environment variable when that
 * is set and not empty (with the path cleaned), else from a fixed default, and the alias file lies
 * inside the machine root.
 */
#include "platform/core/Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace kv::Paths {

QString machineConfigDir()
{
    const QString moved = qEnvironmentVariable("KELVADORN_MACHINE_CONFIG");
    return moved.isEmpty() ? QStringLiteral("/etc/kelvadorn") : QDir::cleanPath(moved);
}

QString userConfigDir()
{
    const QString moved = qEnvironmentVariable("KELVADORN_USER_CONFIG");
    if (!moved.isEmpty())
        return QDir::cleanPath(moved);
    return QDir::homePath() + QStringLiteral("/.config/kelvadorn");
}

QString aliasFile()
{
    return machineConfigDir() + QStringLiteral("/aliases.ini");
}

} // namespace kv::Paths
