#pragma once

#include "domain/global/KDglobal.h"
#include "domain/global/TKDglobalDmod.h"
#include "engine/session/TSession.h"
#include "platform/core/Exceptions.h"
#include "platform/settings/THMRegistry.h"
#include "platform/settings/TIniFile.h"
#include "platform/ui/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include <gtest/gtest.h>

namespace kv::test {

// A program folder, a database folder named by the alias "KELVA", both settings hives
// and a scripted Ui, all in a temporary folder.
class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir().mkpath(appDir());
        QDir().mkpath(dbDir());
        qputenv("KELVADORN_MACHINE_CONFIG", QFile::encodeName(root.filePath(QStringLiteral("machine"))));
        qputenv("KELVADORN_USER_CONFIG", QFile::encodeName(root.filePath(QStringLiteral("user"))));
        qputenv("KELVADORN_ASSUME_ADMIN", "1");
        writeAliases(QStringLiteral("[KELVA]\nPATH=%1\n").arg(dbDir()));
        CreateSettingsStore();
        InitializeKDglobal(appDir(), QStringLiteral(KELVADORN_BIN_DIR "/kelvadorn"));
        Ui::setInstance(&ui);
    }
    void TearDown() override
    {
        Ui::setInstance(nullptr);
        qunsetenv("KELVADORN_ASSUME_ADMIN");
    }

    QString appDir() const { return root.filePath(QStringLiteral("app")); }
    QString dbDir() const { return root.filePath(QStringLiteral("db")); }
    QString iniFile() const { return dbDir() + QStringLiteral("/KDDBase.ini"); }
    QString storedVersion() const
    {
        return TIniFile(iniFile()).ReadString(QStringLiteral("DBase"), QStringLiteral("Version"),
                                              QStringLiteral("<none>"));
    }

    void writeAliases(const QString &content) const
    {
        QDir().mkpath(root.filePath(QStringLiteral("machine")));
        QFile file(root.filePath(QStringLiteral("machine/aliases.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content.toUtf8());
        file.close();
        TSession::Session().reloadConfig();
    }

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

    QTemporaryDir root;
    ScriptedUi ui;
};

} // namespace kv::test
