/*
 * Stores registry-style keys and typed values in one JSON file per root. Each key is a JSON object
 * whose "keys" member maps subkey names to key objects and whose "values" member maps value names
 * to objects with a "type" ("integer" or "text") and a "data" member. A TRegistry object remembers
 * only its root, the open path and whether that path was opened for writing. Every read loads the
 * hive file through HiveFile, and every change goes through HiveFile::update with changeKey
 * walking down the path. Key and value names match without regard to case.
 */
#include "platform/settings/TRegistry.h"

#include "platform/core/Paths.h"
#include "platform/settings/AdminRights.h"
#include "platform/settings/HiveFile.h"

#include <optional>

namespace kv {

namespace {
const QString KeysMember = QStringLiteral("keys");
const QString ValuesMember = QStringLiteral("values");
const QString TypeMember = QStringLiteral("type");
const QString DataMember = QStringLiteral("data");
const QString IntegerType = QStringLiteral("integer");
const QString TextType = QStringLiteral("text");

// Key and value names ignore case, as the platform's registry does; the stored
// spelling is kept.
QString storedName(const QJsonObject &object, const QString &name)
{
    // The exact spelling is tried first, then the first case-insensitive match; an empty answer
    // means the name is absent.
    if (object.contains(name))
        return name;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    return QString();
}

std::optional<QJsonObject> findKey(const QJsonObject &root, const QStringList &path)
{
    QJsonObject key = root;
    // Each level is looked up in the "keys" member of the one above, so Software\Kelvadorn needs
    // root.keys.Software.keys.Kelvadorn; an empty path answers the root itself.
    for (const QString &level : path) {
        const QJsonObject keys = key.value(KeysMember).toObject();
        const QString name = storedName(keys, level);
        if (name.isEmpty())
            return std::nullopt;
        key = keys.value(name).toObject();
    }
    return key;
}

// Walks to the key of `path` below `key`, creating missing levels when `create` is set,
// and lets `change` alter it. Answers whether anything changed; `found` tells whether
// the key existed or was created.
bool changeKey(QJsonObject &key, const QStringList &path, qsizetype level, bool create,
               const std::function<bool(QJsonObject &)> &change, bool &found)
{
    if (level == path.size()) {
        found = true;
        return change(key);
    }
    QJsonObject keys = key.value(KeysMember).toObject();
    QString name = storedName(keys, path.at(level));
    bool created = false;
    if (name.isEmpty()) {
        // Without create, a missing level ends the walk with found false and nothing changed.
        if (!create) {
            found = false;
            return false;
        }
        name = path.at(level);
        created = true;
    }
    QJsonObject sub = keys.value(name).toObject();
    // For path A\B with A present and B missing, level 1 creates B and the change returns false,
    // yet B counts as created, so B and then A are written back and the call answers true.
    const bool changed = changeKey(sub, path, level + 1, create, change, found);
    if (!changed && !created)
        return false;
    // QJsonObject is a value, so the altered sub must be inserted back into keys, and keys into
    // key, at every level up to the root.
    keys.insert(name, sub);
    key.insert(KeysMember, keys);
    return true;
}

std::optional<QJsonObject> findValue(RegistryRoot root, const QStringList &path, const QString &name)
{
    const QString file = TRegistry::HiveFileName(root);
    // A root without a hive file holds no values.
    if (file.isEmpty())
        return std::nullopt;
    const auto key = findKey(HiveFile(file).load().root, path);
    if (!key)
        return std::nullopt;
    const QJsonObject values = key->value(ValuesMember).toObject();
    const QString stored = storedName(values, name);
    if (stored.isEmpty())
        return std::nullopt;
    return values.value(stored).toObject();
}

ERegistryException readError(const QString &name)
{
    return ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
}
} // namespace

QString TRegistry::HiveFileName(RegistryRoot root)
{
    switch (root) {
    case RegistryRoot::LocalMachine:
        // Both hives use the name settings.json and are told apart only by their folders.
        return Paths::machineConfigDir() + QStringLiteral("/settings.json");
    case RegistryRoot::CurrentUser:
        return Paths::userConfigDir() + QStringLiteral("/settings.json");
    default:
        return QString();
    }
}

bool TRegistry::HiveWritable(RegistryRoot root)
{
    switch (root) {
    case RegistryRoot::LocalMachine:
        // Only an administrator may change the machine-wide hive; roots without a file are never
        // writable.
        return IsAdministrator();
    case RegistryRoot::CurrentUser:
        return true;
    default:
        return false;
    }
}

void TRegistry::setRootKey(RegistryRoot root)
{
    // The open path belongs to the old root, so it is dropped.
    CloseKey();
    root_ = root;
}

QStringList TRegistry::resolve(const QString &key) const
{
    // A leading backslash or no open key makes the path absolute, otherwise levels are added to
    // the open key: with Software open, "Kelvadorn\4.0" gives Software\Kelvadorn\4.0 and "\Other"
    // gives Other. Empty parts from doubled backslashes are skipped.
    QStringList path = key.startsWith(QLatin1Char('\\')) || !open_ ? QStringList() : path_;
    for (const QString &level : key.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        path << level;
    return path;
}

bool TRegistry::OpenKey(const QString &key, bool canCreate)
{
    const QString file = HiveFileName(root_);
    if (file.isEmpty())
        return false;
    const bool forWriting = access_ == RegistryAccess::AllAccess;
    // The access at the time of opening decides, so a read-only open of the machine-wide hive
    // works for any user.
    if (forWriting && !HiveWritable(root_))
        return false;
    const QStringList path = resolve(key);
    const HiveFile hive(file);
    const HiveFile::Content content = hive.load();
    if (content.state == HiveFile::State::Unreadable)
        return false;
    if (!findKey(content.root, path)) {
        // A missing key is created only with canCreate and write access together; otherwise the
        // open fails.
        if (!canCreate || !forWriting)
            return false;
        bool found = false;
        const bool saved = hive.update([&](QJsonObject &root) {
            // The change itself alters nothing, so only the newly created levels change the hive.
            return changeKey(
                root, path, 0, true, [](QJsonObject &) { return false; }, found);
        });
        if (!saved)
            return false;
    }
    open_ = true;
    // writable_ keeps the access the key was opened with; a later setAccess does not change what
    // the open key allows.
    writable_ = forWriting;
    path_ = path;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString &key)
{
    const RegistryAccess saved = access_;
    access_ = RegistryAccess::Read;
    const bool opened = OpenKey(key, false);
    // The caller's access is restored, so later OpenKey calls still use it.
    access_ = saved;
    return opened;
}

void TRegistry::CloseKey()
{
    open_ = false;
    writable_ = false;
    path_.clear();
}

bool TRegistry::ValueExists(const QString &name) const
{
    return open_ && findValue(root_, path_, name).has_value();
}

qint32 TRegistry::ReadInteger(const QString &name) const
{
    // With no open key a read behaves as for a missing value.
    const auto value = open_ ? findValue(root_, path_, name) : std::nullopt;
    if (!value || value->value(TypeMember).toString() != IntegerType)
        throw readError(name);
    return static_cast<qint32>(value->value(DataMember).toInteger());
}

bool TRegistry::ReadBool(const QString &name) const
{
    // Any non-zero integer reads as true; a text value throws as in ReadInteger.
    return ReadInteger(name) != 0;
}

QString TRegistry::ReadString(const QString &name) const
{
    const auto value = open_ ? findValue(root_, path_, name) : std::nullopt;
    // A missing value reads as "", while a present value of another type throws.
    if (!value)
        return QString();
    if (value->value(TypeMember).toString() != TextType)
        throw readError(name);
    return value->value(DataMember).toString();
}

void TRegistry::writeValue(const QString &name, const QString &type, const QJsonValue &data)
{
    const ERegistryException failure(QStringLiteral("Failed to set data for '%1'").arg(name));
    if (!open_ || !writable_)
        throw failure;
    bool found = false;
    const bool saved = HiveFile(HiveFileName(root_)).update([&](QJsonObject &root) {
        return changeKey(
            root, path_, 0, false,
            [&](QJsonObject &key) {
                QJsonObject values = key.value(ValuesMember).toObject();
                const QString stored = storedName(values, name);
                // An existing value keeps its stored spelling, so writing "path" over "Path"
                // replaces it instead of adding a second one; its type is replaced too.
                values.insert(stored.isEmpty() ? name : stored,
                              QJsonObject{{TypeMember, type}, {DataMember, data}});
                key.insert(ValuesMember, values);
                return true;
            },
            found);
    });
    if (!saved || !found)
        throw failure;
}

void TRegistry::WriteInteger(const QString &name, qint32 value)
{
    writeValue(name, IntegerType, value);
}

void TRegistry::WriteBool(const QString &name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

void TRegistry::WriteString(const QString &name, const QString &value)
{
    writeValue(name, TextType, value);
}

bool TRegistry::DeleteValue(const QString &name)
{
    if (!open_ || !writable_)
        return false;
    bool found = false;
    bool removed = false;
    const bool saved = HiveFile(HiveFileName(root_)).update([&](QJsonObject &root) {
        return changeKey(
            root, path_, 0, false,
            [&](QJsonObject &key) {
                QJsonObject values = key.value(ValuesMember).toObject();
                const QString stored = storedName(values, name);
                if (stored.isEmpty())
                    return false;
                values.remove(stored);
                key.insert(ValuesMember, values);
                removed = true;
                return true;
            },
            found);
    });
    // False for a missing value, a key no longer in the file or a save that failed.
    return saved && removed;
}

} // namespace kv
