/*
 * Turns programme values into fixed Dutch wording for the calendar and print-out, whatever the
 * system locale is.
 */
#include "domain/programme/ProgrammeWording.h"

#include "domain/programme/IsoWeek.h"
#include "domain/season/SeasonModel.h"

#include <QLocale>

namespace kv {

QString ProgrammeWording::method(int method)
{
    if (method == MethodWater)
        return QStringLiteral("Water");
    if (method == MethodIJstulpen)
        return QStringLiteral("IJstulpen");
    // Any other value, including an unknown one, reads as Grond.
    return QStringLiteral("Grond");
}

QString ProgrammeWording::count(qint64 value)
{
    // A fixed locale, so 5000 gives "5.000" on any system.
    return QLocale(QLocale::Dutch, QLocale::Netherlands).toString(value);
}

QString ProgrammeWording::date(const QDate &day)
{
    return day.isValid() ? day.toString(QStringLiteral("d-M-yyyy")) : QString();
}

QString ProgrammeWording::week(const QDate &day)
{
    return day.isValid() ? QStringLiteral("wk %1").arg(IsoWeek::of(day).week) : QString();
}

QString ProgrammeWording::season(int season)
{
    // Season 2026 gives "2026/2027".
    return QStringLiteral("%1/%2").arg(season).arg(season + 1);
}

} // namespace kv
