#pragma once

#include <QMap>
#include <QStringList>
#include <functional>

namespace kv::bench {

// Subcommands register themselves by name: a function of the remaining arguments
// that returns the exit code.
using Subcommand = std::function<int(const QStringList &)>;

inline QMap<QString, Subcommand> &registry()
{
    static QMap<QString, Subcommand> commands;
    return commands;
}

struct Registration {
    Registration(const QString &name, Subcommand command) { registry().insert(name, std::move(command)); }
};

} // namespace kv::bench
