#pragma once

#include "platform/core/DateTime.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

namespace kv {

// The earliest G-stage of a size is stored as a full date, but only its day and month
// mean anything: it is shown and typed as day/month.

// The separator the locale puts between day and month in its short date format
// ("/" when the format has none).
QChar LocaleDateSeparator(const QLocale &locale = QLocale());

// "dd<sep>mm" of a stored date; empty for null.
QString GstageminDisplayText(std::optional<TDateTime> stored, const QLocale &locale = QLocale());

// The date typed as "day/month" (always a "/", whatever the locale), in the year of
// today. A day beyond the month's end becomes its last day (31/4 is 30 April). Text
// that cannot be read gives null: the grower gets no message, the field is cleared.
std::optional<TDateTime> GstageminFromText(const QString &text, const QDate &today);

} // namespace kv
