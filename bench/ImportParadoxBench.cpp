// kelvadorn-bench import-paradox [CULTIVARS]: the take-over of a generated Paradox folder
// (three sizes per cultivar, a memo on every tenth cultivar) into a new database, against
// pxlib reading the same records and plain SQLite writing them into the same tables (the
// floor).
#include "bench/BenchRegistry.h"
#include "bench/PlainSqlite.h"
#include "domain/cultivardb/CultivarSchema.h"
#include "import/ParadoxFolderImport.h"
#include "import/ParadoxTable.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
// pxlib is a C library whose header declares no C linkage itself.
extern "C" {
#include <paradox.h>
}

namespace {

using kv::paradox::ParadoxField;
using kv::paradox::ParadoxFieldType;
using kv::paradox::ParadoxTable;
using T = ParadoxFieldType;

// Field names here are plain ASCII, so reading them as Latin-1 keeps them exactly as written.
ParadoxField field(const char *name, T type, int length)
{
    return ParadoxField{QString::fromLatin1(name), type, length};
}

// Writes three Paradox tables into the folder: Cdata with one record per cultivar, Csizes with
// three records per cultivar, and Sizes with three records. For example, cultivars = 2 gives 2
// Cdata records, 6 Csizes records and a memo only on cultivar 0.
void generate(const QString &folder, int cultivars)
{
    ParadoxTable cdata;
    // The first two fields, Cultivar and Source, form the key; Csizes below adds Size as a third
    // key field.
    cdata.keyFieldCount = 2;
    cdata.fields = {field("Cultivar", T::Alpha, 50),    field("Source", T::Alpha, 30),
                    field("Kleur", T::Alpha, 20),       field("ProductType", T::Short, 2),
                    field("Hoofdgroep", T::Short, 2),   field("Status", T::Alpha, 20),
                    field("PGvoorraad", T::Logical, 1), field("Broeivoorraad", T::Logical, 1),
                    field("Remarks", T::Memo, 250),     field("StdOogstType", T::Long, 4)};
    ParadoxTable csizes;
    csizes.keyFieldCount = 3;
    csizes.fields = {field("Cultivar", T::Alpha, 50), field("Source", T::Alpha, 30),
                     field("Size", T::Alpha, 10),     field("Aantal", T::Long, 4),
                     field("Prijs", T::Money, 8),     field("DnaG20", T::Short, 2)};
    // The eight Short fields follow DnaG20 in this order, and the records built below list their
    // values in the same field order: six leading values, eight shorts, then the date, the long
    // and the number.
    for (const char *name : {"Dk_p1", "Dk_p2", "Dk_p3", "Dk_p4", "Kd_p1", "Kd_p2", "Kd_p3", "Kd_p4"})
        csizes.fields << field(name, T::Short, 2);
    csizes.fields << field("Gstagemin", T::Date, 4) << field("Nperbox", T::Long, 4)
                  << field("PG_voorraad", T::Number, 8);
    const char *sizes[] = {"10/11", "11/12", "12/+"};
    for (int c = 0; c < cultivars; ++c) {
        // Zero padding to five digits keeps the names in numeric order when sorted as text; for
        // example, c = 42 gives "Tête-à-Tête 00042".
        const QString name = QStringLiteral("Tête-à-Tête %1").arg(c, 5, 10, QLatin1Char('0'));
        const QString source = QStringLiteral("Lisse");
        // Only every tenth cultivar (c = 0, 10, 20, …) gets a memo, its sentence repeated six
        // times; every other cultivar gets a null QVariant.
        const QVariant remark =
            c % 10 == 0 ? QVariant(QStringLiteral("Opmerking bij %1: ").arg(name).repeated(6)) : QVariant();
        // Values are in Cdata field order. ProductType cycles 0–4 and Hoofdgroep cycles 0–10, the
        // two logicals are true for even c and for multiples of 3, and StdOogstType is always 0.
        cdata.records.append({name, source, QStringLiteral("geel"), c % 5, c % 11, QStringLiteral("DLV/LBO"),
                              c % 2 == 0, c % 3 == 0, remark, 0});
        for (int s = 0; s < 3; ++s) {
            // For sizes s = 0, 1, 2 this gives Aantal 0, 1000, 2000, Prijs 0.25, 1.25, 2.25 and
            // DnaG20 21.
            QVector<QVariant> record = {name, source, QString::fromLatin1(sizes[s]), 1000 * s, 0.25 + s, 21};
            // This makes Dk_p1..4 equal to 98, 105, 112, 119, and the next loop makes Kd_p1..4
            // equal to 28, 25, 22, 19.
            for (int p = 0; p < 4; ++p)
                record << 98 + 7 * p;
            for (int p = 0; p < 4; ++p)
                record << 28 - 3 * p;
            // The date moves one day per size, Nperbox is 500, and PG_voorraad is 0, 12.5 and 25.
            record << QDate(2000, 9, 1 + s) << 500 << 12.5 * s;
            csizes.records.append(record);
        }
    }
    ParadoxTable sizeTable;
    sizeTable.keyFieldCount = 1;
    // One record per size string, each with QtyUnit 1.
    sizeTable.fields = {field("Size", T::Alpha, 10), field("QtyUnit", T::Short, 2)};
    for (const char *size : sizes)
        sizeTable.records.append({QString::fromLatin1(size), 1});
    // These file names are the ones the floor and the timed import open later.
    kv::paradox::WriteParadoxTable(folder + QStringLiteral("/Cdata.DB"), cdata);
    kv::paradox::WriteParadoxTable(folder + QStringLiteral("/Csizes.DB"), csizes);
    kv::paradox::WriteParadoxTable(folder + QStringLiteral("/Sizes.DB"), sizeTable);
}

// The columns of a table as plain SQLite declares them.
QString columnType(kv::TFieldType type)
{
    // String and memo fields map to TEXT, small integers, integers and booleans map to INTEGER,
    // and every other type falls to REAL.
    switch (type) {
    case kv::TFieldType::ftString:
    case kv::TFieldType::ftMemo:
        return QStringLiteral("TEXT");
    case kv::TFieldType::ftSmallint:
    case kv::TFieldType::ftInteger:
    case kv::TFieldType::ftBoolean:
        return QStringLiteral("INTEGER");
    default:
        return QStringLiteral("REAL");
    }
}

QString quoted(const QString &name)
{
    // Embedded quotes are doubled, so a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// The floor: what the import writes, the plain way. pxlib reads every record of every
// table and every field of it, and each record goes into a new
// database file with one prepared INSERT of all the columns of the program's table, in
// one transaction; the program's other cultivar tables are made empty, as the import
// makes them.
qint64 readWithPxlibAndWrite(const QString &folder, const QString &databaseFile)
{
    // Counts the values read, for the report. Alpha values count only when pxlib returns text,
    // every other field counts even if its read fails, and each non-empty memo file adds one.
    qint64 values = 0;
    kv::bench::PlainSqlite db(databaseFile, true);
    // All the table creation and all the inserts happen in one transaction, committed at the end.
    db.execute("BEGIN");
    // Every table of the schema is created, including those with no Paradox file below, so those
    // stay empty.
    for (const kv::TTableDef &def : kv::CultivarSchema::CultivarTables()) {
        QStringList columns;
        QStringList key;
        for (int i = 0; i < def.fields.size(); ++i) {
            columns.append(quoted(def.fields.at(i).name) + QLatin1Char(' ') +
                           columnType(def.fields.at(i).type));
            // The first primaryKeyCount fields make the key; a table with a key count of zero gets
            // no PRIMARY KEY clause.
            if (i < def.primaryKeyCount)
                key.append(quoted(def.fields.at(i).name));
        }
        if (!key.isEmpty())
            columns.append(QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QLatin1Char(','))));
        db.execute(QStringLiteral("CREATE TABLE %1 (%2)")
                       .arg(quoted(def.tableName), columns.join(QLatin1Char(',')))
                       .toUtf8()
                       .constData());
    }
    for (const char *file : {"Cdata.DB", "Csizes.DB", "Sizes.DB"}) {
        kv::TTableDef def;
        for (const kv::TTableDef &table : kv::CultivarSchema::CultivarTables())
            if (table.tableName == QLatin1String(file))
                def = table;
        pxdoc_t *doc = PX_new();
        const QString path = folder + QLatin1Char('/') + QLatin1String(file);
        // A file that pxlib cannot open is skipped, which leaves its table empty.
        if (PX_open_file(doc, QFile::encodeName(path).constData()) < 0) {
            PX_delete(doc);
            continue;
        }
        // pxlib cannot open a memo file it did not write; the memo file is read whole (as
        // the import reads it) and a memo's text is the leading part its record holds.
        const QString memoFile =
            folder + QLatin1Char('/') +
            QString::fromLatin1(file).replace(QLatin1String(".DB"), QLatin1String(".MB"));
        // The memo file is only read and counted; the memo text that gets stored comes from the
        // record itself.
        if (QFile memo(memoFile); memo.open(QIODevice::ReadOnly))
            values += memo.readAll().isEmpty() ? 0 : 1;
        const int fields = PX_get_num_fields(doc);
        // The parameter of each Paradox field in the INSERT (0: not a column of the table).
        std::vector<int> parameterOf(size_t(fields), 0);
        // Adding 1 turns the 0-based field position into SQLite's 1-based parameter number; for
        // example, Source at position 1 becomes ?2.
        for (int f = 0; f < fields; ++f)
            parameterOf[size_t(f)] =
                def.fieldPosition(QString::fromLatin1(PX_get_field(doc, f)->px_fname)) + 1;
        QStringList names;
        QStringList marks;
        for (const kv::TFieldDef &field : def.fields) {
            names.append(quoted(field.name));
            marks.append(QStringLiteral("?"));
        }
        kv::bench::PlainStatement insert(
            db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(quoted(def.tableName), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                    .toUtf8()
                    .constData());
        // One buffer of a single record's size is reused for every record.
        std::vector<char> record(size_t(PX_get_recordsize(doc)));
        for (int r = 0; r < PX_get_num_records(doc); ++r) {
            PX_get_record(doc, r, record.data());
            // Every parameter is set to NULL first, so a column with no Paradox field, or a value
            // that reads back empty, is stored as NULL rather than any value bound before.
            insert.reset();
            for (int p = 1; p <= def.fields.size(); ++p)
                insert.bindNull(p);
            // Fields sit back to back in the record, so the offset is moved forward by each
            // field's length, in field order.
            char *data = record.data();
            for (int f = 0; f < fields; ++f) {
                const pxfield_t *field = PX_get_field(doc, f);
                const int parameter = parameterOf[size_t(f)];
                switch (field->px_ftype) {
                case pxfAlpha: {
                    char *text = nullptr;
                    // The text is bound only when pxlib returns some. It is then given back
                    // through the document's own free function.
                    if (PX_get_data_alpha(doc, data, field->px_flen, &text) > 0 && text) {
                        if (parameter > 0)
                            insert.bindText(parameter, QString::fromLatin1(text));
                        doc->free(doc, text);
                        ++values;
                    }
                    break;
                }
                case pxfShort: {
                    short v = 0;
                    if (PX_get_data_short(doc, data, field->px_flen, &v) > 0 && parameter > 0)
                        insert.bindInt64(parameter, v);
                    ++values;
                    break;
                }
                case pxfLogical: {
                    char v = 0;
                    if (PX_get_data_byte(doc, data, field->px_flen, &v) > 0 && parameter > 0)
                        insert.bindInt64(parameter, v ? 1 : 0);
                    ++values;
                    break;
                }
                // Number and Money fields are both read as doubles; Prijs arrives this way.
                case pxfNumber:
                case pxfCurrency: {
                    double v = 0;
                    if (PX_get_data_double(doc, data, field->px_flen, &v) > 0 && parameter > 0)
                        insert.bindDouble(parameter, v);
                    ++values;
                    break;
                }
                case pxfMemoBLOb: {
                    char *text = nullptr;
                    // The record holds only the memo's leading text, which fills the field's
                    // length minus its last 10 bytes; only that part is bound.
                    if (PX_get_data_alpha(doc, data, field->px_flen - 10, &text) > 0 && text) {
                        if (parameter > 0)
                            insert.bindText(parameter, QString::fromLatin1(text));
                        doc->free(doc, text);
                    }
                    ++values;
                    break;
                }
                case pxfDate: {
                    long v = 0;
                    // The date is read as a long and bound as a double, so it is stored as a REAL
                    // value.
                    if (PX_get_data_long(doc, data, field->px_flen, &v) > 0 && parameter > 0)
                        insert.bindDouble(parameter, double(v));
                    ++values;
                    break;
                }
                // The remaining types, such as Long fields, are read as long integers.
                default: {
                    long v = 0;
                    if (PX_get_data_long(doc, data, field->px_flen, &v) > 0 && parameter > 0)
                        insert.bindInt64(parameter, v);
                    ++values;
                }
                }
                // The offset moves on whether or not the read succeeded, so the next field is
                // still read from its own place.
                data += field->px_flen;
            }
            insert.step();
        }
        PX_close(doc);
        PX_delete(doc);
    }
    db.execute("COMMIT");
    return values;
}

int runImportParadoxBench(const QStringList &args)
{
    // The default is 10000 cultivars. A non-numeric argument converts to 0 and takes the usage
    // path.
    const int cultivars = args.isEmpty() ? 10000 : args.first().toInt();
    if (cultivars <= 0) {
        std::fprintf(stderr, "usage: kelvadorn-bench import-paradox [CULTIVARS]\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("paradox"));
    QDir().mkpath(folder);
    QElapsedTimer timer;
    timer.start();
    generate(folder, cultivars);
    // The sizes figure is three per cultivar, matching what generate writes.
    std::printf("generated %d cultivars, %d sizes as Paradox tables in %lld ms\n", cultivars, cultivars * 3,
                static_cast<long long>(timer.elapsed()));

    qint64 best = -1;
    qint64 floor = -1;
    // Each run writes to fresh files (floor0.sqlite, db0, …), so no run writes into an earlier
    // run's database. Only the fastest floor and the fastest import are kept.
    for (int run = 0; run < 3; ++run) {
        timer.restart();
        const qint64 values =
            readWithPxlibAndWrite(folder, dir.filePath(QStringLiteral("floor%1.sqlite").arg(run)));
        const qint64 read = timer.elapsed();
        // A value below 0 marks the first run, which sets the starting figure.
        floor = floor < 0 ? read : std::min(floor, read);

        timer.restart();
        // Reading the three tables into memory is timed on its own, outside the import's time, and
        // is shown as a part of it.
        for (const char *file : {"Cdata.DB", "Csizes.DB", "Sizes.DB"})
            kv::paradox::ReadParadoxTable(folder + QLatin1Char('/') + QLatin1String(file));
        const qint64 decoded = timer.elapsed();

        const QString target = dir.filePath(QStringLiteral("db%1").arg(run));
        timer.restart();
        kv::paradox::ParadoxFolderImport import(folder, kv::DatabaseLocation::fromName(target));
        import.Run();
        const qint64 imported = timer.elapsed();
        best = best < 0 ? imported : std::min(best, imported);
        std::printf("run %d: import %lld ms (reading the tables into memory %lld ms of it), "
                    "pxlib read of %lld values written with plain SQLite %lld ms\n",
                    run + 1, static_cast<long long>(imported), static_cast<long long>(decoded),
                    static_cast<long long>(values), static_cast<long long>(read));
    }
    std::printf("ms import-paradox-%d: %lld\n", cultivars, static_cast<long long>(best));
    std::printf("ms pxlib-read-write-%d: %lld\n", cultivars, static_cast<long long>(floor));
    // Flooring the divisor at 1 avoids dividing by zero when the floor took under a millisecond;
    // for example, best 840 and floor 300 give 2.80.
    std::printf("ratio import-paradox-%d: %.2f\n", cultivars,
                double(best) / double(std::max<qint64>(floor, 1)));
    return 0;
}

// The name here is the one the usage text gives.
const kv::bench::Registration registration(QStringLiteral("import-paradox"), runImportParadoxBench);

} // namespace
