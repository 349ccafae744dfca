// postgresql --uri URI: the engine on a cultivar database server, in a schema of its own
// (kelvadorn_bench, made and dropped again) of a database the caller created.
//  - dataset walk: the size table walked through TTable against raw libpq reading the
//    same ten fields of the same rows in the same order (the floor);
//    prints "ratio dataset-walk-postgresql: X.XX".
//  - soak: several programs (this program again, as workers) edit random sizes of a few
//    cultivars at once, each edit adding one to the stock count; an edit refused by a
//    record lock is counted, not retried. Every edit that reports success must be in the
//    final counts: prints "lost-updates soak-postgresql: N".

#include "bench/BenchRegistry.h"
#include "bench/SizeTableWalk.h"
#include "engine/database/TDatabase.h"
#include "engine/dataset/TTable.h"
#include "engine/pg/PgConnection.h"
#include "engine/session/TSession.h"
#include "engine/storage/SqlStatement.h"
#include "platform/core/Exceptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <libpq-fe.h>

namespace kv::bench {

namespace {

const QString Schema = QStringLiteral("kelvadorn_bench");

QString option(const QStringList &args, const QString &name, const QString &fallback = QString())
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

// The caller's database with the bench's schema first on the search path.
QString benchUri(const QString &uri)
{
    return uri + (uri.contains(u'?') ? u'&' : u'?') + QStringLiteral("options=-csearch_path%3D") + Schema;
}

// A new schema of the bench's own in the caller's database, with the size table.
void generate(const QString &uri, int records)
{
    {
        PgConnection server(uri);
        server.execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(Schema));
        server.execute(QStringLiteral("CREATE SCHEMA %1").arg(Schema));
    }
    TDatabase database;
    database.setDatabaseName(benchUri(uri));
    database.open();
    FillSizeTable(database, records);
}

// The plain way: one query in the list's order (written as the program orders a list, so
// that the server answers it from the same index), the values parsed from the server's
// text, on a connection made before.
double walkRaw(PGconn *conn, WalkChecksum &sum)
{
    QElapsedTimer timer;
    timer.start();
    QStringList columns;
    for (const QString &name : WalkedSizeFields())
        columns.append(SqlStatement::quoteIdentifier(name));
    const QByteArray sql =
        QStringLiteral("SELECT %1 FROM \"Csizes.DB\" ORDER BY kv_we(\"Cultivar\") NULLS FIRST, "
                       "kv_we(\"Source\") NULLS FIRST, kv_we(\"Size\") NULLS FIRST, rowid")
            .arg(columns.join(QLatin1Char(',')))
            .toUtf8();
    PGresult *result = PQexec(conn, sql.constData());
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        const QString reason = QString::fromUtf8(PQerrorMessage(conn));
        PQclear(result);
        throw Exception(QStringLiteral("raw walk: %1").arg(reason));
    }
    const int rows = PQntuples(result);
    auto text = [&](int row, int column) {
        return QString::fromUtf8(PQgetvalue(result, row, column), PQgetlength(result, row, column));
    };
    auto integer = [&](int row, int column) {
        return std::strtoll(PQgetvalue(result, row, column), nullptr, 10);
    };
    auto real = [&](int row, int column) { return std::strtod(PQgetvalue(result, row, column), nullptr); };
    for (int row = 0; row < rows; ++row) {
        sum.characters += text(row, 0).size() + text(row, 1).size() + text(row, 2).size();
        sum.numbers += integer(row, 3) + qint64(real(row, 4)) + integer(row, 5) + integer(row, 6) +
                       integer(row, 7) + qint64(real(row, 8)) + qint64(real(row, 9));
    }
    PQclear(result);
    return double(timer.nsecsElapsed()) / 1e6;
}

qint64 stockTotal(const QString &uri)
{
    PgConnection server(uri);
    return server.scalar(QStringLiteral("SELECT coalesce(sum(\"Aantal\"), 0) FROM \"Csizes.DB\""))
        .toLongLong();
}

// One soak worker: prints "done D conflicts C errors E".
int soakWorker(const QStringList &args)
{
    const QString uri = option(args, QStringLiteral("--uri"));
    const int edits = option(args, QStringLiteral("--edits"), QStringLiteral("2000")).toInt();
    const int hot = option(args, QStringLiteral("--hot"), QStringLiteral("60")).toInt();
    const unsigned seed = option(args, QStringLiteral("--seed"), QStringLiteral("1")).toUInt();
    TSession::Session().setUserName(QStringLiteral("kweker %1").arg(seed));
    int done = 0;
    int conflicts = 0;
    int errors = 0;
    try {
        TTable sizes;
        sizes.SetDatabaseName(uri);
        sizes.SetTableName(QStringLiteral("Csizes.DB"));
        sizes.Open();
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> pick(0, hot - 1);
        for (int i = 0; i < edits; ++i) {
            const int k = pick(random);
            if (!sizes.Locate(QStringLiteral("Cultivar;Source;Size"),
                              {GeneratedCultivarName(k), QStringLiteral("NL"), GeneratedSizeName(k)})) {
                ++errors;
                continue;
            }
            try {
                sizes.Edit();
            } catch (const EDatabaseError &e) {
                if (e.message().startsWith(QLatin1String("Record locked by another user")))
                    ++conflicts;
                else
                    ++errors;
                continue;
            }
            TField *stock = sizes.FieldByName(QStringLiteral("Aantal"));
            stock->SetAsInteger(stock->AsInteger() + 1);
            try {
                sizes.Post();
                ++done;
            } catch (const EDatabaseError &) {
                sizes.Cancel();
                ++errors;
            }
        }
        sizes.Close();
    } catch (const Exception &e) {
        std::fprintf(stderr, "soak worker: %s\n", e.what());
        return 1;
    }
    std::printf("done %d conflicts %d errors %d\n", done, conflicts, errors);
    return 0;
}

int postgresql(const QStringList &args)
{
    const QString uri = option(args, QStringLiteral("--uri"));
    if (!PgConnection::isServerUri(uri)) {
        std::fprintf(stderr, "postgresql: --uri postgresql://... (a database you created) is required\n");
        return 2;
    }
    const int records = option(args, QStringLiteral("--records"), QStringLiteral("20000")).toInt();
    const int processes = option(args, QStringLiteral("--processes"), QStringLiteral("4")).toInt();
    const int edits = option(args, QStringLiteral("--edits"), QStringLiteral("2000")).toInt();
    const int hot = option(args, QStringLiteral("--hot"), QStringLiteral("60")).toInt();
    if (records < hot || hot <= 0 || processes <= 0 || edits <= 0) {
        std::fprintf(stderr, "postgresql: --records must be at least --hot, all counts positive\n");
        return 2;
    }
    const QString database = benchUri(uri);
    try {
        generate(uri, records);
        // The database is open while the table is walked, as the program holds it open, and
        // the floor's connection is made before too: the walks are timed, not the connections.
        TDatabase held;
        held.setDatabaseName(database);
        held.open();
        PGconn *conn = PQconnectdb(PgConnection::libpqUri(database).toUtf8().constData());
        if (PQstatus(conn) != CONNECTION_OK) {
            PQfinish(conn);
            throw Exception(QStringLiteral("cannot connect for the raw walk"));
        }
        double table = 1e300;
        double raw = 1e300;
        WalkChecksum tableSum;
        WalkChecksum rawSum;
        try {
            for (int run = 0; run < 5; ++run) {
                tableSum = rawSum = WalkChecksum{};
                table = std::min(table, WalkSizesThroughTTable(database, tableSum));
                raw = std::min(raw, walkRaw(conn, rawSum));
            }
        } catch (...) {
            PQfinish(conn);
            throw;
        }
        PQfinish(conn);
        if (!(tableSum == rawSum)) {
            std::fprintf(stderr, "postgresql: the two walks read different values\n");
            return 1;
        }
        std::printf("dataset walk: %d sizes, %d fields each\n", records, int(WalkedSizeFields().size()));
        std::printf("TTable walk %.1f ms, raw libpq walk %.1f ms\n", table, raw);
        std::printf("ratio dataset-walk-postgresql: %.2f\n", table / raw);

        const qint64 before = stockTotal(database);
        QElapsedTimer timer;
        timer.start();
        std::vector<std::unique_ptr<QProcess>> workers;
        for (int p = 0; p < processes; ++p) {
            auto worker = std::make_unique<QProcess>();
            worker->start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("postgresql-soak-worker"), QStringLiteral("--uri"), database,
                           QStringLiteral("--edits"), QString::number(edits), QStringLiteral("--hot"),
                           QString::number(hot), QStringLiteral("--seed"), QString::number(p + 1)});
            workers.push_back(std::move(worker));
        }
        int done = 0;
        int conflicts = 0;
        int errors = 0;
        for (auto &worker : workers) {
            worker->waitForFinished(-1);
            const QStringList words =
                QString::fromUtf8(worker->readAllStandardOutput()).simplified().split(u' ');
            if (worker->exitCode() != 0 || words.size() < 6) {
                std::fprintf(stderr, "postgresql: a soak worker failed: %s\n",
                             worker->readAllStandardError().constData());
                return 1;
            }
            done += words.at(1).toInt();
            conflicts += words.at(3).toInt();
            errors += words.at(5).toInt();
        }
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        const qint64 after = stockTotal(database);
        std::printf(
            "soak: %d programs x %d edits on %d sizes in %.0f ms: %d saved, %d refused by a record lock "
            "(reported to the program), %d other errors\n",
            processes, edits, hot, elapsed, done, conflicts, errors);
        std::printf("stock total before %lld, after %lld\n", static_cast<long long>(before),
                    static_cast<long long>(after));
        std::printf("lost-updates soak-postgresql: %lld\n", static_cast<long long>(done - (after - before)));
        PgConnection(uri).execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(Schema));
    } catch (const Exception &e) {
        std::fprintf(stderr, "postgresql: %s\n", e.what());
        return 1;
    }
    return 0;
}

const Registration registration(QStringLiteral("postgresql"), postgresql);
const Registration worker(QStringLiteral("postgresql-soak-worker"), soakWorker);

} // namespace

} // namespace kv::bench
