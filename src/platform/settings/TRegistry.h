#pragma once

#include "platform/core/Exceptions.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace kv {

// The hives a registry object can be rooted at. Only the machine-wide and the current
// user's hive exist as files on this platform; keys under the other roots never open.
enum class RegistryRoot { CurrentUser, LocalMachine, ClassesRoot, Users };

enum class RegistryAccess { Read, AllAccess };

// A failed read or write of a registry value (missing value, wrong type, no rights).
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// Access to the keys and typed values of one hive, in the manner of the platform's
// registry: open a key (relative to the one open before, or absolute when it starts
// with a backslash), read or write its values, close it. Hive files are read on every
// call, nothing is cached. The machine-wide hive may only be opened for writing by an
// administrator (IsAdministrator()).
class TRegistry {
public:
    TRegistry() = default;

    RegistryRoot rootKey() const { return root_; }
    // Changing the root closes the open key.
    void setRootKey(RegistryRoot root);
    RegistryAccess access() const { return access_; }
    void setAccess(RegistryAccess access) { access_ = access; }

    // Opens a key with the current access; with canCreate missing keys are created.
    bool OpenKey(const QString &key, bool canCreate);
    bool OpenKeyReadOnly(const QString &key);
    void CloseKey();
    bool hasCurrentKey() const { return open_; }
    // Path of the open key below the root, levels joined by backslashes.
    QString CurrentPath() const { return path_.join(QLatin1Char('\\')); }

    bool ValueExists(const QString &name) const;
    // Reads throw ERegistryException for a missing value or one of another type;
    // ReadString answers "" for a missing value.
    qint32 ReadInteger(const QString &name) const;
    bool ReadBool(const QString &name) const;
    QString ReadString(const QString &name) const;
    // Writes throw ERegistryException when the value cannot be stored.
    void WriteInteger(const QString &name, qint32 value);
    void WriteBool(const QString &name, bool value);
    void WriteString(const QString &name, const QString &value);
    bool DeleteValue(const QString &name);

    // The file holding a hive; empty for roots without one.
    static QString HiveFileName(RegistryRoot root);
    // Whether this user may change the hive.
    static bool HiveWritable(RegistryRoot root);

private:
    QStringList resolve(const QString &key) const;
    void writeValue(const QString &name, const QString &type, const QJsonValue &data);

    RegistryRoot root_ = RegistryRoot::CurrentUser;
    RegistryAccess access_ = RegistryAccess::AllAccess;
    bool open_ = false;
    bool writable_ = false;
    QStringList path_;
};

} // namespace kv
