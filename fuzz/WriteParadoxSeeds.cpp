// Writes the seed corpus of the Paradox fuzz target from the tests' own fixture code: the
// tables of an earlier installation, a protected table, tables with unusual fields and
// code pages (into CORPUS), and the damaged tables that once hung or crashed the reader
// (into FAILURES). Usage: paradox_fuzz_seeds CORPUS FAILURES
#include "DamagedParadoxTable.h"
#include "ParadoxFuzzInput.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

using kv::test::FileBytes;

int TableIndex(const QString &fileName)
{
    for (int i = 0; i < 6; ++i)
        if (fileName.compare(QLatin1String(kv::fuzz::TableNames[i]), Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

std::optional<QByteArray> MemoBeside(const QString &dbFile)
{
    const QFileInfo info(dbFile);
    const QString memo = info.dir().filePath(info.completeBaseName() + QStringLiteral(".MB"));
    if (!QFileInfo::exists(memo))
        return std::nullopt;
    return FileBytes(memo);
}

// Each table twice: for the reader alone and on through the folder import.
void Save(const QString &folder, const QString &name, const QString &dbFile, const QByteArray &table)
{
    const int index = TableIndex(QFileInfo(dbFile).fileName());
    kv::test::WriteFileBytes(QDir(folder).filePath(name),
                             kv::fuzz::JoinInput(index, false, table, MemoBeside(dbFile)));
    kv::test::WriteFileBytes(QDir(folder).filePath(name + QStringLiteral("-import")),
                             kv::fuzz::JoinInput(index, true, table, MemoBeside(dbFile)));
}

void Save(const QString &folder, const QString &name, const QString &dbFile)
{
    Save(folder, name, dbFile, FileBytes(dbFile));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: paradox_fuzz_seeds CORPUS FAILURES\n", stderr);
        return 2;
    }
    const QString corpus = QFile::decodeName(argv[1]);
    const QString failures = QFile::decodeName(argv[2]);
    QDir().mkpath(corpus);
    QDir().mkpath(failures);
    QTemporaryDir work;
    const QString old = work.filePath(QStringLiteral("old"));
    kv::test::WriteOldInstallation(old);
    for (const QString &file :
         QDir(old).entryList({QStringLiteral("*.DB"), QStringLiteral("*.db")}, QDir::Files))
        Save(corpus, QStringLiteral("installation-") + QFileInfo(file).completeBaseName().toLower(),
             QDir(old).filePath(file));

    const QString small = work.filePath(QStringLiteral("small/Cdata.DB"));
    QDir().mkpath(QFileInfo(small).path());
    kv::test::WriteSmallCdata(small, 100);
    Save(corpus, QStringLiteral("cdata-two-blocks"), small);
    kv::test::WriteSmallCdata(small, 3, 850);
    Save(corpus, QStringLiteral("cdata-dos-code-page"), small);

    const QString locked = work.filePath(QStringLiteral("locked"));
    kv::test::WriteOldInstallation(locked, false);
    kv::test::Encrypt(QDir(locked).filePath(QStringLiteral("Cdata.DB")), 0x5a3c7e11u,
                      QDir(locked).filePath(QStringLiteral("Cdata.MB")));
    Save(corpus, QStringLiteral("cdata-password-protected"),
         QDir(locked).filePath(QStringLiteral("Cdata.DB")));

    // Each of these stopped the earlier reader: it looped, overflowed a buffer or
    // allocated for a record count of the header's choosing.
    kv::test::WriteSmallCdata(small, 3);
    const QByteArray sound = FileBytes(small);
    using Damage = std::function<void(QByteArray &)>;
    const std::pair<const char *, Damage> damages[] = {
        {"negative-record-count",
         [](QByteArray &b) { kv::test::Put32(b, kv::test::header::RecordCount, -5); }},
        {"huge-record-count",
         [](QByteArray &b) { kv::test::Put32(b, kv::test::header::RecordCount, 0x7fffffff); }},
        {"short-field-50-bytes", [](QByteArray &b) { kv::test::Redeclare(b, 2, 0x03, 50); }},
        {"money-field-16-bytes", [](QByteArray &b) { kv::test::Redeclare(b, 3, 0x05, 16); }},
        {"changed-encryption-byte", [](QByteArray &b) { b[kv::test::header::Encryption] = 0x01; }},
        {"block-pointing-to-itself",
         [](QByteArray &b) { kv::test::Put16(b, kv::test::BlockStart(b, 1), 1); }},
        {"time-field", [](QByteArray &b) { kv::test::Redeclare(b, 2, 0x14, 4, 2); }},
    };
    for (const auto &[name, damage] : damages) {
        QByteArray bytes = sound;
        damage(bytes);
        Save(failures, QString::fromLatin1(name), small, bytes);
    }
    std::printf("seeds written to %s and %s\n", qPrintable(corpus), qPrintable(failures));
    return 0;
}
