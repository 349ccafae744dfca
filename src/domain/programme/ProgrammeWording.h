#pragma once

#include <QDate>
#include <QString>

namespace kv {

// How the programme's outputs (calendar, print-out) say things to a Dutch grower,
// whatever the system's language: the methods as the schedule window names them, counts
// with a dot between thousands, dates as "1-9-2026" and weeks as "wk 36".
class ProgrammeWording {
public:
    // "Grond", "Water", "IJstulpen".
    static QString method(int method);
    // "5.000".
    static QString count(qint64 value);
    // "1-9-2026"; empty for no date.
    static QString date(const QDate &day);
    // "wk 36": the ISO week of the day.
    static QString week(const QDate &day);
    // "2026/2027".
    static QString season(int season);
};

} // namespace kv
