#pragma once

#include <QLatin1Char>
#include <QString>

namespace kv::test {

// This program's version as the build gives it (test targets get KELVADORN_VERSION), so
// that no test spells it out.
inline QString programVersion()
{
    return QStringLiteral(KELVADORN_VERSION);
}

// The product version a grower sees in titles: the first two parts of the program's version.
inline QString productVersion()
{
    return programVersion().section(QLatin1Char('.'), 0, 1);
}

} // namespace kv::test
