/*
 * Derives a forcing schedule from the per-period day counts of the current size record, spread
 * over three linked calendar models (G-stage, cooling start, housing) and a harvest end date. A
 * date change on the focused calendar starts one of four flows. Each flow resets marks and status,
 * finds the period whose data agree with the dates (FindHousingPeriod, LookupPeriodValue), writes
 * the dependent calendars and the harvest end, and scrolls them into view. Missing or inconsistent
 * data go through ReportMessage, which marks the affected dates and fills the memo, while the
 * callers set status_, which in turn enables or disables OK. Window operations re-run the housing
 * flow only when a snapshot of the inputs differs from lastDerived_.
 */
#include "domain/schedule/ScheduleCalculation.h"

#include "domain/cultivardb/CultivarFields.h"
#include "domain/schedule/SizeRecordSource.h"
#include "platform/core/Clock.h"
#include "platform/messages/ResourceStrings.h"
#include "platform/ui/Ui.h"

#include <array>
#include <cmath>
#include <exception>

namespace kv {

namespace {
// The search tests its codes against -1, 0 and 1, so this value must differ from all three.
constexpr int NotFound = -100; // candidate code of a period without data
constexpr int BeepHz = 1800;
constexpr int BeepMs = 100;
} // namespace

ScheduleCalculation::ScheduleCalculation()
{
    // Wired before anything sets a date, so every later SetDate or ApplyDate of these calendars
    // reaches the focus checks in the handlers.
    gcal_.OnDateChange([this] { GcalDateChange(); });
    kcal_.OnDateChange([this] { KcalDateChange(); });
    ical_.OnDateChange([this] { IcalDateChange(); });
    // Each calendar passes its scrolling on to the other two.
    linkScrolling(gcal_, kcal_, ical_);
    linkScrolling(kcal_, gcal_, ical_);
    linkScrolling(ical_, gcal_, kcal_);
    // At construction methodIndex_ is 0, so the panel starts in the soil layout.
    ResetPeriodPanel();
}

void ScheduleCalculation::linkScrolling(BarCalendarModel &source, BarCalendarModel &a, BarCalendarModel &b)
{
    // The months of all three calendars are the same, so one left column fits all. The
    // chain ends because a calendar reports only a real change of its left month.
    source.OnLeftMonthChanged([this, &source, &a, &b] {
        a.SetLeftMonth(source.LeftMonthColumn());
        b.SetLeftMonth(source.LeftMonthColumn());
        // Taken from gcal_ whichever calendar scrolled; after the two calls above all three share
        // the left month.
        view_.seasonScrollPosition = gcal_.ScrollPercent();
    });
}

// ---------------------------------------------------------------- record access

std::optional<int> ScheduleCalculation::field(const QString &name) const
{
    // Without a record every field reads as null, so the lookups report missing data instead of
    // failing.
    return record_ ? record_->intValue(name) : std::nullopt;
}

std::optional<int> ScheduleCalculation::periodValue(const QString &base, int n, int method) const
{
    return field(SeasonModel::PeriodFieldName(base, n, method));
}

int ScheduleCalculation::intermediateDays() const
{
    static const std::array<QString, 3> names{CultivarField::DnaG20, QStringLiteral("DnaG20_w"),
                                              QStringLiteral("DnaG20_ice")};
    // method() indexes this three-name table, so it must stay within 0..2; a null field gives an
    // intermediate period of 0 days.
    return field(names[method()]).value_or(0);
}

QString ScheduleCalculation::shortDate(TDateTime date) const
{
    // Short format for the message texts; the harvest end panel uses the long format.
    return locale_.toString(toQDate(date), QLocale::ShortFormat);
}

// ---------------------------------------------------------------- window operations

void ScheduleCalculation::FormShow(int storedSeason, int storedMethod)
{
    // A stored method outside 0..2 falls back to 0; for example 5 becomes 0.
    setMethodIndex(storedMethod >= 0 && storedMethod <= 2 ? storedMethod : 0);
    SetSeason(SeasonModel::DefaultSeason(storedSeason, Clock::today()), 1, 24);
    // Runs after SetSeason, so the panel fields and the recalculation see both the chosen method
    // and the season.
    ApplyMethod();
}

void ScheduleCalculation::FormActivate()
{
    setOkFromStatus();
    if (!lastDerived_ && view_.windowActive) {
        // Nothing was derived yet: the season's own schedule first, as choosing the
        // season gives it, then the record's from the housing date that gave.
        deriveSeasonFromGStage();
        RecalcForRecord();
        return;
    }
    // Later activations recalculate only when the snapshot of the inputs differs.
    RecalcIfInputsChanged();
}

void ScheduleCalculation::RecalcIfInputsChanged()
{
    // Re-deriving an unchanged schedule is not neutral: the housing flow is not the exact
    // inverse of the others when periods are averaged, so it would move the grower's dates.
    if (!lastDerived_ || *lastDerived_ != currentInputs())
        RecalcForRecord();
}

ScheduleCalculation::DerivationInputs ScheduleCalculation::currentInputs() const
{
    // Built once: nine key and forcing fields plus 16 period fields, four periods times two bases
    // for the soil and water methods.
    static const QStringList names = [] {
        QStringList list{CultivarField::Cultivar,      CultivarField::Source,   CultivarField::Size,
                         CultivarField::Gstagemin,     CultivarField::DnaG20,   QStringLiteral("DnaG20_w"),
                         QStringLiteral("DnaG20_ice"), CultivarField::Dk_p_ice, CultivarField::Kd_p_ice};
        for (int n = 1; n <= 4; ++n)
            for (const QString &base : {CoolingBase, GreenhouseBase})
                list << SeasonModel::PeriodFieldName(base, n, MethodGrond)
                     << SeasonModel::PeriodFieldName(base, n, MethodWater);
        return list;
    }();
    DerivationInputs inputs;
    inputs.method = method();
    inputs.season = season_.year();
    // Only a counter is stored, so each PeriodUnitsChanged makes the next comparison differ.
    inputs.periodUnitsChanges = periodUnitsChanges_;
    try {
        for (const QString &name : names)
            inputs.fields << (record_ ? record_->value(name) : QVariant());
    } catch (const std::exception &) {
        // A single marker entry replaces the list, so a failed read never equals a snapshot of
        // readable fields.
        inputs.fields = {QStringLiteral("unreadable")}; // RecalcForRecord reports it
    }
    return inputs;
}

void ScheduleCalculation::SetSeason(int year, int startMonth, int monthRange)
{
    year = SeasonModel::ClampYear(year);
    season_.SetPeriodBounds(year);
    view_.seasonCaption = SeasonModel::SeasonCaption(year);
    // The default G-stage date is 15 September of the clamped year; the range start below is the
    // first of the clamped start month.
    const TDateTime gStage = toDateTime(QDate(year, 9, 15));
    gcal_.SetDate(gStage);
    // startMonth is clamped to 1..12, so 0 gives January and 14 gives December.
    const TDateTime rangeStart = toDateTime(QDate(year, std::clamp(startMonth, 1, 12), 1));
    for (BarCalendarModel *calendar : {&gcal_, &kcal_, &ical_}) {
        calendar->SetStartDate(rangeStart);
        calendar->SetMonthRange(monthRange);
    }
    // Scrolls gcal_ to its first month; linkScrolling carries this to the other two when the left
    // month really changes.
    gcal_.SetLeftMonth(0);
    deriveSeasonFromGStage();
}

void ScheduleCalculation::deriveSeasonFromGStage()
{
    const TDateTime gStage = toDateTime(QDate(season_.year(), 9, 15));
    // Without the focus, GcalDateChange ignores the date and no flow runs.
    if (view_.windowActive)
        FocusCalendar(gcal_);
    // A step forward and back makes the G-stage calendar report its date, then the
    // G-stage flow runs once more: the whole season follows from 15 September.
    gcal_.SetDate(gStage + 1);
    gcal_.SetDate(gStage);
    GcalDateChange();
    // The snapshot is taken only when the flow could have run, that is, with the window active and
    // the period dates panel shown.
    if (view_.windowActive && view_.periodDatesPanelVisible)
        rememberInputs();
}

void ScheduleCalculation::ApplyMethod()
{
    // The G-stage bar takes the chosen method's intermediate period before the fields are rebound.
    gcal_.SetPeriod(intermediateDays());
    const int m = method();
    // Indexed by method() like the name table above, so the same 0..2 range applies.
    static const std::array<QString, 3> suffix{QString(), QStringLiteral("_w"), QStringLiteral("_ice")};
    view_.wnaGField = CultivarField::DnaG20 + suffix[m];
    for (int n = 1; n <= 4; ++n) {
        // For IJstulpen only column 4 gets field names; columns 1 to 3 are left empty.
        const bool shown = m != MethodIJstulpen || n == 4;
        view_.wkFields[n - 1] = shown ? SeasonModel::PeriodFieldName(CoolingBase, n, m) : QString();
        view_.kdFields[n - 1] = shown ? SeasonModel::PeriodFieldName(GreenhouseBase, n, m) : QString();
    }
    RecalcForRecord();
}

void ScheduleCalculation::RecalcForRecord()
{
    // An inactive window takes no snapshot either, so the next FormActivate still treats the
    // schedule as never derived.
    if (!view_.windowActive)
        return;
    // The snapshot comes before the computation, so a failed computation also counts as derived
    // for these inputs and is not retried until they change.
    rememberInputs();
    try {
        TDateTime housing = ical_.CurrentDate();
        // Only dates in periods 1 to 4 are moved; for example, if period 3 lacks cooling data and
        // period 2 has it, housing becomes bound(2) - 1. If only period 4 has data, housing
        // becomes bound(3).
        const int p = season_.PeriodOf(housing);
        if (p <= 4 && !periodValue(CoolingBase, p, method())) {
            // Move the housing date into the nearest period that has cooling data:
            // the last day of an earlier period, else the first day of a later one.
            bool moved = false;
            for (int i = p - 1; i >= 1 && !moved; --i)
                if (periodValue(CoolingBase, i, method())) {
                    housing = season_.bound(i) - 1;
                    moved = true;
                }
            for (int j = p + 1; j <= 4 && !moved; ++j)
                if (periodValue(CoolingBase, j, method())) {
                    housing = season_.bound(j - 1);
                    moved = true;
                }
        }
        ical_.ApplyDate(housing);
        FocusCalendar(ical_);
        ScheduleFromHousing();
    } catch (const std::exception &) {
        QString cultivar;
        try {
            cultivar = record_ ? record_->text(CultivarField::Cultivar) : QString();
        } catch (const std::exception &) {
        }
        Ui::instance().messageDlg(ResFmt(QStringLiteral("Error KDP 1"), {cultivar}) + u'\r' +
                                      LoadResString(QStringLiteral("SReportToMaker")),
                                  MsgDlgType::Warning, MsgDlgBtn::OK);
    }
}

bool ScheduleCalculation::SetGstage()
{
    // Returns false only when the cooling start was moved, which leaves the rest of the schedule
    // to the cooling flow; callers then stop.
    const TDateTime cooling = kcal_.CurrentDate();
    const std::optional<TDateTime> gstagemin =
        record_ ? record_->dateValue(CultivarField::Gstagemin) : std::nullopt;
    // Without an earliest G-stage date, or with the window hidden, G = K - P_G with the current
    // period.
    if (!gstagemin || !view_.windowVisible) {
        gcal_.SetDate(cooling - gcal_.Period());
        return true;
    }
    // The method's own length is restored first, so a period stretched for an earlier cooling
    // start does not decide this comparison.
    gcal_.SetPeriod(intermediateDays());
    const TDateTime earliest = season_.EarliestGStageDate(*gstagemin);
    // For example, a cooling start 40 days after the earliest G-stage date with P_G 30 stretches
    // P_G to 40 and sets G to that earliest date; with 20 days, K moves to earliest + 30.
    const int available = static_cast<int>(std::lround(cooling - earliest));
    if (available > season_.lengthInDays()) {
        // A cooling start beyond this season is not held back by its earliest G-stage
        // date: the intermediate period keeps its own length.
        gcal_.SetDate(cooling - gcal_.Period());
        return true;
    }
    if (available < gcal_.Period()) {
        // Cooling would start before the bulbs can have reached the G-stage: move the
        // cooling start forward; its own flow recomputes housing and harvest from there.
        FocusCalendar(kcal_);
        // Focusing kcal_ first is what lets KcalDateChange take up this new date.
        kcal_.SetDate(earliest + gcal_.Period());
        return false;
    }
    // The intermediate period stretches back to the earliest G-stage date, which
    // becomes the G-stage date, so that G + P_G = K holds as everywhere else.
    gcal_.SetPeriod(available);
    gcal_.SetDate(earliest);
    return true;
}

void ScheduleCalculation::SetHarvestEnd(TDateTime date)
{
    harvestEnd_ = date;
    // Once set, this flag stays true, so the JSON and callers always see some harvest end.
    harvestEndSet_ = true;
    view_.harvestEndText = locale_.toString(toQDate(date), QLocale::LongFormat) + QStringLiteral("  ");
    // A new date clears any missing-data mark on the harvest end panel.
    view_.harvestEndMarked = false;
}

void ScheduleCalculation::StepHarvestEnd(int months, int days)
{
    ClearCalendarFocus(); // the button took the focus
    // Months are added before days; for example (1, 0) moves E one month, and (0, -1) moves it one
    // day back.
    SetHarvestEnd(BarCalendarModel::AddMonths(harvestEnd_, months) + days);
    ScheduleFromHarvestEnd();
}

void ScheduleCalculation::FocusCalendar(BarCalendarModel &calendar)
{
    for (BarCalendarModel *c : {&gcal_, &kcal_, &ical_})
        if (c != &calendar)
            c->SetHasFocus(false);
    // The others lose the focus first, so exactly one calendar's handler can act.
    calendar.SetFocus();
}

void ScheduleCalculation::ClearCalendarFocus()
{
    for (BarCalendarModel *c : {&gcal_, &kcal_, &ical_})
        c->SetHasFocus(false);
}

// ---------------------------------------------------------------- flows

void ScheduleCalculation::GcalDateChange()
{
    if (view_.periodDatesPanelVisible && gcal_.HasFocus())
        ScheduleFromGStage();
}

void ScheduleCalculation::KcalDateChange()
{
    // Dates written into Kcal by other flows while it lacks the focus are ignored here.
    if (!view_.periodDatesPanelVisible || !kcal_.HasFocus())
        return;
    ResetSchedule();
    // When SetGstage moved the cooling start, the nested KcalDateChange has already derived the
    // schedule, so this call adds nothing.
    if (SetGstage())
        ScheduleFromCoolingStart();
}

void ScheduleCalculation::IcalDateChange()
{
    if (view_.periodDatesPanelVisible && ical_.HasFocus())
        ScheduleFromHousing();
}

void ScheduleCalculation::ScheduleFromGStage()
{
    ResetSchedule();
    // A period stretched back to the earliest G-stage date belongs to that one cooling
    // start; counted from a G-stage date the intermediate period is the method's own.
    gcal_.SetPeriod(intermediateDays());
    // K = G + P_G.
    kcal_.SetDate(gcal_.CurrentDate() + gcal_.Period());
    ScheduleFromCoolingStart();
}

void ScheduleCalculation::ScheduleFromCoolingStart()
{
    HousingPeriod found;
    // Searching forwards from K with factor +1, each period gives the candidate housing date K +
    // d, and the period that contains its own candidate is chosen.
    if (!FindHousingPeriod(CoolingBase, +1, method(), kcal_.CurrentDate(),
                           MarkCoolingBar | MarkHousing | MarkHarvestEnd, found))
        return;
    kcal_.SetPeriod(found.duration);
    // H = K + d, possibly averaged over two periods.
    ical_.SetDate(found.endDate);
    int period = found.period;
    int greenhouseDays = 0;
    // The greenhouse days come from the same period and are averaged the same way when the housing
    // date fell between two periods.
    if (!LookupPeriodValue(GreenhouseBase, period, MarkHousingBar | MarkHarvestEnd, found.averaged, +1,
                           method(), greenhouseDays))
        return;
    ical_.SetPeriod(greenhouseDays);
    // E = H + g - 1; for example, 21 greenhouse days put E 20 days after H.
    SetHarvestEnd(ical_.CurrentDate() + greenhouseDays - 1);
    scrollToSchedule(true);
}

void ScheduleCalculation::ScheduleFromHousing()
{
    ResetSchedule();
    const TDateTime housing = ical_.CurrentDate();
    // The period follows from the housing date itself, without a search; a lookup may clamp it to
    // 4, and the greenhouse lookup then uses the clamped value.
    int period = season_.PeriodOf(housing);
    int coolingDuration = 0;
    if (LookupPeriodValue(CoolingBase, period, MarkGStage | MarkCooling | MarkHousingBar, false, -1, method(),
                          coolingDuration)) {
        // With factor -1 the duration is negative: 100 cooling days give -100, so K = H - 100 and
        // Kcal's period becomes 100.
        kcal_.SetDate(housing + coolingDuration);
        kcal_.SetPeriod(-coolingDuration);
        if (!SetGstage())
            return;
    }
    // A failed cooling lookup does not stop the flow, so the harvest end can still be shown.
    int greenhouseDays = 0;
    if (!LookupPeriodValue(GreenhouseBase, period, MarkHarvestEnd, false, +1, method(), greenhouseDays))
        return;
    ical_.SetPeriod(greenhouseDays);
    SetHarvestEnd(housing + greenhouseDays - 1);
    scrollToSchedule(true);
}

void ScheduleCalculation::ScheduleFromHarvestEnd()
{
    ResetSchedule();
    HousingPeriod found;
    // Searching backwards from E + 1 with factor -1 gives the candidate housing date E + 1 - g, so
    // that H + g - 1 = E.
    if (!FindHousingPeriod(GreenhouseBase, -1, method(), harvestEnd_ + 1,
                           MarkGStage | MarkCooling | MarkHousing, found))
        return;
    const TDateTime housing = found.endDate;
    ical_.SetDate(housing);
    // The duration is negative here; the bar needs the day count.
    ical_.SetPeriod(std::abs(found.duration));
    int period = found.period;
    int coolingDuration = 0;
    if (!LookupPeriodValue(CoolingBase, period, MarkGStage | MarkCooling, found.averaged, -1, method(),
                           coolingDuration))
        return;
    kcal_.SetDate(housing + coolingDuration);
    kcal_.SetPeriod(-coolingDuration);
    if (SetGstage())
        scrollToSchedule(false);
}

void ScheduleCalculation::scrollToSchedule(bool includeHousing)
{
    // Two days of margin around the outer ends of the schedule.
    gcal_.ScrollIntoView(gcal_.CurrentDate() - 2);
    ical_.ScrollIntoView(harvestEnd_ + 2);
    if (includeHousing)
        ical_.ScrollIntoView(ical_.CurrentDate());
}

// ---------------------------------------------------------------- period search

bool ScheduleCalculation::FindHousingPeriod(const QString &base, int factor, int method, TDateTime start,
                                            int marks, HousingPeriod &result)
{
    // Leftover values from a previous search must not leak into the result.
    result = HousingPeriod{};
    std::array<std::optional<int>, 5> value{};
    std::array<int, 6> code{}; // code[1..4]; code[5] stays 0 and is never read as a decision
    int count = 0;
    // Code 0 means period n's candidate end date lies inside period n; when nothing settles,
    // result keeps the last computed values.
    for (int n = 1; n <= 4; ++n) {
        value[n] = periodValue(base, n, method);
        if (!value[n]) {
            code[n] = NotFound;
            result.endDate = 0;
            continue;
        }
        result.duration = factor * *value[n];
        result.endDate = start + result.duration;
        code[n] = season_.ComparePeriod(n, result.endDate);
        if (code[n] == 0)
            ++count;
    }
    // The default that the branch for dates after period 4 relies on.
    result.period = 4;

    const auto settle = [&](int p, bool averaged) {
        result.period = p;
        result.averaged = averaged;
        // Integer division truncates toward zero: factor -1 with 61 and 70 days gives -131 / 2 =
        // -65.
        result.duration = averaged ? (factor * (*value[p] + *value[p - 1])) / 2 : factor * *value[p];
        result.endDate = start + result.duration;
        // Settling resets status_ to Computed, whatever an earlier step set.
        status_ = Computed;
    };

    bool decided = false;
    // Exactly one period agrees with its own data: its value is used as is.
    if (count == 1) {
        for (int n = 1; n <= 4; ++n)
            if (code[n] == 0)
                settle(n, false);
        decided = true;
    } else if (count == 2) {
        for (int n = 2; n <= 4 && !decided; ++n)
            if (code[n] == 0 && code[n - 1] == 0) {
                settle(n, true);
                decided = true;
            }
    } else if (count == 0) {
        // Judging by the between-periods case below, -1 reads as before and 1 as after the period:
        // period 1 has no data and the date comes before period 2.
        if (code[1] == NotFound && code[2] == -1) {
            ReportNoData(1, marks);
            decided = true;
        }
        for (int n = 2; n <= 3 && !decided; ++n) {
            if (code[n - 1] == 1 && code[n] == -1) {
                settle(n, true); // the date falls between two periods
                decided = true;
            } else if (code[n] == NotFound && (code[n - 1] == 1 || code[n + 1] == -1)) {
                ReportNoData(n, marks);
                decided = true;
            }
        }
        if (!decided) {
            if (code[3] == 1 && code[4] == -1) {
                settle(4, true);
                decided = true;
            } else if (code[4] == NotFound && code[3] == 1) {
                ReportNoData(4, marks);
                decided = true;
            } else if (code[4] == 1) {
                // Housing after 24 March: the data of period 4 are used.
                result.period = 4;
                // result still holds period 4's own duration and end date from the loop, since
                // code[4] is 1 only when period 4 had data; for IJstulpen no warning follows.
                if (method >= MethodIJstulpen) {
                    status_ = Computed;
                } else {
                    ReportMessage(ResFmt(QStringLiteral("Warning KD 1"),
                                         {shortDate(result.endDate), SeasonModel::PeriodName(4)}),
                                  QString(), 0);
                    status_ = ComputedWithWarning;
                }
                decided = true;
            }
        }
        // All four periods lack data.
        if (!decided && code[1] == NotFound && code[2] == NotFound && code[3] == NotFound &&
            code[4] == NotFound) {
            ReportMessage(QStringLiteral("Kelvadorn kan geen data berekenen,"),
                          QStringLiteral("periodegegevens ontbreken, indien gewenst, kunt u zelf "
                                         "periodegegevens invullen."),
                          marks);
            status_ = Invalid;
            decided = true;
        }
    }
    // Anything else is inconsistent, for example three or four agreeing periods.
    if (!decided) {
        ReportMessage(QStringLiteral("Inconsistente periodegegevens bij bepalen inhaaldatum. Controleer "
                                     "periodegegevens of neem contact op met Hollmer Services."),
                      QString(), marks);
        status_ = Invalid;
    }

    // An invalid search resets the panel, which also clears its highlights.
    if (status_ < Invalid) {
        HighlightPeriodField(result.period, base);
        if (result.averaged)
            HighlightPeriodField(result.period - 1, base);
    } else {
        ResetPeriodPanel();
    }
    setOkFromStatus();
    return status_ < Invalid;
}

bool ScheduleCalculation::LookupPeriodValue(const QString &base, int &period, int marks, bool averaged,
                                            int factor, int method, int &duration)
{
    // On every failure the caller gets 0 days.
    duration = 0;
    // period may come back clamped to 4; the caller sees the change through the reference.
    if (!CheckPeriodField(base, period, marks, method))
        return false;
    const int value = *periodValue(base, period, method);
    duration = factor * value;
    // Period 1 has no predecessor, so its own value is used, even when averaged.
    if (averaged && period > 1) {
        int previous = period - 1;
        if (!CheckPeriodField(base, previous, marks, method)) {
            duration = 0;
            return false;
        }
        // Truncating division, as in FindHousingPeriod: factor +1 with 30 and 35 days gives 32.
        duration = (factor * (value + *periodValue(base, previous, method))) / 2;
    }
    HighlightPeriodField(period, base);
    // For an averaged period 1 this asks for period 0, which HighlightPeriodField ignores.
    if (averaged)
        HighlightPeriodField(period - 1, base);
    return true;
}

bool ScheduleCalculation::CheckPeriodField(const QString &base, int &period, int marks, int method)
{
    const int requested = period;
    // Periods past 4 use period 4's data.
    if (period > 4)
        period = 4;
    if (!periodValue(base, period, method)) {
        ReportNoData(period, marks);
        return false;
    }
    // The warning follows a clamp only, and never for IJstulpen; with marks 0, no date is marked.
    if (requested > 4 && method < MethodIJstulpen) {
        ReportMessage(ResFmt(QStringLiteral("Warning KD 1"),
                             {shortDate(ical_.CurrentDate()), SeasonModel::PeriodName(4)}),
                      QString(), 0);
        status_ = ComputedWithWarning;
    }
    return true;
}

void ScheduleCalculation::ReportNoData(int period, int marks)
{
    ReportMessage(ResFmt(QStringLiteral("Error KD 1"), {SeasonModel::PeriodName(period)}), QString(), marks);
    status_ = Invalid;
    // OK is disabled at once, without waiting for setOkFromStatus.
    view_.okEnabled = false;
}

void ScheduleCalculation::ReportMessage(const QString &first, const QString &second, int marks)
{
    // Callers raise status_ after calling this, so only a computation's first message finds it
    // still Computed.
    if (status_ == Computed) { // only the first message of a computation beeps
        ++beeps_;
        Ui::instance().beep(BeepHz, BeepMs);
    }
    if (marks & MarkGStage)
        gcal_.MarkMissing(MissingText, BarCalendarModel::MarkDateText | BarCalendarModel::MarkBar);
    if (marks & MarkCooling)
        kcal_.MarkMissing(MissingText, BarCalendarModel::MarkDateText | BarCalendarModel::MarkBar);
    if (marks & MarkCoolingBar)
        kcal_.MarkMissing(MissingText, BarCalendarModel::MarkBar);
    if (marks & MarkHousing)
        ical_.MarkMissing(MissingText, BarCalendarModel::MarkDateText | BarCalendarModel::MarkBar);
    if (marks & MarkHousingBar)
        ical_.MarkMissing(MissingText, BarCalendarModel::MarkBar);
    if (marks & MarkHarvestEnd) {
        view_.harvestEndText = MissingText;
        view_.harvestEndMarked = true;
    }
    // The memo takes a line break inside a message as the start of a new line.
    view_.memoLines = first.split(QStringLiteral("\r\n"));
    if (!second.isEmpty())
        view_.memoLines += second.split(QStringLiteral("\r\n"));
    // The memo stays visible until the next ResetSchedule.
    view_.memoVisible = true;
}

void ScheduleCalculation::ResetSchedule()
{
    ResetPeriodPanel();
    // Each flow starts from Computed, so its first message beeps.
    status_ = Computed;
    gcal_.ClearMark();
    kcal_.ClearMark();
    ical_.ClearMark();
    view_.memoVisible = false;
    view_.memoLines.clear();
    view_.okEnabled = true;
}

void ScheduleCalculation::ResetPeriodPanel()
{
    const int m = method();
    // IJstulpen shows only the last column, under its own caption.
    view_.periodCaptionVisible = m != MethodIJstulpen;
    view_.columnCaptionsVisible = m != MethodIJstulpen;
    view_.lastColumnCaption = m == MethodIJstulpen ? QStringLiteral("IJstulpen") : SeasonModel::PeriodName(4);
    view_.valueColor = m == MethodWater ? PanelColor::Aqua
                                        : (m == MethodIJstulpen ? PanelColor::Silver : PanelColor::Window);
    view_.wkHighlighted.fill(false);
    view_.kdHighlighted.fill(false);
}

void ScheduleCalculation::HighlightPeriodField(int n, const QString &base)
{
    // Nothing is highlighted for IJstulpen; out-of-range numbers such as 0 from an averaged period
    // 1 are ignored.
    if (method() == MethodIJstulpen || n < 1 || n > 4)
        return;
    if (base == CoolingBase)
        view_.wkHighlighted[n - 1] = true;
    else if (base == GreenhouseBase)
        view_.kdHighlighted[n - 1] = true;
}

} // namespace kv
