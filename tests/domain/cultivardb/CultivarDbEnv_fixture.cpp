#include "CultivarDbEnv.h"

#include "domain/cultivardb/SampleDatabase.h"
#include "engine/session/TSession.h"
#include "platform/core/Paths.h"
#include "platform/settings/THMRegistry.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>

namespace kv::test {

CultivarDbEnv::CultivarDbEnv()
{
    QDir(dir.path()).mkpath(QStringLiteral("machine"));
    QDir(dir.path()).mkpath(QStringLiteral("user"));
    qputenv("KELVADORN_MACHINE_CONFIG", path(QStringLiteral("machine")).toUtf8());
    qputenv("KELVADORN_USER_CONFIG", path(QStringLiteral("user")).toUtf8());
    qputenv("KELVADORN_ASSUME_ADMIN", "1");
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    TSession::Session().reloadConfig();
    CreateSettingsStore();
    Ui::setInstance(&ui);
}

CultivarDbEnv::~CultivarDbEnv()
{
    Ui::setInstance(nullptr);
    QLocale::setDefault(QLocale::system());
}

QString CultivarDbEnv::makeDatabase(const QString &name, const QString &fixture)
{
    const QString folder = path(name);
    QDir().mkpath(folder);
    SampleDatabase::Create(folder, QStringLiteral(KELVADORN_TEST_DATA "/cultivardb/") + fixture);
    return folder;
}

void CultivarDbEnv::defineAlias(const QString &alias, const QString &folder)
{
    {
        QSettings file(Paths::aliasFile(), QSettings::IniFormat);
        file.setValue(alias + QStringLiteral("/PATH"), folder);
    }
    TSession::Session().reloadConfig();
}

QString CultivarDbEnv::aliasFileText() const
{
    QFile file(Paths::aliasFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace kv::test
