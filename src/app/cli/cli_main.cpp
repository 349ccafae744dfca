#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

namespace {

// Qt's own notes go to standard error as one printable line each; its note about the
// runtime folder (which the commands never use) is left out.
void printQtMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    std::fprintf(stderr, "kelvadorn-cli: %s\n", kv::cli::printable(message).toUtf8().constData());
}

int printHelp(FILE *out)
{
    std::fprintf(out, "usage: kelvadorn-cli COMMAND [OPTIONS]\ncommands:\n");
    const auto &commands = kv::cli::registry();
    for (auto it = commands.cbegin(); it != commands.cend(); ++it)
        std::fprintf(out, "  %-12s %s\n", qPrintable(it.key()), qPrintable(it->summary));
    return out == stdout ? 0 : 2;
}
} // namespace

int main(int argc, char *argv[])
{
    const auto command = argc > 1 ? kv::cli::registry().constFind(QString::fromLocal8Bit(argv[1]))
                                  : kv::cli::registry().constEnd();
    qInstallMessageHandler(printQtMessage);
    std::unique_ptr<QCoreApplication> app;
    if (command != kv::cli::registry().constEnd() && command->fonts != kv::cli::NeedsFonts::No) {
        // Text laid out with real fonts needs Qt's painting side, never a display: the
        // offscreen platform works on any machine, with or without X.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (command->fonts == kv::cli::NeedsFonts::Windows)
            app = std::make_unique<QApplication>(argc, argv);
        else
            app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return printHelp(stderr);
    if (args.first() == QLatin1String("help") || args.first() == QLatin1String("--help"))
        return printHelp(stdout);
    const auto found = kv::cli::registry().constFind(args.first());
    if (found == kv::cli::registry().constEnd()) {
        std::fprintf(stderr, "kelvadorn-cli: unknown command '%s'\n",
                     kv::cli::printable(args.first()).toUtf8().constData());
        return printHelp(stderr);
    }
    return found->run(args.mid(1));
}
