/*
 * Converts between dates and ISO 8601 weeks through QDate's week numbering, writes a week as text,
 * and reads a year-week text into the Friday of that week.
 */
#include "domain/programme/IsoWeek.h"

#include <QRegularExpression>

namespace kv {

IsoWeek IsoWeek::of(const QDate &day)
{
    IsoWeek result;
    result.week = day.weekNumber(&result.year);
    return result;
}

QDate IsoWeek::monday() const
{
    // 4 January always lies in week 1.
    const QDate fourth(year, 1, 4);
    // Week 1's Monday is 4 January minus its weekday less one, and each later week adds seven
    // days; if 4 January is a Thursday (4), week 1 starts three days earlier.
    return fourth.addDays(1 - fourth.dayOfWeek() + 7 * qint64(week - 1));
}

QString IsoWeek::text() const
{
    return QStringLiteral("%1-W%2").arg(year, 4, 10, QLatin1Char('0')).arg(week, 2, 10, QLatin1Char('0'));
}

int IsoWeek::weeksInYear(int year)
{
    // 28 December always lies in the last week of its year.
    return of(QDate(year, 12, 28)).week;
}

std::optional<QDate> IsoWeek::parseFriday(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{4})-[Ww]([0-9]{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const IsoWeek week{match.captured(1).toInt(), match.captured(2).toInt()};
    // Week 53 passes only in years whose 28 December lies in week 53.
    if (week.year < 1 || week.week < 1 || week.week > weeksInYear(week.year))
        return std::nullopt;
    return week.monday().addDays(4);
}

} // namespace kv
