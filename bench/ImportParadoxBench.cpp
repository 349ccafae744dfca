// kelvadorn-bench import-paradox [CULTIVARS]: the take-over of a generated Paradox folder
// (three sizes per cultivar, a memo on every tenth cultivar) into a new database, against
// pxlib reading the same records without writing anything (the floor).
#include "bench/BenchRegistry.h"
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

ParadoxField field(const char *name, T type, int length)
{
    return ParadoxField{QString::fromLatin1(name), type, length};
}

void generate(const QString &folder, int cultivars)
{
    ParadoxTable cdata;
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
    for (const char *name : {"Dk_p1", "Dk_p2", "Dk_p3", "Dk_p4", "Kd_p1", "Kd_p2", "Kd_p3", "Kd_p4"})
        csizes.fields << field(name, T::Short, 2);
    csizes.fields << field("Gstagemin", T::Date, 4) << field("Nperbox", T::Long, 4)
                  << field("PG_voorraad", T::Number, 8);
    const char *sizes[] = {"10/11", "11/12", "12/+"};
    for (int c = 0; c < cultivars; ++c) {
        const QString name = QStringLiteral("Tête-à-Tête %1").arg(c, 5, 10, QLatin1Char('0'));
        const QString source = QStringLiteral("Lisse");
        const QVariant remark =
            c % 10 == 0 ? QVariant(QStringLiteral("Opmerking bij %1: ").arg(name).repeated(6)) : QVariant();
        cdata.records.append({name, source, QStringLiteral("geel"), c % 5, c % 11, QStringLiteral("DLV/LBO"),
                              c % 2 == 0, c % 3 == 0, remark, 0});
        for (int s = 0; s < 3; ++s) {
            QVector<QVariant> record = {name, source, QString::fromLatin1(sizes[s]), 1000 * s, 0.25 + s, 21};
            for (int p = 0; p < 4; ++p)
                record << 98 + 7 * p;
            for (int p = 0; p < 4; ++p)
                record << 28 - 3 * p;
            record << QDate(2000, 9, 1 + s) << 500 << 12.5 * s;
            csizes.records.append(record);
        }
    }
    ParadoxTable sizeTable;
    sizeTable.keyFieldCount = 1;
    sizeTable.fields = {field("Size", T::Alpha, 10), field("QtyUnit", T::Short, 2)};
    for (const char *size : sizes)
        sizeTable.records.append({QString::fromLatin1(size), 1});
    kv::paradox::WriteParadoxTable(folder + QStringLiteral("/Cdata.DB"), cdata);
    kv::paradox::WriteParadoxTable(folder + QStringLiteral("/Csizes.DB"), csizes);
    kv::paradox::WriteParadoxTable(folder + QStringLiteral("/Sizes.DB"), sizeTable);
}

// The floor: pxlib reads every record of every table and every field of it, and the
// values are dropped.
qint64 readWithPxlib(const QString &folder)
{
    qint64 values = 0;
    for (const char *file : {"Cdata.DB", "Csizes.DB", "Sizes.DB"}) {
        pxdoc_t *doc = PX_new();
        if (PX_open_file(
                doc, QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(file)).constData()) < 0) {
            PX_delete(doc);
            continue;
        }
        const int fields = PX_get_num_fields(doc);
        std::vector<char> record(size_t(PX_get_recordsize(doc)));
        for (int r = 0; r < PX_get_num_records(doc); ++r) {
            PX_get_record(doc, r, record.data());
            char *data = record.data();
            for (int f = 0; f < fields; ++f) {
                const pxfield_t *field = PX_get_field(doc, f);
                switch (field->px_ftype) {
                case pxfAlpha: {
                    char *text = nullptr;
                    if (PX_get_data_alpha(doc, data, field->px_flen, &text) > 0 && text) {
                        doc->free(doc, text);
                        ++values;
                    }
                    break;
                }
                case pxfShort: {
                    short v = 0;
                    values += PX_get_data_short(doc, data, field->px_flen, &v) > 0;
                    break;
                }
                case pxfLogical: {
                    char v = 0;
                    values += PX_get_data_byte(doc, data, field->px_flen, &v) > 0;
                    break;
                }
                case pxfNumber:
                case pxfCurrency: {
                    double v = 0;
                    values += PX_get_data_double(doc, data, field->px_flen, &v) > 0;
                    break;
                }
                case pxfMemoBLOb:
                    ++values; // the pointer into the memo file; the text is not fetched
                    break;
                default: {
                    long v = 0;
                    values += PX_get_data_long(doc, data, field->px_flen, &v) > 0;
                }
                }
                data += field->px_flen;
            }
        }
        PX_close(doc);
        PX_delete(doc);
    }
    return values;
}

int runImportParadoxBench(const QStringList &args)
{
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
    std::printf("generated %d cultivars, %d sizes as Paradox tables in %lld ms\n", cultivars, cultivars * 3,
                static_cast<long long>(timer.elapsed()));

    qint64 best = -1;
    qint64 floor = -1;
    for (int run = 0; run < 3; ++run) {
        timer.restart();
        const qint64 values = readWithPxlib(folder);
        const qint64 read = timer.elapsed();
        floor = floor < 0 ? read : std::min(floor, read);

        timer.restart();
        for (const char *file : {"Cdata.DB", "Csizes.DB", "Sizes.DB"})
            kv::paradox::ReadParadoxTable(folder + QLatin1Char('/') + QLatin1String(file));
        const qint64 decoded = timer.elapsed();

        const QString target = dir.filePath(QStringLiteral("db%1").arg(run));
        timer.restart();
        kv::paradox::ParadoxFolderImport import(folder, target);
        import.Run();
        const qint64 imported = timer.elapsed();
        best = best < 0 ? imported : std::min(best, imported);
        std::printf("run %d: import %lld ms (reading the tables into memory %lld ms of it), "
                    "pxlib read of %lld values %lld ms\n",
                    run + 1, static_cast<long long>(imported), static_cast<long long>(decoded),
                    static_cast<long long>(values), static_cast<long long>(read));
    }
    std::printf("ms import-paradox-%d: %lld\n", cultivars, static_cast<long long>(best));
    std::printf("ms pxlib-read-%d: %lld\n", cultivars, static_cast<long long>(floor));
    std::printf("ratio import-paradox-%d: %.2f\n", cultivars,
                double(best) / double(std::max<qint64>(floor, 1)));
    return 0;
}

const kv::bench::Registration registration(QStringLiteral("import-paradox"), runImportParadoxBench);

} // namespace
