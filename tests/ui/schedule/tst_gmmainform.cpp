/*
 * Qt Test suite that drives the schedule main window of a started program the way a user would,
 * then checks calendar dates and periods, panel texts, colours and stored settings. Each test gets
 * a new fixture in init, starts the program with the example cultivar current, and shows and
 * activates the window. It then acts through clicks, combo changes, calendar dates or the schedule
 * object. The calendars form a chain in every expected value: the Gcal date plus its period gives
 * the Kcal date, the Kcal date plus its period gives the housing date in Ical, and the harvest
 * shown in EDatePanel is housing plus the Ical period minus one. cleanup takes the program down
 * before the fixture it was started from.
 */
#include "support/KelvadornFixture.h"
#include "support/ProgramVersion.h"
#include "support/Widgets.h"

#include "domain/cultivardb/TDMod.h"
#include "ui/barcalendar/TBarCalendar.h"
#include "ui/barcalendar/TDayGrid.h"
#include "ui/controls/TUpDown.h"
#include "ui/cultivardb/TBroeiDataOptDlg.h"
#include "ui/dbcontrols/TDBText.h"
#include "ui/schedule/TGMmainform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kv::test::KelvadornFixture;
using kv::test::widget;

namespace {

// Goes through toQDate so that tests can compare a calendar's date with plain QDate values.
QDate dateOf(const TBarCalendar *calendar)
{
    return toQDate(calendar->CurrentDate());
}

// Expected EDatePanel text: the date in the current locale's long format plus two spaces. Tests
// compare it exactly, so the trailing spaces are part of the match.
QString harvestText(const QDate &date)
{
    return QLocale().toString(date, QLocale::LongFormat) + QStringLiteral("  ");
}

// Highlight colours are read from the palette's Window role, which is where the assertions below
// expect them.
QColor background(const QWidget *widget)
{
    return widget->palette().color(QPalette::Window);
}

// Expected background of the period texts in the column whose values the schedule used (wk(1) and
// kd(1) in the first tests).
const QColor lime(0, 255, 0);
// Expected background of every period text and of WnaG while the ice method is chosen.
const QColor silver(192, 192, 192);

} // namespace

class TestGMmainform : public QObject {
    Q_OBJECT

private:
    // Created in init and destroyed last in cleanup, after the program started from it.
    std::unique_ptr<KelvadornFixture> fixture;
    // Owns the started program; tests reach the data module and dialogs through it.
    std::unique_ptr<KelvadornStartup> startup;
    // Not owned: taken from startup->mainForm() and set back to null in cleanup.
    TGMmainform *window = nullptr;

    // Starts the program on the fixture database with the example cultivar current,
    // shows the main window and waits for its first activation.
    void startOnExampleCultivar()
    {
        // The program must be started before Locate, because the cultivar data module is reached
        // through startup.
        startup = fixture->start();
        window = startup->mainForm();
        QVERIFY(window);
        // Apeldoorn becomes the current record before the window is shown, so the first activation
        // computes its schedule from it.
        QVERIFY(
            startup->cultivarDmod()->tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("Apeldoorn")));
        showAndActivate();
    }

    void showAndActivate()
    {
        window->show();
        window->activateWindow();
        // Activation is what the schedule tests depend on, so the helper waits for it rather than
        // only showing the window.
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    // The period texts of the columns 0..3 and their captions.
    TDBText *wk(int n) { return widget<TDBText>(window, QStringLiteral("wk%1").arg(n + 1)); }
    // Widget names are 1-based: column n maps to kd(n+1), so kd(1) is the widget named kd2.
    TDBText *kd(int n) { return widget<TDBText>(window, QStringLiteral("kd%1").arg(n + 1)); }
    // Captions are offset by 9: column 0 is Label9 and column 3 is Label12.
    QLabel *columnCaption(int n) { return widget<QLabel>(window, QStringLiteral("Label%1").arg(n + 9)); }

    // The user works in a calendar: its day bar has the focus while the date changes.
    void userSetsDate(TBarCalendar *calendar, const QDate &date)
    {
        // Focus goes to the day grid before SetDate. The HasFocus check confirms the calendar
        // counts its grid's focus as its own, so the date changes with the calendar focused, as in
        // user input.
        calendar->DayGrid()->setFocus();
        QVERIFY(calendar->HasFocus());
        calendar->SetDate(toDateTime(date));
    }

private slots:
    // Each test function starts from a newly constructed fixture.
    void init() { fixture = std::make_unique<KelvadornFixture>(); }
    void cleanup()
    {
        // Order matters: the program goes first, then the borrowed window pointer is cleared, then
        // the fixture it was started from.
        startup.reset();
        window = nullptr;
        fixture.reset();
    }

    void firstActivationComputesFromTheHousingDate()
    {
        startOnExampleCultivar();
        // The season's own schedule first: from 15 September + 21 days two adjacent periods
        // agree (77 days), housing 22 December. The record is then derived from that
        // housing date: period 2, 84 cooling days, 24 in the greenhouse.
        QCOMPARE(widget<QLabel>(window, "SeizoenText")->text(), QStringLiteral("2000/2001"));
        // Housing 22 December with 24 greenhouse days ends on 14 January (22 Dec + 24 − 1).
        // Cooling 29 September + 84 days reaches 22 December, and Gcal 8 September + 21 reaches 29
        // September.
        QCOMPARE(dateOf(widget<TBarCalendar>(window, "Ical")), QDate(2000, 12, 22));
        QCOMPARE(dateOf(widget<TBarCalendar>(window, "Kcal")), QDate(2000, 9, 29));
        QCOMPARE(widget<TBarCalendar>(window, "Kcal")->Period(), 84);
        QCOMPARE(widget<TBarCalendar>(window, "Ical")->Period(), 24);
        QCOMPARE(dateOf(widget<TBarCalendar>(window, "Gcal")), QDate(2000, 9, 8));
        QCOMPARE(widget<QLabel>(window, "EDatePanel")->text(), harvestText(QDate(2001, 1, 14)));
        QVERIFY(widget<QPlainTextEdit>(window, "EMemo")->isHidden());
        QCOMPARE(background(wk(1)), lime);
        QCOMPARE(background(kd(1)), lime);
        QVERIFY(background(wk(0)) != lime);
        QCOMPARE(widget<TDBText>(window, "DBText1")->text(), QStringLiteral("Apeldoorn"));
        QCOMPARE(widget<TDBText>(window, "DBText2")->text(), QStringLiteral("Flevoland"));
        QCOMPARE(widget<TDBText>(window, "DBText3")->text(), QStringLiteral("12/+"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Kelvadorn ") + kv::test::productVersion());
    }

    void housingOn18JanuaryGivesTheTypicalSchedule()
    {
        startOnExampleCultivar();
        userSetsDate(widget<TBarCalendar>(window, "Ical"), QDate(2001, 1, 18));

        // Chain from the new housing date: Gcal 5 October + 21 = 26 October. Kcal 26 October + 84
        // = 18 January. Harvest 18 January + 24 − 1 = 10 February.
        QCOMPARE(dateOf(widget<TBarCalendar>(window, "Ical")), QDate(2001, 1, 18));
        QCOMPARE(dateOf(widget<TBarCalendar>(window, "Kcal")), QDate(2000, 10, 26));
        QCOMPARE(widget<TBarCalendar>(window, "Kcal")->Period(), 84);
        QCOMPARE(widget<TBarCalendar>(window, "Ical")->Period(), 24);
        QCOMPARE(dateOf(widget<TBarCalendar>(window, "Gcal")), QDate(2000, 10, 5));
        QCOMPARE(widget<TBarCalendar>(window, "Gcal")->Period(), 21);
        QCOMPARE(widget<QLabel>(window, "EDatePanel")->text(), harvestText(QDate(2001, 2, 10)));
        // Status 0 goes with the hidden memo: no error was found for this date.
        QCOMPARE(window->schedule().status(), 0);
        QCOMPARE(background(wk(1)), lime);
        QCOMPARE(background(kd(1)), lime);
        QVERIFY(background(wk(0)) != lime);
        QVERIFY(widget<QPlainTextEdit>(window, "EMemo")->isHidden());
    }

    void failingRenderIsShownAndTheWindowRendersOn()
    {
        startOnExampleCultivar();
        TDMod *dmod = startup->cultivarDmod();
        bool failing = true;
        // The handler replaces the field's text getter. It captures failing by reference, so
        // clearing the flag later changes what the next render does.
        dmod->tbCsizes.FieldByName(QStringLiteral("DnaG20_ice"))->OnGetText =
            [&failing](TField *field, QString &text, bool) {
                // Not one of the program's own errors: only the last guard catches it.
                if (failing)
                    throw 42;
                // With failing false, the handler hands back the field's plain string, so the
                // render succeeds.
                text = field->AsString();
            };
        // The ice method shows DnaG20_ice: the render after the next click reads it and fails.
        window->schedule().setMethodIndex(2);
        // ApplyMethod makes method index 2 (ice) take effect directly on the schedule, without
        // going through the combo box.
        window->schedule().ApplyMethod();
        QTest::mouseClick(widget<QPushButton>(window, "DFwdBtn"), Qt::LeftButton);
        // The thrown int reaches the message list as UnknownErrorText, the text for errors that
        // are not the program's own.
        QVERIFY(!fixture->ui.messages.isEmpty());
        QCOMPARE(fixture->ui.messages.last().text, UnknownErrorText);

        // The window renders again after the next event.
        failing = false;
        // Taken before the second click, so the test can prove the panel text really changed after
        // the failure.
        const QString shownBefore = widget<QLabel>(window, "EDatePanel")->text();
        QTest::mouseClick(widget<QPushButton>(window, "DFwdBtn"), Qt::LeftButton);
        // The panel must match the schedule's own view text, which shows the window rendered again
        // after the failure.
        QCOMPARE(widget<QLabel>(window, "EDatePanel")->text(), window->schedule().view().harvestEndText);
        QVERIFY(widget<QLabel>(window, "EDatePanel")->text() != shownBefore);
    }

    void iceTulipsShowOneColumn()
    {
        startOnExampleCultivar();
        // Index 2 is the ice method. Changing the combo alone must recompute and re-render.
        widget<QComboBox>(window, "BroeiMethodeCBox")->setCurrentIndex(2);

        QVERIFY(widget<QLabel>(window, "Label4")->isHidden());
        // With ice, columns 0 to 2 lose their captions and their period texts are empty.
        for (int n = 0; n < 3; ++n) {
            QVERIFY(columnCaption(n)->isHidden());
            QCOMPARE(wk(n)->text(), QString());
            QCOMPARE(kd(n)->text(), QString());
        }
        QCOMPARE(columnCaption(3)->text(), QStringLiteral("IJstulpen"));
        TDMod *dmod = startup->cultivarDmod();
        // The single remaining column shows the ice fields (Dk_p_ice, Kd_p_ice) of the size
        // record.
        QCOMPARE(wk(3)->text(), dmod->tbCsizes.FieldByName(QStringLiteral("Dk_p_ice"))->DisplayText());
        QCOMPARE(kd(3)->text(), dmod->tbCsizes.FieldByName(QStringLiteral("Kd_p_ice"))->DisplayText());
        QCOMPARE(widget<TDBText>(window, "WnaG")->text(),
                 dmod->tbCsizes.FieldByName(QStringLiteral("DnaG20_ice"))->DisplayText());
        for (int n = 0; n < 4; ++n) {
            QCOMPARE(background(wk(n)), silver);
            QCOMPARE(background(kd(n)), silver);
        }
        QCOMPARE(background(widget<TDBText>(window, "WnaG")), silver);
        // Recomputed from the housing date with the single ice values (70 and 30 days).
        QCOMPARE(dateOf(widget<TBarCalendar>(window, "Ical")), QDate(2000, 12, 22));
        // Ice values: Kcal 13 October + 70 = 22 December. Harvest 22 December + 30 − 1 = 20
        // January.
        QCOMPARE(dateOf(widget<TBarCalendar>(window, "Kcal")), QDate(2000, 10, 13));
        QCOMPARE(widget<TBarCalendar>(window, "Ical")->Period(), 30);
        QCOMPARE(widget<QLabel>(window, "EDatePanel")->text(), harvestText(QDate(2001, 1, 20)));
        QCOMPARE(widget<TBarCalendar>(window, "Gcal")->Period(), 28);

        // Back to soil: all columns and their captions return.
        widget<QComboBox>(window, "BroeiMethodeCBox")->setCurrentIndex(0);
        QVERIFY(!widget<QLabel>(window, "Label4")->isHidden());
        QCOMPARE(columnCaption(3)->text(), QStringLiteral("25/2-24/3"));
        QCOMPARE(wk(0)->text(), dmod->tbCsizes.FieldByName(QStringLiteral("Dk_p1"))->DisplayText());
    }

    void seasonUpDownMovesToTheNextSeason()
    {
        startOnExampleCultivar();
        // One click on the up button moves the season by one year.
        QTest::mouseClick(widget<TUpDown>(window, "SeizoenStartJaar")->UpButton(), Qt::LeftButton);

        QCOMPARE(widget<QLabel>(window, "SeizoenText")->text(), QStringLiteral("2001/2002"));
        for (const TBarCalendar *calendar :
             {widget<TBarCalendar>(window, "Gcal"), widget<TBarCalendar>(window, "Kcal"),
              widget<TBarCalendar>(window, "Ical")}) {
            // All three calendars show the same 24-month span, starting in January of the season's
            // first year.
            QCOMPARE(calendar->StartYear(), 2001);
            QCOMPARE(calendar->StartMonth(), 1);
            QCOMPARE(calendar->MonthRange(), 24);
        }
        // From 15 September 2001: cooling from 6 October, two adjacent periods agree,
        // so 77 cooling days and 26 greenhouse days.
        QCOMPARE(dateOf(widget<TBarCalendar>(window, "Gcal")), QDate(2001, 9, 15));
        QCOMPARE(dateOf(widget<TBarCalendar>(window, "Kcal")), QDate(2001, 10, 6));
        // Kcal 6 October 2001 + 77 = 22 December. Ical 22 December + 26 − 1 = 16 January 2002.
        QCOMPARE(widget<TBarCalendar>(window, "Kcal")->Period(), 77);
        QCOMPARE(dateOf(widget<TBarCalendar>(window, "Ical")), QDate(2001, 12, 22));
        QCOMPARE(widget<TBarCalendar>(window, "Ical")->Period(), 26);
        QCOMPARE(widget<QLabel>(window, "EDatePanel")->text(), harvestText(QDate(2002, 1, 16)));

        // The down button undoes the move, both in the season text and in the calendars.
        QTest::mouseClick(widget<TUpDown>(window, "SeizoenStartJaar")->DownButton(), Qt::LeftButton);
        QCOMPARE(widget<QLabel>(window, "SeizoenText")->text(), QStringLiteral("2000/2001"));
        QCOMPARE(widget<TBarCalendar>(window, "Gcal")->StartYear(), 2000);
    }

    void scrollingOneCalendarScrollsTheOthersAndTheBar()
    {
        startOnExampleCultivar();
        // Fewer than 24 visible columns means the calendar can scroll, so a neighbouring left
        // column exists.
        QVERIFY(widget<TBarCalendar>(window, "Kcal")->VisibleMonthColumnCount() < 24);
        const int from = widget<TBarCalendar>(window, "Kcal")->LeftMonthColumn();
        // Steps one column left, or right when already at column 0, so the target always differs
        // from the start.
        const int to = from > 0 ? from - 1 : from + 1;
        widget<TBarCalendar>(window, "Kcal")->SetLeftMonth(to);

        QCOMPARE(widget<TBarCalendar>(window, "Gcal")->LeftMonthColumn(), to);
        QCOMPARE(widget<TBarCalendar>(window, "Ical")->LeftMonthColumn(), to);
        // The scroll bar shows the left column as a percentage of the hidden columns. For example,
        // to = 3 with 12 hidden gives round(300 / 12) = 25, kept within 0 to 100.
        const int hidden = widget<TBarCalendar>(window, "Gcal")->MonthColumnCount() -
                           widget<TBarCalendar>(window, "Gcal")->VisibleMonthColumnCount();
        QCOMPARE(widget<QScrollBar>(window, "CalSBar")->value(), qBound(0, qRound(to * 100.0 / hidden), 100));

        // The season scroll bar moves all three by percentage.
        widget<QScrollBar>(window, "CalSBar")->setValue(100);
        const int last = widget<TBarCalendar>(window, "Gcal")->LeftMonthColumn();
        QVERIFY(last > to);
        QCOMPARE(widget<TBarCalendar>(window, "Kcal")->LeftMonthColumn(), last);
        QCOMPARE(widget<TBarCalendar>(window, "Ical")->LeftMonthColumn(), last);
        QCOMPARE(widget<QScrollBar>(window, "CalSBar")->value(), 100);
    }

    void monthForwardFrom31January()
    {
        startOnExampleCultivar();
        // Sets the harvest end directly on the schedule, so the month step starts from 31 January.
        window->schedule().SetHarvestEnd(toDateTime(QDate(2001, 1, 31)));
        // One month forward from 31 January lands on 28 February, because 2001 has no 29 February.
        QTest::mouseClick(widget<QPushButton>(window, "MFwdBtn"), Qt::LeftButton);

        // 28 February 2001; counted back from 1 March only period 3 agrees (21 greenhouse days).
        QCOMPARE(widget<QLabel>(window, "EDatePanel")->text(), harvestText(QDate(2001, 2, 28)));
        QCOMPARE(dateOf(widget<TBarCalendar>(window, "Ical")), QDate(2001, 2, 8));
        QCOMPARE(widget<TBarCalendar>(window, "Ical")->Period(), 21);
        // Kcal 2 November + 98 = 8 February. Ical 8 February + 21 − 1 = 28 February.
        QCOMPARE(dateOf(widget<TBarCalendar>(window, "Kcal")), QDate(2000, 11, 2));
        QCOMPARE(widget<TBarCalendar>(window, "Kcal")->Period(), 98);
        QCOMPARE(dateOf(widget<TBarCalendar>(window, "Gcal")), QDate(2000, 10, 12));

        // The day and month back buttons each step from the shown date: 28 → 27 February → 27
        // January.
        QTest::mouseClick(widget<QPushButton>(window, "DBackBtn"), Qt::LeftButton);
        QCOMPARE(widget<QLabel>(window, "EDatePanel")->text(), harvestText(QDate(2001, 2, 27)));
        QTest::mouseClick(widget<QPushButton>(window, "MBackBtn"), Qt::LeftButton);
        QCOMPARE(widget<QLabel>(window, "EDatePanel")->text(), harvestText(QDate(2001, 1, 27)));
    }

    void missingDataShowsTheMessageInTheMemo()
    {
        startOnExampleCultivar();
        // First sets 20 November while Apeldoorn is current, so the record switch below starts
        // from a period-1 date.
        userSetsDate(widget<TBarCalendar>(window, "Ical"), QDate(2000, 11, 20));
        // "World" has no period-1 data: a housing date in period 1 is moved to the
        // first day of period 2 when the record is chosen.
        QVERIFY(startup->cultivarDmod()->tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("World")));
        QCOMPARE(widget<TDBText>(window, "DBText1")->text(), QStringLiteral("World"));
        QCOMPARE(dateOf(widget<TBarCalendar>(window, "Ical")), QDate(2000, 12, 17));
        // Setting the same date again as the user, now with World current, cannot be moved and
        // ends in the error memo.
        userSetsDate(widget<TBarCalendar>(window, "Ical"), QDate(2000, 11, 20));
        QVERIFY(!widget<QPlainTextEdit>(window, "EMemo")->isHidden());
        QVERIFY(
            widget<QPlainTextEdit>(window, "EMemo")->toPlainText().startsWith(QStringLiteral("Error KD 1")));
        // Status 2 goes with the visible memo. The error is also signalled with a beep through the
        // fixture's UI.
        QCOMPARE(window->schedule().status(), 2);
        QVERIFY(!fixture->ui.beeps.isEmpty());
    }

    void closingStoresSeasonAndMethodForTheNextStart()
    {
        startOnExampleCultivar();
        // Index 1 is the water method, as the restart below confirms by its combo text.
        widget<QComboBox>(window, "BroeiMethodeCBox")->setCurrentIndex(1);
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(widget<TUpDown>(window, "SeizoenStartJaar")->UpButton(), Qt::LeftButton);
        QCOMPARE(widget<QLabel>(window, "SeizoenText")->text(), QStringLiteral("2003/2004"));
        QTest::mouseClick(widget<QPushButton>(window, "Close_or_CancelButton"), Qt::LeftButton);
        QVERIFY(!window->isVisible());
        // Closing the window writes the method index and the season's first year to the settings
        // store.
        QCOMPARE(SettingsStore().ReadInteger(QStringLiteral("BroeiMethode"), -1), 1);
        QCOMPARE(SettingsStore().ReadInteger(QStringLiteral("Season"), -1), 2003);

        // Only the program is restarted; the fixture stays, so the settings written on close are
        // read back.
        startup.reset();
        startup = fixture->start();
        window = startup->mainForm();
        showAndActivate();
        QCOMPARE(widget<QComboBox>(window, "BroeiMethodeCBox")->currentText(), QStringLiteral("Water"));
        QCOMPARE(widget<QLabel>(window, "SeizoenText")->text(), QStringLiteral("2003/2004"));
        QCOMPARE(widget<TBarCalendar>(window, "Gcal")->StartYear(), 2003);
        // The water method is marked by a cyan WnaG background.
        QCOMPARE(background(widget<TDBText>(window, "WnaG")), QColor(0, 255, 255)); // water
    }

    void periodUnitsRewriteTheLabels()
    {
        startOnExampleCultivar();
        QCOMPARE(widget<QLabel>(window, "WorD20naGLabel")->text(), QStringLiteral("Weken 20oC na G"));
        QCOMPARE(widget<QLabel>(window, "WorDkoudeLabel")->text(), QStringLiteral("Weken Koude:"));
        // Switching the period units to days rewrites both labels from weeks to days.
        startup->cultivarDmod()->SetPeriodUnits(1, 1);
        QCOMPARE(widget<QLabel>(window, "WorD20naGLabel")->text(), QStringLiteral("Dagen 20oC na G"));
        QCOMPARE(widget<QLabel>(window, "WorDkoudeLabel")->text(), QStringLiteral("Dagen Koude:"));
    }

    void firstScheduleOfAStartLiesInTheStoredSeason()
    {
        // Today is 15 December 2026; the grower last worked in season 2003.
        fixture.reset();
        fixture = std::make_unique<KelvadornFixture>(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        // Written before start, so the program reads season 2003 as it starts.
        SettingsStore().WriteInteger(QStringLiteral("Season"), 2003);
        startOnExampleCultivar();

        auto *memo = window->findChild<QPlainTextEdit *>(QStringLiteral("EMemo"));
        auto *ical = window->findChild<TBarCalendar *>(QStringLiteral("Ical"));
        auto *gcal = window->findChild<TBarCalendar *>(QStringLiteral("Gcal"));
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("SeizoenText"))->text(),
                 QStringLiteral("2003/2004"));
        QVERIFY(memo->isHidden());
        QCOMPARE(window->schedule().status(), 0);
        // The housing date must lie in the stored season (2003/2004), not in one derived from
        // today's date.
        QVERIFY(dateOf(ical) > QDate(2003, 9, 15));
        QVERIFY(dateOf(ical) < QDate(2004, 3, 25));
        // A Gcal period under a year shows the schedule was not stretched toward today.
        QVERIFY(gcal->Period() < 366);
    }

    void activationKeepsTheScheduleTheGrowerSet()
    {
        startOnExampleCultivar();
        auto *dayForward = window->findChild<QPushButton *>(QStringLiteral("DFwdBtn"));
        // Three days forward gives a schedule set by hand, which a recompute from defaults would
        // lose.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(dayForward, Qt::LeftButton);
        // Snapshot of the three calendar dates plus the harvest text, used to detect whether
        // activation recomputed anything.
        const auto dates = [this] {
            QStringList out;
            for (const char *name : {"Gcal", "Kcal", "Ical"})
                out << dateOf(window->findChild<TBarCalendar *>(QString::fromLatin1(name)))
                           .toString(Qt::ISODate);
            return out << window->findChild<QLabel *>(QStringLiteral("EDatePanel"))->text();
        };
        const QStringList chosen = dates();

        // The version window comes and goes; the main window is activated again.
        QTimer::singleShot(0, this, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("VersionButton")), Qt::LeftButton);
        // Activating the main window again must keep the schedule set by hand.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(dates(), chosen);

        // A change of the record's data is picked up: the schedule follows the new data.
        // The example is a standard record: the grower permits editing those first.
        startup->cultivarSettingsDialog()
            ->findChild<QCheckBox *>(QStringLiteral("CanDelEditStdRecsCBox"))
            ->setChecked(true);
        TDMod *dmod = startup->cultivarDmod();
        // Edit, change and Post must all happen for the schedule to see the record's new data.
        dmod->tbCsizes.Edit();
        dmod->tbCsizes.FieldByName(QStringLiteral("DnaG20"))->SetAsInteger(28);
        dmod->tbCsizes.Post();
        QVERIFY(dates() != chosen);
    }

    // The widest Dutch dates with their out-of-view marker, in the design size's panels.
    void longDatesFitTheirPanelWhole_data()
    {
        QTest::addColumn<int>("season");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("after") << 2025 << QDate(2027, 9, 29)
                               << QStringLiteral("woensdag 29 september 2027   >>>");
        QTest::newRow("before") << 3000 << QDate(2999, 12, 30)
                                << QStringLiteral("<<< maandag 30 december 2999  ");
        QTest::newRow("widest before")
            << 3000 << QDate(2999, 9, 25) << QStringLiteral("<<< woensdag 25 september 2999  ");
    }
    void longDatesFitTheirPanelWhole()
    {
        QFETCH(int, season);
        QFETCH(QDate, date);
        QFETCH(QString, text);
        startOnExampleCultivar();
        // Widths are only meaningful at the design size, so that size is asserted first.
        QCOMPARE(window->centralWidget()->size(), QSize(TGMmainform::DesignWidth, TGMmainform::DesignHeight));
        window->schedule().SetSeason(season);
        window->schedule().ClearCalendarFocus();
        for (const char *name : {"Gcal", "Kcal", "Ical"}) {
            auto *calendar = window->findChild<TBarCalendar *>(QString::fromLatin1(name));
            auto *panel = calendar->findChild<QLabel *>(QStringLiteral("DatePanel"));
            // Picks the calendar model that belongs to the widget by the first letter of its name.
            BarCalendarModel &model = name[0] == 'G'   ? window->schedule().Gcal()
                                      : name[0] == 'K' ? window->schedule().Kcal()
                                                       : window->schedule().Ical();
            model.SetDate(toDateTime(date));
            // Renders after each model change, so every calendar's panel is checked in turn.
            window->RenderSchedule();
            QCOMPARE(panel->text(), text);
            // Usable width is the contents rectangle minus the label's indent, the room the text
            // is drawn in.
            const int room = panel->contentsRect().width() - panel->indent();
            QVERIFY2(
                QFontMetrics(panel->font()).horizontalAdvance(text) <= room,
                qPrintable(
                    QStringLiteral("%1 in %2 px").arg(QString::fromLatin1(name), QString::number(room))));
        }
    }

    void resizingKeepsTheCalendarThirds()
    {
        startOnExampleCultivar();
        // Layout is applied through events, so QTRY_COMPARE waits until the calendars have taken
        // their new heights.
        window->resize(900, 700);
        QTRY_COMPARE(widget<QWidget>(window, "PeriodDatesPanel")->height() / 3,
                     widget<TBarCalendar>(window, "Gcal")->height());
        const int height = widget<QWidget>(window, "PeriodDatesPanel")->height();
        // Gcal and Ical get a third of the panel each and Kcal gets the rest. For example, 301
        // pixels gives 100, 101 and 100.
        QCOMPARE(widget<TBarCalendar>(window, "Ical")->height(), height / 3);
        QCOMPARE(widget<TBarCalendar>(window, "Kcal")->height(), height - 2 * (height / 3));
        // Ical sits last, its bottom on the panel's last row.
        QCOMPARE(widget<TBarCalendar>(window, "Ical")->geometry().bottom(), height - 1);
        // The scroll bar fills its panel except for 5 pixels, and the panel reaches the bottom of
        // the central widget.
        QCOMPARE(widget<QScrollBar>(window, "CalSBar")->width(),
                 widget<QWidget>(window, "SbarPanel")->width() - 5);
        QCOMPARE(widget<QWidget>(window, "SbarPanel")->geometry().bottom(),
                 window->centralWidget()->height() - 1);
    }
};

QTEST_MAIN(TestGMmainform)
#include "tst_gmmainform.moc"
