// kelvadorn-cli import-paradox --from FOLDER --db FOLDER [--replace]: takes the cultivar
// tables of an earlier installation (Paradox files) into a database folder, so that no
// grower has to type a cultivar database again.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "import/ParadoxFolderImport.h"
#include "platform/core/Exceptions.h"
#include "platform/version/FileVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <cstdio>

namespace {

void printLine(const QString &line)
{
    std::printf("%s\n", kv::cli::printable(line).toUtf8().constData());
    std::fflush(stdout);
}

// The tables are taken over into a folder's database; an address (a server's or any
// other) is no folder, and a folder named after it would only look like the database.
void refuseAddress(const QString &db)
{
    static const QRegularExpression address(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (address.match(db).hasMatch())
        throw kv::Exception(QStringLiteral("--db %1 is an address, not a database folder: import into a "
                                           "folder, then move it to the server with copy-db --from FOLDER "
                                           "--to ADDRESS")
                                .arg(kv::cli::shownName(db)));
}

int run(const QStringList &args)
{
    const kv::cli::CliOptions options(args, {QStringLiteral("from"), QStringLiteral("db")},
                                      {QStringLiteral("replace")});
    const QString from = options.required(QStringLiteral("from"));
    const QString db = options.required(QStringLiteral("db"));
    refuseAddress(db);
    if (!QDir(from).exists())
        throw kv::Exception(
            QStringLiteral("no such folder: %1").arg(QDir::toNativeSeparators(QDir(from).absolutePath())));
    kv::paradox::ParadoxFolderImport import(from, db);
    import.Replace = options.has(QStringLiteral("replace"));
    import.VersionMark = kv::FileVersionText(QCoreApplication::applicationFilePath(), 2);
    import.OnLine = printLine;
    import.Run();
    return 0;
}

const kv::cli::Registration registration(
    QStringLiteral("import-paradox"),
    QStringLiteral("--from FOLDER --db FOLDER [--replace]: take over Paradox cultivar tables"),
    [](const QStringList &args) { return kv::cli::runCommand("import-paradox", [&] { return run(args); }); });

} // namespace
