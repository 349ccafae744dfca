#include "platform/core/OutputFile.h"

#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The folder part in its one real spelling (when it exists), the name as given.
QString withRealFolder(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : QDir(folder).filePath(info.fileName());
}

// The text of a symbolic link, or nothing when path is not one.
std::optional<QString> linkText(const QString &path)
{
    QByteArray buffer(4096, '\0');
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer.data(), buffer.size());
    if (length < 0 || length >= buffer.size())
        return std::nullopt;
    return QFile::decodeName(buffer.left(length));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

QString OutputFile::resolve(const QString &path)
{
    QString current = withRealFolder(path);
    // As the system does: a chain of links longer than this is a loop.
    for (int depth = 0; depth < 40; ++depth) {
        const std::optional<QString> target = linkText(current);
        if (!target)
            return current;
        const QString next = QDir::isAbsolutePath(*target)
                                 ? *target
                                 : QDir(QFileInfo(current).absolutePath()).filePath(*target);
        current = withRealFolder(next);
    }
    throw Exception(QStringLiteral("%1: too many symbolic links (a loop?)").arg(path));
}

bool OutputFile::sameFile(const QString &a, const QString &b)
{
    const QString first = resolve(a);
    const QString second = resolve(b);
    if (first == second)
        return true;
    struct stat one {};
    struct stat two {};
    return ::stat(QFile::encodeName(first).constData(), &one) == 0 &&
           ::stat(QFile::encodeName(second).constData(), &two) == 0 && one.st_dev == two.st_dev &&
           one.st_ino == two.st_ino;
}

QString OutputFile::checked(const QString &path, const QStringList &protectedFiles)
{
    const QString resolved = resolve(path);
    struct stat status {};
    if (::stat(QFile::encodeName(resolved).constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            throw Exception(QStringLiteral("%1 is a folder: name a file to write").arg(path));
        if (!S_ISREG(status.st_mode))
            throw Exception(
                QStringLiteral("%1 is not a regular file (a device, pipe or socket): it is not written")
                    .arg(path));
    } else if (!QFileInfo(QFileInfo(resolved).absolutePath()).isDir()) {
        throw Exception(
            QStringLiteral("%1: the folder %2 does not exist").arg(path, QFileInfo(resolved).absolutePath()));
    }
    for (const QString &own : protectedFiles)
        if (sameFile(resolved, own))
            throw Exception(QStringLiteral("%1 is the database's own file %2: it is not overwritten; name "
                                           "another file")
                                .arg(path, own));
    return resolved;
}

namespace {

// Removes the temporary files in folder that no live writer holds, with the journal
// SQLite keeps beside a database it writes.
void removeLeftovers(const QString &folder)
{
    const QDir dir(folder);
    const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::System;
    for (const QString &name : dir.entryList({QStringLiteral(".*.partial-????????")}, files)) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const Descriptor file(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (file.get() >= 0 && ::flock(file.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
    }
    for (const QString &name :
         dir.entryList({QStringLiteral(".*.partial-????????") + QStringLiteral("-*")}, files))
        if (!QFileInfo::exists(dir.filePath(name.left(name.lastIndexOf(u'-')))))
            ::unlink(QFile::encodeName(dir.filePath(name)).constData());
}

} // namespace

AtomicFileWrite::AtomicFileWrite(const QString &target) : target_(target)
{
    const QFileInfo info(target);
    removeLeftovers(info.absolutePath());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate =
            QDir(info.absolutePath())
                .filePath(QStringLiteral(".%1.partial-%2")
                              .arg(info.fileName())
                              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        // 0666: a new file gets the mode the user's umask gives every new file.
        const int fd =
            ::open(QFile::encodeName(candidate).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX);
            held_ = fd;
            temporary_ = candidate;
            return;
        }
        if (errno != EEXIST)
            throw Exception(QStringLiteral("cannot write %1: %2").arg(target, systemReason(errno)));
    }
    throw Exception(QStringLiteral("cannot write %1: no free temporary name").arg(target));
}

AtomicFileWrite::~AtomicFileWrite()
{
    if (!committed_ && !temporary_.isEmpty())
        ::unlink(QFile::encodeName(temporary_).constData());
    if (held_ >= 0)
        ::close(held_);
}

void AtomicFileWrite::copyFrom(const QString &source)
{
    const Descriptor in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        throw Exception(QStringLiteral("cannot read %1: %2").arg(source, systemReason(errno)));
    const Descriptor out(::open(QFile::encodeName(temporary_).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (out.get() < 0)
        throw Exception(QStringLiteral("cannot write %1: %2").arg(target_, systemReason(errno)));
    QByteArray buffer(1 << 20, '\0');
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw Exception(QStringLiteral("cannot read %1: %2").arg(source, systemReason(errno)));
        if (got == 0)
            return;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out.get(), buffer.constData() + done, std::size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                throw Exception(QStringLiteral("cannot write %1: %2").arg(target_, systemReason(errno)));
            done += put;
        }
    }
}

void AtomicFileWrite::commit(bool requireSameGroup)
{
    const QByteArray temporary = QFile::encodeName(temporary_);
    const QByteArray target = QFile::encodeName(target_);
    const Descriptor file(::dup(held_));
    if (file.get() < 0)
        throw Exception(QStringLiteral("cannot write %1: %2").arg(target_, systemReason(errno)));
    struct stat replaced {};
    if (::stat(target.constData(), &replaced) == 0) {
        // Whoever could use the replaced file can use the new one.
        const bool administrator = ::geteuid() == 0;
        struct stat made {};
        ::fstat(file.get(), &made);
        if ((made.st_gid != replaced.st_gid || (administrator && made.st_uid != replaced.st_uid)) &&
            ::fchown(file.get(), administrator ? replaced.st_uid : uid_t(-1), replaced.st_gid) != 0 &&
            requireSameGroup)
            throw Exception(QStringLiteral("%1 cannot keep its group (%2): %3; nothing was changed")
                                .arg(target_)
                                .arg(replaced.st_gid)
                                .arg(systemReason(errno)));
        ::fchmod(file.get(), replaced.st_mode & 07777);
    }
    if (::fsync(file.get()) != 0)
        throw Exception(QStringLiteral("cannot write %1: %2").arg(target_, systemReason(errno)));
    if (::rename(temporary.constData(), target.constData()) != 0)
        throw Exception(QStringLiteral("cannot put %1 in place: %2").arg(target_, systemReason(errno)));
    committed_ = true;
    // The rename itself on disk, so that a power cut keeps the new file.
    const Descriptor folder(
        ::open(QFile::encodeName(QFileInfo(target_).absolutePath()).constData(), O_RDONLY | O_DIRECTORY));
    if (folder.get() >= 0)
        ::fsync(folder.get());
}

} // namespace kv
