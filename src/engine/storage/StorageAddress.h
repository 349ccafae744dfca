#pragma once

#include <QString>

namespace kv {

// Whether a database name (or an alias' value) is the address of a database on a server
// (postgresql://...) rather than a folder: the one test of a name's text that picks the
// storage.
inline bool isServerAddress(const QString &name)
{
    return name.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

} // namespace kv
