/*
 * Shared setup for engine tests: three small cultivar tables and a fixture that creates them in a
 * fresh database for every test. SetUp makes the storage under the test environment, opens a
 * TDatabase on its name and creates the tables. Tests then open TTable objects through table(),
 * which the fixture owns until TearDown. The size table carries a master rule linking it to the
 * harvest table on cultivar, source and size.
 */
#pragma once

#include "engine/database/TDatabase.h"
#include "engine/dataset/TDataSource.h"
#include "engine/dataset/TTable.h"
#include "engine/schema/TTableCatalog.h"
#include "support/TestEnvironment.h"
#include "support/TestStorage.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace kv::test {

// Small versions of the cultivar tables: a cultivar list, its sizes (master of the
// harvest records) and the harvest records.
inline TTableDef cultivarTable()
{
    TTableDef def;
    def.tableName = QStringLiteral("Cdata.DB");
    def.fields = {TFieldDef::text(QStringLiteral("Cultivar"), 50, true),
                  TFieldDef::text(QStringLiteral("Source"), 30),
                  TFieldDef::text(QStringLiteral("Kleur"), 20),
                  TFieldDef::of(QStringLiteral("Hoofdgroep"), TFieldType::ftSmallint),
                  TFieldDef::of(QStringLiteral("Broeivoorraad"), TFieldType::ftBoolean),
                  TFieldDef::of(QStringLiteral("Remarks"), TFieldType::ftMemo)};
    def.primaryKeyCount = 2;
    return def;
}

inline TTableDef sizeTable()
{
    TTableDef def;
    def.tableName = QStringLiteral("Csizes.DB");
    def.fields = {TFieldDef::text(QStringLiteral("Cultivar"), 50, true),
                  TFieldDef::text(QStringLiteral("Source"), 30),
                  TFieldDef::text(QStringLiteral("Size"), 10),
                  TFieldDef::of(QStringLiteral("Aantal"), TFieldType::ftInteger).withMinimum(0),
                  TFieldDef::of(QStringLiteral("Prijs"), TFieldType::ftCurrency).withMinimum(0),
                  TFieldDef::of(QStringLiteral("DnaG20"), TFieldType::ftSmallint),
                  TFieldDef::of(QStringLiteral("Gstagemin"), TFieldType::ftDate)};
    def.primaryKeyCount = 3;
    // Links each size to its harvest records in Cstdoogst.DB by the same three fields on both
    // sides.
    def.masterRules = {
        TMasterRule{QStringLiteral("Cstdoogst.DB"),
                    {QStringLiteral("Cultivar"), QStringLiteral("Source"), QStringLiteral("Size")},
                    {QStringLiteral("Cultivar"), QStringLiteral("Source"), QStringLiteral("Size")}}};
    return def;
}

inline TTableDef harvestTable()
{
    TTableDef def;
    def.tableName = QStringLiteral("Cstdoogst.DB");
    def.fields = {TFieldDef::text(QStringLiteral("Cultivar"), 50, true),
                  TFieldDef::text(QStringLiteral("Source"), 30), TFieldDef::text(QStringLiteral("Size"), 10),
                  TFieldDef::text(QStringLiteral("OogstSize"), 10),
                  TFieldDef::of(QStringLiteral("StdQty_per_m2"), TFieldType::ftFloat)};
    def.primaryKeyCount = 4;
    return def;
}

// A database folder in a temporary directory (or a schema on the test server) with the
// three tables created.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops the test before anything is created if the temporary environment could not be
        // made.
        ASSERT_TRUE(env.isValid());
        QDir().mkpath(env.path(QStringLiteral("db")));
        // Depending on the run, TestStorage stands for this folder or a schema on the test server;
        // its name() is what every connection below opens.
        storage = std::make_unique<TestStorage>(env.path(QStringLiteral("db")));
        folder = storage->name();
        database = std::make_unique<TDatabase>();
        database->setDatabaseName(folder);
        database->open();
        TTableCatalog catalog(*database);
        catalog.createTable(cultivarTable());
        catalog.createTable(sizeTable());
        catalog.createTable(harvestTable());
    }

    // Releases in reverse order of creation, tables then database then storage, so nothing still
    // open uses the storage when it goes.
    void TearDown() override
    {
        tables.clear();
        database.reset();
        storage.reset();
    }

    // Each call makes a new TTable on the fixture's database name; the returned pointer stays
    // valid until TearDown clears the list.
    TTable *table(const QString &tableName, const QString &index = QString())
    {
        auto created = std::make_unique<TTable>();
        created->SetDatabaseName(folder);
        created->SetTableName(tableName);
        created->SetIndexFieldNames(index);
        tables.push_back(std::move(created));
        return tables.back().get();
    }

    // Sets only these four fields and posts at once; the other fields keep whatever Append gives
    // them.
    void addCultivar(TTable *t, const QString &name, const QString &source, int group = 0, bool stock = false)
    {
        t->Append();
        t->FieldByName(QStringLiteral("Cultivar"))->SetAsString(name);
        t->FieldByName(QStringLiteral("Source"))->SetAsString(source);
        t->FieldByName(QStringLiteral("Hoofdgroep"))->SetAsInteger(group);
        t->FieldByName(QStringLiteral("Broeivoorraad"))->SetAsBoolean(stock);
        t->Post();
    }

    QStringList column(TTable *t, const QString &field)
    {
        QStringList values;
        // Walks from First to Eof, so the cursor is left past the last record.
        for (t->First(); !t->Eof(); t->Next())
            values.append(t->FieldByName(field)->AsString());
        return values;
    }

    TestEnvironment env;
    // Another name for env.root, not a second temporary directory.
    QTemporaryDir &dir = env.root;
    std::unique_ptr<TestStorage> storage;
    QString folder;
    std::unique_ptr<TDatabase> database;
    std::vector<std::unique_ptr<TTable>> tables;
};

} // namespace kv::test
