/*
 * Reads and writes named settings under the application key
 * Software/<company>/<application>/<version>, whose root can be either the machine or the current
 * user. Each operation opens that key path afresh and closes it again through KeyCloser. Reads
 * give the caller's default when the key or value is missing or reading throws; writes quietly
 * skip on failure. A single process-wide instance lives in a function-local static unique_ptr.
 */
#include "platform/settings/THMRegistry.h"

#include <memory>

namespace kv {

namespace {
std::unique_ptr<THMRegistry> &storeInstance()
{
    // The unique_ptr is created on first use; CreateSettingsStore replaces the object it holds,
    // after which references to the old object are no longer valid.
    static std::unique_ptr<THMRegistry> store;
    return store;
}

// Closes the application key on every way out of an operation.
class KeyCloser {
public:
    explicit KeyCloser(THMRegistry &store) : store_(store) {}
    ~KeyCloser() { store_.CloseAppKey(); }
    KeyCloser(const KeyCloser &) = delete;
    KeyCloser &operator=(const KeyCloser &) = delete;

private:
    THMRegistry &store_;
};
} // namespace

THMRegistry::THMRegistry()
    : company_(QStringLiteral("Hollmer Services")), applicName_(QStringLiteral("Kelvadorn")),
      version_(QStringLiteral("4.0"))
{
    // The root starts at the machine; ApplyUserSetsLoc may switch it to the user.
    setAppRootKey(rhLocalMachine);
}

TRegistryHive THMRegistry::AppRootKey() const
{
    return registry_.rootKey() == RegistryRoot::CurrentUser ? rhCurrentUser : rhLocalMachine;
}

void THMRegistry::setAppRootKey(TRegistryHive hive)
{
    registry_.setRootKey(hive == rhCurrentUser ? RegistryRoot::CurrentUser : RegistryRoot::LocalMachine);
}

bool THMRegistry::OpenAppKey(bool readOnly)
{
    // Whatever key an earlier operation left open is closed before the levels are walked.
    registry_.CloseKey();
    registry_.setAccess(readOnly ? RegistryAccess::Read : RegistryAccess::AllAccess);
    QStringList levels{QStringLiteral("Software"), company_};
    // An empty application name or version leaves that level out, which shortens the path.
    if (!applicName_.isEmpty())
        levels << applicName_;
    if (!version_.isEmpty())
        levels << version_;
    for (const QString &level : levels) {
        const bool opened = readOnly ? registry_.OpenKeyReadOnly(level) : registry_.OpenKey(level, true);
        // A level that cannot be opened closes the key and returns false, so callers fall back to
        // the default or skip the write.
        if (!opened) {
            registry_.CloseKey();
            return false;
        }
    }
    return true;
}

template <typename Read, typename Result>
Result THMRegistry::readValue(const QString &name, Result defaultValue, Read read)
{
    // The closer is built before the try, so the key is closed both on the early return inside the
    // try and after a caught exception.
    KeyCloser closer(*this);
    try {
        // Checking ValueExists first means a missing value gives the default without calling read
        // at all.
        if (OpenAppKey(true) && registry_.ValueExists(name))
            return read(name);
    } catch (const std::exception &) {
        // Wrong data type or no access: the default stands.
    }
    return defaultValue;
}

template <typename Write> void THMRegistry::writeValue(Write write)
{
    KeyCloser closer(*this);
    try {
        if (OpenAppKey(false))
            write();
    } catch (const std::exception &) {
        // A write this user may not make is skipped.
    }
}

bool THMRegistry::ReadBool(const QString &name, bool defaultValue)
{
    return readValue(name, defaultValue, [this](const QString &n) { return registry_.ReadBool(n); });
}

int THMRegistry::ReadInteger(const QString &name, int defaultValue)
{
    return readValue(name, defaultValue, [this](const QString &n) { return int(registry_.ReadInteger(n)); });
}

QString THMRegistry::ReadString(const QString &name, const QString &defaultValue)
{
    return readValue(name, defaultValue, [this](const QString &n) { return registry_.ReadString(n); });
}

bool THMRegistry::ValueExists(const QString &name)
{
    KeyCloser closer(*this);
    return OpenAppKey(true) && registry_.ValueExists(name);
}

void THMRegistry::WriteBool(const QString &name, bool value)
{
    writeValue([&] { registry_.WriteBool(name, value); });
}

void THMRegistry::WriteInteger(const QString &name, int value)
{
    writeValue([&] { registry_.WriteInteger(name, value); });
}

void THMRegistry::WriteString(const QString &name, const QString &value)
{
    writeValue([&] { registry_.WriteString(name, value); });
}

bool THMRegistry::DeleteValue(const QString &name)
{
    KeyCloser closer(*this);
    // Returns false both when the key cannot be opened and when the delete itself reports false.
    return OpenAppKey(false) && registry_.DeleteValue(name);
}

void THMRegistry::ApplyUserSetsLoc()
{
    // The root is reset to the machine first, so UserSetsLoc is always read from the machine
    // settings. A value of 0, or no value at all, keeps the machine root; any other number
    // switches to the current user.
    setAppRootKey(rhLocalMachine);
    setAppRootKey(ReadInteger(QStringLiteral("UserSetsLoc"), 0) == 0 ? rhLocalMachine : rhCurrentUser);
}

THMRegistry &SettingsStore()
{
    auto &store = storeInstance();
    // The store is created lazily with the constructor's machine root.
    if (!store)
        store = std::make_unique<THMRegistry>();
    return *store;
}

THMRegistry &CreateSettingsStore()
{
    // Puts a fresh instance, with the machine root, in place of any earlier one.
    storeInstance() = std::make_unique<THMRegistry>();
    return *storeInstance();
}

} // namespace kv
