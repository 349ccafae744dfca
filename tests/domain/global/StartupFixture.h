#pragma once

#include "domain/global/KDglobal.h"
#include "domain/global/TKDglobalDmod.h"
#include "engine/session/TSession.h"
#include "platform/core/Exceptions.h"
#include "platform/settings/THMRegistry.h"
#include "platform/settings/TIniFile.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include <gtest/gtest.h>

namespace kv::test {

// A program folder and a database folder named by the alias "KELVA" in a test
// environment.
class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.isValid());
        QDir().mkpath(appDir());
        QDir().mkpath(dbDir());
        writeAliases(QStringLiteral("[KELVA]\nPATH=%1\n").arg(dbDir()));
        InitializeKDglobal(appDir(), QStringLiteral(KELVADORN_BIN_DIR "/kelvadorn"));
    }

    QString appDir() const { return env.path(QStringLiteral("app")); }
    QString dbDir() const { return env.path(QStringLiteral("db")); }
    QString iniFile() const { return dbDir() + QStringLiteral("/KDDBase.ini"); }
    QString storedVersion() const
    {
        return TIniFile(iniFile()).ReadString(QStringLiteral("DBase"), QStringLiteral("Version"),
                                              QStringLiteral("<none>"));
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
    ScriptedUi &ui = env.ui;
    QTemporaryDir &root = env.root;
};

} // namespace kv::test
