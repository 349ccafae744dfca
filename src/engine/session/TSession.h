#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace kv {

// The engine session: private and network directories, table passwords and the
// database aliases (name -> folder). Aliases live in the alias configuration file
// (Paths::aliasFile()), an ini file with one section per alias and its PATH key.
class TSession {
public:
    static TSession &Session();

    QString privateDir() const { return privateDir_; }
    void setPrivateDir(const QString &folder) { privateDir_ = folder; }
    // The folder where programs that share a database coordinate their locks.
    QString netFileDir() const { return netFileDir_; }
    void setNetFileDir(const QString &folder) { netFileDir_ = folder; }

    // The name other programs see on records this program has locked (default: the
    // login name).
    QString userName() const;
    void setUserName(const QString &name) { userName_ = name; }

    void addPassword(const QString &password);
    bool hasPassword(const QString &password) const { return passwords_.contains(password); }

    // Alias parameters, the first being "PATH=<folder>". Throws EDatabaseError for an unknown alias.
    QStringList getAliasParams(const QString &alias) const;
    bool isAlias(const QString &alias) const;
    QStringList aliasNames() const;
    // Defines (or redefines) a standard alias for a folder, kept in memory until saveConfigFile.
    void addStandardAlias(const QString &alias, const QString &folder,
                          const QString &driver = QStringLiteral("PARADOX"));
    void deleteAlias(const QString &alias);
    // Writes the alias definitions to the configuration file, so later runs see them.
    void saveConfigFile();
    // Forgets changes not saved and reads the configuration file again.
    void reloadConfig();

private:
    TSession();
    struct Alias {
        QString path;
        QString driver;
    };
    void loadIfNeeded() const;

    QString userName_;
    QString privateDir_;
    QString netFileDir_;
    QStringList passwords_;
    mutable bool loaded_ = false;
    mutable QMap<QString, Alias> aliases_; // keys in upper case: alias names ignore case
    mutable QMap<QString, QString> displayNames_;
};

} // namespace kv
