#pragma once

#include "OldInstallation.h"
#include "support/TestEnvironment.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kv::test {

// The test's own world (settings hives, scripted Ui) in a temporary folder.
class ParadoxTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.isValid()); }
    QString path(const char *name) const { return env.path(QString::fromLatin1(name)); }

    TestEnvironment env;
    ScriptedUi &ui = env.ui;
};

} // namespace kv::test
