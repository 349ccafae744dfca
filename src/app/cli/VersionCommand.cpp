// kelvadorn-cli version [FILE]: the version information of a program file.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "platform/version/FileVersion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

int runVersion(const QStringList &args)
{
    if (args.size() > 1) {
        std::fprintf(stderr, "usage: kelvadorn-cli version [FILE]\n");
        return 2;
    }
    const QString file =
        args.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/kelvadorn") : args.first();
    if (!QFileInfo(file).isFile()) {
        std::fprintf(stderr, "kelvadorn-cli: no such file: %s\n",
                     kv::cli::printable(file).toUtf8().constData());
        return 1;
    }
    for (int index = 0; index < kv::VersionKeyCount; ++index)
        std::printf("%s: %s\n", qPrintable(kv::VersionKeyName(index)),
                    kv::FileVersionText(file, index).toUtf8().constData());
    return 0;
}

const kv::cli::Registration
    registration(QStringLiteral("version"),
                 QStringLiteral("print the version information of FILE (default: kelvadorn)"), runVersion);

} // namespace
