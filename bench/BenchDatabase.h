#pragma once

#include <QString>
#include <QTemporaryDir>

namespace kv::bench {

// Points the settings hives and the "KELVA" alias into dir and returns the (empty)
// database folder the alias names, ready for a generated database.
QString PrepareKelvaFolder(const QTemporaryDir &dir);

} // namespace kv::bench
