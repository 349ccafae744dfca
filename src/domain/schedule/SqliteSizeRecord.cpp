#include "domain/schedule/SqliteSizeRecord.h"

#include "engine/database/TDatabase.h"
#include "engine/sql/SqlFunctions.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <sqlite3.h>

namespace kv {

namespace {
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
    const int opened = sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, CloseDb> db(raw);
    if (opened != SQLITE_OK)
        throw Exception(
            QStringLiteral("cannot open '%1': %2").arg(file, QString::fromUtf8(sqlite3_errmsg(raw))));
    sqlite3_busy_timeout(raw, 2000);
    // The tables' indexes are in the program's own collation.
    SqlFunctions::registerAll(raw);

    // The record by its key as stored; a key typed in another case is looked for after.
    static const char *byKey =
        "SELECT * FROM \"Csizes.DB\" WHERE Cultivar = ?1 AND Source = ?2 AND Size = ?3";
    static const char *ignoringCase =
        "SELECT * FROM \"Csizes.DB\" WHERE Cultivar = ?1 COLLATE NOCASE "
        "AND IFNULL(Source, '') = ?2 COLLATE NOCASE AND IFNULL(Size, '') = ?3 COLLATE NOCASE";
    const QByteArray keys[] = {cultivar.toUtf8(), source.toUtf8(), size.toUtf8()};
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
        if (step != SQLITE_DONE)
            break;
    }
    if (step == SQLITE_DONE)
        throw Exception(QStringLiteral("no size record for cultivar '%1', source '%2', size '%3'")
                            .arg(cultivar, source, size));
    if (step != SQLITE_ROW)
        throw Exception(
            QStringLiteral("cannot read the size records: %1").arg(QString::fromUtf8(sqlite3_errmsg(raw))));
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
