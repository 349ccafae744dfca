#pragma once

#include <QString>
#include <memory>

namespace kv {

class SqlConnection;
struct RecordLockStatements;

// A connection to one database folder: the SQLite file kelvadorn.sqlite in it holds
// the folder's tables under their own names ("Cdata.DB", ...). A database is known by
// its DatabaseName; datasets with that name share the open connection.
class TDatabase {
public:
    static inline const QString FileName = QStringLiteral("kelvadorn.sqlite");

    TDatabase();
    ~TDatabase();
    TDatabase(const TDatabase &) = delete;
    TDatabase &operator=(const TDatabase &) = delete;

    QString databaseName() const { return databaseName_; }
    void setDatabaseName(const QString &name);
    QString aliasName() const { return aliasName_; }
    void setAliasName(const QString &alias);

    // Opens the folder's database file. A folder named directly gets a new database
    // when it has none yet; a folder reached through an alias never does. A database
    // that cannot be written is opened read-only (readOnly()).
    // Throws EDatabaseError when the alias is unknown, the folder does not exist or
    // holds no database to open, or the file is not a readable database.
    void open();
    void close();
    bool connected() const { return connection_ != nullptr; }
    // Open for reading only: the file or its folder cannot be written.
    bool readOnly() const { return readOnly_; }
    // Lets open() create the database also when it is reached through its alias (the
    // program's own database at its first start).
    void setCreateIfMissing(bool create) { createIfMissing_ = create; }

    // The folder the database name resolves to: the alias' path, or the name itself
    // when it is not an alias. For a database on a server: its postgresql:// address.
    QString directory() const;
    // The storage of the open database. Throws EDatabaseError when it is not open.
    SqlConnection &connection() const;
    // The record-lock statements of the open connection, prepared at its first lock:
    // an edit of many records takes and releases a lock per record.
    RecordLockStatements &recordLockStatements();

    // The open database with this name, or nullptr (names ignore case).
    static TDatabase *findDatabase(const QString &name);
    // The one way to reach a database by name (alias or folder): the connection this
    // program already has open on that folder's file, under whatever name, or a new one
    // opened now and closed when its last holder lets go. A process so never holds two
    // connections to one file (which is where "database is locked" comes from).
    // Throws EDatabaseError when the database cannot be opened.
    static std::shared_ptr<TDatabase> acquire(const QString &name);
    // Resolves a database name as datasets do: alias path, or the name as a folder.
    static QString resolveFolder(const QString &name);

private:
    void openServer(const QString &uri);
    // The engine's own tables, and this program's entry among the live sessions.
    void prepareStorage();

    QString databaseName_;
    QString aliasName_;
    std::unique_ptr<SqlConnection> connection_;
    // Statements on connection_, so they go before it.
    std::unique_ptr<RecordLockStatements> lockStatements_;
    bool readOnly_ = false;
    bool createIfMissing_ = false;
};

} // namespace kv
