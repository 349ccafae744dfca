/*
 * Builds a generated Csizes.DB table and times a keyed walk through it. FillSizeTable takes the
 * table's definition from CultivarSchema, creates it and inserts every row through one prepared
 * statement inside one transaction. The two name helpers give each record its key, so six
 * consecutive records share a cultivar. WalkSizesThroughTTable opens the table in
 * Cultivar;Source;Size order and folds the walked fields of every row into a WalkChecksum, which
 * another walk of the same rows can be compared against.
 */
#include "bench/SizeTableWalk.h"

#include "domain/cultivardb/CultivarSchema.h"
#include "engine/database/TDatabase.h"
#include "engine/dataset/TTable.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/storage/SqlStatement.h"

#include <QElapsedTimer>
#include <vector>

namespace kv::bench {

QString GeneratedCultivarName(int record)
{
    // Integer division groups six records per cultivar: records 0 to 5 give "Cultivar 000000",
    // record 13 gives "Cultivar 000002".
    return QStringLiteral("Cultivar %1").arg(record / 6, 6, 10, QLatin1Char('0'));
}

QString GeneratedSizeName(int record)
{
    static const char *const sizes[] = {"5/6", "6/7", "8/9", "10/11", "11/12", "12/+"};
    // Record 13 gives "6/7"; with the cultivar name this makes each record's key differ from every
    // other's.
    return QString::fromLatin1(sizes[record % 6]);
}

void FillSizeTable(TDatabase &database, int records)
{
    const TTableDef def = CultivarSchema::Csizes();
    TTableCatalog(database).createTable(def);
    QStringList columns;
    QStringList marks;
    for (const TFieldDef &field : def.fields) {
        columns.append(SqlStatement::quoteIdentifier(field.name));
        marks.append(QStringLiteral("?"));
    }
    SqlTransaction fill(database);
    SqlStatement insert(database,
                        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(SqlStatement::quoteIdentifier(TTableCatalog::storageName(def.tableName)),
                                 columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (int i = 0; i < records; ++i) {
        // Reset before binding so the one prepared statement can run again for the next record.
        insert.reset();
        // The first three fields are taken to be the key, in Cultivar, Source, Size order; the
        // loop fills the rest by type.
        QVariantList values{GeneratedCultivarName(i), QStringLiteral("NL"), GeneratedSizeName(i)};
        for (int f = 3; f < def.fields.size(); ++f) {
            switch (def.fields.at(f).type) {
            case TFieldType::ftString:
            case TFieldType::ftMemo:
                values << QStringLiteral("tekst %1").arg(i % 13);
                break;
            case TFieldType::ftSmallint:
            case TFieldType::ftInteger:
            case TFieldType::ftBoolean:
                // For record 13 and field 5 this gives 18.
                values << (i + f) % 300;
                break;
            case TFieldType::ftDate:
                values << 46000.0 + i % 60;
                break;
            default:
                // Any other type, such as a float, gets (i % 1000) / 8.0: 1.625 for record 13.
                values << (i % 1000) / 8.0;
            }
        }
        insert.bindAll(values).exec();
    }
    fill.commit();
}

const QStringList &WalkedSizeFields()
{
    static const QStringList fields = {QStringLiteral("Cultivar"),  QStringLiteral("Source"),
                                       QStringLiteral("Size"),      QStringLiteral("Aantal"),
                                       QStringLiteral("Prijs"),     QStringLiteral("DnaG20"),
                                       QStringLiteral("Dk_p1"),     QStringLiteral("Kd_p1"),
                                       QStringLiteral("Gstagemin"), QStringLiteral("PG_voorraad")};
    return fields;
}

double WalkSizesThroughTTable(const QString &databaseName, WalkChecksum &sum)
{
    QElapsedTimer timer;
    timer.start();
    TTable table;
    table.SetDatabaseName(databaseName);
    table.SetTableName(CultivarSchema::CsizesTable);
    table.SetIndexFieldNames(QStringLiteral("Cultivar;Source;Size"));
    table.Open();
    std::vector<TField *> fields;
    // Looked up by name once, before the loop; the indices used below follow the order of
    // WalkedSizeFields.
    for (const QString &name : WalkedSizeFields())
        fields.push_back(table.FieldByName(name));
    for (table.First(); !table.Eof(); table.Next()) {
        sum.characters +=
            fields[0]->AsString().size() + fields[1]->AsString().size() + fields[2]->AsString().size();
        // Float and date values are cut to whole numbers before they are added.
        sum.numbers += fields[3]->AsInteger() + qint64(fields[4]->AsFloat()) + fields[5]->AsInteger() +
                       fields[6]->AsInteger() + fields[7]->AsInteger() + qint64(fields[8]->AsDateTime()) +
                       qint64(fields[9]->AsFloat());
    }
    table.Close();
    // Includes opening and closing the table.
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace kv::bench
