#pragma once

#include "domain/schedule/SizeRecordValues.h"

#include <QHash>
#include <QString>
#include <memory>

namespace kv {

class SqlConnection;
class SqlStatement;

// Finds size records (Csizes.DB) by cultivar, origin and size on an open database, for
// readers that look up many: the statements are prepared once and every record found is
// kept. Names are first looked for as typed, then without regard to case.
class SizeRecordLookup {
public:
    explicit SizeRecordLookup(SqlConnection &connection);
    ~SizeRecordLookup();
    SizeRecordLookup(const SizeRecordLookup &) = delete;
    SizeRecordLookup &operator=(const SizeRecordLookup &) = delete;

    // The record's values, its key fields as stored; nullptr when no record has this key.
    // Throws Exception when the size records cannot be read.
    std::shared_ptr<const SizeRecordValues> find(const QString &cultivar, const QString &source,
                                                 const QString &size);

private:
    std::shared_ptr<const SizeRecordValues> read(SqlStatement &statement, const QStringList &key);

    SqlConnection &connection_;
    std::unique_ptr<SqlStatement> byKey_;
    std::unique_ptr<SqlStatement> ignoringCase_;
    QHash<QString, std::shared_ptr<const SizeRecordValues>> found_;
};

} // namespace kv
