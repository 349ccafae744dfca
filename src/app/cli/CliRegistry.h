#pragma once

#include "app/cli/CliOptions.h"

#include <QMap>
#include <QStringList>
#include <functional>

namespace kv::cli {

// Whether a subcommand lays out text with real fonts (reports): it then runs with Qt's
// painting support on the offscreen platform, which needs no display. Windows: it also
// draws a program window there (the schedule print-out).
enum class NeedsFonts { No, Yes, Windows };

// A subcommand of kelvadorn-cli. Every one runs on the same skeleton: its options are
// read by CliOptions against the names it declares, "--help" prints its usage, a wrong
// command line gives one line and exit code 2, a failure one line and exit code 1 (see
// runSubcommand). Each lives in its own source file and registers itself with a static
// Registration; a name of two words ("report schedule") is a command of a group.
struct Subcommand {
    // One line for "help".
    QString summary;
    // What follows the command's name in its usage ("--db FOLDER --to FILE"); a command
    // used in more than one way has one line per way.
    QString usage;
    // Options that take a value, and switches that take none.
    QStringList options;
    QStringList flags = {};
    // How many plain arguments (no option) it takes at most.
    int arguments = 0;
    std::function<int(const CliOptions &)> run;
    NeedsFonts fonts = NeedsFonts::No;
};

inline QMap<QString, Subcommand> &registry()
{
    static QMap<QString, Subcommand> commands;
    return commands;
}

struct Registration {
    Registration(const QString &name, Subcommand command) { registry().insert(name, std::move(command)); }
};

// "usage: kelvadorn-cli NAME USAGE", a line per way of using it.
QString usageLine(const QString &name, const Subcommand &command);
// Runs a subcommand on its arguments: "--help" prints its usage (exit code 0); the
// options are read and the body run through runCommand.
int runSubcommand(const QString &name, const Subcommand &command, const QStringList &args);

} // namespace kv::cli
