// kelvadorn-cli import-paradox --from FOLDER --db FOLDER [--replace]: takes the cultivar
// tables of an earlier installation (Paradox files) into a database folder, so that no
// grower has to type a cultivar database again.
#include "app/cli/CliRegistry.h"
#include "import/ParadoxFolderImport.h"
#include "platform/core/Exceptions.h"
#include "platform/version/FileVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

const char *const Usage = "usage: kelvadorn-cli import-paradox --from FOLDER --db FOLDER [--replace]\n";

void printLine(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int run(const QStringList &args)
{
    QString from;
    QString db;
    bool replace = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--from") && i + 1 < args.size() && from.isEmpty())
            from = args.at(++i);
        else if (args.at(i) == QLatin1String("--db") && i + 1 < args.size() && db.isEmpty())
            db = args.at(++i);
        else if (args.at(i) == QLatin1String("--replace"))
            replace = true;
        else {
            std::fputs(Usage, stderr);
            return 2;
        }
    }
    if (from.isEmpty() || db.isEmpty()) {
        std::fputs(Usage, stderr);
        return 2;
    }
    if (!QDir(from).exists()) {
        std::fprintf(stderr, "kelvadorn-cli import-paradox: no such folder: %s\n",
                     qPrintable(QDir::toNativeSeparators(QDir(from).absolutePath())));
        return 1;
    }
    kv::paradox::ParadoxFolderImport import(from, db);
    import.Replace = replace;
    import.VersionMark = kv::FileVersionText(QCoreApplication::applicationFilePath(), 2);
    import.OnLine = printLine;
    try {
        import.Run();
    } catch (const kv::Exception &error) {
        std::fprintf(stderr, "kelvadorn-cli import-paradox: %s\n",
                     QString(error.message()).replace(QLatin1Char('\r'), QString()).toUtf8().constData());
        return 1;
    }
    return 0;
}

const kv::cli::Registration
    registration(QStringLiteral("import-paradox"),
                 QStringLiteral("--from FOLDER --db FOLDER [--replace]: take over Paradox cultivar tables"),
                 run);

} // namespace
