// libFuzzer target for taking over an earlier installation's Paradox tables: every input
// goes through the table reader; a table the reader takes goes on, when the input asks
// for it, through the whole folder import into a new database. Anything but a refusal with a message (a
// crash, a sanitizer report, a hang) is a finding.
#include "ParadoxFuzzInput.h"

#include "import/ParadoxFolderImport.h"
#include "import/ParadoxTableFile.h"
#include "platform/core/Exceptions.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstddef>
#include <cstdint>

namespace {

// The program's world once per process: settings and database folders in a temporary
// folder, the scripted Ui, never the real ones.
struct FuzzWorld {
    int argc = 1;
    char name[16] = "paradox-fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    kv::test::TestEnvironment env;
};

FuzzWorld &World()
{
    static FuzzWorld world;
    return world;
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzWorld &world = World();
    const kv::fuzz::ParadoxFuzzInput input =
        kv::fuzz::SplitInput(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (input.tableName.isEmpty())
        return 0;
    try {
        kv::paradox::ParseParadoxTable(input.table, input.tableName, [&input]() {
            if (!input.memo)
                throw kv::EDatabaseError(QStringLiteral("the memo file is missing"));
            return kv::paradox::MemoFileBytes{QStringLiteral("memo.MB"), *input.memo};
        });
    } catch (const kv::Exception &) {
        return 0;
    }
    if (!input.throughImport)
        return 0;

    const QString from = world.env.path(QStringLiteral("from"));
    const QString database = world.env.path(QStringLiteral("db"));
    QDir(from).removeRecursively();
    QDir(database).removeRecursively();
    QDir().mkpath(from);
    WriteFile(QDir(from).filePath(input.tableName), input.table);
    if (input.memo)
        WriteFile(QDir(from).filePath(QFileInfo(input.tableName).completeBaseName() + QStringLiteral(".MB")),
                  *input.memo);
    kv::paradox::ParadoxFolderImport import(from, kv::DatabaseLocation::fromName(database));
    try {
        import.Run();
    } catch (const kv::Exception &) {
    }
    return 0;
}
