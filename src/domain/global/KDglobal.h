#pragma once

#include <QString>

namespace kv {

// Values of the program's global unit, computed once by InitializeKDglobal before the
// first window exists. Folders end with a slash. The working folders (PrivDir, temp,
// backups) lie in AppDir, or, when the user cannot write there (an installed program),
// in "kelvadorn/" of the user's data folder (~/.local/share).
const QString &AppDir();      // folder of the executable
const QString &PrivDir();     // AppDir + "PrivDir/": the engine's private folder of this program
const QString &TempDir();     // AppDir + "temp/"
const QString &BackupDir();   // AppDir + "backups/"
const QString &ProgramFile(); // the program's own executable
// The "FileVersion" text of the program's own version information ("" when it has
// none); also the version mark of the database.
const QString &FileVersionStr();

// Prepares the program folder: computes the values above, creates "temp" and "backups"
// when missing, deletes the stale lock files PARADOX.LCK and PDOXUSRS.LCK of an earlier
// run and empties PrivDir of files. Nothing here reports a failure.
void InitializeKDglobal(const QString &appDir, const QString &programFile);

// The folder of a database alias (its PATH). Throws EDatabaseError for an unknown alias.
QString AliasPath(const QString &alias);
// Points the session's network control folder at the alias' folder, so that programs on
// several workstations sharing the database coordinate their locks there.
bool SetNetDirToAlias(const QString &alias);
// Deletes the files of a folder (with trailing slash) that match a mask; "*.*" matches
// every file. Sub-folders stay; errors are ignored.
void ClearFolder(const QString &folder, const QString &mask);

} // namespace kv
