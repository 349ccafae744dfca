/*
 * Loads one size record through a SizeRecordLookup on a read-only database, throws when there is
 * none, and copies its values into this object.
 */
#include "domain/schedule/StoredSizeRecord.h"

#include "domain/schedule/SizeRecordLookup.h"
#include "engine/database/ReadOnlyDatabaseFile.h"
#include "platform/core/Exceptions.h"

namespace kv {

StoredSizeRecord::StoredSizeRecord(const QString &folder, const QString &cultivar, const QString &source,
                                   const QString &size)
{
    ReadOnlyDatabaseFile database(folder);
    SizeRecordLookup lookup(database.connection());
    const std::shared_ptr<const SizeRecordValues> record = lookup.find(cultivar, source, size);
    if (!record)
        throw Exception(QStringLiteral("no size record for cultivar '%1', source '%2', size '%3'")
                            .arg(cultivar, source, size));
    // The copy outlives the lookup and the database. These are destroyed in reverse order of
    // declaration when the constructor returns.
    SizeRecordValues::operator=(*record);
}

} // namespace kv
