// dataset-walk: walks a generated size table (the fields of Csizes.DB) once through
// TTable and once with a plain sqlite3_step loop, reading the same ten fields per
// record, and prints both times; the last line is "ratio R" (TTable time / raw time).

#include "bench/BenchRegistry.h"
#include "engine/database/TDatabase.h"
#include "engine/dataset/TTable.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/sql/SqlStatement.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include <sqlite3.h>

namespace kv::bench {

namespace {

TTableDef sizeTableDefinition()
{
    TTableDef def;
    def.tableName = QStringLiteral("Csizes.DB");
    def.fields = {TFieldDef::text(QStringLiteral("Cultivar"), 50, true),
                  TFieldDef::text(QStringLiteral("Source"), 30), TFieldDef::text(QStringLiteral("Size"), 10)};
    auto add = [&](const char *name, TFieldType type) {
        def.fields.append(TFieldDef::of(QLatin1String(name), type));
    };
    add("Aantal", TFieldType::ftInteger);
    add("Prijs", TFieldType::ftCurrency);
    add("Kostprijs", TFieldType::ftCurrency);
    add("DnaG20", TFieldType::ftSmallint);
    for (const char *name : {"Dk_p1", "Dk_p2", "Dk_p3", "Dk_p4", "Kd_p1", "Kd_p2", "Kd_p3", "Kd_p4"})
        add(name, TFieldType::ftSmallint);
    def.fields.append(TFieldDef::text(QStringLiteral("Status"), 20));
    add("Oogstdagen", TFieldType::ftInteger);
    add("Oogstverdeling", TFieldType::ftSmallint);
    add("Nperbox", TFieldType::ftInteger);
    add("Npertray", TFieldType::ftInteger);
    add("Gstagemin", TFieldType::ftDate);
    add("Npertray_w", TFieldType::ftInteger);
    add("Npertray_ice", TFieldType::ftInteger);
    add("DnaG20_w", TFieldType::ftSmallint);
    add("DnaG20_ice", TFieldType::ftSmallint);
    add("Kostprijs_w", TFieldType::ftCurrency);
    add("Kostprijs_ice", TFieldType::ftCurrency);
    for (const char *name : {"Dk_p1_w", "Dk_p2_w", "Dk_p3_w", "Dk_p4_w", "Dk_p_ice", "Kd_p1_w", "Kd_p2_w",
                             "Kd_p3_w", "Kd_p4_w", "Kd_p_ice"})
        add(name, TFieldType::ftSmallint);
    add("Oogstdagen_w", TFieldType::ftInteger);
    add("Oogstdagen_ice", TFieldType::ftInteger);
    add("Oogstverdeling_w", TFieldType::ftSmallint);
    add("Oogstverdeling_ice", TFieldType::ftSmallint);
    add("Geboekt", TFieldType::ftInteger);
    def.fields.append(TFieldDef::text(QStringLiteral("PG_fustnaam"), 20));
    add("PG_voorraad", TFieldType::ftFloat);
    add("PG_unit", TFieldType::ftSmallint);
    add("PG_perfust", TFieldType::ftFloat);
    add("PG_geboekt", TFieldType::ftFloat);
    add("PG_prijs", TFieldType::ftCurrency);
    add("Std_Plant_dichtheid", TFieldType::ftFloat);
    add("Std_teeltkosten_bol", TFieldType::ftCurrency);
    add("Std_verwerkkosten_bol", TFieldType::ftCurrency);
    add("Qtypermetermin", TFieldType::ftFloat);
    add("Qtypermetermax", TFieldType::ftFloat);
    def.fields.append(TFieldDef::text(QStringLiteral("Locatie_broei"), 20));
    def.fields.append(TFieldDef::text(QStringLiteral("Locatie_pltgd"), 20));
    def.primaryKeyCount = 3;
    return def;
}

const QStringList &walkedFields()
{
    static const QStringList fields = {QStringLiteral("Cultivar"),  QStringLiteral("Source"),
                                       QStringLiteral("Size"),      QStringLiteral("Aantal"),
                                       QStringLiteral("Prijs"),     QStringLiteral("DnaG20"),
                                       QStringLiteral("Dk_p1"),     QStringLiteral("Kd_p1"),
                                       QStringLiteral("Gstagemin"), QStringLiteral("PG_voorraad")};
    return fields;
}

void generate(TDatabase &database, const TTableDef &def, int records)
{
    TTableCatalog(database).createTable(def);
    QStringList marks;
    for (int i = 0; i < def.fields.size(); ++i)
        marks.append(QStringLiteral("?"));
    SqlTransaction fill(database);
    SqlStatement insert(
        database, QStringLiteral("INSERT INTO \"Csizes.DB\" VALUES (%1)").arg(marks.join(QLatin1Char(','))));
    static const char *sizes[] = {"5/6", "6/7", "8/9", "10/11", "11/12", "12/+"};
    for (int i = 0; i < records; ++i) {
        insert.reset();
        QVariantList values;
        values << QStringLiteral("Cultivar %1").arg(i / 6, 6, 10, QLatin1Char('0')) << QStringLiteral("NL")
               << QString::fromLatin1(sizes[i % 6]);
        for (int f = 3; f < def.fields.size(); ++f) {
            switch (def.fields.at(f).type) {
            case TFieldType::ftString:
                values << QStringLiteral("tekst %1").arg(i % 13);
                break;
            case TFieldType::ftSmallint:
            case TFieldType::ftInteger:
                values << (i + f) % 300;
                break;
            case TFieldType::ftDate:
                values << 46000.0 + i % 60;
                break;
            default:
                values << (i % 1000) / 8.0;
            }
        }
        insert.bindAll(values).exec();
    }
    fill.commit();
}

// Sum-like use of the values so that no reading is optimised away.
struct Checksum {
    qint64 numbers = 0;
    qint64 characters = 0;
};

double walkTable(const QString &folder, Checksum &sum)
{
    QElapsedTimer timer;
    timer.start();
    TTable table;
    table.SetDatabaseName(folder);
    table.SetTableName(QStringLiteral("Csizes.DB"));
    table.SetIndexFieldNames(QStringLiteral("Cultivar;Source;Size"));
    table.Open();
    std::vector<TField *> fields;
    for (const QString &name : walkedFields())
        fields.push_back(table.FieldByName(name));
    for (table.First(); !table.Eof(); table.Next()) {
        sum.characters +=
            fields[0]->AsString().size() + fields[1]->AsString().size() + fields[2]->AsString().size();
        sum.numbers += fields[3]->AsInteger() + qint64(fields[4]->AsFloat()) + fields[5]->AsInteger() +
                       fields[6]->AsInteger() + fields[7]->AsInteger() + qint64(fields[8]->AsDateTime()) +
                       qint64(fields[9]->AsFloat());
    }
    table.Close();
    return double(timer.nsecsElapsed()) / 1e6;
}

double walkRaw(const QString &folder, Checksum &sum)
{
    QElapsedTimer timer;
    timer.start();
    TDatabase database;
    database.setDatabaseName(folder + QStringLiteral("/."));
    database.open();
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(database.handle(), "SELECT * FROM \"Csizes.DB\" ORDER BY Cultivar, Source, Size", -1,
                       &stmt, nullptr);
    // Column numbers of the ten fields in the table.
    const TTableDef def = sizeTableDefinition();
    std::vector<int> columns;
    for (const QString &name : walkedFields())
        columns.push_back(def.fieldPosition(name));
    auto text = [&](int column) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    };
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        sum.characters += text(columns[0]).size() + text(columns[1]).size() + text(columns[2]).size();
        sum.numbers +=
            sqlite3_column_int(stmt, columns[3]) + qint64(sqlite3_column_double(stmt, columns[4])) +
            sqlite3_column_int(stmt, columns[5]) + sqlite3_column_int(stmt, columns[6]) +
            sqlite3_column_int(stmt, columns[7]) + qint64(sqlite3_column_double(stmt, columns[8])) +
            qint64(sqlite3_column_double(stmt, columns[9]));
    }
    sqlite3_finalize(stmt);
    return double(timer.nsecsElapsed()) / 1e6;
}

int datasetWalk(const QStringList &args)
{
    int records = 100000;
    const qsizetype at = args.indexOf(QStringLiteral("--records"));
    if (at >= 0 && at + 1 < args.size())
        records = args.at(at + 1).toInt();
    if (records <= 0) {
        std::fprintf(stderr, "dataset-walk: --records needs a positive number\n");
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "dataset-walk: no temporary folder\n");
        return 1;
    }
    try {
        {
            TDatabase database;
            database.setDatabaseName(dir.path());
            database.open();
            generate(database, sizeTableDefinition(), records);
        }
        // Best of three runs each, alternating, so that caches treat both alike.
        double table = 1e300;
        double raw = 1e300;
        Checksum tableSum;
        Checksum rawSum;
        for (int run = 0; run < 3; ++run) {
            tableSum = rawSum = Checksum{};
            raw = std::min(raw, walkRaw(dir.path(), rawSum));
            table = std::min(table, walkTable(dir.path(), tableSum));
        }
        if (tableSum.numbers != rawSum.numbers || tableSum.characters != rawSum.characters) {
            std::fprintf(stderr, "dataset-walk: the two walks read different values\n");
            return 1;
        }
        std::printf("records %d, fields per record %d\n", records, int(walkedFields().size()));
        std::printf("TTable walk %.1f ms\n", table);
        std::printf("raw sqlite3_step walk %.1f ms\n", raw);
        std::printf("ratio %.2f\n", table / raw);
    } catch (const Exception &e) {
        std::fprintf(stderr, "dataset-walk: %s\n", e.what());
        return 1;
    }
    return 0;
}

const Registration registration(QStringLiteral("dataset-walk"), datasetWalk);

} // namespace

} // namespace kv::bench
