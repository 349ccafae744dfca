// copy-db [--cultivars N] [--runs R] [--uri URI]: the copy of a whole generated cultivar
// database (default 50000 cultivars) as kelvadorn-cli copy-db makes it, against the plain
// way of moving the same rows, in the same process:
//  - into a new folder, against one INSERT ... SELECT per table between the two SQLite
//    files after the same tables, indexes and rules were made from the source's own SQL;
//    prints "ratio copy-db-folder-N: X.XX".
//  - with --uri (a database you created), into a schema of the bench's own on that server
//    (kelvadorn_bench, made and dropped again), against the engine making the same tables
//    and indexes plus one COPY per table of the same rows through libpq;
//    prints "ratio copy-db-postgresql-N: X.XX".
// Each of R runs (default 3) times both ways afresh; the ratio printed is the middle run's.

#include "bench/BenchDatabase.h"
#include "bench/BenchRegistry.h"
#include "domain/cultivardb/GeneratedDatabase.h"
#include "domain/dbmaint/DatabaseCopy.h"
#include "engine/database/TDatabase.h"
#include "engine/pg/PgConnection.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/sqlite/SqliteConnection.h"
#include "engine/storage/SqlStatement.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace kv::bench {

namespace {

// The floor reads the database file with SQLite itself, through the engine's own connection.
sqlite3 *sqliteHandle(TDatabase &database)
{
    // Treats the connection as a SqliteConnection. It is only used on databases opened from a
    // folder, never on the server URI.
    return static_cast<SqliteConnection &>(database.connection()).handle();
}

// The bench's own schema. benchUri puts it in the search_path, and freshSchema and copyDb drop and
// recreate it by this name.
const QString Schema = QStringLiteral("kelvadorn_bench");
// The engine's catalogue of the tables' definitions, copied with them.
const QStringList CatalogTables{QStringLiteral("kv_tables"), QStringLiteral("kv_fields"),
                                QStringLiteral("kv_master_rules"), QStringLiteral("kv_indexes")};

// Returns the argument after name, or fallback when name is absent or is the last argument. For
// example, {"--runs", "5"} gives "5" and {"--runs"} gives the fallback.
QString option(const QStringList &args, const QString &name, const QString &fallback = QString())
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

QString benchUri(const QString &uri)
{
    return uri + (uri.contains(u'?') ? u'&' : u'?') + QStringLiteral("options=-csearch_path%3D") + Schema;
}

void freshSchema(const QString &uri)
{
    // CASCADE drops whatever tables an earlier way left there, so each timed way starts from an
    // empty schema.
    PgConnection server(uri);
    server.execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(Schema));
    server.execute(QStringLiteral("CREATE SCHEMA %1").arg(Schema));
}

void exec(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    // On failure the message buffer SQLite allocated is freed before throwing. The exception
    // carries the first 60 characters of the SQL and SQLite's reason.
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString reason = QString::fromUtf8(error);
        sqlite3_free(error);
        throw Exception(QStringLiteral("%1: %2").arg(sql.left(60), reason));
    }
}

// Collects column 0 of each result row as text.
QStringList rows(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
    QStringList texts;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        texts << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return texts;
}

QString q(const QString &name)
{
    return SqlStatement::quoteIdentifier(name);
}

// "rowid", then the table's columns, quoted.
QStringList columnsOf(sqlite3 *db, const QString &schema, const QString &table)
{
    // rowid comes first so the copies keep each source row's rowid, and the ORDER BY rowid reads
    // keep the source order.
    QStringList columns{QStringLiteral("rowid")};
    for (const QString &name :
         rows(db, QStringLiteral("SELECT name FROM %1.pragma_table_info(%2) ORDER BY cid")
                      .arg(schema,
                           QStringLiteral("'%1'").arg(QString(table).replace(u'\'', QLatin1String("''"))))))
        columns << q(name);
    return columns;
}

// Times the engine's DatabaseCopy between the two locations. The result is in milliseconds, taken
// from nanoseconds to keep the fraction.
double program(const QString &source, const QString &target)
{
    QElapsedTimer timer;
    timer.start();
    dbmaint::DatabaseCopy(DatabaseLocation::fromName(source), DatabaseLocation::fromName(target)).Run();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The plain way between two files: the source's own table SQL, one INSERT ... SELECT per
// table, then its indexes and rules, in one transaction.
double folderFloor(const QString &source, const QString &target)
{
    // The timer also covers making the folder and opening the new database, so the floor pays the
    // same setup as the program.
    QElapsedTimer timer;
    timer.start();
    QDir().mkpath(target);
    TDatabase database;
    database.setDatabaseName(target);
    database.setCreateIfMissing(true);
    database.open();
    sqlite3 *db = sqliteHandle(database);
    // The source file is attached under the name src. Single quotes in its path are doubled for
    // the SQL literal.
    exec(db, QStringLiteral("ATTACH DATABASE '%1' AS src")
                 .arg(QDir(source).filePath(TDatabase::FileName).replace(u'\'', QLatin1String("''"))));
    // BEGIN IMMEDIATE takes the write lock at once, and every create and insert below runs in this
    // one transaction.
    exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    // The ESCAPE clause is needed because '_' is a LIKE wildcard. Without it, 'kv_%' would also
    // exclude names such as kvX.
    const QStringList tables =
        rows(db, QStringLiteral("SELECT name FROM src.sqlite_master WHERE type = 'table' "
                                "AND name NOT LIKE 'kv\\_%' ESCAPE '\\' AND name NOT "
                                "LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    // The stored CREATE statements carry no schema prefix, so they create the tables in main.
    for (const QString &sql :
         rows(db, QStringLiteral("SELECT sql FROM src.sqlite_master WHERE type = 'table' "
                                 "AND name NOT LIKE 'kv\\_%' ESCAPE '\\' AND name NOT "
                                 "LIKE 'sqlite\\_%' ESCAPE '\\'")))
        exec(db, sql);
    // The catalogue tables are left out of the CREATE loop above, so these inserts rely on main
    // already holding them after open.
    for (const QString &table : tables + CatalogTables) {
        const QString columns = columnsOf(db, QStringLiteral("src"), table).join(QLatin1String(", "));
        // The same column list is used on both sides, so the values line up by position.
        exec(db, QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM src.%1 ORDER BY rowid")
                     .arg(q(table), columns));
    }
    // Indexes and triggers come after the data, so each index is built once over full tables. The
    // clause sql IS NOT NULL skips SQLite's automatic indexes, which have no SQL text.
    for (const QString &sql : rows(db, QStringLiteral("SELECT sql FROM src.sqlite_master WHERE type IN "
                                                      "('index', 'trigger') AND sql IS NOT NULL AND tbl_name "
                                                      "NOT LIKE 'kv\\_%' ESCAPE '\\'")))
        exec(db, sql);
    exec(db, QStringLiteral("COMMIT"));
    // The attached file stays attached until after the COMMIT, because it takes part in the open
    // transaction.
    exec(db, QStringLiteral("DETACH DATABASE src"));
    return double(timer.nsecsElapsed()) / 1e6;
}

// One value in COPY's text format.
void appendCopyValue(QByteArray &line, sqlite3_stmt *stmt, int column)
{
    // In COPY text format, NULL is written as \N and integers as decimal. Floats are written with
    // 17 significant digits so every double round-trips exactly.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        line += "\\N";
        return;
    case SQLITE_INTEGER:
        line += QByteArray::number(sqlite3_column_int64(stmt, column));
        return;
    case SQLITE_FLOAT:
        line += QByteArray::number(sqlite3_column_double(stmt, column), 'g', 17);
        return;
    default:
        break;
    }
    // TEXT and BLOB values both fall through to here and are read as bytes. The length comes from
    // sqlite3_column_bytes rather than a terminator.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    const int length = sqlite3_column_bytes(stmt, column);
    for (int i = 0; i < length; ++i) {
        // Tab, newline and carriage return would otherwise be read as column and row separators,
        // and a backslash as the start of an escape. For example, a value x<TAB>y is sent as x\ty.
        switch (text[i]) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += text[i];
        }
    }
}

// The plain way to a server: the engine makes the tables and indexes, then one COPY per
// table sends the rows read straight from the source file.
double serverFloor(const QString &source, const QString &uri)
{
    // The timer covers opening the source and creating the tables and indexes, so the floor pays
    // for the schema as the program does.
    QElapsedTimer timer;
    timer.start();
    TDatabase from;
    from.setDatabaseName(source);
    from.open();
    QStringList tables;
    {
        // The target TDatabase lives only in this block, so it goes out of scope before the libpq
        // connection for the COPYs is opened.
        TDatabase to;
        to.setDatabaseName(uri);
        to.open();
        const TTableCatalog sourceCatalog(from);
        TTableCatalog targetCatalog(to);
        // All tables and indexes are created in one transaction, committed below.
        SqlTransaction transaction(to);
        tables = sourceCatalog.tableNames();
        for (const QString &table : std::as_const(tables)) {
            targetCatalog.createTable(sourceCatalog.definition(table));
            for (const QString &index : sourceCatalog.indexNames(table))
                targetCatalog.addIndex(table, index, sourceCatalog.indexFields(table, index));
        }
        transaction.commit();
    }
    // The rows travel over a plain libpq connection, with the URI turned into libpq's form first.
    PGconn *conn = PQconnectdb(PgConnection::libpqUri(uri).toUtf8().constData());
    // Runs one command and compares its status with the expected one. The result is cleared before
    // throwing, and the exception carries the server's message.
    auto run = [&](const QByteArray &sql, ExecStatusType expected) {
        PGresult *result = PQexec(conn, sql.constData());
        const bool ok = PQresultStatus(result) == expected;
        PQclear(result);
        if (!ok)
            throw Exception(QStringLiteral("server floor: %1").arg(QString::fromUtf8(PQerrorMessage(conn))));
    };
    // Any exception closes the connection before it is rethrown.
    try {
        if (PQstatus(conn) != CONNECTION_OK)
            throw Exception(QStringLiteral("server floor: cannot connect"));
        run("BEGIN", PGRES_COMMAND_OK);
        for (const QString &table : std::as_const(tables)) {
            const QString storage = TTableCatalog::storageName(table);
            // One column list, with rowid first, names both the COPY columns and the SELECT, so
            // the values line up by position.
            const QStringList columns = columnsOf(sqliteHandle(from), QStringLiteral("main"), storage);
            run(QStringLiteral("COPY %1 (%2) FROM STDIN").arg(q(storage), columns.join(u',')).toUtf8(),
                PGRES_COPY_IN);
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(sqliteHandle(from),
                               QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                   .arg(columns.join(u','), q(storage))
                                   .toUtf8()
                                   .constData(),
                               -1, &stmt, nullptr);
            QByteArray chunk;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int c = 0; c < int(columns.size()); ++c) {
                    if (c > 0)
                        chunk += '\t';
                    appendCopyValue(chunk, stmt, c);
                }
                chunk += '\n';
                // Rows are sent in pieces of just over 64 KiB. Once the buffer passes 65536 bytes
                // it is sent and cleared, and the rest goes after the loop.
                if (chunk.size() > (1 << 16)) {
                    PQputCopyData(conn, chunk.constData(), int(chunk.size()));
                    chunk.clear();
                }
            }
            sqlite3_finalize(stmt);
            // Sends whatever is left, which may be nothing.
            PQputCopyData(conn, chunk.constData(), int(chunk.size()));
            PQputCopyEnd(conn, nullptr);
            // After PQputCopyEnd, the first result reports whether the COPY succeeded. The loop
            // below reads results until none are left, so the next command can be sent.
            PGresult *result = PQgetResult(conn);
            const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
            PQclear(result);
            while ((result = PQgetResult(conn)))
                PQclear(result);
            if (!ok)
                throw Exception(
                    QStringLiteral("server floor COPY: %1").arg(QString::fromUtf8(PQerrorMessage(conn))));
        }
        // The rows of every table become visible together at this COMMIT.
        run("COMMIT", PGRES_COMMAND_OK);
    } catch (...) {
        PQfinish(conn);
        throw;
    }
    PQfinish(conn);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Sums the catalogue's record counts over all tables. copyDb checks every copy against the
// source's sum.
qint64 recordCount(const QString &name)
{
    TDatabase database;
    database.setDatabaseName(name);
    database.open();
    const TTableCatalog catalog(database);
    qint64 count = 0;
    for (const QString &table : catalog.tableNames())
        count += catalog.recordCount(table);
    return count;
}

// One run's wall times and processor times of both ways, all in milliseconds.
struct Run {
    double program = 0;
    double floor = 0;
    // The time this process ran on a processor meanwhile, which a busy machine does not
    // stretch (the server's work is not in it).
    double programCpu = 0;
    double floorCpu = 0;
    // Above 1 means the program was slower than the floor. For example, 300 ms against 200 ms
    // gives 1.50.
    double ratio() const { return program / floor; }
};

// CLOCK_PROCESS_CPUTIME_ID counts processor time across all threads of this process, converted
// here to milliseconds.
double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs a timed way: its wall time in ms, and the processor time into cpu.
double timed(const std::function<double()> &way, double &cpu)
{
    const double start = cpuMs();
    // The way reports its own wall time, while the processor time is measured around the whole
    // call.
    const double wall = way();
    cpu = cpuMs() - start;
    return wall;
}

// The run with the middle ratio.
Run middle(std::vector<Run> runs)
{
    // The runs arrive by value, so sorting them by ratio leaves the caller's list in run order for
    // the report.
    std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.ratio() < b.ratio(); });
    // Index size/2 picks the middle of an odd count, for example 1 of 3. With an even count it
    // picks the upper of the two middle runs. runs is never empty here because copyDb rejects a
    // count of 0 or less.
    return runs.at(runs.size() / 2);
}

void report(const char *where, int cultivars, const std::vector<Run> &runs)
{
    for (const Run &run : runs)
        std::printf("copy-db %s: program %.0f ms (processor %.0f ms), floor %.0f ms (processor %.0f ms), "
                    "ratio %.2f\n",
                    where, run.program, run.programCpu, run.floor, run.floorCpu, run.ratio());
    std::printf("ratio copy-db-%s-%d: %.2f\n", where, cultivars, middle(runs).ratio());
    // Flushes so the folder results show before the server runs start.
    std::fflush(stdout);
}

int copyDb(const QStringList &args)
{
    // toInt gives 0 for text that is not a number, which the check below rejects.
    const int cultivars = option(args, QStringLiteral("--cultivars"), QStringLiteral("50000")).toInt();
    const int runs = option(args, QStringLiteral("--runs"), QStringLiteral("3")).toInt();
    const QString uri = option(args, QStringLiteral("--uri"));
    // A non-positive count, or a URI that is not a server URI, prints the usage and exits with 2.
    if (cultivars <= 0 || runs <= 0 || (!uri.isEmpty() && !PgConnection::isServerUri(uri))) {
        std::fprintf(stderr, "copy-db: [--cultivars N] [--runs R] [--uri postgresql://...]\n");
        return 2;
    }
    QTemporaryDir dir;
    try {
        const QString source = PrepareKelvaFolder(dir);
        const GeneratedDatabase::Counts counts = GeneratedDatabase::Create(source, cultivars);
        // A small ini file is written into the source folder. A failed open leaves it out without
        // stopping the bench.
        QFile ini(QDir(source).filePath(QStringLiteral("KDDBase.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Algemeen]\nKwekerij=De Tulpenhof\n");
        ini.close();
        // Counted once; this is the reference for every copy in every run.
        const qint64 records = recordCount(source);
        std::printf("copy-db: %d cultivars, %d sizes, %d standard harvest records (%lld records in all)\n",
                    counts.cultivars, counts.sizes, counts.harvestRecords, static_cast<long long>(records));

        std::vector<Run> folderRuns;
        for (int r = 0; r < runs; ++r) {
            Run run;
            // Each run uses its own target folders, which are removed once their counts are
            // checked.
            const QString floorTarget = dir.filePath(QStringLiteral("floor-%1").arg(r));
            const QString programTarget = dir.filePath(QStringLiteral("copy-%1").arg(r));
            run.floor = timed([&] { return folderFloor(source, floorTarget); }, run.floorCpu);
            run.program = timed([&] { return program(source, programTarget); }, run.programCpu);
            // A copy with fewer or more records than the source stops the bench through the
            // exception handler, which exits with 1.
            if (recordCount(programTarget) != records || recordCount(floorTarget) != records)
                throw Exception(QStringLiteral("a folder copy lacks records"));
            QDir(floorTarget).removeRecursively();
            QDir(programTarget).removeRecursively();
            folderRuns.push_back(run);
        }
        report("folder", cultivars, folderRuns);

        if (!uri.isEmpty()) {
            // Both ways reach the server through the URI whose search_path is the bench schema.
            const QString target = benchUri(uri);
            std::vector<Run> serverRuns;
            for (int r = 0; r < runs; ++r) {
                Run run;
                // The schema is emptied before each way, so the program and the floor both start
                // with no tables.
                freshSchema(uri);
                run.floor = timed([&] { return serverFloor(source, target); }, run.floorCpu);
                if (recordCount(target) != records)
                    throw Exception(QStringLiteral("the server floor lacks records"));
                freshSchema(uri);
                run.program = timed([&] { return program(source, target); }, run.programCpu);
                if (recordCount(target) != records)
                    throw Exception(QStringLiteral("the server copy lacks records"));
                serverRuns.push_back(run);
            }
            // Dropped through the plain URI, since the search_path URI points into the schema
            // being dropped.
            PgConnection(uri).execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(Schema));
            report("postgresql", cultivars, serverRuns);
        }
    } catch (const Exception &e) {
        // The temporary directory with every copy is removed when dir goes out of scope on this
        // path too.
        std::fprintf(stderr, "copy-db: %s\n", e.what());
        return 1;
    }
    return 0;
}

const Registration registration(QStringLiteral("copy-db"), copyDb);

} // namespace

} // namespace kv::bench
