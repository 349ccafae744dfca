/*
 * Tests the schedule calculation that turns a size record, a season and a method into G-stage,
 * cooling, housing and harvest-end dates with their day counts. ScheduleFixture fixes the clock
 * and locale, binds a record parsed from "field=value" text, and shows the schedule; every test
 * calls show (or FormShow) before changing any date. A table-driven test replays each known
 * schedule through ScheduleScenario::Change and checks dates, periods, status, memo, highlights,
 * marks and beeps. Other tests cover the period search, averaged lookup, panel layout per method,
 * season changes, calendar focus, harvest-end stepping, failure reporting, recalculation on
 * activation and record parsing.
 */
#include "domain/schedule/ScheduleCalculation.h"

#include "ScheduleExamples.h"
#include "domain/schedule/ScheduleScenario.h"
#include "domain/schedule/SizeRecordValues.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace kv;
using kv::examples::ScheduleExample;

namespace {

// Reads a date in ISO form such as "2001-01-18" into the calendar's date type, at the start of
// that day.
TDateTime isoDay(const char *text)
{
    return toDateTime(QDate::fromString(QString::fromUtf8(text), Qt::ISODate));
}
// Keeps only the day, so expectations compare as readable ISO text rather than as floating day
// numbers.
std::string iso(TDateTime date)
{
    return toQDate(date).toString(Qt::ISODate).toStdString();
}

// The clock is fixed so that tests deriving from "now" get the same results on every run; the
// Dutch locale fixes the weekday and month names in harvestEndText.
struct ScheduleFixture {
    ScheduleFixture()
    {
        env.setNow(QDateTime(QDate(2000, 6, 1), QTime(9, 0)));
        schedule = std::make_unique<ScheduleCalculation>();
        schedule->setLocale(QLocale(QStringLiteral("nl_NL")));
        // The schedule keeps the address of record, so a later assignment to record in show, or
        // record.set in a test, is read by the schedule without calling setRecord again.
        schedule->setRecord(&record);
    }
    // Replaces the record's values before Show, so Show already derives from the new record.
    void show(const char *values, int method, int season = 2000)
    {
        record = SizeRecordValues::parse(QString::fromUtf8(values));
        ScheduleScenario::Show(*schedule, season, method);
    }
    kv::test::TestEnvironment env;
    ScriptedUi &ui = env.ui;
    SizeRecordValues record;
    std::unique_ptr<ScheduleCalculation> schedule;
};

} // namespace

class ScheduleExampleTest : public ::testing::TestWithParam<ScheduleExample> {};

TEST_P(ScheduleExampleTest, DerivesTheScheduleToTheDay)
{
    const ScheduleExample &e = GetParam();
    ScheduleFixture f;
    f.show(e.values, *ScheduleScenario::parseMethod(QString::fromUtf8(e.method)), e.season);
    // Show may beep; only the beeps caused by the change itself are compared below.
    const int beepsBefore = f.ui.beeps.size();
    ScheduleScenario::Change(*f.schedule, *ScheduleScenario::parseFrom(QString::fromUtf8(e.from)),
                             isoDay(e.date));
    const ScheduleCalculation &s = *f.schedule;

    // A null date or a negative day count in a row means the flow stopped before it, so that value
    // is not checked.
    if (e.gStage) {
        EXPECT_EQ(iso(s.Gcal().CurrentDate()), e.gStage);
    }
    if (e.cooling) {
        EXPECT_EQ(iso(s.Kcal().CurrentDate()), e.cooling);
    }
    if (e.housing) {
        EXPECT_EQ(iso(s.Ical().CurrentDate()), e.housing);
    }
    if (e.harvestEnd) {
        EXPECT_EQ(iso(s.harvestEnd()), e.harvestEnd);
    }
    if (e.gDays >= 0) {
        EXPECT_EQ(s.Gcal().Period(), e.gDays);
    }
    if (e.coolingDays >= 0) {
        EXPECT_EQ(s.Kcal().Period(), e.coolingDays);
    }
    if (e.greenhouseDays >= 0) {
        EXPECT_EQ(s.Ical().Period(), e.greenhouseDays);
    }
    EXPECT_EQ(s.status(), e.status);
    // The OK button is enabled only for status 0 and 1; status 2 disables it.
    EXPECT_EQ(s.view().okEnabled, e.status < 2);
    // When the memo is hidden the row must expect an empty string, whatever the memo lines hold.
    EXPECT_EQ(s.view().memoVisible ? s.view().memoLines.join(u'\n').toStdString() : std::string(),
              e.messages);
    EXPECT_EQ(s.view().highlighted().join(u',').toStdString(), e.highlighted);
    EXPECT_EQ(s.Gcal().MarkFlags(), e.gMarks);
    EXPECT_EQ(s.Kcal().MarkFlags(), e.kMarks);
    EXPECT_EQ(s.Ical().MarkFlags(), e.iMarks);
    EXPECT_EQ(s.view().harvestEndMarked, e.harvestEndMarked);
    // The missing-value text and the harvest-end mark go together: each is present exactly when
    // the other is.
    EXPECT_EQ(s.view().harvestEndText == ScheduleCalculation::MissingText, e.harvestEndMarked);
    // The row gives only a count; every expected beep is the pair (1800, 100).
    const QList<QPair<int, int>> expectedBeeps(e.beeps, qMakePair(1800, 100));
    EXPECT_EQ(f.ui.beeps.mid(beepsBefore), expectedBeeps);
}

// Each row's name becomes the test's suffix, so row names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Season2000, ScheduleExampleTest, ::testing::ValuesIn(kv::examples::scheduleExamples),
                         [](const auto &info) { return std::string(info.param.name); });

// The period search on its own: candidates counted back from the harvest end.
TEST(FindHousingPeriod, HarvestEndCandidatesDecideForPeriod2)
{
    // The date passed is the day after a harvest end of 10 February, and the factor -1 counts
    // back: 11 February minus 24 days is 18 January, which lies in period 2 (17 December to 24
    // January), and period 2's own 24 days agree, so nothing is averaged.
    ScheduleFixture f;
    f.show(KV_SOIL, MethodGrond);
    ScheduleCalculation::HousingPeriod found;
    ASSERT_TRUE(f.schedule->FindHousingPeriod(QStringLiteral("Kd_p"), -1, MethodGrond, isoDay("2001-02-11"),
                                              0, found));
    EXPECT_EQ(found.period, 2);
    EXPECT_FALSE(found.averaged);
    // Counting back gives the duration the sign of the factor.
    EXPECT_EQ(found.duration, -24);
    EXPECT_EQ(iso(found.endDate), "2001-01-18");
}

struct AverageCase {
    const char *values;
    int factor;
    int expectedDuration;
};

class AveragedLookupTest : public ::testing::TestWithParam<AverageCase> {};

TEST_P(AveragedLookupTest, TruncatesTheMeanTowardZeroInBothDirections)
{
    // Period 2 is asked for with averaging on; with these records the mean of periods 1 and 2
    // comes back.
    ScheduleFixture f;
    f.show(GetParam().values, MethodGrond);
    int period = 2;
    int duration = 0;
    ASSERT_TRUE(f.schedule->LookupPeriodValue(QStringLiteral("Kd_p"), period, 0, true, GetParam().factor,
                                              MethodGrond, duration));
    EXPECT_EQ(duration, GetParam().expectedDuration);
}

// (28 + 25) / 2 = 26.5 gives 26, and with factor -1 it gives -26 rather than -27, so the
// truncation is toward zero and not a floor; 84 and 70 average exactly to 77.
INSTANTIATE_TEST_SUITE_P(Means, AveragedLookupTest,
                         ::testing::Values(AverageCase{"Kd_p1=28,Kd_p2=25", 1, 26},
                                           AverageCase{"Kd_p1=28,Kd_p2=25", -1, -26},
                                           AverageCase{"Kd_p1=84,Kd_p2=70", 1, 77}));

TEST(FindHousingPeriod, TwoConsistentPeriodsApartAreInconsistent)
{
    ScheduleFixture f;
    // From 1 October: 70 days lie in period 1 and 140 days in period 3; period 2 (120 days) lies after it.
    f.show("DnaG20=21,Dk_p1=70,Dk_p2=120,Dk_p3=140,Dk_p4=200," KV_SOIL_KD, MethodGrond);
    ScheduleScenario::Change(*f.schedule, ScheduleScenario::From::CoolingStart, isoDay("2000-10-01"));
    // The two periods that agree are not neighbours, so no mean is taken; status 2 is an error,
    // with the cooling calendar marked and no period value highlighted.
    EXPECT_EQ(f.schedule->status(), 2);
    EXPECT_EQ(f.schedule->view().memoLines.join(u'\n').toStdString(),
              "Inconsistente periodegegevens bij bepalen inhaaldatum. Controleer periodegegevens of neem "
              "contact op "
              "met Hollmer Services.");
    EXPECT_EQ(f.schedule->Kcal().MarkFlags(), 2);
    EXPECT_TRUE(f.schedule->view().highlighted().isEmpty());
}

struct PanelCase {
    int method;
    bool captionsVisible;
    const char *lastCaption;
    PanelColor color;
    const char *wk1Field;
    const char *wk4Field;
};

class PeriodPanelTest : public ::testing::TestWithParam<PanelCase> {};

TEST_P(PeriodPanelTest, CaptionsColoursAndFieldsFollowTheMethod)
{
    const PanelCase &c = GetParam();
    ScheduleFixture f;
    // Each method has its own intermediate period field (21, 14 and 7 days), so the G calendar's
    // period shows which field the method reads.
    f.show("DnaG20=21,DnaG20_w=14,DnaG20_ice=7", c.method);
    const ScheduleView &v = f.schedule->view();
    EXPECT_EQ(v.periodCaptionVisible, c.captionsVisible);
    EXPECT_EQ(v.columnCaptionsVisible, c.captionsVisible);
    EXPECT_EQ(v.lastColumnCaption.toStdString(), c.lastCaption);
    EXPECT_EQ(v.valueColor, c.color);
    EXPECT_EQ(v.wkFields[0].toStdString(), c.wk1Field);
    EXPECT_EQ(v.wkFields[3].toStdString(), c.wk4Field);
    // Method 0 reads DnaG20, method 1 DnaG20_w, method 2 DnaG20_ice.
    EXPECT_EQ(f.schedule->Gcal().Period(), c.method == 0 ? 21 : (c.method == 1 ? 14 : 7));
}

INSTANTIATE_TEST_SUITE_P(
    Methods, PeriodPanelTest,
    ::testing::Values(PanelCase{0, true, "25/2-24/3", PanelColor::Window, "Dk_p1", "Dk_p4"},
                      PanelCase{1, true, "25/2-24/3", PanelColor::Aqua, "Dk_p1_w", "Dk_p4_w"},
                      PanelCase{2, false, "IJstulpen", PanelColor::Silver, "", "Dk_p_ice"}));

TEST(ScheduleCalculation, SetSeasonMovesTheCalendarsAndDerivesFromSeptember15)
{
    ScheduleFixture f;
    f.show(KV_SOIL, MethodGrond);
    // The calendars span the new season's year and the next one, and the G-stage restarts from 15
    // September of that season.
    f.schedule->SetSeason(2001, 1, 24);
    const ScheduleCalculation &s = *f.schedule;
    EXPECT_EQ(s.view().seasonCaption.toStdString(), "2001/2002");
    for (const BarCalendarModel *c : {&s.Gcal(), &s.Kcal(), &s.Ical()}) {
        EXPECT_EQ(iso(c->RangeStart()), "2001-01-01");
        EXPECT_EQ(iso(c->RangeEnd()), "2002-12-31");
    }
    EXPECT_EQ(iso(s.Gcal().CurrentDate()), "2001-09-15");
    // 15 September plus DnaG20's 21 days.
    EXPECT_EQ(iso(s.Kcal().CurrentDate()), "2001-10-06"); // + 21 days
    // 70 and 84 days both agree with their periods: the mean 77 gives 22 December.
    EXPECT_EQ(iso(s.Ical().CurrentDate()), "2001-12-22");
    // The harvest end is the last greenhouse day: 22 December plus the mean 26 greenhouse days is
    // 17 January, so the last day is 16 January.
    EXPECT_EQ(iso(s.harvestEnd()), "2002-01-16");
    EXPECT_EQ(s.season().year(), 2001);
}

TEST(ScheduleCalculation, DatesWrittenByAFlowDoNotStartOtherFlows)
{
    ScheduleFixture f;
    f.show(KV_SOIL, MethodGrond);
    ScheduleScenario::Change(*f.schedule, ScheduleScenario::From::CoolingStart, isoDay("2000-09-01"));
    ScheduleCalculation &s = *f.schedule;
    // With no calendar focused, a date written into a calendar is not treated as the user's choice
    // and derives nothing.
    s.ClearCalendarFocus();
    s.Kcal().SetDate(isoDay("2000-10-01")); // not focused: nothing follows
    EXPECT_EQ(iso(s.Ical().CurrentDate()), "2000-11-10");
    s.FocusCalendar(s.Kcal());
    // The fraction keeps the same calendar day, so the date counts as unchanged even with focus.
    s.Kcal().SetDate(isoDay("2000-10-01") + 0.00001); // the same day: no event
    EXPECT_EQ(iso(s.Ical().CurrentDate()), "2000-11-10");
    // Applying the date starts the cooling flow: 1 October plus the averaged 77 days gives 17
    // December.
    s.Kcal().ApplyDate(isoDay("2000-10-01"));
    EXPECT_EQ(iso(s.Ical().CurrentDate()), "2000-12-17");
    // Focus stays on the calendar the user changed; the flow does not move it to the calendar it
    // writes.
    EXPECT_TRUE(s.Kcal().HasFocus());
    EXPECT_FALSE(s.Ical().HasFocus());
}

TEST(ScheduleCalculation, HarvestEndMonthButtonClipsTheDayAndDerivesBackwards)
{
    ScheduleFixture f;
    f.show(KV_SOIL, MethodGrond);
    f.schedule->SetHarvestEnd(isoDay("2001-01-31"));
    // A month step from 31 January would give 31 February, which 2001 lacks, so the day is clipped
    // to the month's last day.
    f.schedule->StepHarvestEnd(1, 0);
    EXPECT_EQ(iso(f.schedule->harvestEnd()), "2001-02-28");
    // From 1 March back: 24 days gives 5 February, in period 3 whose 21 days give 8 February.
    EXPECT_EQ(iso(f.schedule->Ical().CurrentDate()), "2001-02-08");
    // The text ends in two spaces, which the comparison requires.
    EXPECT_EQ(f.schedule->view().harvestEndText.toStdString(), "woensdag 28 februari 2001  ");
}

// A size record whose reading fails, as a damaged table would.
class FailingRecord : public SizeRecordSource {
public:
    // Every other field reads as an empty QVariant, as if the record lacked it.
    QVariant value(const QString &field) const override
    {
        if (field == QLatin1String("Cultivar"))
            return QStringLiteral("Apeldoorn");
        // Any Dk_p field throws, including the water and ice variants, so no method can read its
        // cooling days.
        if (field.startsWith(QLatin1String("Dk_p")))
            throw EDatabaseError(QStringLiteral("read error"));
        return {};
    }
};

TEST(ScheduleCalculation, RecalcForRecordReportsAFailureInAWarningBox)
{
    ScheduleFixture f;
    f.show(KV_SOIL, MethodGrond);
    FailingRecord failing;
    f.schedule->setRecord(&failing);
    // The read error must not leave RecalcForRecord; it is shown as exactly one warning with only
    // an OK button.
    f.schedule->RecalcForRecord();
    ASSERT_EQ(f.ui.messages.size(), 1);
    EXPECT_EQ(f.ui.messages.first().text.toStdString(),
              "Error KDP 1\r\nFout bij veranderen Cultivar Apeldoorn, geen "
              "G stadium gegevens\rMeld deze foutmelding "
              "bij Hollmer Services SVP");
    EXPECT_EQ(f.ui.messages.first().type, MsgDlgType::Warning);
    EXPECT_EQ(f.ui.messages.first().buttons, MsgDlgButtons(MsgDlgBtn::OK));
}

TEST(ScheduleCalculation, RecalcWaitsForTheActiveWindow)
{
    ScheduleFixture f;
    f.show(KV_SOIL, MethodGrond);
    const TDateTime cooling = f.schedule->Kcal().CurrentDate();
    // While the window is inactive RecalcForRecord changes nothing; the same call with the window
    // active derives from the housing date.
    f.schedule->view().windowActive = false;
    f.schedule->ClearCalendarFocus();
    f.schedule->Ical().SetDate(isoDay("2001-01-10"));
    f.schedule->RecalcForRecord();
    EXPECT_EQ(f.schedule->Kcal().CurrentDate(), cooling);
    f.schedule->view().windowActive = true;
    f.schedule->RecalcForRecord();
    // 10 January lies in period 2, whose 84 cooling days count back to 18 October.
    EXPECT_EQ(iso(f.schedule->Kcal().CurrentDate()), "2000-10-18"); // 84 days before 10 January
}

// A cultivar with four weeks at 20 °C after the G-stage and an earliest G-stage date.
#define KV_GSTAGEMIN "DnaG20=28,Gstagemin=01/09," KV_SOIL_DK "," KV_SOIL_KD

struct PathCase {
    const char *name;
    // A captureless lambda converts to this function pointer, which is how the suite's paths are
    // given.
    void (*path)(ScheduleCalculation &);
};

class GStageFlowPathTest : public ::testing::TestWithParam<PathCase> {};

// The schedule from a G-stage date depends on the record and the date, never on the
// way there: a period stretched back to the earliest G-stage date is not carried over.
TEST_P(GStageFlowPathTest, StartsFromTheMethodsIntermediatePeriod)
{
    ScheduleFixture f;
    f.show(KV_GSTAGEMIN, MethodGrond);
    ScheduleCalculation &s = *f.schedule;
    // The start's housing flow stretched the period back to 1 September.
    ASSERT_EQ(iso(s.Gcal().CurrentDate()), "2000-09-01");
    // The period is longer than DnaG20's 28 days because the G-stage was held back to 1 September.
    ASSERT_GT(s.Gcal().Period(), 28);
    GetParam().path(s);
    EXPECT_EQ(s.Gcal().Period(), 28);
    // The cooling start follows the G-stage date by exactly the 28 days, with nothing left of the
    // stretch.
    EXPECT_EQ(s.Kcal().CurrentDate(), s.Gcal().CurrentDate() + 28);

    // A second schedule that takes only the path must end on the same dates, which shows the
    // result does not depend on what happened before.
    ScheduleFixture fresh;
    fresh.show(KV_GSTAGEMIN, MethodGrond);
    GetParam().path(*fresh.schedule);
    EXPECT_EQ(iso(s.Kcal().CurrentDate()), iso(fresh.schedule->Kcal().CurrentDate()));
    EXPECT_EQ(iso(s.harvestEnd()), iso(fresh.schedule->harvestEnd()));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, GStageFlowPathTest,
    ::testing::Values(PathCase{"SeasonUpAndBack",
                               [](ScheduleCalculation &s) {
                                   s.SetSeason(2001);
                                   s.SetSeason(2000);
                                   // Back in season 2000 the G-stage restarts on 15 September, and
                                   // 15 September plus 28 days is 13 October.
                                   EXPECT_EQ(iso(s.Kcal().CurrentDate()), "2000-10-13"); // 15 September + 28
                               }},
                      PathCase{"GStageDateClicked",
                               [](ScheduleCalculation &s) {
                                   // 20 September plus 28 days is 18 October.
                                   ScheduleScenario::Change(s, ScheduleScenario::From::GStage,
                                                            isoDay("2000-09-20"));
                                   EXPECT_EQ(iso(s.Kcal().CurrentDate()), "2000-10-18");
                               }}),
    [](const ::testing::TestParamInfo<PathCase> &info) { return std::string(info.param.name); });

TEST(ScheduleCalculation, StretchNeverSpansMoreThanASeason)
{
    ScheduleFixture f;
    f.show(KV_GSTAGEMIN, MethodGrond);
    // A cooling start three years on is not held back by this season's earliest date.
    ScheduleScenario::Change(*f.schedule, ScheduleScenario::From::CoolingStart, isoDay("2003-10-01"));
    EXPECT_EQ(f.schedule->Gcal().Period(), 28);
    // 1 October 2003 minus 28 days is 3 September; reaching back to 1 September 2000 would span
    // more than a season, so the period stays at 28.
    EXPECT_EQ(iso(f.schedule->Gcal().CurrentDate()), "2003-09-03");
}

TEST(ScheduleCalculation, FirstActivationDerivesInTheShownSeason)
{
    ScheduleFixture f;
    // The clock lies in another year, so the derived dates come from the shown season 2003 and not
    // from today.
    f.env.setNow(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    f.record = SizeRecordValues::parse(QStringLiteral(KV_GSTAGEMIN));
    ScheduleView &view = f.schedule->view();
    view.windowActive = false; // at show the window is not active yet
    f.schedule->FormShow(2003, MethodGrond);
    view.windowActive = true;
    f.schedule->FormActivate();
    const ScheduleCalculation &s = *f.schedule;
    // 15 September 2003 + 28 days: cooling from 13 October, housing 5 January 2004; the
    // housing flow from there gives the same dates (period 2 alone agrees).
    EXPECT_EQ(iso(s.Kcal().CurrentDate()), "2003-10-13");
    EXPECT_EQ(iso(s.Ical().CurrentDate()), "2004-01-05");
    EXPECT_EQ(iso(s.harvestEnd()), "2004-01-28");
    EXPECT_EQ(s.status(), ScheduleCalculation::Computed);
    EXPECT_FALSE(view.memoVisible);
    EXPECT_EQ(iso(s.Gcal().CurrentDate()), "2003-09-01");
    // From the earliest G-stage date of 1 September to the cooling start of 13 October is 42 days.
    EXPECT_EQ(s.Gcal().Period(), 42);
}

TEST(ScheduleCalculation, ActivationKeepsAnUnchangedSchedule)
{
    ScheduleFixture f;
    // The water fields hold the soil values: a change of method alone moves nothing but
    // the fact that the schedule is derived again.
    f.show(KV_SOIL
           ",Dk_p1_w=70,Dk_p2_w=84,Dk_p3_w=98,Dk_p4_w=105,Kd_p1_w=28,Kd_p2_w=24,Kd_p3_w=21,Kd_p4_w=18",
           MethodGrond);
    ScheduleCalculation &s = *f.schedule;
    // Counted back from a harvest end on 9 January two periods agree and are averaged;
    // the housing flow from the housing date this gives would not come back to it.
    ScheduleScenario::Change(s, ScheduleScenario::From::HarvestEnd, isoDay("2001-01-09"));
    const auto dates = [&s] {
        return std::vector<std::string>{iso(s.Gcal().CurrentDate()), iso(s.Kcal().CurrentDate()),
                                        iso(s.Ical().CurrentDate()), iso(s.harvestEnd())};
    };
    // The chosen dates are kept so that each later step can be compared with them.
    const auto chosen = dates();
    s.view().windowActive = false; // a dialog was opened and closed
    s.view().windowActive = true;
    s.FormActivate();
    EXPECT_EQ(dates(), chosen);
    // With no input changed since the last derivation, this call leaves the dates as they are.
    s.RecalcIfInputsChanged();
    EXPECT_EQ(dates(), chosen);
    // Derived again from its housing date, the same schedule would move.
    s.RecalcForRecord();
    EXPECT_NE(dates(), chosen);

    // A change made elsewhere is picked up: a field of the record, the method, the units.
    for (const std::function<void()> &change : std::vector<std::function<void()>>{
             [&] { f.record.set(QStringLiteral("Kd_p4"), 17); }, [&] { s.setMethodIndex(MethodWater); },
             [&] { s.PeriodUnitsChanged(); }}) {
        // Each change starts from the same chosen schedule; the record edit and the method change
        // stay in force for the steps after them.
        ScheduleScenario::Change(s, ScheduleScenario::From::HarvestEnd, isoDay("2001-01-09"));
        const auto before = dates();
        change();
        // Activation notices the change and derives the schedule again, so the dates move.
        s.FormActivate();
        EXPECT_NE(dates(), before);
    }
}

TEST(SizeRecordValues, RejectsUnknownFieldsAndBadNumbers)
{
    // Only four periods exist, so Dk_p5 is an unknown field; a word for a number and a date that
    // does not exist are refused too.
    EXPECT_THROW(SizeRecordValues::parse(QStringLiteral("Dk_p5=3")), Exception);
    EXPECT_THROW(SizeRecordValues::parse(QStringLiteral("Dk_p1=zeven")), Exception);
    EXPECT_THROW(SizeRecordValues::parse(QStringLiteral("Gstagemin=31/02")), Exception);
    const SizeRecordValues r = SizeRecordValues::parse(QStringLiteral("Dk_p_ice=70,Gstagemin=29/02"));
    EXPECT_EQ(r.intValue(QStringLiteral("Dk_p_ice")), 70);
    // A day and month without a year take the year 2000, which is why 29 February is accepted.
    EXPECT_EQ(toQDate(*r.dateValue(QStringLiteral("Gstagemin"))), QDate(2000, 2, 29));
    // A field the text does not name has no value at all rather than zero.
    EXPECT_FALSE(r.intValue(QStringLiteral("Dk_p1")).has_value());
}
