#pragma once

#include <QDate>
#include <cmath>

namespace kv {

// Dates are day counts held as doubles, day 0 being 30 December 1899.
using TDateTime = double;

inline QDate dateEpoch()
{
    return QDate(1899, 12, 30);
}

inline TDateTime toDateTime(const QDate &date)
{
    return static_cast<double>(dateEpoch().daysTo(date));
}

// The whole day of a date value; the fraction (time of day) is dropped.
inline QDate toQDate(TDateTime value)
{
    return dateEpoch().addDays(static_cast<qint64>(value < 0 ? -std::floor(-value) : std::floor(value)));
}

} // namespace kv
