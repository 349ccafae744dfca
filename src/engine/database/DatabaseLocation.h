#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// Which database a name stands for, told once where the name comes in (a command's
// --db, an alias, a folder the grower chose): a folder's database file, or a database
// on a server. A folder is kept absolute and clean; a server address as it was written,
// once it is known to be one. Code above the engine asks this value, never the text of
// the name, whether the database lives in a folder or on a server.
class DatabaseLocation {
public:
    // A name as the program reads it everywhere: an alias the session knows stands for
    // its folder or its address; a postgresql:// (or postgres://) address names a server
    // database; any other text is a folder, relative to the current folder. Throws
    // EDatabaseError for an empty name, an address libpq cannot read and an address of
    // another kind ("mysql://..."), which no folder should be made after.
    static DatabaseLocation fromName(const QString &name);

    bool onServer() const { return server_; }
    // The absolute, clean folder of a folder's database; empty for a server database.
    QString folder() const { return server_ ? QString() : place_; }
    // The address of a server database as written; empty for a folder's database.
    QString address() const { return server_ ? place_ : QString(); }
    // The alias the name was, or empty.
    QString alias() const { return alias_; }
    // The folder or the address, an alias resolved: the name a new database is made by.
    QString place() const { return place_; }
    // The name the engine opens it by: the alias when it was named by one (opening by
    // an alias never makes a database), otherwise the folder or the address.
    QString databaseName() const { return alias_.isEmpty() ? place_ : alias_; }
    // As a message shows it: the folder, or the address with its password masked.
    QString shownName() const;
    // Any text (a message, a name as typed) with the password of every server address in
    // it masked, so that no output shows one.
    static QString withPasswordsMasked(const QString &text);
    // One spelling for every way of naming the same database (links and detours of a
    // folder resolved, the address as libpq reads it), to tell two names of one database.
    QString identity() const;
    // Whether it holds a database to open, told without making one: a folder holds one
    // when its database file is there; a server database is taken to exist (opening it
    // says otherwise).
    bool holdsDatabase() const;
    // The files a database folder keeps its database in (the database file, its log,
    // the log's index, its journal, KDDBase.ini): never a place for any other output.
    // Empty for a server database.
    QStringList ownFiles() const;

private:
    DatabaseLocation(QString place, bool server, QString alias);

    QString place_;
    bool server_ = false;
    QString alias_;
};

} // namespace kv
