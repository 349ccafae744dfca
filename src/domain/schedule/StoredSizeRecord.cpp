#include "domain/schedule/StoredSizeRecord.h"

#include "engine/database/ReadOnlyDatabaseFile.h"
#include "engine/sql/SqlStatement.h"
#include "platform/core/Exceptions.h"

#include <memory>

namespace kv {

StoredSizeRecord::StoredSizeRecord(const QString &folder, const QString &cultivar, const QString &source,
                                   const QString &size)
{
    ReadOnlyDatabaseFile database(folder);
    // The record by its key as stored; a key typed in another case is looked for after.
    static const QString byKey = QStringLiteral(
        "SELECT * FROM \"Csizes.DB\" WHERE \"Cultivar\" = ?1 AND \"Source\" = ?2 AND \"Size\" = ?3");
    // Case ignored as the tables' names do (ASCII letters), on either storage.
    static const QString ignoringCase = QStringLiteral(
        "SELECT * FROM \"Csizes.DB\" WHERE lower(\"Cultivar\") = lower(?1) AND "
        "lower(coalesce(\"Source\", '')) = lower(?2) AND lower(coalesce(\"Size\", '')) = lower(?3)");
    std::unique_ptr<SqlStatement> record;
    bool found = false;
    try {
        for (const QString &sql : {byKey, ignoringCase}) {
            record = std::make_unique<SqlStatement>(database.connection(), sql);
            record->bindAll({cultivar, source, size});
            found = record->step();
            if (found)
                break;
        }
    } catch (const EDatabaseError &error) {
        throw Exception(QStringLiteral("cannot read the size records: %1").arg(error.message()));
    }
    if (!found)
        throw Exception(QStringLiteral("no size record for cultivar '%1', source '%2', size '%3'")
                            .arg(cultivar, source, size));
    for (int c = 0; c < record->columnCount(); ++c) {
        // Nulls (and blobs, which the schedule never reads) are left unset.
        const QVariant value = record->value(c);
        if (!value.isNull() && value.typeId() != QMetaType::QByteArray)
            set(record->columnName(c), value);
    }
}

} // namespace kv
