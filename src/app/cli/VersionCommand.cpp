// kelvadorn-cli version [FILE]: the version information of a program file.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "platform/core/Exceptions.h"
#include "platform/version/FileVersion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

// Without an argument it reads "kelvadorn" in the program's own folder; only the first argument is
// used. It prints one "name: value" line for each version key, from 0 up to VersionKeyCount - 1.
int runVersion(const kv::cli::CliOptions &options)
{
    const QStringList files = options.arguments();
    const QString file = files.isEmpty()
                             ? QCoreApplication::applicationDirPath() + QStringLiteral("/kelvadorn")
                             : files.first();
    // A missing path, or a folder, throws before anything is printed.
    if (!QFileInfo(file).isFile())
        throw kv::Exception(QStringLiteral("no such file: %1").arg(file));
    for (int index = 0; index < kv::VersionKeyCount; ++index)
        std::printf("%s: %s\n", qPrintable(kv::VersionKeyName(index)),
                    kv::FileVersionText(file, index).toUtf8().constData());
    return 0;
}

const kv::cli::Registration
    registration(QStringLiteral("version"),
                 {.summary = QStringLiteral("print the version information of FILE (default: kelvadorn)"),
                  .usage = QStringLiteral("[FILE]"),
                  .options = {},
                  .arguments = 1,
                  .run = runVersion});

} // namespace
