/*
 * Holds one process-wide session whose alias table is read lazily from an ini file and written
 * back on request. Every alias accessor first calls loadIfNeeded, which fills two maps keyed by
 * the upper-cased alias name: one holds the path and driver, the other holds the spelling to show
 * and save. Changes stay in memory until saveConfigFile rewrites the whole file. reloadConfig only
 * clears the loaded flag, so the next accessor rereads the file and drops unsaved edits.
 */
#include "engine/session/TSession.h"

#include "engine/storage/StorageAddress.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace kv {

TSession::TSession() = default;

TSession &TSession::Session()
{
    // The function-local static is built on the first call and then shared by all callers.
    static TSession session;
    return session;
}

QString TSession::userName() const
{
    if (!userName_.isEmpty())
        return userName_;
    // Tries the environment in this order, and the first non-empty value wins; with none set, a
    // fixed name is returned.
    for (const char *variable : {"USER", "LOGNAME", "USERNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("Kelvadorn");
}

void TSession::addPassword(const QString &password)
{
    if (!passwords_.contains(password))
        passwords_ << password;
}

void TSession::loadIfNeeded() const
{
    if (loaded_)
        return;
    // Set before reading so later accessors skip the file; the clears make a reread after
    // reloadConfig start from empty maps.
    loaded_ = true;
    aliases_.clear();
    displayNames_.clear();
    QSettings file(Paths::aliasFile(), QSettings::IniFormat);
    for (const QString &group : file.childGroups()) {
        file.beginGroup(group);
        // A server address with a comma reads back as a list.
        const QVariant stored = file.value(QStringLiteral("PATH"));
        // Example: a stored a,b comes back as the list [a, b] and is joined back to a,b.
        const QString path =
            stored.typeId() == QMetaType::QStringList ? stored.toStringList().join(u',') : stored.toString();
        const QString driver = file.value(QStringLiteral("DRIVER"), QStringLiteral("PARADOX")).toString();
        file.endGroup();
        // Sections without a PATH are skipped, so the next saveConfigFile drops them from the
        // file.
        if (path.isEmpty())
            continue;
        // Groups differing only in case collapse to one entry, and the group read later wins.
        aliases_.insert(group.toUpper(), Alias{path, driver});
        displayNames_.insert(group.toUpper(), group);
    }
}

QStringList TSession::getAliasParams(const QString &alias) const
{
    loadIfNeeded();
    const auto found = aliases_.constFind(alias.toUpper());
    if (found == aliases_.constEnd())
        throw EDatabaseError(QStringLiteral("Unknown database: %1").arg(alias));
    return {QStringLiteral("PATH=") + found->path};
}

bool TSession::isAlias(const QString &alias) const
{
    loadIfNeeded();
    return aliases_.contains(alias.toUpper());
}

QStringList TSession::aliasNames() const
{
    loadIfNeeded();
    return displayNames_.values();
}

void TSession::addStandardAlias(const QString &alias, const QString &folder, const QString &driver)
{
    // Loading first matters, because a load after the insert would clear the maps and lose the new
    // alias.
    loadIfNeeded();
    // A server's address is kept as written; a folder in its plain spelling.
    aliases_.insert(alias.toUpper(),
                    Alias{isServerAddress(folder) ? folder : QDir::cleanPath(folder), driver});
    displayNames_.insert(alias.toUpper(), alias);
}

void TSession::deleteAlias(const QString &alias)
{
    loadIfNeeded();
    aliases_.remove(alias.toUpper());
    displayNames_.remove(alias.toUpper());
}

void TSession::saveConfigFile()
{
    loadIfNeeded();
    QDir().mkpath(QFileInfo(Paths::aliasFile()).absolutePath());
    QSettings file(Paths::aliasFile(), QSettings::IniFormat);
    // The file is emptied first, so aliases deleted in memory also disappear from it.
    file.clear();
    for (auto it = aliases_.cbegin(); it != aliases_.cend(); ++it) {
        file.beginGroup(displayNames_.value(it.key(), it.key()));
        file.setValue(QStringLiteral("PATH"), it->path);
        file.setValue(QStringLiteral("DRIVER"), it->driver);
        file.endGroup();
    }
    file.sync();
}

void TSession::reloadConfig()
{
    loaded_ = false;
}

} // namespace kv
