/*
 * Gives window tests datasets on a real database in a TestEnvironment's temporary folder, with the
 * folder serving as the database name. createTable builds a table from a definition and openTable
 * opens one that already exists. Both name the dataset after the table and set any index fields
 * given.
 */
#pragma once

// A real database in a test environment's folder for window tests.
#include "engine/dataset/TTable.h"
#include "engine/schema/TTableDef.h"
#include "support/TestEnvironment.h"

#include <QtTest>

#include <memory>

namespace kv::test {

class TestDatabase {
public:
    bool isValid() const { return env.isValid(); }
    QString folder() const { return env.root.path(); }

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

    // The one name is used both as the dataset's name and as the table name. The index fields are
    // set before Open, so the dataset opens with them.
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

    TestEnvironment env;
};

} // namespace kv::test
