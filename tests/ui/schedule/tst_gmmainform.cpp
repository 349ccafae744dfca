#include "support/KelvadornFixture.h"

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

namespace {

QDate dateOf(const TBarCalendar *calendar)
{
    return toQDate(calendar->CurrentDate());
}

QString harvestText(const QDate &date)
{
    return QLocale().toString(date, QLocale::LongFormat) + QStringLiteral("  ");
}

QColor background(const QWidget *widget)
{
    return widget->palette().color(QPalette::Window);
}

const QColor lime(0, 255, 0);
const QColor silver(192, 192, 192);

} // namespace

class TestGMmainform : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<KelvadornFixture> fixture;
    std::unique_ptr<KelvadornStartup> startup;
    TGMmainform *window = nullptr;

    // Starts the program on the fixture database with the example cultivar current,
    // shows the main window and waits for its first activation.
    void startOnExampleCultivar()
    {
        startup = fixture->start();
        window = startup->mainForm();
        QVERIFY(window);
        QVERIFY(
            startup->cultivarDmod()->tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("Apeldoorn")));
        showAndActivate();
    }

    void showAndActivate()
    {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    // The user works in a calendar: its day bar has the focus while the date changes.
    void userSetsDate(TBarCalendar *calendar, const QDate &date)
    {
        calendar->DayGrid()->setFocus();
        QVERIFY(calendar->HasFocus());
        calendar->SetDate(toDateTime(date));
    }

private slots:
    void init() { fixture = std::make_unique<KelvadornFixture>(); }
    void cleanup()
    {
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
        QCOMPARE(window->SeizoenText->text(), QStringLiteral("2000/2001"));
        QCOMPARE(dateOf(window->Ical), QDate(2000, 12, 22));
        QCOMPARE(dateOf(window->Kcal), QDate(2000, 9, 29));
        QCOMPARE(window->Kcal->Period(), 84);
        QCOMPARE(window->Ical->Period(), 24);
        QCOMPARE(dateOf(window->Gcal), QDate(2000, 9, 8));
        QCOMPARE(window->EDatePanel->text(), harvestText(QDate(2001, 1, 14)));
        QVERIFY(window->EMemo->isHidden());
        QCOMPARE(background(window->wk[1]), lime);
        QCOMPARE(background(window->kd[1]), lime);
        QVERIFY(background(window->wk[0]) != lime);
        QCOMPARE(window->DBText1->text(), QStringLiteral("Apeldoorn"));
        QCOMPARE(window->DBText2->text(), QStringLiteral("Flevoland"));
        QCOMPARE(window->DBText3->text(), QStringLiteral("12/+"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Kelvadorn 4.0"));
    }

    void housingOn18JanuaryGivesTheTypicalSchedule()
    {
        startOnExampleCultivar();
        userSetsDate(window->Ical, QDate(2001, 1, 18));

        QCOMPARE(dateOf(window->Ical), QDate(2001, 1, 18));
        QCOMPARE(dateOf(window->Kcal), QDate(2000, 10, 26));
        QCOMPARE(window->Kcal->Period(), 84);
        QCOMPARE(window->Ical->Period(), 24);
        QCOMPARE(dateOf(window->Gcal), QDate(2000, 10, 5));
        QCOMPARE(window->Gcal->Period(), 21);
        QCOMPARE(window->EDatePanel->text(), harvestText(QDate(2001, 2, 10)));
        QCOMPARE(window->schedule().status(), 0);
        QCOMPARE(background(window->wk[1]), lime);
        QCOMPARE(background(window->kd[1]), lime);
        QVERIFY(background(window->wk[0]) != lime);
        QVERIFY(window->EMemo->isHidden());
    }

    void failingRenderIsShownAndTheWindowRendersOn()
    {
        startOnExampleCultivar();
        TDMod *dmod = startup->cultivarDmod();
        bool failing = true;
        dmod->tbCsizes.FieldByName(QStringLiteral("DnaG20_ice"))->OnGetText =
            [&failing](TField *field, QString &text, bool) {
                // Not one of the program's own errors: only the last guard catches it.
                if (failing)
                    throw 42;
                text = field->AsString();
            };
        // The ice method shows DnaG20_ice: the render after the next click reads it and fails.
        window->schedule().setMethodIndex(2);
        window->schedule().ApplyMethod();
        QTest::mouseClick(window->DFwdBtn, Qt::LeftButton);
        QVERIFY(!fixture->ui.messages.isEmpty());
        QCOMPARE(fixture->ui.messages.last().text, UnknownErrorText);

        // The window renders again after the next event.
        failing = false;
        const QString shownBefore = window->EDatePanel->text();
        QTest::mouseClick(window->DFwdBtn, Qt::LeftButton);
        QCOMPARE(window->EDatePanel->text(), window->schedule().view().harvestEndText);
        QVERIFY(window->EDatePanel->text() != shownBefore);
    }

    void iceTulipsShowOneColumn()
    {
        startOnExampleCultivar();
        window->BroeiMethodeCBox->setCurrentIndex(2);

        QVERIFY(window->Label4->isHidden());
        for (int n = 0; n < 3; ++n) {
            QVERIFY(window->columnCaptions[n]->isHidden());
            QCOMPARE(window->wk[n]->text(), QString());
            QCOMPARE(window->kd[n]->text(), QString());
        }
        QCOMPARE(window->columnCaptions[3]->text(), QStringLiteral("IJstulpen"));
        TDMod *dmod = startup->cultivarDmod();
        QCOMPARE(window->wk[3]->text(),
                 dmod->tbCsizes.FieldByName(QStringLiteral("Dk_p_ice"))->DisplayText());
        QCOMPARE(window->kd[3]->text(),
                 dmod->tbCsizes.FieldByName(QStringLiteral("Kd_p_ice"))->DisplayText());
        QCOMPARE(window->WnaG->text(),
                 dmod->tbCsizes.FieldByName(QStringLiteral("DnaG20_ice"))->DisplayText());
        for (int n = 0; n < 4; ++n) {
            QCOMPARE(background(window->wk[n]), silver);
            QCOMPARE(background(window->kd[n]), silver);
        }
        QCOMPARE(background(window->WnaG), silver);
        // Recomputed from the housing date with the single ice values (70 and 30 days).
        QCOMPARE(dateOf(window->Ical), QDate(2000, 12, 22));
        QCOMPARE(dateOf(window->Kcal), QDate(2000, 10, 13));
        QCOMPARE(window->Ical->Period(), 30);
        QCOMPARE(window->EDatePanel->text(), harvestText(QDate(2001, 1, 20)));
        QCOMPARE(window->Gcal->Period(), 28);

        // Back to soil: all columns and their captions return.
        window->BroeiMethodeCBox->setCurrentIndex(0);
        QVERIFY(!window->Label4->isHidden());
        QCOMPARE(window->columnCaptions[3]->text(), QStringLiteral("25/2-24/3"));
        QCOMPARE(window->wk[0]->text(), dmod->tbCsizes.FieldByName(QStringLiteral("Dk_p1"))->DisplayText());
    }

    void seasonUpDownMovesToTheNextSeason()
    {
        startOnExampleCultivar();
        QTest::mouseClick(window->SeizoenStartJaar->UpButton(), Qt::LeftButton);

        QCOMPARE(window->SeizoenText->text(), QStringLiteral("2001/2002"));
        for (const TBarCalendar *calendar : {window->Gcal, window->Kcal, window->Ical}) {
            QCOMPARE(calendar->StartYear(), 2001);
            QCOMPARE(calendar->StartMonth(), 1);
            QCOMPARE(calendar->MonthRange(), 24);
        }
        // From 15 September 2001: cooling from 6 October, two adjacent periods agree,
        // so 77 cooling days and 26 greenhouse days.
        QCOMPARE(dateOf(window->Gcal), QDate(2001, 9, 15));
        QCOMPARE(dateOf(window->Kcal), QDate(2001, 10, 6));
        QCOMPARE(window->Kcal->Period(), 77);
        QCOMPARE(dateOf(window->Ical), QDate(2001, 12, 22));
        QCOMPARE(window->Ical->Period(), 26);
        QCOMPARE(window->EDatePanel->text(), harvestText(QDate(2002, 1, 16)));

        QTest::mouseClick(window->SeizoenStartJaar->DownButton(), Qt::LeftButton);
        QCOMPARE(window->SeizoenText->text(), QStringLiteral("2000/2001"));
        QCOMPARE(window->Gcal->StartYear(), 2000);
    }

    void scrollingOneCalendarScrollsTheOthersAndTheBar()
    {
        startOnExampleCultivar();
        QVERIFY(window->Kcal->VisibleMonthColumnCount() < 24);
        const int from = window->Kcal->LeftMonthColumn();
        const int to = from > 0 ? from - 1 : from + 1;
        window->Kcal->SetLeftMonth(to);

        QCOMPARE(window->Gcal->LeftMonthColumn(), to);
        QCOMPARE(window->Ical->LeftMonthColumn(), to);
        const int hidden = window->Gcal->MonthColumnCount() - window->Gcal->VisibleMonthColumnCount();
        QCOMPARE(window->CalSBar->value(), qBound(0, qRound(to * 100.0 / hidden), 100));

        // The season scroll bar moves all three by percentage.
        window->CalSBar->setValue(100);
        const int last = window->Gcal->LeftMonthColumn();
        QVERIFY(last > to);
        QCOMPARE(window->Kcal->LeftMonthColumn(), last);
        QCOMPARE(window->Ical->LeftMonthColumn(), last);
        QCOMPARE(window->CalSBar->value(), 100);
    }

    void monthForwardFrom31January()
    {
        startOnExampleCultivar();
        window->schedule().SetHarvestEnd(toDateTime(QDate(2001, 1, 31)));
        QTest::mouseClick(window->MFwdBtn, Qt::LeftButton);

        // 28 February 2001; counted back from 1 March only period 3 agrees (21 greenhouse days).
        QCOMPARE(window->EDatePanel->text(), harvestText(QDate(2001, 2, 28)));
        QCOMPARE(dateOf(window->Ical), QDate(2001, 2, 8));
        QCOMPARE(window->Ical->Period(), 21);
        QCOMPARE(dateOf(window->Kcal), QDate(2000, 11, 2));
        QCOMPARE(window->Kcal->Period(), 98);
        QCOMPARE(dateOf(window->Gcal), QDate(2000, 10, 12));

        QTest::mouseClick(window->DBackBtn, Qt::LeftButton);
        QCOMPARE(window->EDatePanel->text(), harvestText(QDate(2001, 2, 27)));
        QTest::mouseClick(window->MBackBtn, Qt::LeftButton);
        QCOMPARE(window->EDatePanel->text(), harvestText(QDate(2001, 1, 27)));
    }

    void missingDataShowsTheMessageInTheMemo()
    {
        startOnExampleCultivar();
        userSetsDate(window->Ical, QDate(2000, 11, 20));
        // "World" has no period-1 data: a housing date in period 1 is moved to the
        // first day of period 2 when the record is chosen.
        QVERIFY(startup->cultivarDmod()->tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("World")));
        QCOMPARE(window->DBText1->text(), QStringLiteral("World"));
        QCOMPARE(dateOf(window->Ical), QDate(2000, 12, 17));
        userSetsDate(window->Ical, QDate(2000, 11, 20));
        QVERIFY(!window->EMemo->isHidden());
        QVERIFY(window->EMemo->toPlainText().startsWith(QStringLiteral("Error KD 1")));
        QCOMPARE(window->schedule().status(), 2);
        QVERIFY(!fixture->ui.beeps.isEmpty());
    }

    void closingStoresSeasonAndMethodForTheNextStart()
    {
        startOnExampleCultivar();
        window->BroeiMethodeCBox->setCurrentIndex(1);
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(window->SeizoenStartJaar->UpButton(), Qt::LeftButton);
        QCOMPARE(window->SeizoenText->text(), QStringLiteral("2003/2004"));
        QTest::mouseClick(window->Close_or_CancelButton, Qt::LeftButton);
        QVERIFY(!window->isVisible());
        QCOMPARE(SettingsStore().ReadInteger(QStringLiteral("BroeiMethode"), -1), 1);
        QCOMPARE(SettingsStore().ReadInteger(QStringLiteral("Season"), -1), 2003);

        startup.reset();
        startup = fixture->start();
        window = startup->mainForm();
        showAndActivate();
        QCOMPARE(window->BroeiMethodeCBox->currentText(), QStringLiteral("Water"));
        QCOMPARE(window->SeizoenText->text(), QStringLiteral("2003/2004"));
        QCOMPARE(window->Gcal->StartYear(), 2003);
        QCOMPARE(background(window->WnaG), QColor(0, 255, 255)); // water
    }

    void periodUnitsRewriteTheLabels()
    {
        startOnExampleCultivar();
        QCOMPARE(window->WorD20naGLabel->text(), QStringLiteral("Weken 20oC na G"));
        QCOMPARE(window->WorDkoudeLabel->text(), QStringLiteral("Weken Koude:"));
        startup->cultivarDmod()->SetPeriodUnits(1, 1);
        QCOMPARE(window->WorD20naGLabel->text(), QStringLiteral("Dagen 20oC na G"));
        QCOMPARE(window->WorDkoudeLabel->text(), QStringLiteral("Dagen Koude:"));
    }

    void firstScheduleOfAStartLiesInTheStoredSeason()
    {
        // Today is 15 December 2026; the grower last worked in season 2003.
        fixture.reset();
        fixture = std::make_unique<KelvadornFixture>(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        SettingsStore().WriteInteger(QStringLiteral("Season"), 2003);
        startOnExampleCultivar();

        auto *memo = window->findChild<QPlainTextEdit *>(QStringLiteral("EMemo"));
        auto *ical = window->findChild<TBarCalendar *>(QStringLiteral("Ical"));
        auto *gcal = window->findChild<TBarCalendar *>(QStringLiteral("Gcal"));
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("SeizoenText"))->text(),
                 QStringLiteral("2003/2004"));
        QVERIFY(memo->isHidden());
        QCOMPARE(window->schedule().status(), 0);
        QVERIFY(dateOf(ical) > QDate(2003, 9, 15));
        QVERIFY(dateOf(ical) < QDate(2004, 3, 25));
        QVERIFY(gcal->Period() < 366);
    }

    void activationKeepsTheScheduleTheGrowerSet()
    {
        startOnExampleCultivar();
        auto *dayForward = window->findChild<QPushButton *>(QStringLiteral("DFwdBtn"));
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(dayForward, Qt::LeftButton);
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
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(dates(), chosen);

        // A change of the record's data is picked up: the schedule follows the new data.
        // The example is a standard record: the grower permits editing those first.
        startup->cultivarSettingsDialog()
            ->findChild<QCheckBox *>(QStringLiteral("CanDelEditStdRecsCBox"))
            ->setChecked(true);
        TDMod *dmod = startup->cultivarDmod();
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
        QCOMPARE(window->centralWidget()->size(), QSize(TGMmainform::DesignWidth, TGMmainform::DesignHeight));
        window->schedule().SetSeason(season);
        window->schedule().ClearCalendarFocus();
        for (const char *name : {"Gcal", "Kcal", "Ical"}) {
            auto *calendar = window->findChild<TBarCalendar *>(QString::fromLatin1(name));
            auto *panel = calendar->findChild<QLabel *>(QStringLiteral("DatePanel"));
            BarCalendarModel &model = name[0] == 'G'   ? window->schedule().Gcal()
                                      : name[0] == 'K' ? window->schedule().Kcal()
                                                       : window->schedule().Ical();
            model.SetDate(toDateTime(date));
            window->RenderSchedule();
            QCOMPARE(panel->text(), text);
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
        window->resize(900, 700);
        QTRY_COMPARE(window->PeriodDatesPanel->height() / 3, window->Gcal->height());
        const int height = window->PeriodDatesPanel->height();
        QCOMPARE(window->Ical->height(), height / 3);
        QCOMPARE(window->Kcal->height(), height - 2 * (height / 3));
        QCOMPARE(window->Ical->geometry().bottom(), height - 1);
        QCOMPARE(window->CalSBar->width(), window->SbarPanel->width() - 5);
        QCOMPARE(window->SbarPanel->geometry().bottom(), window->centralWidget()->height() - 1);
    }
};

QTEST_MAIN(TestGMmainform)
#include "tst_gmmainform.moc"
