#pragma once

#include "domain/global/KDglobal.h"
#include "domain/global/TKDglobalDmod.h"
#include "engine/database/TDatabaseIni.h"
#include "engine/session/TSession.h"
#include "platform/core/Exceptions.h"
#include "platform/settings/THMRegistry.h"
#include "platform/settings/TIniFile.h"
#include "support/TestEnvironment.h"
#include "support/TestStorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include <gtest/gtest.h>

namespace kv::test {

// A program folder and a database folder named by the alias "KELVA" in a test
// environment. A fixture that works the same on a server database says so
// (onServerToo); in the server run its "KELVA" then names a schema on the test server.
class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.isValid());
        QDir().mkpath(appDir());
        QDir().mkpath(dbDir());
        if (onServerToo())
            storage = std::make_unique<TestStorage>(dbDir());
        writeAliases(QStringLiteral("[KELVA]\nPATH=%1\n").arg(databaseName()));
        InitializeKDglobal(appDir(), QStringLiteral(KELVADORN_BIN_DIR "/kelvadorn"));
    }
    void TearDown() override { storage.reset(); }
    virtual bool onServerToo() const { return false; }
    bool onServer() const { return storage && storage->onServer(); }
    // The database "KELVA" names: the folder, or the server address.
    QString databaseName() const { return storage ? storage->name() : dbDir(); }

    QString appDir() const { return env.path(QStringLiteral("app")); }
    QString dbDir() const { return env.path(QStringLiteral("db")); }
    QString iniFile() const { return dbDir() + QStringLiteral("/KDDBase.ini"); }
    QString storedVersion() const
    {
        return TDatabaseIni::open(databaseName())
            ->ReadString(QStringLiteral("DBase"), QStringLiteral("Version"), QStringLiteral("<none>"));
    }

    void writeAliases(const QString &content) const { env.writeAliases(content); }

    // Creates a global data module as start-up does; the error its creation raised, if any,
    // ends up in `error`.
    std::unique_ptr<TKDglobalDmod> start(std::optional<QString> *error = nullptr,
                                         std::vector<TableUpgradeStep> steps = {})
    {
        auto module = std::make_unique<TKDglobalDmod>();
        if (!steps.empty())
            module->DBaseTableSteps = std::move(steps);
        try {
            module->KDglobalDmodCreate();
        } catch (const Exception &e) {
            if (error)
                *error = e.message();
            else
                ADD_FAILURE() << "creation failed: " << e.what();
        }
        return module;
    }

    TestEnvironment env;
    std::unique_ptr<TestStorage> storage;
    ScriptedUi &ui = env.ui;
    QTemporaryDir &root = env.root;
};

} // namespace kv::test
