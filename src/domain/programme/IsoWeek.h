#pragma once

#include <QDate>
#include <QString>
#include <compare>
#include <optional>

namespace kv {

// A week as Dutch growers count it: Monday to Sunday, numbered by ISO 8601, so that the
// last days of December may belong to week 1 of the next year and a year may have 53 weeks.
struct IsoWeek {
    int year = 0;
    int week = 0;

    static IsoWeek of(const QDate &day);
    QDate monday() const;
    // "2026-W53".
    QString text() const;
    auto operator<=>(const IsoWeek &) const = default;

    static int weeksInYear(int year);
    // "2027-W07" (or "2027-w07") to the Friday of that week, the day a market week is delivered; nullopt
    // for anything else or a week the year does not have.
    static std::optional<QDate> parseFriday(const QString &text);
};

} // namespace kv
