/*
 * Installs a test's process-wide state and undoes it in reverse. The hive variables point into the
 * temporary folder, the default locale becomes Dutch, and the settings store and Ui are replaced.
 * Every variable goes through remember before it changes, so the destructor can restore it or
 * unset it. The alias helpers rewrite the alias file and then make the session reload, so the next
 * read sees the change.
 */
#include "support/TestEnvironment.h"

#include "engine/session/TSession.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/settings/THMRegistry.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace kv::test {

// The caller's default locale is captured here, before the body replaces it.
TestEnvironment::TestEnvironment() : savedLocale_(QLocale())
{
    // The hive folders are not created: the program makes them when it first writes.
    setVariable("KELVADORN_MACHINE_CONFIG", QFile::encodeName(machineFolder()));
    setVariable("KELVADORN_USER_CONFIG", QFile::encodeName(userFolder()));
    // The test user may change the machine-wide settings.
    setVariable("KELVADORN_ASSUME_ADMIN", "1");
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    // Reloaded only after the variables are set, so the session and the new settings store read
    // the temporary hives.
    TSession::Session().reloadConfig();
    CreateSettingsStore();
    Ui::setInstance(&ui);
}

TestEnvironment::~TestEnvironment()
{
    Ui::setInstance(nullptr);
    Clock::reset();
    QLocale::setDefault(savedLocale_);
    // Variables that did not exist before the environment are unset rather than set to an empty
    // value.
    for (const auto &[name, value] : savedVariables_) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
    // The session and the settings store forget the temporary folders.
    TSession::Session().reloadConfig();
    CreateSettingsStore();
}

QString TestEnvironment::makeFolder(const QString &relative) const
{
    QDir().mkpath(path(relative));
    return path(relative);
}

void TestEnvironment::remember(const char *name)
{
    // Only the first change is recorded, so a variable set twice still comes back to its value
    // from before the environment.
    if (savedVariables_.count(name))
        return;
    savedVariables_[name] =
        qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
}

void TestEnvironment::setVariable(const char *name, const QByteArray &value)
{
    remember(name);
    qputenv(name, value);
}

void TestEnvironment::unsetVariable(const char *name)
{
    remember(name);
    qunsetenv(name);
}

void TestEnvironment::setNow(const QDateTime &now)
{
    Clock::setNow(now);
}

void TestEnvironment::setLocale(const QLocale &locale)
{
    QLocale::setDefault(locale);
}

void TestEnvironment::writeAliases(const QString &content) const
{
    QDir().mkpath(machineFolder());
    QFile file(Paths::aliasFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content.toUtf8());
    file.close();
    TSession::Session().reloadConfig();
}

void TestEnvironment::defineAlias(const QString &alias, const QString &folder) const
{
    {
        // QSettings writes on destruction, so the inner scope ends before the reload and the
        // session reads the saved file.
        QSettings file(Paths::aliasFile(), QSettings::IniFormat);
        file.setValue(alias + QStringLiteral("/PATH"), folder);
    }
    TSession::Session().reloadConfig();
}

QString TestEnvironment::aliasFileText() const
{
    QFile file(Paths::aliasFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace kv::test
