#pragma once

#include "platform/core/DateTime.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace kv {

// The current cultivar size record as the schedule reads it: fields by name
// ("Dk_p2_w", "DnaG20", "Gstagemin", "Cultivar"), a null or unknown field giving a null
// value. The cultivar data module plugs the real size table in; tests and the command
// line give the values directly. Reading may throw (a database error).
class SizeRecordSource {
public:
    virtual ~SizeRecordSource() = default;
    virtual QVariant value(const QString &field) const = 0;

    // Per-period day counts; nullopt when the field is null.
    std::optional<int> intValue(const QString &field) const;
    // Date fields hold day counts (or a QDate); nullopt when null.
    std::optional<TDateTime> dateValue(const QString &field) const;
    QString text(const QString &field) const;
};

} // namespace kv
