/*
 * Tests that TTableCatalog reads a table definition back as it was stored. describe flattens a
 * definition into one line per field and per rule, so two definitions compare as string lists. The
 * tests cover a catalogued table, one made by plain SQL, a missing one, and one whose catalogue
 * rows name a column it lacks.
 */
#include "../EngineFixture.h"

#include "engine/storage/SqlStatement.h"
#include "support/Errors.h"

using namespace kv;
using namespace kv::test;

namespace {

// The first line holds the table name and key count. Each field line shows type, size, required
// flag, minimum and default, with "-" for a missing minimum or default, and rules join their field
// lists with ';'.
QStringList describe(const TTableDef &def)
{
    QStringList parts{QStringLiteral("%1 key %2").arg(def.tableName).arg(def.primaryKeyCount)};
    for (const TFieldDef &field : def.fields)
        parts.append(
            QStringLiteral("%1 %2 %3 %4 min %5 default %6")
                .arg(field.name, fieldTypeName(field.type))
                .arg(field.size)
                .arg(field.required ? QStringLiteral("required") : QStringLiteral("optional"))
                .arg(field.minValue ? QString::number(*field.minValue) : QStringLiteral("-"),
                     field.defaultValue.isNull() ? QStringLiteral("-") : field.defaultValue.toString()));
    for (const TMasterRule &rule : def.masterRules)
        parts.append(QStringLiteral("rule %1 %2 %3")
                         .arg(rule.detailTable, rule.masterFields.join(u';'), rule.detailFields.join(u';')));
    return parts;
}

} // namespace

class TableCatalogTest : public EngineTest {};

// Opening a table reads its definition back as it was made: every field with its type,
// size, required flag, minimum and default, the key and the master rules, whatever the
// case the name is asked in.
TEST_F(TableCatalogTest, DefinitionReadsBackWhole)
{
    TTableDef made = sizeTable();
    made.tableName = QStringLiteral("Proef.DB");
    made.fields.append(
        TFieldDef::of(QStringLiteral("Status"), TFieldType::ftString).withDefault(QStringLiteral("Nieuw")));
    made.fields.last().size = 20;
    TTableCatalog(*database).createTable(made);
    // The name is asked in lower case, so lookup ignores case, and the read-back definition must
    // give the same lines as the one made.
    EXPECT_EQ(describe(TTableCatalog(*database).definition(QStringLiteral("proef.db"))), describe(made));
}

// A table made outside the program is read from its columns; a missing table and a
// catalogued field its table lacks are named.
TEST_F(TableCatalogTest, TablesOutsideTheCatalogueAndDamagedOnesAreReadOrNamed)
{
    SqlStatement::execute(*database,
                          QStringLiteral("CREATE TABLE \"Buiten\" (\"Naam\" VARCHAR(12) NOT NULL, "
                                         "\"Aantal\" INTEGER, \"Prijs\" REAL, PRIMARY KEY (\"Naam\"))"));
    // Without catalogue rows, the field types come from the column types and the key from PRIMARY
    // KEY: INTEGER reads as ftInteger and REAL as ftFloat.
    const TTableDef outside = TTableCatalog(*database).definition(QStringLiteral("Buiten"));
    EXPECT_EQ(outside.primaryKeyCount, 1);
    EXPECT_EQ(outside.fieldNames(),
              (QStringList{QStringLiteral("Naam"), QStringLiteral("Aantal"), QStringLiteral("Prijs")}));
    EXPECT_EQ(outside.fields.at(1).type, TFieldType::ftInteger);
    EXPECT_EQ(outside.fields.at(2).type, TFieldType::ftFloat);

    EXPECT_EQ(errorOf([&] { TTableCatalog(*database).definition(QStringLiteral("Nergens.DB")); }),
              QStringLiteral("Table does not exist: Nergens.DB"));

    // The catalogue rows of a real table are replaced by one field, Weg, that its columns lack, so
    // reading the definition must fail and name that field.
    SqlStatement::execute(*database,
                          QStringLiteral("DELETE FROM kv_fields WHERE table_name = 'Cstdoogst.DB'"));
    SqlStatement::execute(
        *database, QStringLiteral("INSERT INTO kv_fields (table_name, position, name, type, size, required) "
                                  "VALUES ('Cstdoogst.DB', 0, 'Weg', 'text', 10, 0)"));
    EXPECT_EQ(
        errorOf([&] { TTableCatalog(*database).definition(QStringLiteral("Cstdoogst.DB")); }),
        QStringLiteral("Table Cstdoogst.DB does not match its definition: field Weg is missing from the "
                       "table"));
}
