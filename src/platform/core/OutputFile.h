#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// A file the program writes for the grower (a backup, a report, an export). Only a
// regular file or a new name is ever written: a device, a pipe or a folder under that
// name is refused, and a symbolic link is followed to the file it names, which is then
// written in its place (the link stays as it is).
class OutputFile {
public:
    // The file a path finally names: absolute and clean, every symbolic link followed,
    // also a link to a name that does not exist yet. Relative links count from their
    // own folder.
    static QString resolve(const QString &path);
    // The resolved path, after making sure it may be written: a regular file or a new
    // name in an existing folder, and none of protectedFiles (compared after resolving
    // both, and by identity, so that neither a link nor a second name of the same file
    // gets through). Throws Exception with the reason, naming the file.
    static QString checked(const QString &path, const QStringList &protectedFiles = {});
    // Whether two paths name the same file (after resolving; by identity when both exist).
    static bool sameFile(const QString &a, const QString &b);
};

// Writes a file under a temporary name in the target's own folder and puts it in place
// in one step (a rename) only once it is complete and on disk. Until then the target is
// untouched; a failure or a kill never leaves half a file under the target's name. The
// new file gets the mode, group (and, for an administrator, owner) of the file it
// replaces, or the usual mode of a new file. A temporary file that a killed program left
// in the folder (no live writer holds it) is removed by the next write there.
class AtomicFileWrite {
public:
    // target must be resolved (OutputFile::checked). Makes the empty temporary file;
    // throws Exception when it cannot.
    explicit AtomicFileWrite(const QString &target);
    // Removes the temporary file unless it was committed.
    ~AtomicFileWrite();
    AtomicFileWrite(const AtomicFileWrite &) = delete;
    AtomicFileWrite &operator=(const AtomicFileWrite &) = delete;

    QString target() const { return target_; }
    // Where the content goes meanwhile.
    QString temporaryPath() const { return temporary_; }
    // Fills the temporary file with the bytes of source. Throws Exception.
    void copyFrom(const QString &source);
    // Writes the temporary file to disk and renames it over the target. With
    // requireSameGroup a group the replaced file had and that cannot be kept is an
    // error (a shared database must stay writable for its group). Throws Exception.
    void commit(bool requireSameGroup = false);

private:
    QString target_;
    QString temporary_;
    // Open on the temporary file and locked while it is written: the lock tells a live
    // writer's file from one a killed program left.
    int held_ = -1;
    bool committed_ = false;
};

} // namespace kv
