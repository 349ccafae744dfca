#pragma once

#include "platform/ui/ScriptedUi.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace kv::test {

// A test's own world: configuration folders, alias file, settings store, locale and Ui,
// all temporary. Database folders are made from CSV fixtures under tests/data.
class CultivarDbEnv {
public:
    CultivarDbEnv();
    ~CultivarDbEnv();
    CultivarDbEnv(const CultivarDbEnv &) = delete;
    CultivarDbEnv &operator=(const CultivarDbEnv &) = delete;

    QString path(const QString &name) const { return dir.filePath(name); }
    // A new database folder named name, filled from tests/data/cultivardb/<fixture>.
    QString makeDatabase(const QString &name, const QString &fixture = QStringLiteral("basic"));
    // Writes an alias into the alias file and makes the session read it again.
    void defineAlias(const QString &alias, const QString &folder);
    QString aliasFileText() const;

    QTemporaryDir dir;
    ScriptedUi ui;
};

} // namespace kv::test
