/*
 * Converts the raw field values of a size record into day counts, dates and texts. Each converter
 * reads value and gives nullopt, or an empty text, for a null field.
 */
#include "domain/schedule/SizeRecordSource.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace kv {

std::optional<int> SizeRecordSource::intValue(const QString &field) const
{
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = v.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    // Rounds to the nearest whole day, with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    // A text that is not a number gives nullopt.
    return static_cast<int>(std::lround(number));
}

std::optional<TDateTime> SizeRecordSource::dateValue(const QString &field) const
{
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().isValid() ? std::optional<TDateTime>(toDateTime(v.toDate())) : std::nullopt;
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().isValid() ? std::optional<TDateTime>(toDateTime(v.toDateTime().date()))
                                        : std::nullopt;
    if (v.typeId() == QMetaType::QString) {
        // A text is tried as an ISO date on its first ten characters. When that fails, it falls
        // through to the number parse below.
        const QDate iso = QDate::fromString(v.toString().left(10), Qt::ISODate);
        if (iso.isValid())
            return toDateTime(iso);
    }
    bool ok = false;
    const double number = v.toDouble(&ok);
    if (!ok || !std::isfinite(number) || std::abs(number) > 3.0e6)
        return std::nullopt;
    // Any other number is taken as the TDateTime day value itself.
    return number;
}

QString SizeRecordSource::text(const QString &field) const
{
    return value(field).toString();
}

} // namespace kv
