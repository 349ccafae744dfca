/*
 * Drives a ScheduleCalculation from scripted steps and reports the outcome as JSON. parseFrom and
 * parseMethod turn text into a starting point and a forcing method. Show opens the window state
 * and chooses the season and method, and Change imitates the user setting one date. toJson
 * captures the calendars, harvest end, status, memo, highlights, marks and the beeps since a given
 * count. Show must come first, because the flows run only while the view is active and the period
 * dates panel is visible.
 */
#include "domain/schedule/ScheduleScenario.h"

#include <QJsonArray>

namespace kv {

std::optional<ScheduleScenario::From> ScheduleScenario::parseFrom(const QString &text)
{
    // An exact, case-sensitive match; an unknown name gives nullopt.
    static const QHash<QString, From> names{{QStringLiteral("g-stage"), From::GStage},
                                            {QStringLiteral("cooling-start"), From::CoolingStart},
                                            {QStringLiteral("housing"), From::Housing},
                                            {QStringLiteral("harvest-end"), From::HarvestEnd},
                                            {QStringLiteral("record"), From::Record}};
    const auto found = names.constFind(text);
    return found == names.constEnd() ? std::nullopt : std::optional<From>(*found);
}

std::optional<int> ScheduleScenario::parseMethod(const QString &text)
{
    // Case-insensitive, so "Water" gives MethodWater.
    const QString name = text.toLower();
    if (name == QLatin1String("grond"))
        return MethodGrond;
    if (name == QLatin1String("water"))
        return MethodWater;
    if (name == QLatin1String("ijstulpen"))
        return MethodIJstulpen;
    return std::nullopt;
}

void ScheduleScenario::Show(ScheduleCalculation &schedule, int season, int method)
{
    ScheduleView &view = schedule.view();
    // Set before SetSeason, so that the G-stage flow and RecalcForRecord run instead of returning
    // early.
    view.windowVisible = true;
    view.windowActive = true;
    view.periodDatesPanelVisible = true;
    // Passed on unchecked; method() treats anything but 1 and 2 as soil.
    schedule.setMethodIndex(method);
    schedule.SetSeason(season, 1, 24);
    schedule.ApplyMethod();
}

void ScheduleScenario::Change(ScheduleCalculation &schedule, From from, TDateTime date)
{
    const auto userSets = [&](BarCalendarModel &calendar) {
        // The focus comes before the date, because each calendar's date-change handler acts only
        // for the focused calendar.
        schedule.FocusCalendar(calendar);
        calendar.ApplyDate(date);
    };
    switch (from) {
    case From::GStage:
        userSets(schedule.Gcal());
        break;
    case From::CoolingStart:
        userSets(schedule.Kcal());
        break;
    case From::Housing:
        userSets(schedule.Ical());
        break;
    case From::HarvestEnd:
        // The harvest end is not a calendar, so the focus is cleared and its flow is called
        // directly.
        schedule.ClearCalendarFocus();
        schedule.SetHarvestEnd(date);
        schedule.ScheduleFromHarvestEnd();
        break;
    case From::Record:
        schedule.ClearCalendarFocus();
        // Without the focus, Ical's handler ignores this date; RecalcForRecord then moves it to a
        // period with cooling data and derives from it.
        schedule.Ical().SetDate(date);
        schedule.RecalcForRecord();
        break;
    }
}

QJsonObject ScheduleScenario::toJson(const ScheduleCalculation &schedule, int beepsBefore)
{
    const auto iso = [](TDateTime date) { return toQDate(date).toString(Qt::ISODate); };
    const ScheduleView &view = schedule.view();
    QJsonObject marks;
    marks.insert(QStringLiteral("Gcal"), schedule.Gcal().MarkFlags());
    marks.insert(QStringLiteral("Kcal"), schedule.Kcal().MarkFlags());
    marks.insert(QStringLiteral("Ical"), schedule.Ical().MarkFlags());
    marks.insert(QStringLiteral("EDatePanel"), view.harvestEndMarked);
    QJsonObject out;
    out.insert(QStringLiteral("g_stage"), iso(schedule.Gcal().CurrentDate()));
    out.insert(QStringLiteral("g_days"), schedule.Gcal().Period());
    out.insert(QStringLiteral("cooling_start"), iso(schedule.Kcal().CurrentDate()));
    out.insert(QStringLiteral("cooling_days"), schedule.Kcal().Period());
    out.insert(QStringLiteral("housing"), iso(schedule.Ical().CurrentDate()));
    out.insert(QStringLiteral("greenhouse_days"), schedule.Ical().Period());
    out.insert(QStringLiteral("harvest_end"),
               schedule.hasHarvestEnd() ? QJsonValue(iso(schedule.harvestEnd())) : QJsonValue());
    out.insert(QStringLiteral("status"), schedule.status());
    out.insert(QStringLiteral("messages"),
               view.memoVisible ? QJsonArray::fromStringList(view.memoLines) : QJsonArray());
    out.insert(QStringLiteral("highlighted"), QJsonArray::fromStringList(view.highlighted()));
    out.insert(QStringLiteral("marks"), marks);
    // Subtracting the earlier count gives only the beeps of this step.
    out.insert(QStringLiteral("beeps"), schedule.beepCount() - beepsBefore);
    return out;
}

} // namespace kv
