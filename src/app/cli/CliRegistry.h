#pragma once

#include <QMap>
#include <QStringList>
#include <functional>

namespace kv::cli {

// Whether a subcommand lays out text with real fonts (reports): it then runs with Qt's
// painting support on the offscreen platform, which needs no display. Windows: it also
// draws a program window there (the schedule print-out).
enum class NeedsFonts { No, Yes, Windows };

// A subcommand of kelvadorn-cli: a one-line summary for "help" and a function of the
// remaining arguments that returns the exit code. Each lives in its own source file
// and registers itself with a static Registration.
struct Subcommand {
    QString summary;
    std::function<int(const QStringList &)> run;
    NeedsFonts fonts = NeedsFonts::No;
};

inline QMap<QString, Subcommand> &registry()
{
    static QMap<QString, Subcommand> commands;
    return commands;
}

struct Registration {
    Registration(const QString &name, const QString &summary, std::function<int(const QStringList &)> run,
                 NeedsFonts fonts = NeedsFonts::No)
    {
        registry().insert(name, Subcommand{summary, std::move(run), fonts});
    }
};

} // namespace kv::cli
