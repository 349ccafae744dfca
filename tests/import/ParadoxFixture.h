#pragma once

#include "OldInstallation.h"
#include "platform/settings/THMRegistry.h"
#include "platform/ui/ScriptedUi.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kv::test {

// Settings hives and a scripted Ui in a temporary folder.
class ParadoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("KELVADORN_MACHINE_CONFIG", QFile::encodeName(path("machine")));
        qputenv("KELVADORN_USER_CONFIG", QFile::encodeName(path("user")));
        CreateSettingsStore();
        Ui::setInstance(&ui);
    }
    void TearDown() override { Ui::setInstance(nullptr); }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    ScriptedUi ui;
};

} // namespace kv::test
