#pragma once

#include "engine/storage/SqlConnection.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace kv {

// The database file of a folder (or a database on a server) opened for reading only, for
// headless readers that look something up once: nothing is written, no lock, no session.
// In a folder that cannot be written the file is read as it stands on disk.
class ReadOnlyDatabaseFile {
public:
    // Throws Exception when the folder has no database file or it cannot be opened.
    explicit ReadOnlyDatabaseFile(const QString &folder);
    ~ReadOnlyDatabaseFile();
    ReadOnlyDatabaseFile(const ReadOnlyDatabaseFile &) = delete;
    ReadOnlyDatabaseFile &operator=(const ReadOnlyDatabaseFile &) = delete;

    SqlConnection &connection() { return *connection_; }
    // The column names of a stored table, in their order (empty when it is missing).
    QStringList columnNames(const QString &tableName);

private:
    std::unique_ptr<SqlConnection> connection_;
};

} // namespace kv
