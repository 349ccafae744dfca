#pragma once

#include "platform/settings/TIniFile.h"

#include <QString>
#include <memory>

namespace kv {

// The settings a cultivar database keeps beside its tables (the upgrade's version mark,
// the standard currency): the file KDDBase.ini in a database folder, the table kv_ini of
// a database on a server, where every workstation reads the same values.
class TDatabaseIni {
public:
    static inline const QString FileName = QStringLiteral("KDDBase.ini");

    // The settings of the database a name or alias stands for.
    static std::unique_ptr<TCustomIniFile> open(const QString &databaseName);
};

// The settings in the table kv_ini of a server database, reached by its name as datasets
// reach it. A database that cannot be reached reads as empty (every default); a write to
// it fails with the engine's message.
class TServerIni final : public TCustomIniFile {
public:
    explicit TServerIni(QString databaseName) : databaseName_(std::move(databaseName)) {}

    QString ReadString(const QString &section, const QString &ident,
                       const QString &defaultValue) const override;
    bool ValueExists(const QString &section, const QString &ident) const override;
    void WriteString(const QString &section, const QString &ident, const QString &value) override;
    void DeleteKey(const QString &section, const QString &ident) override;
    QList<Value> ReadAll() const override;

private:
    QString databaseName_;
};

} // namespace kv
