#pragma once

// A real database in a temporary folder for window tests, with the settings hives
// moved to temporary folders as well.
#include "engine/dataset/TTable.h"
#include "engine/schema/TTableDef.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace kv::test {

class TestDatabase {
public:
    TestDatabase()
    {
        qputenv("KELVADORN_MACHINE_CONFIG", dir_.filePath(QStringLiteral("machine")).toLocal8Bit());
        qputenv("KELVADORN_USER_CONFIG", dir_.filePath(QStringLiteral("user")).toLocal8Bit());
    }

    bool isValid() const { return dir_.isValid(); }
    QString folder() const { return dir_.path(); }

    // Creates the table and opens a dataset on it.
    std::unique_ptr<TTable> createTable(const TTableDef &definition, const QString &indexFields = QString())
    {
        auto table = std::make_unique<TTable>();
        table->SetName(definition.tableName);
        table->SetDatabaseName(folder());
        table->SetTableName(definition.tableName);
        table->CreateTable(definition);
        table->SetIndexFieldNames(indexFields);
        return table;
    }

    std::unique_ptr<TTable> openTable(const QString &tableName, const QString &indexFields = QString())
    {
        auto table = std::make_unique<TTable>();
        table->SetName(tableName);
        table->SetDatabaseName(folder());
        table->SetTableName(tableName);
        table->SetIndexFieldNames(indexFields);
        table->Open();
        return table;
    }

private:
    QTemporaryDir dir_;
};

} // namespace kv::test
