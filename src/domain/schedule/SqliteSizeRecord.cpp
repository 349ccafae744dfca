/*
 * Opens a folder's database file read-only through SQLite directly, reads one row of the size
 * table and stores its non-null columns as this record's fields. The file is opened, probed with a
 * query, given the program's SQL functions, then searched first by exact key and then ignoring
 * case. The statement and the connection are closed when the constructor returns, leaving only the
 * copied values.
 */
#include "domain/schedule/SqliteSizeRecord.h"

#include "engine/database/TDatabase.h"
#include "engine/sql/SqlFunctions.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <memory>
#include <sqlite3.h>

namespace kv {

namespace {
// These deleters make every early throw below finalize the statement and close the connection.
struct CloseDb {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
struct FinalizeStmt {
    void operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); }
};
} // namespace

SqliteSizeRecord::SqliteSizeRecord(const QString &folder, const QString &cultivar, const QString &source,
                                   const QString &size)
{
    const QString file = QDir(folder).filePath(TDatabase::FileName);
    if (!QFileInfo(file).isFile())
        throw Exception(QStringLiteral("no database in folder '%1'").arg(folder));
    sqlite3 *raw = nullptr;
    std::unique_ptr<sqlite3, CloseDb> db;
    // In a folder that cannot be written the write-ahead log's index cannot be made:
    // then the file is read as it stands on disk.
    const char *const attempts[] = {"?mode=ro", "?mode=ro&immutable=1"};
    int opened = SQLITE_CANTOPEN;
    for (const char *options : attempts) {
        const QByteArray uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded() + options;
        raw = nullptr;
        opened = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        // Resetting closes the handle of a failed earlier attempt. A failed open still returns a
        // handle, which carries the error message.
        db.reset(raw);
        if (opened == SQLITE_OK) {
            // A double-quoted word is always a name, never a text.
            sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
            sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
            sqlite3_busy_timeout(raw, 2000);
            // Opening reads nothing from the file yet, so this query is what shows whether the
            // file can really be read in this mode.
            opened = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        }
        if (opened == SQLITE_OK)
            break;
    }
    // raw stays null only when SQLite could not allocate a handle, which is why that message is
    // given.
    if (opened != SQLITE_OK)
        throw Exception(
            QStringLiteral("cannot open '%1': %2")
                .arg(file, raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QStringLiteral("out of memory")));
    // The tables' indexes are in the program's own collation.
    SqlFunctions::registerAll(raw);

    // The record by its key as stored; a key typed in another case is looked for after.
    static const char *byKey =
        "SELECT * FROM \"Csizes.DB\" WHERE Cultivar = ?1 AND Source = ?2 AND Size = ?3";
    // IFNULL turns a null Source or Size into an empty text, so an empty typed value finds it. A
    // null Cultivar never matches.
    static const char *ignoringCase =
        "SELECT * FROM \"Csizes.DB\" WHERE Cultivar = ?1 COLLATE NOCASE "
        "AND IFNULL(Source, '') = ?2 COLLATE NOCASE AND IFNULL(Size, '') = ?3 COLLATE NOCASE";
    const QByteArray keys[] = {cultivar.toUtf8(), source.toUtf8(), size.toUtf8()};
    // Declared after db, so it is destroyed first: the statement is finalized before sqlite3_close
    // runs, which that close needs in order to succeed.
    std::unique_ptr<sqlite3_stmt, FinalizeStmt> stmt;
    sqlite3_stmt *rawStmt = nullptr;
    int step = SQLITE_DONE;
    for (const char *sql : {byKey, ignoringCase}) {
        rawStmt = nullptr;
        if (sqlite3_prepare_v2(raw, sql, -1, &rawStmt, nullptr) != SQLITE_OK)
            throw Exception(QStringLiteral("cannot read the size records: %1")
                                .arg(QString::fromUtf8(sqlite3_errmsg(raw))));
        stmt.reset(rawStmt);
        for (int i = 0; i < 3; ++i)
            sqlite3_bind_text(rawStmt, i + 1, keys[i].constData(), static_cast<int>(keys[i].size()),
                              SQLITE_TRANSIENT);
        step = sqlite3_step(rawStmt);
        // Only a search that found no row (SQLITE_DONE) goes on to the case-ignoring statement. A
        // row or an error ends the loop.
        if (step != SQLITE_DONE)
            break;
    }
    if (step == SQLITE_DONE)
        throw Exception(QStringLiteral("no size record for cultivar '%1', source '%2', size '%3'")
                            .arg(cultivar, source, size));
    if (step != SQLITE_ROW)
        throw Exception(
            QStringLiteral("cannot read the size records: %1").arg(QString::fromUtf8(sqlite3_errmsg(raw))));
    // Only the first matching row is read. Integers, reals and texts keep their SQLite type in the
    // QVariant.
    for (int c = 0; c < sqlite3_column_count(rawStmt); ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(rawStmt, c));
        switch (sqlite3_column_type(rawStmt, c)) {
        case SQLITE_INTEGER:
            set(name, static_cast<qlonglong>(sqlite3_column_int64(rawStmt, c)));
            break;
        case SQLITE_FLOAT:
            set(name, sqlite3_column_double(rawStmt, c));
            break;
        case SQLITE_TEXT:
            set(name, QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(rawStmt, c))));
            break;
        default: // null (and blobs, which the schedule never reads)
            break;
        }
    }
}

} // namespace kv
