/*
 * Holds the program's folder and version values in one function-local struct and hands them out by
 * reference. InitializeKDglobal fills that struct once, and every accessor returns an empty text
 * until then. The same call creates the working folders and clears leftovers of an earlier run.
 * The alias helpers read folder paths from the engine session.
 */
#include "domain/global/KDglobal.h"

#include "engine/session/TSession.h"
#include "platform/version/FileVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace kv {

namespace {
struct UnitValues {
    QString appDir;
    QString privDir;
    QString tempDir;
    QString backupDir;
    QString programFile;
    QString fileVersionStr;
};

UnitValues &values()
{
    static UnitValues unit;
    return unit;
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The program's working folders lie beside the executable; an installed program's folder
// (/usr/bin) is not the user's to write, so they go to the user's data folder instead.
QString workFolder(const QString &appDir)
{
    // A path that is not an existing folder also keeps appDir; only an existing folder that cannot
    // be written moves the work elsewhere.
    const QFileInfo folder(appDir);
    if (!folder.isDir() || folder.isWritable())
        return appDir;
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           QStringLiteral("kelvadorn/");
}
} // namespace

const QString &AppDir()
{
    return values().appDir;
}
const QString &PrivDir()
{
    return values().privDir;
}
const QString &TempDir()
{
    return values().tempDir;
}
const QString &BackupDir()
{
    return values().backupDir;
}
const QString &ProgramFile()
{
    return values().programFile;
}
const QString &FileVersionStr()
{
    return values().fileVersionStr;
}

void InitializeKDglobal(const QString &appDir, const QString &programFile)
{
    UnitValues &unit = values();
    // absolutePath drops any trailing slash, so withSlash adds it back: "./bin/" becomes
    // "/home/u/bin/".
    unit.appDir = withSlash(QDir(appDir).absolutePath());
    const QString work = workFolder(unit.appDir);
    unit.privDir = work + QStringLiteral("PrivDir/");
    unit.tempDir = work + QStringLiteral("temp/");
    unit.backupDir = work + QStringLiteral("backups/");
    unit.programFile = programFile;
    unit.fileVersionStr = FileVersionText(programFile, 2);

    // mkpath also creates missing parent folders, such as the "kelvadorn" folder in the user's
    // data folder.
    for (const QString &folder : {unit.tempDir, unit.backupDir})
        if (!QFileInfo(folder).isDir())
            QDir().mkpath(folder);
    QFile::remove(unit.appDir + QStringLiteral("PARADOX.LCK"));
    QFile::remove(unit.appDir + QStringLiteral("PDOXUSRS.LCK"));
    // PrivDir is not created here. If it is missing, entryList finds nothing and nothing is
    // deleted.
    ClearFolder(unit.privDir, QStringLiteral("*.*"));
}

QString AliasPath(const QString &alias)
{
    // The first parameter is "PATH=<folder>".
    return TSession::Session().getAliasParams(alias).value(0).mid(5);
}

bool SetNetDirToAlias(const QString &alias)
{
    TSession::Session().setNetFileDir(AliasPath(alias));
    // The result is always true, whatever the alias held.
    return true;
}

void ClearFolder(const QString &folder, const QString &mask)
{
    // A Qt pattern of "*.*" would match only names that contain a dot, so it becomes "*" to
    // include files without an extension.
    const QString pattern = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
    QDir dir(folder);
    // Only files are listed, hidden and system ones included, so sub-folders and their contents
    // stay.
    const QStringList files = dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &file : files)
        dir.remove(file);
}

} // namespace kv
