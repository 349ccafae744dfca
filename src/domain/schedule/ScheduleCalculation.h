#pragma once

#include "domain/calendar/BarCalendarModel.h"
#include "domain/schedule/ScheduleView.h"
#include "domain/season/SeasonModel.h"

#include <QLocale>
#include <QString>
#include <QVariantList>

#include <optional>

namespace kv {

class SizeRecordSource;

// The forcing schedule of one season: G-stage date G with the intermediate period P_G
// (calendar Gcal), cooling start K with the cooling days d (Kcal), housing date H with the
// greenhouse days g (Ical) and harvest end E = H + g - 1. The user moves one of them; the
// flows derive the others from the size record and the forcing method, searching the
// housing period that agrees with its own data.
//
// A calendar's date change starts its flow only while that calendar has the focus, so the
// dates a flow writes into the other calendars never cascade. The window reports focus to
// the calendar models (SetHasFocus) and renders view() and the calendars after each event.
class ScheduleCalculation {
public:
    // Mark bits of a lookup: the dates that cannot be shown when it fails.
    enum Mark : int {
        MarkGStage = 1,      // Gcal: date text and bar
        MarkCooling = 2,     // Kcal: date text and bar
        MarkCoolingBar = 4,  // Kcal: bar only
        MarkHousing = 8,     // Ical: date text and bar
        MarkHousingBar = 16, // Ical: bar only
        MarkHarvestEnd = 32, // EDatePanel
    };
    enum Status : int { Computed = 0, ComputedWithWarning = 1, Invalid = 2 };

    struct HousingPeriod {
        int period = 0;
        bool averaged = false;
        TDateTime endDate = 0;
        int duration = 0; // factor x days
    };

    static inline const QString MissingText = QStringLiteral("gegevens ontbreken ");
    static inline const QString CoolingBase = QStringLiteral("Dk_p");
    static inline const QString GreenhouseBase = QStringLiteral("Kd_p");

    ScheduleCalculation();
    ScheduleCalculation(const ScheduleCalculation &) = delete;
    ScheduleCalculation &operator=(const ScheduleCalculation &) = delete;

    BarCalendarModel &Gcal() { return gcal_; }
    BarCalendarModel &Kcal() { return kcal_; }
    BarCalendarModel &Ical() { return ical_; }
    const BarCalendarModel &Gcal() const { return gcal_; }
    const BarCalendarModel &Kcal() const { return kcal_; }
    const BarCalendarModel &Ical() const { return ical_; }
    ScheduleView &view() { return view_; }
    const ScheduleView &view() const { return view_; }
    const SeasonModel &season() const { return season_; }

    // The current size record (not owned; nullptr reads as all fields null).
    void setRecord(const SizeRecordSource *record) { record_ = record; }
    // Locale of the date texts (harvest end panel, the housing date in "Warning KD 1").
    void setLocale(const QLocale &locale) { locale_ = locale; }
    // The index of the method combo box (anything but 1 and 2 counts as soil).
    void setMethodIndex(int index) { methodIndex_ = index; }
    int methodIndex() const { return methodIndex_; }
    int method() const { return SeasonModel::NormalizedMethod(methodIndex_); }

    int status() const { return status_; }
    bool hasHarvestEnd() const { return harvestEndSet_; }
    TDateTime harvestEnd() const { return harvestEnd_; }
    // Beeps sounded so far (each also went to the Ui seam).
    int beepCount() const { return beeps_; }

    // --- window operations ---
    // Shows the window: the stored season (else today's), the stored method, SetSeason, ApplyMethod.
    void FormShow(int storedSeason, int storedMethod);
    // Activation: OK button from the status, then RecalcForRecord when the schedule's
    // inputs changed since it was last derived. The first activation derives the shown
    // season from its G-stage date first, so that the first schedule lies in that season.
    void FormActivate();
    // RecalcForRecord, but only when the size record, a field of it, the method, the
    // period units or the season changed since the last derivation.
    void RecalcIfInputsChanged();
    // The period units were changed (they count as an input of the derivation).
    void PeriodUnitsChanged() { ++periodUnitsChanges_; }
    void SetSeason(int year, int startMonth = 1, int monthRange = 24);
    void ApplyMethod();
    void RecalcForRecord();
    bool SetGstage();
    void SetHarvestEnd(TDateTime date);
    // The harvest end buttons: move E by months (day clipped) and days, then derive backwards.
    void StepHarvestEnd(int months, int days);
    // Gives one calendar the keyboard focus (the others lose it).
    void FocusCalendar(BarCalendarModel &calendar);
    // Focus went to a control outside the calendars (a button, a dialog).
    void ClearCalendarFocus();

    // --- date-change handlers of the three calendars (wired by the constructor) ---
    void GcalDateChange();
    void KcalDateChange();
    void IcalDateChange();

    // --- flows ---
    void ScheduleFromGStage();
    void ScheduleFromCoolingStart();
    void ScheduleFromHousing();
    void ScheduleFromHarvestEnd();

    // --- the period search and its helpers ---
    bool FindHousingPeriod(const QString &base, int factor, int method, TDateTime start, int marks,
                           HousingPeriod &result);
    bool LookupPeriodValue(const QString &base, int &period, int marks, bool averaged, int factor, int method,
                           int &duration);
    bool CheckPeriodField(const QString &base, int &period, int marks, int method);
    void ReportNoData(int period, int marks);
    void ReportMessage(const QString &first, const QString &second, int marks);
    void ResetSchedule();
    void ResetPeriodPanel();
    void HighlightPeriodField(int n, const QString &base);

private:
    // What a derivation read: the record's key and forcing fields, method, season, units.
    struct DerivationInputs {
        QVariantList fields;
        int method = 0;
        int season = 0;
        int periodUnitsChanges = 0;
        bool operator==(const DerivationInputs &) const = default;
    };
    DerivationInputs currentInputs() const;
    void rememberInputs() { lastDerived_ = currentInputs(); }
    // The G-stage flow from 15 September of the shown season.
    void deriveSeasonFromGStage();

    std::optional<int> field(const QString &name) const;
    std::optional<int> periodValue(const QString &base, int n, int method) const;
    int intermediateDays() const; // DnaG20 of the method, null as 0
    void setOkFromStatus() { view_.okEnabled = status_ < Invalid; }
    void scrollToSchedule(bool includeHousing);
    void linkScrolling(BarCalendarModel &source, BarCalendarModel &a, BarCalendarModel &b);
    QString shortDate(TDateTime date) const;

    SeasonModel season_;
    BarCalendarModel gcal_, kcal_, ical_;
    ScheduleView view_;
    const SizeRecordSource *record_ = nullptr;
    QLocale locale_;
    int methodIndex_ = 0;
    int status_ = Computed;
    TDateTime harvestEnd_ = 0;
    bool harvestEndSet_ = false;
    int beeps_ = 0;
    int periodUnitsChanges_ = 0;
    std::optional<DerivationInputs> lastDerived_; // empty until the first derivation
};

} // namespace kv
