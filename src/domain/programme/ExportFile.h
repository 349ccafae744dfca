#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kv {

// A file the grower exports (a CSV table, a calendar): written only to a regular file or
// a new name, never onto one of protectedFiles (the database's own files), and put in
// place whole, so that a failure leaves any earlier file of that name as it was.
class ExportFile {
public:
    // Throws Exception with the reason, naming the file.
    static void write(const QString &path, const QByteArray &bytes, const QStringList &protectedFiles = {});
};

} // namespace kv
