// kelvadorn-bench scaling [SIZES...]: the paths a grower waits on, at 1,000, 10,000 and
// 50,000 cultivars (or the sizes given), each against the plain SQLite way of doing the
// same work on the same file in this process: type-ahead Locate of a name's prefixes,
// walking every cultivar with its sizes, the stock-only filter, and opening the tables.
#include "bench/BenchRegistry.h"
#include "bench/PlainSqlite.h"
#include "domain/cultivardb/GeneratedDatabase.h"
#include "domain/cultivardb/TDMod.h"
#include "engine/database/TDatabase.h"
#include "engine/session/TSession.h"
#include "platform/settings/THMRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <vector>

#include <sqlite3.h>

namespace kv::bench {

namespace {

// Milliseconds of the fastest of a few runs (the machine is shared).
double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void ratio(const char *name, int size, double program, double floor)
{
    std::printf("ratio %s-%d: %.2f\n", name, size, floor > 0 ? program / floor : 0.0);
}

// The keys typed for a sample of names: every prefix of each name.
QStringList typedKeys(TDMod &dmod, int cultivars)
{
    QStringList names;
    QRandomGenerator random(7);
    for (int i = 0; i < 100; ++i) {
        const int n = 1 + int(random.bounded(cultivars));
        names.append(QStringLiteral("testcultivar %1").arg(n, 6, 10, QLatin1Char('0')));
    }
    Q_UNUSED(dmod);
    QStringList keys;
    for (const QString &name : names)
        for (int length = 1; length <= name.size(); ++length)
            keys.append(name.left(length));
    return keys;
}

double openTables(TDMod &dmod)
{
    // An open takes a few milliseconds, so a scheduler hiccup in three tries can decide
    // the ratio of two opens; the fastest of fifteen is what the open itself costs.
    return bestOf(15, [&] {
        dmod.CloseCultivarTables();
        dmod.OpenCultivarTables();
    });
}

int run(const QStringList &args)
{
    std::setlocale(LC_NUMERIC, "C"); // figures with a decimal point, whatever the user's locale
    QList<int> sizes;
    for (const QString &arg : args)
        sizes.append(arg.toInt());
    if (sizes.isEmpty())
        sizes = {1000, 10000, 50000};

    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("machine")));
    qputenv("KELVADORN_MACHINE_CONFIG", dir.filePath(QStringLiteral("machine")).toUtf8());
    qputenv("KELVADORN_USER_CONFIG", dir.filePath(QStringLiteral("user")).toUtf8());
    CreateSettingsStore();

    QMap<int, double> opens;
    for (const int cultivars : sizes) {
        const QString folder = dir.filePath(QStringLiteral("db%1").arg(cultivars));
        QDir().mkpath(folder);
        {
            QSettings aliases(dir.filePath(QStringLiteral("machine/aliases.ini")), QSettings::IniFormat);
            aliases.setValue(QStringLiteral("KELVA/PATH"), folder);
        }
        TSession::Session().reloadConfig();
        GeneratedDatabase::Create(folder, cultivars);

        TDMod dmod;
        dmod.DataModuleCreate(); // the first open builds the order indexes once
        std::printf("--- %d cultivars\n", cultivars);

        // Opening the tables.
        const double open = openTables(dmod);
        opens.insert(cultivars, open);
        std::printf("open the cultivar tables: program %.2f ms\n", open);

        PlainSqlite plain(QDir(folder).filePath(TDatabase::FileName));

        // Type-ahead: each key a Locate of the typed prefix.
        const QStringList keys = typedKeys(dmod, cultivars);
        const double program = bestOf(3, [&] {
            for (const QString &key : keys)
                dmod.tbCdata.Locate(QStringLiteral("Cultivar"), key, loCaseInsensitive | loPartialKey);
        });
        sqlite3_stmt *prefix =
            plain.prepare("SELECT * FROM \"Cdata.DB\" WHERE Cultivar COLLATE KV_WE >= kv_prefix_low(?1) "
                          "AND Cultivar COLLATE KV_WE < kv_prefix_high(?1) "
                          "ORDER BY Cultivar COLLATE KV_WE, Source COLLATE KV_WE LIMIT 1");
        qint64 sink = 0;
        const double floor = bestOf(3, [&] {
            for (const QString &key : keys) {
                const QByteArray utf8 = key.toUtf8();
                sqlite3_reset(prefix);
                sqlite3_bind_text(prefix, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                if (sqlite3_step(prefix) == SQLITE_ROW)
                    sink += ReadRow(prefix);
            }
            sqlite3_reset(prefix);
        });
        sqlite3_finalize(prefix);
        std::printf("typeahead, per key (%lld keys): program %.4f ms, plain SQLite %.4f ms\n",
                    static_cast<long long>(keys.size()), program / keys.size(), floor / keys.size());
        ratio("typeahead", cultivars, program, floor);

        // Master-detail: every cultivar with its sizes.
        qint64 programSizes = 0;
        const double walk = bestOf(cultivars > 10000 ? 1 : 2, [&] {
            programSizes = 0;
            for (dmod.tbCdata.First(); !dmod.tbCdata.Eof(); dmod.tbCdata.Next())
                for (dmod.tbCsizes.First(); !dmod.tbCsizes.Eof(); dmod.tbCsizes.Next())
                    programSizes +=
                        dmod.tbCsizes.FieldByName(QStringLiteral("Aantal"))->AsInteger() > 0 ? 1 : 0;
        });
        sqlite3_stmt *masters = plain.prepare("SELECT Cultivar, Source FROM \"Cdata.DB\" ORDER BY Cultivar "
                                              "COLLATE KV_WE, Source COLLATE KV_WE");
        sqlite3_stmt *details =
            plain.prepare("SELECT * FROM \"Csizes.DB\" WHERE Cultivar = ?1 AND Source = ?2 "
                          "ORDER BY Size COLLATE KV_WE");
        qint64 plainSizes = 0;
        const double walkFloor = bestOf(cultivars > 10000 ? 1 : 2, [&] {
            plainSizes = 0;
            sqlite3_reset(masters);
            while (sqlite3_step(masters) == SQLITE_ROW) {
                sqlite3_reset(details);
                sqlite3_bind_value(details, 1, sqlite3_column_value(masters, 0));
                sqlite3_bind_value(details, 2, sqlite3_column_value(masters, 1));
                while (sqlite3_step(details) == SQLITE_ROW) {
                    sink += ReadRow(details);
                    plainSizes += sqlite3_column_int64(details, 4) > 0 ? 1 : 0;
                }
            }
            sqlite3_reset(masters);
            sqlite3_reset(details);
        });
        sqlite3_finalize(masters);
        sqlite3_finalize(details);
        std::printf("master-detail walk (%lld sizes with bulbs): program %.1f ms, plain SQLite %.1f ms\n",
                    static_cast<long long>(programSizes), walk, walkFloor);
        ratio("master-detail", cultivars, walk, walkFloor);

        // The stock-only filter, as the grower switches it on and off again: the list of
        // cultivars with forcing stock and its count, then the whole list again. The floor
        // reads the same two lists in the same order.
        int shown = 0;
        const double filter = bestOf(3, [&] {
            dmod.StockOnlyFilter = true;
            dmod.ApplyCultivarFilter();
            shown = dmod.tbCdata.RecordCount();
            dmod.StockOnlyFilter = false;
            dmod.ApplyCultivarFilter();
        });
        sqlite3_stmt *stock = plain.prepare("SELECT rowid FROM \"Cdata.DB\" WHERE Broeivoorraad = 1 "
                                            "ORDER BY Cultivar COLLATE KV_WE, Source COLLATE KV_WE");
        sqlite3_stmt *all = plain.prepare("SELECT rowid FROM \"Cdata.DB\" "
                                          "ORDER BY Cultivar COLLATE KV_WE, Source COLLATE KV_WE");
        int plainShown = 0;
        const double filterFloor = bestOf(3, [&] {
            std::vector<qint64> ids;
            sqlite3_reset(stock);
            while (sqlite3_step(stock) == SQLITE_ROW)
                ids.push_back(sqlite3_column_int64(stock, 0));
            plainShown = int(ids.size());
            ids.clear();
            sqlite3_reset(all);
            while (sqlite3_step(all) == SQLITE_ROW)
                ids.push_back(sqlite3_column_int64(all, 0));
            sink += qint64(ids.size());
        });
        sqlite3_reset(stock);
        sqlite3_reset(all);
        sqlite3_finalize(stock);
        sqlite3_finalize(all);
        dmod.ClearCultivarFilters();
        std::printf("stock-only filter (%d / %d cultivars): program %.2f ms, plain SQLite %.2f ms\n", shown,
                    plainShown, filter, filterFloor);
        ratio("stock-filter", cultivars, filter, filterFloor);
        if (sink == 42)
            std::printf("\n");
    }
    if (opens.contains(1000) && opens.contains(50000))
        std::printf("ratio open-50000-vs-1000: %.2f\n", opens.value(50000) / opens.value(1000));
    return 0;
}

const Registration registration(QStringLiteral("scaling"), run);

} // namespace

} // namespace kv::bench
