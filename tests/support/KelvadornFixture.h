#pragma once

// The whole program as it starts, in a test environment: a cultivar database made from
// a CSV fixture under tests/data, named by the alias "KELVA", and a fixed "today".
// For window tests (it links the window layer).
#include "domain/cultivardb/SampleDatabase.h"
#include "domain/global/KDglobal.h"
#include "platform/settings/THMRegistry.h"
#include "platform/settings/TIniFile.h"
#include "support/TestEnvironment.h"
#include "ui/app/KelvadornStartup.h"

#include <QApplication>

#include <memory>

namespace kv::test {

class KelvadornFixture {
public:
    explicit KelvadornFixture(const QDateTime &now = QDateTime(QDate(2000, 11, 20), QTime(10, 0)),
                              const QString &fixture = QStringLiteral("schedulewindow"))
    {
        env.setNow(now);
        env.writeAliases(QStringLiteral("[KELVA]\nPATH=%1\n").arg(env.makeFolder(QStringLiteral("db"))));
        InitializeKDglobal(env.makeFolder(QStringLiteral("app")),
                           QStringLiteral(KELVADORN_BIN_DIR "/kelvadorn"));
        QApplication::setApplicationName(QStringLiteral("Kelvadorn"));
        SampleDatabase::Create(databaseFolder(), QStringLiteral(KELVADORN_TEST_DATA "/") + fixture);
        // The database is of this version: start-up upgrades nothing.
        ini().WriteString(QStringLiteral("DBase"), QStringLiteral("Version"), FileVersionStr());
    }

    KelvadornFixture(const KelvadornFixture &) = delete;
    KelvadornFixture &operator=(const KelvadornFixture &) = delete;

    QString path(const QString &relative) const { return env.path(relative); }
    QString databaseFolder() const { return path(QStringLiteral("db")); }
    TIniFile ini() const { return TIniFile(path(QStringLiteral("db/KDDBase.ini"))); }

    // Creates every window and module in the program's order.
    std::unique_ptr<KelvadornStartup> start()
    {
        auto startup = std::make_unique<KelvadornStartup>();
        startup->CreateForms();
        return startup;
    }

    TestEnvironment env;
    ScriptedUi &ui = env.ui;
};

} // namespace kv::test
