#pragma once

#include <QString>

namespace kv {

// Where the program keeps its configuration on this platform. Both roots can be
// moved by environment variables so that tests and the demo never touch the real ones:
//   KELVADORN_MACHINE_CONFIG  machine-wide settings hive and database aliases (default /etc/kelvadorn)
//   KELVADORN_USER_CONFIG     the current user's settings hive (default ~/.config/kelvadorn)
namespace Paths {
QString machineConfigDir();
QString userConfigDir();
// The alias configuration: alias name -> database folder.
QString aliasFile();
} // namespace Paths

} // namespace kv
