// The programme window "Broeiprogramma" driven as a grower drives it: through the schedule
// window's buttons, by typing into the grid, by the programme buttons and their dialogs,
// on a real cultivar database; every writing action is read back from a fresh connection.
#include "domain/cultivardb/TDMod.h"
#include "domain/programme/ProgrammeCalculation.h"
#include "domain/programme/ProgrammeCalendar.h"
#include "domain/programme/ProgrammeCsv.h"
#include "domain/programme/ProgrammePlan.h"
#include "domain/programme/ProgrammeStore.h"
#include "domain/programme/StoredProgramme.h"
#include "domain/schedule/SizeRecordLookup.h"
#include "engine/database/ReadOnlyDatabaseFile.h"
#include "engine/database/TDatabase.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "report/support/PdfFile.h"
#include "support/KelvadornFixture.h"
#include "support/Widgets.h"
#include "ui/cultivardb/TCSelectDlg.h"
#include "ui/cultivardb/TCdataForm.h"
#include "ui/programme/ProgrammeBatchModel.h"
#include "ui/programme/SeasonChart.h"
#include "ui/programme/TProgrammeForm.h"
#include "ui/schedule/TGMmainform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <set>

using namespace kv;
using kv::test::widget;

namespace {

// Parses a yyyy-MM-dd string; anything else gives an invalid QDate.
QDate day(const char *iso)
{
    return QDate::fromString(QLatin1String(iso), Qt::ISODate);
}

// Builds one stored plan line. Every line gets the same origin, so tests vary only the cultivar,
// size, method, market date and bulb count.
PlanLine line(int number, const char *cultivar, const char *size, int method, const char *marketDate,
              qint64 bulbs)
{
    PlanLine l;
    l.line = number;
    l.cultivar = QString::fromLatin1(cultivar);
    l.origin = QStringLiteral("Flevoland");
    l.size = QString::fromLatin1(size);
    l.method = method;
    l.marketDate = day(marketDate);
    l.bulbs = bulbs;
    return l;
}

} // namespace

class TestProgrammeForm : public QObject {
    Q_OBJECT
    std::unique_ptr<kv::test::KelvadornFixture> fixture;
    // Started per test by start(). form is the programme window obtained from startup, and cleanup
    // sets it to null before startup is released.
    std::unique_ptr<KelvadornStartup> startup;
    TProgrammeForm *form = nullptr;

    // A programme stored before the program starts, as an earlier session left it.
    void store(const QString &name, const QList<PlanLine> &lines,
               std::optional<qint64> coldRoom = std::nullopt)
    {
        // Season 2000, with only the cold-room limit given. Each line becomes a batch through
        // ProgrammePlan::batchOf, and the programme is saved through TDatabase on the fixture's
        // database folder.
        Programme programme;
        programme.name = name;
        programme.season = 2000;
        programme.coldRoomBoxes = coldRoom;
        for (const PlanLine &l : lines)
            programme.batches << ProgrammePlan::batchOf(l);
        ProgrammeStore::Save(*TDatabase::acquire(fixture->databaseFolder()), programme);
    }

    // What the database holds now, read on a connection of its own.
    std::optional<ProgrammeStore::Stored> fresh(const QString &name)
    {
        // Opens a read-only connection to the file, so the check sees only what was written to
        // disk. It is empty when no programme has that name.
        ReadOnlyDatabaseFile database(fixture->databaseFolder());
        return ProgrammeStore::Load(database.connection(), name);
    }
    QStringList freshNames()
    {
        ReadOnlyDatabaseFile database(fixture->databaseFolder());
        return ProgrammeStore::Names(database.connection());
    }
    // The stored programme planned by the domain alone.
    ProgrammeResult planned(const QString &name)
    {
        // Rebuilds the programme from the stored lines and attaches to each batch the size record
        // found by cultivar, origin and size. It then computes the plan with the current locale,
        // giving the figures the window must show. The load result is dereferenced, so the name
        // must exist.
        ReadOnlyDatabaseFile database(fixture->databaseFolder());
        const auto stored = ProgrammeStore::Load(database.connection(), name);
        Programme programme;
        programme.season = stored->season;
        programme.coldRoomBoxes = stored->coldRoomBoxes;
        programme.greenhouseTrays = stored->greenhouseTrays;
        SizeRecordLookup lookup(database.connection());
        for (const PlanLine &l : stored->lines) {
            ProgrammeBatch batch = ProgrammePlan::batchOf(l);
            batch.record = lookup.find(l.cultivar, l.origin, l.size);
            programme.batches << batch;
        }
        return ProgrammeCalculation(QLocale()).compute(programme);
    }

    void start()
    {
        // The programme window exists once the program has started; it is shown later by openForm
        // or by one of the program's buttons.
        startup = fixture->start();
        form = startup->programmeForm();
        QVERIFY(form);
    }
    void openForm()
    {
        start();
        // Waits until the window is active, so that key clicks reach it.
        form->ShowProgramme();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }

    // The grower answers the next modal dialog (of type T) as answer does.
    template <typename T> void answerDialog(std::function<void(T *)> answer)
    {
        // The dialog under test is opened by a blocking call, so the answer has to be armed before
        // that call. This timer polls every 10 ms inside the dialog's own event loop and answers
        // the first modal widget of type T. It then stops and deletes itself, so it answers only
        // once. An answer may arm the next one for a dialog that follows.
        auto *poll = new QTimer(this);
        poll->setInterval(10);
        connect(poll, &QTimer::timeout, this, [poll, answer] {
            if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                answer(dialog);
            }
        });
        poll->start();
    }
    // A question is a fixed-size dialog: the window manager offers it no maximise.
    static void verifyFixedSize(const QDialog *dialog)
    {
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(dialog->size(), dialog->minimumSize());
    }
    void answerBulbs(int bulbs)
    {
        answerDialog<QInputDialog>([bulbs](QInputDialog *dialog) {
            // The bulb question is recognised by its object name before it is answered.
            QCOMPARE(dialog->objectName(), QStringLiteral("BollenDlg"));
            verifyFixedSize(dialog);
            dialog->setIntValue(bulbs);
            dialog->accept();
        });
    }
    void answerText(const QString &text)
    {
        // Answers a text question, such as a programme name.
        answerDialog<QInputDialog>([text](QInputDialog *dialog) {
            verifyFixedSize(dialog);
            dialog->setTextValue(text);
            dialog->accept();
        });
    }

    QTableView *grid() { return widget<QTableView>(form, "BatchGrid"); }
    // Reads through the view's model, in the order the grid shows its rows; after a header click
    // that is the sorted order, not the stored order.
    QString cellText(int row, int column) { return grid()->model()->index(row, column).data().toString(); }
    QModelIndex cell(int row, int column) { return grid()->model()->index(row, column); }

    // Types text into a cell of the grid as the grower does: select, type, Enter.
    void typeInto(int row, int column, const QString &text)
    {
        grid()->setFocus();
        grid()->setCurrentIndex(cell(row, column));
        // F2 opens the editor on the current cell. Selecting all first makes the typed text
        // replace the old value.
        QTest::keyClick(grid(), Qt::Key_F2);
        auto *editor = grid()->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor && editor->hasFocus());
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view writes the cell once the key has been handled, and closes the editor.
        QTRY_VERIFY(grid()->viewport()->findChildren<QLineEdit *>().isEmpty());
    }

private slots:
    void init()
    {
        // Every test runs with the clock at 20 November 2000, 10:00; the first test expects the
        // programme it creates to be named for season 2000/2001.
        fixture = std::make_unique<kv::test::KelvadornFixture>(QDateTime(QDate(2000, 11, 20), QTime(10, 0)),
                                                               QStringLiteral("programmewindow"));
    }
    void cleanup()
    {
        // The borrowed window pointer is cleared first, then the program, then the fixture, in
        // reverse of the order they were made.
        form = nullptr;
        startup.reset();
        fixture.reset();
    }

    void theScheduleOnScreenIsAddedAsABatchAskingOnlyItsBulbs()
    {
        start();
        TGMmainform *window = startup->mainForm();
        // Picks Apeldoorn with size 12/+ in the cultivar tables before the schedule window is
        // shown.
        QVERIFY(
            startup->cultivarDmod()->tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("Apeldoorn")));
        QVERIFY(startup->cultivarDmod()->tbCsizes.Locate(QStringLiteral("Size"), QStringLiteral("12/+")));
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The new line's market date must be the end of this schedule's harvest.
        const QDate harvestEnd = toQDate(window->schedule().harvestEnd());

        // Armed before the click, because the click blocks while the bulb question is open.
        answerBulbs(5000);
        QTest::mouseClick(widget<QPushButton>(window, "ToevoegenButton"), Qt::LeftButton);

        QVERIFY(form->isVisible());
        // No message was reported along the way.
        QCOMPARE(fixture->ui.texts(), QStringList());
        const auto stored = fresh(QStringLiteral("Programma 2000/2001"));
        QVERIFY(stored);
        QCOMPARE(stored->season, 2000);
        QCOMPARE(stored->lines.size(), 1);
        QCOMPARE(stored->lines[0].cultivar, QStringLiteral("Apeldoorn"));
        QCOMPARE(stored->lines[0].size, QStringLiteral("12/+"));
        // A schedule added this way gets method 0.
        QCOMPARE(stored->lines[0].method, 0);
        QCOMPARE(stored->lines[0].marketDate, harvestEnd);
        QCOMPARE(stored->lines[0].bulbs, qint64(5000));

        const BatchResult expected = planned(QStringLiteral("Programma 2000/2001")).batches.at(0);
        QCOMPARE(cellText(0, ProgrammeBatchModel::MarketDateColumn),
                 harvestEnd.toString(QStringLiteral("dd-MM-yyyy")));
        // For this cultivar and size, 5000 bulbs make 50 boxes and 125 trays, which is 100 bulbs a
        // box and 40 a tray. The cooling date and housing week come from the domain's own
        // calculation.
        QCOMPARE(cellText(0, ProgrammeBatchModel::BulbsColumn), QStringLiteral("5.000"));
        QCOMPARE(cellText(0, ProgrammeBatchModel::CoolingColumn),
                 expected.coolingStart.toString(QStringLiteral("dd-MM-yyyy")));
        QCOMPARE(cellText(0, ProgrammeBatchModel::HousingWeekColumn),
                 QStringLiteral("wk %1").arg(IsoWeek::of(expected.housing).week));
        QCOMPARE(cellText(0, ProgrammeBatchModel::BoxesColumn), QStringLiteral("50"));
        QCOMPARE(cellText(0, ProgrammeBatchModel::TraysColumn), QStringLiteral("125"));
        // A batch that plans without trouble shows the plain status.
        QCOMPARE(cellText(0, ProgrammeBatchModel::StatusColumn), QStringLiteral("goed"));

        // A second schedule goes into the same open programme, without asking which.
        QVERIFY(startup->cultivarDmod()->tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("Abba")));
        window->activateWindow();
        answerBulbs(800);
        QTest::mouseClick(widget<QPushButton>(window, "ToevoegenButton"), Qt::LeftButton);
        QCOMPARE(fresh(QStringLiteral("Programma 2000/2001"))->lines.size(), 2);
        QCOMPARE(fresh(QStringLiteral("Programma 2000/2001"))->lines[1].cultivar, QStringLiteral("Abba"));
    }

    void withSeveralProgrammesTheGrowerPicksOne()
    {
        // With two stored programmes the add first asks which one, listing the names in sorted
        // order, and then asks the bulbs.
        store(QStringLiteral("Vroeg"), {});
        store(QStringLiteral("Laat"), {});
        start();
        TGMmainform *window = startup->mainForm();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        answerDialog<QInputDialog>([this](QInputDialog *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("ProgrammaKeuzeDlg"));
            QCOMPARE(dialog->comboBoxItems(), (QStringList{QStringLiteral("Laat"), QStringLiteral("Vroeg")}));
            dialog->setTextValue(QStringLiteral("Vroeg"));
            dialog->accept();
            // Armed only once the choice is accepted. Both questions are QInputDialogs, so two
            // polls armed at once would both answer the first dialog.
            answerBulbs(1200);
        });
        QTest::mouseClick(widget<QPushButton>(window, "ToevoegenButton"), Qt::LeftButton);
        QCOMPARE(fresh(QStringLiteral("Vroeg"))->lines.size(), 1);
        // The programme not chosen stays empty.
        QCOMPARE(fresh(QStringLiteral("Laat"))->lines.size(), 0);
    }

    // Every mnemonic of the schedule window is its own: the programme's buttons take none
    // the window had.
    void theScheduleWindowsAcceleratorsDoNotClash()
    {
        start();
        // A multiset, so a letter used by two controls counts twice.
        std::multiset<QChar> keys;
        const auto collect = [&](const QString &text) {
            // Takes the letter after the first & in the text, lower-cased; a & at the very end
            // adds nothing.
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            if (at >= 0 && at + 1 < text.size())
                keys.insert(text.at(at + 1).toLower());
        };
        // The window's own controls, not those of the dialogs it owns.
        for (auto *button : startup->mainForm()->findChildren<QAbstractButton *>())
            if (button->window() == startup->mainForm())
                collect(button->text());
        for (auto *label : startup->mainForm()->findChildren<QLabel *>())
            if (label->window() == startup->mainForm())
                collect(label->text());
        QCOMPARE(widget<QPushButton>(startup->mainForm(), "ProgrammeButton")->text(),
                 QStringLiteral("Broei&programma"));
        QCOMPARE(widget<QPushButton>(startup->mainForm(), "ToevoegenButton")->text(),
                 QStringLiteral("&Toevoegen aan programma"));
        // p and t are each used exactly once, and the two programme buttons above already use
        // them.
        QCOMPARE(keys.count(QLatin1Char('p')), size_t(1));
        QCOMPARE(keys.count(QLatin1Char('t')), size_t(1));
    }

    void bothWindowsOpenTheOneProgrammeWindow()
    {
        store(QStringLiteral("Seizoen"), {line(1, "Abba", "12/+", 0, "2001-02-09", 1000)});
        start();
        startup->mainForm()->show();
        // The schedule window's button and the cultivar data form's button both raise the same
        // non-modal window; the second restores it from minimised rather than making another.
        QTest::mouseClick(widget<QPushButton>(startup->mainForm(), "ProgrammeButton"), Qt::LeftButton);
        QVERIFY(form->isVisible());
        QVERIFY(!form->isModal());
        // The window opens on the only stored programme.
        QCOMPARE(widget<QComboBox>(form, "ProgrammeCBox")->currentText(), QStringLiteral("Seizoen"));
        form->showMinimized();
        startup->cdataForm()->show();
        QTest::mouseClick(widget<QPushButton>(startup->cdataForm(), "ProgrammeBtn"), Qt::LeftButton);
        QVERIFY(form->isVisible() && !form->isMinimized());
        int windows = 0;
        // Counts programme windows among all top-level widgets.
        for (QWidget *top : QApplication::topLevelWidgets())
            windows += qobject_cast<TProgrammeForm *>(top) ? 1 : 0;
        QCOMPARE(windows, 1);
    }

    void aMarketDateTypedAsAWeekIsItsFriday()
    {
        store(QStringLiteral("Seizoen"), {line(1, "Apeldoorn", "12/+", 0, "2001-01-14", 1000)});
        openForm();
        // In season 2000, week 7 falls in 2001, and its Friday is 16-02-2001; the harvest-end week
        // column then shows wk 7 as well.
        typeInto(0, ProgrammeBatchModel::MarketDateColumn, QStringLiteral("wk 7"));
        QCOMPARE(fixture->ui.texts(), QStringList());
        QCOMPARE(cellText(0, ProgrammeBatchModel::MarketDateColumn), QStringLiteral("16-02-2001"));
        QCOMPARE(fresh(QStringLiteral("Seizoen"))->lines[0].marketDate, day("2001-02-16"));
        QCOMPARE(cellText(0, ProgrammeBatchModel::HarvestEndWeekColumn), QStringLiteral("wk 7"));

        // What is no date is said and changes nothing.
        typeInto(0, ProgrammeBatchModel::MarketDateColumn, QStringLiteral("wk 99"));
        // A refused entry is reported once, and the stored date stays 16-02-2001.
        QCOMPARE(fixture->ui.messages.size(), 1);
        QVERIFY(fixture->ui.messages[0].text.contains(QStringLiteral("'wk 99' is geen datum of week")));
        QCOMPARE(fresh(QStringLiteral("Seizoen"))->lines[0].marketDate, day("2001-02-16"));

        // 2500 bulbs give 25 boxes, at 100 bulbs a box.
        typeInto(0, ProgrammeBatchModel::BulbsColumn, QStringLiteral("2500"));
        QCOMPARE(fresh(QStringLiteral("Seizoen"))->lines[0].bulbs, qint64(2500));
        QCOMPARE(cellText(0, ProgrammeBatchModel::BoxesColumn), QStringLiteral("25"));
    }

    void parsingMarketDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("expected");
        // For season 2000 a bare week 48 falls in 2000 (Friday 1 December) and week 7 in 2001
        // (Friday 16 February). A given year or an ISO week string overrides that. Dutch
        // day-month-year dates and ISO dates are taken as written.
        QTest::newRow("week in the new year") << "wk 7" << day("2001-02-16");
        QTest::newRow("week in the autumn") << "WK 48" << day("2000-12-01");
        QTest::newRow("week with its year") << "wk 2 2001" << day("2001-01-12");
        QTest::newRow("ISO week") << "2001-W03" << day("2001-01-19");
        QTest::newRow("Dutch date") << "9-2-2001" << day("2001-02-09");
        QTest::newRow("ISO date") << "2001-02-09" << day("2001-02-09");
        // A week that does not exist, or words, give no value; value_or turns that into an invalid
        // QDate for the comparison.
        QTest::newRow("no week 54") << "wk 54" << QDate();
        QTest::newRow("words") << "februari" << QDate();
    }
    void parsingMarketDates()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        // Called statically with the season, without opening any window.
        QCOMPARE(ProgrammeBatchModel::parseMarketDate(typed, 2000).value_or(QDate()), expected);
    }

    void aLateOrUnplannableBatchShowsInColourWithItsMessage_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("tip");
        QTest::newRow("earliest G-stage too late")
            << "11/12"
            << "te laat" << ProgrammeBatchModel::LateColor << "na de marktdatum 10-02-2001";
        QTest::newRow("size record gone") << "13/14"
                                          << "niet planbaar" << ProgrammeBatchModel::UnplannableColor << "";
    }
    void aLateOrUnplannableBatchShowsInColourWithItsMessage()
    {
        QFETCH(QString, size);
        QFETCH(QString, status);
        QFETCH(QColor, colour);
        QFETCH(QString, tip);
        store(QStringLiteral("Seizoen"), {line(1, "Apeldoorn", "12/+", 0, "2001-02-10", 1000),
                                          line(2, "Apeldoorn", qPrintable(size), 0, "2001-02-10", 1000)});
        openForm();
        const BatchResult expected = planned(QStringLiteral("Seizoen")).batches.at(1);
        // startsWith leaves room for more text after the status word.
        QVERIFY(cellText(1, ProgrammeBatchModel::StatusColumn).startsWith(status));
        // The colour marks both the first column and the status cell of the row.
        QCOMPARE(
            cell(1, ProgrammeBatchModel::CultivarColumn).data(Qt::BackgroundRole).value<QBrush>().color(),
            colour);
        QCOMPARE(cell(1, ProgrammeBatchModel::StatusColumn).data(Qt::BackgroundRole).value<QBrush>().color(),
                 colour);
        const QString toolTip = cell(1, ProgrammeBatchModel::StatusColumn).data(Qt::ToolTipRole).toString();
        QVERIFY2(toolTip.contains(tip), qPrintable(toolTip));
        // Besides the given text, the tooltip carries every message the domain gave that batch.
        for (const QString &message : expected.messages)
            QVERIFY2(toolTip.contains(message), qPrintable(message));
        // Also checked for the unplannable case, where the empty tip would match any tooltip.
        QVERIFY(!toolTip.isEmpty());
        // The plannable batch beside it stays plain.
        QVERIFY(!cell(0, ProgrammeBatchModel::StatusColumn).data(Qt::BackgroundRole).isValid());
    }

    void movingABatchMakesTheColdRoomOverflowGo()
    {
        // Two batches of 50 boxes each in the cold room at once, for 80 boxes of room.
        store(QStringLiteral("Seizoen"),
              {line(1, "Apeldoorn", "12/+", 0, "2001-01-19", 5000),
               line(2, "Abba", "12/+", 0, "2001-01-26", 5000)},
              80);
        openForm();
        auto *chart = form->seasonChart();
        // 50 + 50 = 100 boxes against room for 80 makes at least one week overflow, and both the
        // summary and that week's tooltip say so.
        QVERIFY(!chart->overflowingWeeks().isEmpty());
        QVERIFY(widget<QLabel>(form, "SummaryLabel")->text().contains(QStringLiteral("overloop in")));
        const int overflowing = chart->overflowingWeeks().constFirst();
        QVERIFY(chart->weekToolTip(overflowing).contains(QStringLiteral("meer dan de capaciteit van 80")));

        // Clicking that week's bar selects the batches in it.
        QList<int> selected;
        connect(chart, &SeasonChart::weekClicked, this, [&](int index) { selected << index; });
        // Lets the chart lay itself out before scene positions are mapped.
        QApplication::processEvents();
        // The point at value 10 on the first series in the overflowing week, mapped from scene to
        // view coordinates, is where the bar is clicked.
        const QPointF barMiddle =
            chart->chart()->mapToPosition(QPointF(overflowing, 10), chart->chart()->series().at(0));
        QTest::mouseMove(chart->viewport(), chart->mapFromScene(barMiddle));
        QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, chart->mapFromScene(barMiddle));
        QCOMPARE(selected, QList<int>{overflowing});
        // Both batches lie in that week, so two grid rows become selected.
        QCOMPARE(grid()->selectionModel()->selectedRows().size(), 2);

        // Abba to market in June: its cold weeks no longer meet Apeldoorn's.
        typeInto(1, ProgrammeBatchModel::MarketDateColumn, QStringLiteral("wk 22"));
        // wk 22 in season 2000 is Friday 01-06-2001. After the move, the chart, the summary and a
        // fresh domain plan all show no overflow.
        QCOMPARE(fresh(QStringLiteral("Seizoen"))->lines[1].marketDate, day("2001-06-01"));
        QVERIFY(chart->overflowingWeeks().isEmpty());
        QVERIFY(widget<QLabel>(form, "SummaryLabel")->text().contains(QStringLiteral("geen overloop")));
        QVERIFY(planned(QStringLiteral("Seizoen")).overflows.isEmpty());
    }

    // The print-out's picture of the chart shows the overflow marks, and none once gone.
    void theChartDrawsIntoAnyPainter()
    {
        store(QStringLiteral("Seizoen"),
              {line(1, "Apeldoorn", "12/+", 0, "2001-01-19", 5000),
               line(2, "Abba", "12/+", 0, "2001-01-26", 5000)},
              80);
        openForm();
        // Renders the chart into a white 1100 by 420 image and counts pixels of exactly the
        // overflow colour; the marks at capacity 80 make more than 100 of them.
        const auto redPixels = [this] {
            QImage image(1100, 420, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            form->seasonChart()->renderInto(painter, QRectF(0, 0, 1100, 420));
            painter.end();
            int red = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    red += image.pixelColor(x, y) == QColor(0xD0, 0x20, 0x20) ? 1 : 0;
            return red;
        };
        QVERIFY(redPixels() > 100);
        widget<QLineEdit>(form, "KoelCapEdit")->setFocus();
        widget<QLineEdit>(form, "KoelCapEdit")->selectAll();
        // Raising the room from 80 to 100 ends the overflow, since 100 boxes is not more than 100.
        // The new value is stored and no marked pixel is drawn.
        QTest::keyClicks(widget<QLineEdit>(form, "KoelCapEdit"), QStringLiteral("100"));
        QTest::keyClick(widget<QLineEdit>(form, "KoelCapEdit"), Qt::Key_Return);
        QCOMPARE(fresh(QStringLiteral("Seizoen"))->coldRoomBoxes, std::optional<qint64>(100));
        QCOMPARE(redPixels(), 0);

        // An empty capacity is no limit.
        widget<QLineEdit>(form, "KoelCapEdit")->clear();
        // Return on the emptied field stores no capacity at all.
        QTest::keyClick(widget<QLineEdit>(form, "KoelCapEdit"), Qt::Key_Return);
        QCOMPARE(fresh(QStringLiteral("Seizoen"))->coldRoomBoxes, std::nullopt);
    }

    void theOrderListAndTheWeeksAreTheDomainsFigures()
    {
        store(QStringLiteral("Seizoen"),
              {line(1, "Apeldoorn", "12/+", 0, "2001-01-19", 5000),
               line(2, "Abba", "12/+", 0, "2001-01-26", 700),
               line(3, "Apeldoorn", "12/+", 1, "2001-03-02", 1500)},
              60);
        openForm();
        const ProgrammeResult expected = planned(QStringLiteral("Seizoen"));
        const QLocale locale;
        const auto date = [](const QDate &d) { return d.toString(QStringLiteral("dd-MM-yyyy")); };

        auto *tabs = widget<QTabWidget>(form, "Tabs");
        // Alt+L switches to the order list tab; Alt+E later switches to the week tab.
        QTest::keyClick(form, Qt::Key_L, Qt::AltModifier);
        QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("OrderGrid"));
        auto *orders = widget<QTableWidget>(form, "OrderGrid");
        QCOMPARE(orders->rowCount(), expected.orders.size());
        for (int row = 0; row < expected.orders.size(); ++row) {
            const BulbOrder &order = expected.orders.at(row);
            // Each order row holds cultivar, origin, size, then three bulb counts in the locale's
            // format, then the first G-stage date and the first cooling start in dd-MM-yyyy.
            const QStringList cells{order.cultivar,
                                    order.origin,
                                    order.size,
                                    locale.toString(order.bulbs),
                                    locale.toString(order.remaining),
                                    locale.toString(order.shortfall),
                                    date(order.firstGStage),
                                    date(order.firstCoolingStart)};
            for (int column = 0; column < cells.size(); ++column)
                QCOMPARE(orders->item(row, column)->text(), cells.at(column));
        }
        // Apeldoorn: 6,500 bulbs against 2,000 unbooked.
        QCOMPARE(orders->item(1, 5)->text(), QStringLiteral("4.500"));

        QTest::keyClick(form, Qt::Key_E, Qt::AltModifier);
        auto *weeks = widget<QTableWidget>(form, "WeekGrid");
        QCOMPARE(tabs->currentWidget(), weeks);
        QCOMPARE(weeks->rowCount(), expected.weeks.size());
        for (int row = 0; row < expected.weeks.size(); ++row) {
            const WeekLoad &w = expected.weeks.at(row);
            // The week label comes first. From column 2 the seven counts follow: intermediate,
            // cold-room and greenhouse units and bulbs, then the harvest. Column 9 holds a mark
            // only for an overflow week.
            QCOMPARE(weeks->item(row, 0)->text(),
                     QStringLiteral("wk %1 %2").arg(w.week.week).arg(w.week.year));
            const qint64 values[] = {
                w.intermediate.units, w.intermediate.bulbs, w.coldRoom.units, w.coldRoom.bulbs,
                w.greenhouse.units,   w.greenhouse.bulbs,   w.harvest};
            for (int i = 0; i < 7; ++i)
                QCOMPARE(weeks->item(row, 2 + i)->text(), locale.toString(values[i]));
            bool over = false;
            for (const Overflow &o : expected.overflows)
                over = over || o.week == w.week;
            QCOMPARE(weeks->item(row, 9)->text().isEmpty(), !over);
        }
        QVERIFY(!expected.overflows.isEmpty());

        // A change shows in the open tab at once.
        tabs->setCurrentIndex(0);
        typeInto(1, ProgrammeBatchModel::BulbsColumn, QStringLiteral("9000"));
        tabs->setCurrentWidget(weeks);
        const ProgrammeResult changed = planned(QStringLiteral("Seizoen"));
        qint64 harvest = 0;
        for (int row = 0; row < weeks->rowCount(); ++row)
            harvest += locale.toLongLong(weeks->item(row, 8)->text());
        QCOMPARE(harvest, qint64(5000 + 9000 + 1500));
        // The week tab is rebuilt from the new plan while it is open, down to its row count.
        QCOMPARE(weeks->rowCount(), changed.weeks.size());
    }

    void sortingByAComputedColumnKeepsEditsOnTheirBatch()
    {
        store(QStringLiteral("Seizoen"), {line(1, "Apeldoorn", "12/+", 0, "2001-03-02", 1000),
                                          line(2, "Abba", "12/+", 0, "2001-01-26", 2000)});
        openForm();
        auto *header = grid()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(ProgrammeBatchModel::CoolingColumn) + 5, 5));
        QCOMPARE(cellText(0, ProgrammeBatchModel::CultivarColumn), QStringLiteral("Abba"));
        typeInto(0, ProgrammeBatchModel::BulbsColumn, QStringLiteral("2100"));
        const auto stored = fresh(QStringLiteral("Seizoen"));
        QCOMPARE(stored->lines[0].bulbs, qint64(1000));
        QCOMPARE(stored->lines[1].bulbs, qint64(2100));
    }

    void aCultivarIsChosenByTypingItsFirstLetters()
    {
        store(QStringLiteral("Seizoen"), {line(1, "Apeldoorn", "12/+", 0, "2001-02-09", 1000)});
        openForm();
        grid()->setFocus();
        grid()->setCurrentIndex(cell(0, ProgrammeBatchModel::CultivarColumn));
        // Armed before typing, because typing a letter on the cultivar cell opens the selection
        // dialog modally, with that letter already in FirstChars. Once the dialog has focus, a
        // further b narrows the search to ab, and OK takes the cultivar found.
        answerDialog<TCSelectDlg>([](TCSelectDlg *dialog) {
            QTRY_COMPARE(widget<QLabel>(dialog, "FirstChars")->text(), QStringLiteral("a"));
            QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("b"));
            QCOMPARE(widget<QLabel>(dialog, "FirstChars")->text(), QStringLiteral("ab"));
            QTest::mouseClick(widget<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
        });
        QTest::keyClicks(grid(), QStringLiteral("a"));
        QCOMPARE(fixture->ui.texts(), QStringList());
        QCOMPARE(cellText(0, ProgrammeBatchModel::CultivarColumn), QStringLiteral("Abba"));
        const auto stored = fresh(QStringLiteral("Seizoen"));
        QCOMPARE(stored->lines[0].cultivar, QStringLiteral("Abba"));
        // Only the cultivar changes; the size stays 12/+.
        QCOMPARE(stored->lines[0].size, QStringLiteral("12/+"));
    }

    // The exports are the domain's writers on the programme as stored; the print-out
    // carries the window's season chart.
    void theProgrammeGoesToPaperAndToOtherPrograms()
    {
        store(QStringLiteral("Seizoen"),
              {line(1, "Apeldoorn", "12/+", 0, "2001-01-19", 5000),
               line(2, "Abba", "12/+", 0, "2001-01-26", 700)},
              60);
        openForm();
        QString chosen;
        // Replaces the file chooser with one that returns whatever chosen holds at the moment of
        // the click.
        form->ChooseFile = [&](const QString &, const QString &, const QString &) { return chosen; };
        const auto stored = StoredProgramme::load(fixture->databaseFolder(), QStringLiteral("Seizoen"));
        // The stored programme loads without problems, and its computed plan is what each export
        // is compared with.
        QVERIFY(stored && stored->problems.isEmpty());
        const ProgrammeResult result = ProgrammeCalculation(QLocale()).compute(stored->programme);
        const auto bytes = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };

        chosen = fixture->path(QStringLiteral("weken"));
        QTest::mouseClick(widget<QPushButton>(form, "CsvBtn"), Qt::LeftButton);
        // With the week tab current, the CSV button writes the weeks table and adds .csv to a name
        // given without it.
        QCOMPARE(bytes(chosen + QStringLiteral(".csv")), ProgrammeCsv::weeks(stored->programme, result));
        widget<QTabWidget>(form, "Tabs")->setCurrentWidget(widget<QTableWidget>(form, "OrderGrid"));
        // With the order tab current, the same button writes the order list, keeping a name that
        // already ends in .csv.
        chosen = fixture->path(QStringLiteral("bestellijst.csv"));
        QTest::mouseClick(widget<QPushButton>(form, "CsvBtn"), Qt::LeftButton);
        QCOMPARE(bytes(chosen), ProgrammeCsv::orders(result));
        chosen = fixture->path(QStringLiteral("agenda.ics"));
        QTest::mouseClick(widget<QPushButton>(form, "AgendaBtn"), Qt::LeftButton);
        // Both sides use Clock::now(), which must give the same time in both calls for the bytes
        // to match; the fixture was made with a fixed date and time.
        QCOMPARE(bytes(chosen), ProgrammeCalendar::write(stored->programme, result, Clock::now()));

        chosen = fixture->path(QStringLiteral("programma.pdf"));
        QTest::mouseClick(widget<QPushButton>(form, "PdfBtn"), Qt::LeftButton);
        // Writing the PDF reported nothing.
        QCOMPARE(fixture->ui.texts(), QStringList());
        const QString text = kv::test::pdfText(chosen, 1, false);
        QVERIFY2(text.contains(QStringLiteral("Seizoen")), qPrintable(text));
        // The chart's own legend and axis titles, drawn through the window's chart.
        for (const char *word : {"Tussentemperatuur", "Capaciteit koelcel", "bloemen", "kisten / trays"})
            QVERIFY2(text.contains(QString::fromUtf8(word)), word);

        // The database's own file is never written over, not even through a link.
        const QString databaseFile = fixture->databaseFolder() + QStringLiteral("/kelvadorn.sqlite");
        chosen = fixture->path(QStringLiteral("link.ics"));
        // The link points at the database file. Exporting through it is refused with one error
        // message, and the database's bytes are the same before and after.
        QVERIFY(QFile::link(databaseFile, chosen));
        const QByteArray database = bytes(databaseFile);
        QTest::mouseClick(widget<QPushButton>(form, "AgendaBtn"), Qt::LeftButton);
        QCOMPARE(fixture->ui.messages.size(), 1);
        QCOMPARE(fixture->ui.messages[0].type, MsgDlgType::Error);
        QCOMPARE(bytes(databaseFile), database);
    }

    void theWindowFitsASmallScreen()
    {
        store(QStringLiteral("Seizoen"), {line(1, "Apeldoorn", "12/+", 0, "2001-02-09", 1000)});
        openForm();
        const QRect available = form->screen()->availableGeometry();
        // The check only tells something on a screen smaller than 1200 by 840; on a larger screen
        // the test is skipped.
        if (available.width() >= 1200 && available.height() >= 840)
            QSKIP("the test screen is larger than the window's own size");
        // The whole frame, title bar included, must lie within the available area.
        QVERIFY2(available.contains(form->frameGeometry()),
                 qPrintable(QStringLiteral("%1x%2 at %3,%4 on a screen of %5x%6")
                                .arg(form->width())
                                .arg(form->height())
                                .arg(form->x())
                                .arg(form->y())
                                .arg(available.width())
                                .arg(available.height())));
    }

    void programmesAreMadeRenamedCopiedAndDeleted()
    {
        store(QStringLiteral("Seizoen"), {line(1, "Apeldoorn", "12/+", 0, "2001-02-09", 1000)});
        openForm();
        auto *names = widget<QComboBox>(form, "ProgrammeCBox");

        // NieuwBtn asks for a name and creates an empty programme for the same season, 2000, which
        // becomes the current one; the names come back sorted.
        answerText(QStringLiteral("Voorjaar"));
        QTest::mouseClick(widget<QPushButton>(form, "NieuwBtn"), Qt::LeftButton);
        QCOMPARE(freshNames(), (QStringList{QStringLiteral("Seizoen"), QStringLiteral("Voorjaar")}));
        QCOMPARE(fresh(QStringLiteral("Voorjaar"))->season, 2000);
        QCOMPARE(names->currentText(), QStringLiteral("Voorjaar"));
        QCOMPARE(grid()->model()->rowCount(), 0);

        // A name in use (in any case) is refused with a message; nothing is stored.
        answerText(QStringLiteral("seizoen"));
        QTest::mouseClick(widget<QPushButton>(form, "NieuwBtn"), Qt::LeftButton);
        // The name check ignores case, and the message quotes the stored spelling.
        QCOMPARE(fixture->ui.texts().size(), 1);
        QVERIFY(
            fixture->ui.texts()[0].contains(QStringLiteral("Er is al een programma met de naam 'Seizoen'")));
        QCOMPARE(freshNames().size(), 2);
        // Clears the recorded messages, so later checks start from none.
        fixture->ui.clear();

        names->setCurrentIndex(names->findText(QStringLiteral("Seizoen")));
        // setCurrentIndex does not emit activated, the signal for a user's choice, so it is
        // emitted by hand to load the programme into the grid.
        emit names->activated(names->currentIndex());
        QCOMPARE(grid()->model()->rowCount(), 1);
        answerText(QStringLiteral("Najaar"));
        // Renaming keeps the line under the new name.
        QTest::mouseClick(widget<QPushButton>(form, "HernoemBtn"), Qt::LeftButton);
        QCOMPARE(freshNames(), (QStringList{QStringLiteral("Najaar"), QStringLiteral("Voorjaar")}));
        QCOMPARE(fresh(QStringLiteral("Najaar"))->lines.size(), 1);

        // Copy first asks for the season, proposed here as 2001, one more than the programme's
        // 2000, and then asks for the name.
        answerDialog<QInputDialog>([this](QInputDialog *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("SeizoenDlg"));
            QCOMPARE(dialog->intValue(), 2001);
            dialog->accept();
            answerText(QStringLiteral("Najaar 2001"));
        });
        QTest::mouseClick(widget<QPushButton>(form, "KopieerBtn"), Qt::LeftButton);
        const auto copy = fresh(QStringLiteral("Najaar 2001"));
        QVERIFY(copy);
        QCOMPARE(copy->season, 2001);
        // The same market week and day a year on: Friday of week 6.
        QCOMPARE(copy->lines[0].marketDate, day("2002-02-08"));
        // The window now shows the copy's season span.
        QCOMPARE(widget<QLabel>(form, "SeizoenText")->text(), QStringLiteral("2001/2002"));

        // The delete confirmation is answered Yes in advance; the programme deleted is the current
        // one, the copy.
        fixture->ui.queueAnswer(ModalResult::Yes);
        QTest::mouseClick(widget<QPushButton>(form, "VerwijderBtn"), Qt::LeftButton);
        QCOMPARE(freshNames(), (QStringList{QStringLiteral("Najaar"), QStringLiteral("Voorjaar")}));
        QVERIFY(!fresh(QStringLiteral("Najaar 2001")));
    }
};

QTEST_MAIN(TestProgrammeForm)
#include "tst_programmeform.moc"
