/*
 * Looks up size records by cultivar, source and size, and caches every answer, misses included, so
 * each key costs at most two queries over the lookup's lifetime. find checks the cache, then runs
 * the exact-match statement and, only when that finds nothing, the case-ignoring one. Both
 * statements are prepared on first use and reused through read, which turns the first matching row
 * into a SizeRecordValues.
 */
#include "domain/schedule/SizeRecordLookup.h"

#include "engine/storage/SqlStatement.h"
#include "platform/core/Exceptions.h"

namespace kv {

SizeRecordLookup::SizeRecordLookup(SqlConnection &connection) : connection_(connection) {}

SizeRecordLookup::~SizeRecordLookup() = default;

std::shared_ptr<const SizeRecordValues> SizeRecordLookup::read(SqlStatement &statement,
                                                               const QStringList &key)
{
    // Reset first so that a statement reused from an earlier key starts over before the three key
    // parts are bound as ?1..?3.
    statement.reset();
    statement.bindAll({key.at(0), key.at(1), key.at(2)});
    if (!statement.step())
        return nullptr;
    auto record = std::make_shared<SizeRecordValues>();
    for (int c = 0; c < statement.columnCount(); ++c) {
        // Nulls (and blobs, which the schedule never reads) are left unset.
        const QVariant value = statement.value(c);
        if (!value.isNull() && value.typeId() != QMetaType::QByteArray)
            record->set(statement.columnName(c), value);
    }
    // Only the first of several records that differ in case only.
    statement.reset();
    return record;
}

std::shared_ptr<const SizeRecordValues> SizeRecordLookup::find(const QString &cultivar, const QString &source,
                                                               const QString &size)
{
    const QStringList key{cultivar, source, size};
    // Joined with a NUL character so that, for example, cultivar "ab" with source "c" and cultivar
    // "a" with source "bc" get different cache keys.
    const QString cacheKey = key.join(QChar(0));
    if (const auto known = found_.constFind(cacheKey); known != found_.constEnd())
        return *known;
    std::shared_ptr<const SizeRecordValues> record;
    try {
        if (!byKey_)
            byKey_ = std::make_unique<SqlStatement>(
                connection_, QStringLiteral("SELECT * FROM \"Csizes.DB\" WHERE \"Cultivar\" = ?1 AND "
                                            "\"Source\" = ?2 AND \"Size\" = ?3"));
        record = read(*byKey_, key);
        if (!record) {
            // Case ignored as the tables' names do (ASCII letters), on either storage.
            if (!ignoringCase_)
                ignoringCase_ = std::make_unique<SqlStatement>(
                    connection_, QStringLiteral("SELECT * FROM \"Csizes.DB\" WHERE lower(\"Cultivar\") = "
                                                "lower(?1) AND lower(coalesce(\"Source\", '')) = lower(?2) "
                                                "AND lower(coalesce(\"Size\", '')) = lower(?3)"));
            record = read(*ignoringCase_, key);
        }
    } catch (const EDatabaseError &error) {
        // A database error is rethrown as Exception and nothing is cached, so the next find for
        // this key queries again.
        throw Exception(QStringLiteral("cannot read the size records: %1").arg(error.message()));
    }
    // A nullptr is cached too, so a key without a record is answered from the cache the next time.
    found_.insert(cacheKey, record);
    return record;
}

} // namespace kv
