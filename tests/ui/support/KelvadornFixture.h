#pragma once

// The whole program as it starts, in a temporary world: configuration hives and alias
// file in a temporary folder, a cultivar database made from a CSV fixture under
// tests/data, Dutch dates, a fixed "today" and a scripted Ui that records every message.
#include "domain/cultivardb/SampleDatabase.h"
#include "domain/global/KDglobal.h"
#include "engine/session/TSession.h"
#include "platform/core/Clock.h"
#include "platform/settings/THMRegistry.h"
#include "platform/settings/TIniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "ui/app/KelvadornStartup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <memory>

namespace kv::test {

class KelvadornFixture {
public:
    explicit KelvadornFixture(const QDateTime &now = QDateTime(QDate(2000, 11, 20), QTime(10, 0)),
                              const QString &fixture = QStringLiteral("schedulewindow"))
    {
        for (const char *folder : {"machine", "user", "db", "app"})
            QDir().mkpath(path(QString::fromLatin1(folder)));
        qputenv("KELVADORN_MACHINE_CONFIG", QFile::encodeName(path(QStringLiteral("machine"))));
        qputenv("KELVADORN_USER_CONFIG", QFile::encodeName(path(QStringLiteral("user"))));
        qputenv("KELVADORN_ASSUME_ADMIN", "1");
        QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
        Clock::setNow(now);
        QFile aliases(path(QStringLiteral("machine/aliases.ini")));
        if (aliases.open(QIODevice::WriteOnly | QIODevice::Truncate))
            aliases.write(QStringLiteral("[KELVA]\nPATH=%1\n").arg(databaseFolder()).toUtf8());
        aliases.close();
        TSession::Session().reloadConfig();
        InitializeKDglobal(path(QStringLiteral("app")), QStringLiteral(KELVADORN_BIN_DIR "/kelvadorn"));
        QApplication::setApplicationName(QStringLiteral("Kelvadorn"));
        CreateSettingsStore();
        Ui::setInstance(&ui);
        SampleDatabase::Create(databaseFolder(), QStringLiteral(KELVADORN_TEST_DATA "/") + fixture);
        // The database is of this version: start-up upgrades nothing.
        ini().WriteString(QStringLiteral("DBase"), QStringLiteral("Version"), FileVersionStr());
    }

    ~KelvadornFixture()
    {
        Ui::setInstance(nullptr);
        Clock::reset();
        QLocale::setDefault(QLocale::system());
    }

    KelvadornFixture(const KelvadornFixture &) = delete;
    KelvadornFixture &operator=(const KelvadornFixture &) = delete;

    QString path(const QString &relative) const { return root.filePath(relative); }
    QString databaseFolder() const { return path(QStringLiteral("db")); }
    TIniFile ini() const { return TIniFile(path(QStringLiteral("db/KDDBase.ini"))); }

    // Creates every window and module in the program's order.
    std::unique_ptr<KelvadornStartup> start()
    {
        auto startup = std::make_unique<KelvadornStartup>();
        startup->CreateForms();
        return startup;
    }

    QTemporaryDir root;
    ScriptedUi ui;
};

} // namespace kv::test
