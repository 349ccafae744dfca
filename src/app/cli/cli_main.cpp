#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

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
    std::fprintf(
        out, "usage: kelvadorn-cli COMMAND [OPTIONS]   (kelvadorn-cli help COMMAND: its usage)\ncommands:\n");
    const auto &commands = kv::cli::registry();
    qsizetype width = 0;
    for (auto it = commands.cbegin(); it != commands.cend(); ++it)
        width = std::max(width, it.key().size());
    for (auto it = commands.cbegin(); it != commands.cend(); ++it)
        std::fprintf(out, "  %s  %s\n", qPrintable(it.key().leftJustified(width)), qPrintable(it->summary));
    return out == stdout ? 0 : kv::cli::ExitBadInput;
}

// The command the arguments name and how many of them its name takes: a command of a
// group ("report schedule") by its two words, any other by one.
std::pair<QString, qsizetype> commandName(const QStringList &args)
{
    const auto &commands = kv::cli::registry();
    if (args.size() > 1 && commands.contains(args.at(0) + u' ' + args.at(1)))
        return {args.at(0) + u' ' + args.at(1), 2};
    return {args.isEmpty() ? QString() : args.at(0), 1};
}

// The commands of a group, for the message that names them.
QStringList groupCommands(const QString &group)
{
    QStringList names;
    for (const QString &name : kv::cli::registry().keys())
        if (name.startsWith(group + u' '))
            names << name.mid(group.size() + 1);
    return names;
}

// "help COMMAND": the usage of one command.
int printUsage(const QString &name)
{
    const auto found = kv::cli::registry().constFind(name);
    if (found == kv::cli::registry().constEnd()) {
        kv::cli::printError(QStringLiteral("help"), QStringLiteral("unknown command '%1'").arg(name));
        return kv::cli::ExitBadInput;
    }
    std::printf("%s\n%s\n", qPrintable(kv::cli::usageLine(name, *found)), qPrintable(found->summary));
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    const auto [name, words] = commandName(raw);
    const auto command = kv::cli::registry().constFind(name);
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
    if (args.first() == QLatin1String("help") || args.first() == QLatin1String("--help")) {
        if (args.size() > 1)
            return printUsage(args.mid(1).join(u' '));
        return printHelp(stdout);
    }
    if (command == kv::cli::registry().constEnd()) {
        const QStringList group = groupCommands(args.first());
        if (!group.isEmpty()) {
            kv::cli::printError(
                args.first(),
                QStringLiteral("expected %1 after %2").arg(group.join(QLatin1String(", ")), args.first()));
            return kv::cli::ExitBadInput;
        }
        std::fprintf(stderr, "kelvadorn-cli: unknown command '%s' (kelvadorn-cli help lists them)\n",
                     kv::cli::printable(args.first()).toUtf8().constData());
        return kv::cli::ExitBadInput;
    }
    return kv::cli::runSubcommand(name, *command, args.mid(words));
}
