#pragma once

#include "support/ScriptedUi.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <optional>

namespace kv::test {

// A test's own world, put back as it was when the test ends: the settings hives in
// folders under a new temporary folder, the grower's Dutch locale, the scripted Ui
// installed, the engine session reading the test's alias file, and optionally a fixed
// "now". Every environment variable it or the test sets through it is restored.
//
//   TestEnvironment env;                                   // a member of the fixture
//   env.defineAlias("KELVA", env.makeFolder("db"));        // the program's database
//   env.setVariable("KELVADORN_ASSUME_ADMIN", "0");        // restored afterwards
//   ... env.ui.messages ...
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment &) = delete;
    TestEnvironment &operator=(const TestEnvironment &) = delete;

    bool isValid() const { return root.isValid(); }
    QString path(const QString &relative) const { return root.filePath(relative); }
    QString machineFolder() const { return path(QStringLiteral("machine")); }
    QString userFolder() const { return path(QStringLiteral("user")); }
    // Creates the folder under the temporary folder and answers its path.
    QString makeFolder(const QString &relative) const;

    // Sets or removes an environment variable until the environment ends.
    void setVariable(const char *name, const QByteArray &value);
    void unsetVariable(const char *name);
    // Replaces "now" until the environment ends.
    void setNow(const QDateTime &now);
    void setLocale(const QLocale &locale);

    // Replaces the alias file with this text and makes the session read it.
    void writeAliases(const QString &content) const;
    // Adds or changes one alias in the alias file and makes the session read it.
    void defineAlias(const QString &alias, const QString &folder) const;
    QString aliasFileText() const;

    QTemporaryDir root;
    ScriptedUi ui;

private:
    void remember(const char *name);

    std::map<QByteArray, std::optional<QByteArray>> savedVariables_;
    QLocale savedLocale_;
};

} // namespace kv::test
