#pragma once

#include "platform/settings/TRegistry.h"

#include <QString>

namespace kv {

// The two roots the program keeps its settings under.
enum TRegistryHive { rhCurrentUser, rhLocalMachine };

// The program's settings store: named, typed values under the application key
// Software\<Company>\<ApplicName>\<Version> of the machine-wide or the current user's hive.
// Every operation opens the key, does one thing and closes it again; nothing is cached,
// so a value written anywhere is seen by the next read everywhere. No operation fails:
// reads fall back to their default, writes that cannot be made are skipped.
class THMRegistry {
public:
    // Machine-wide root, key Software\Hollmer Services\Kelvadorn\4.0.
    THMRegistry();

    // rhLocalMachine whenever the registry is rooted anywhere but at the current user.
    TRegistryHive AppRootKey() const;
    void setAppRootKey(TRegistryHive hive);
    QString Company() const { return company_; }
    void setCompany(const QString &company) { company_ = company; }
    QString ApplicName() const { return applicName_; }
    void setApplicName(const QString &name) { applicName_ = name; }
    QString Version() const { return version_; }
    void setVersion(const QString &version) { version_ = version; }

    // The registry object the store works through.
    TRegistry &Registry() { return registry_; }

    // Opens the application key one level at a time; for writing, missing levels are
    // created. Stops at the first level that cannot be opened and answers false.
    bool OpenAppKey(bool readOnly);
    void CloseAppKey() { registry_.CloseKey(); }

    bool ReadBool(const QString &name, bool defaultValue);
    int ReadInteger(const QString &name, int defaultValue);
    QString ReadString(const QString &name, const QString &defaultValue);
    bool ValueExists(const QString &name);
    void WriteBool(const QString &name, bool value);
    void WriteInteger(const QString &name, int value);
    void WriteString(const QString &name, const QString &value);
    bool DeleteValue(const QString &name);

    // Chooses the root for the ordinary settings: the machine-wide integer "UserSetsLoc"
    // 0 (default) keeps the machine-wide hive, any other value selects the current user's.
    void ApplyUserSetsLoc();

private:
    template <typename Read, typename Result>
    Result readValue(const QString &name, Result defaultValue, Read read);
    template <typename Write> void writeValue(Write write);

    TRegistry registry_;
    QString company_;
    QString applicName_;
    QString version_;
};

// The program's one settings store.
THMRegistry &SettingsStore();
// Creates the store afresh with its initial values (start-up, and tests between cases).
THMRegistry &CreateSettingsStore();

} // namespace kv
