/*
 * Drives the cultivar data window, its data module and its settings dialog through simulated
 * keyboard and mouse input, then checks visible text, table states, stored settings and the
 * recorded message boxes. Each test slot gets a fresh fixture and startup from init, and cleanup
 * cancels pending edits on the two cultivar tables before closing the window, so no slot sees
 * another's records or settings. The helpers share the form and data module pointers set in init.
 * whenModal must be called before the action that opens a dialog, because that action blocks until
 * the dialog closes. Message boxes go to the fixture's ui, which records each one's text and
 * buttons and answers from a queue of results.
 */
#include "support/Errors.h"
#include "support/KelvadornFixture.h"
#include "support/Widgets.h"

#include "domain/cultivardb/TDMod.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/messages/ResourceStrings.h"
#include "ui/controls/TRadioGroup.h"
#include "ui/cultivardb/TBroeiDataOptDlg.h"
#include "ui/cultivardb/TCdataForm.h"
#include "ui/cultivardb/TNewCultivarForm.h"
#include "ui/dbcontrols/TDBEdit.h"
#include "ui/dbcontrols/TDBGrid.h"
#include "ui/dbcontrols/TDBIndexComboBox.h"
#include "ui/dbcontrols/TDBNavigator.h"
#include "ui/dbcontrols/TDBText.h"
#include "ui/reports/TFormPreview.h"
#include "ui/schedule/TGMmainform.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kv::test::KelvadornFixture;
using kv::test::widget;

// Each private slot is one test case; the fixture seeds seven cultivars, among them Abba,
// Apeldoorn, Tulband and Ursa.
class TestCdataForm : public QObject {
    Q_OBJECT

private:
    // Owns the test environment; cleanup resets it after the startup that it returned.
    std::unique_ptr<KelvadornFixture> fixture;
    // The form and dmod pointers below are borrowed from this object and dangle once cleanup
    // resets it.
    std::unique_ptr<KelvadornStartup> startup;
    TCdataForm *form = nullptr;
    TDMod *dmod = nullptr;

    // Reads the named field of the table's current record as text, so comparisons follow wherever
    // navigation has moved the cursor.
    QString field(TTable &table, const char *name)
    {
        return table.FieldByName(QString::fromLatin1(name))->AsString();
    }
    QString currentCultivar() { return field(dmod->tbCdata, "Cultivar"); }

    // Keyboard events from QTest go to the focused widget, so the window must be active before any
    // key clicks.
    void showForm()
    {
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }

    // Chooses a main group in the filter box with the keyboard, as the user does.
    void chooseMainGroup(int index)
    {
        auto *box = widget<QComboBox>(form, "HoofdgroepComboBox");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentIndex(), index);
    }

    // Runs body once the next modal dialog is on screen.
    void whenModal(std::function<void(QWidget *)> body)
    {
        // A zero timer fires only once the event loop runs again, which here is inside the modal
        // dialog's own loop; QTRY_VERIFY polls until the dialog is the active modal widget. The
        // body must close the dialog, or the action that opened it never returns.
        QTimer::singleShot(0, this, [body] {
            QWidget *modal = nullptr;
            QTRY_VERIFY((modal = QApplication::activeModalWidget()) != nullptr);
            body(modal);
        });
    }

    TBroeiDataOptDlg *settingsDialog() { return startup->cultivarSettingsDialog(); }

private slots:
    // Runs before every slot; the QVERIFYs end the slot early if startup produced no window or
    // data module.
    void init()
    {
        fixture = std::make_unique<KelvadornFixture>();
        startup = fixture->start();
        form = startup->cdataForm();
        dmod = startup->cultivarDmod();
        QVERIFY(form);
        QVERIFY(dmod);
    }
    // Pending inserts or edits are cancelled first because closing with a failing unposted edit
    // keeps the window open, as closingWithAFailingPendingEditKeepsTheWindowOpen shows.
    void cleanup()
    {
        if (form && form->isVisible()) {
            for (TTable *table : {&dmod->tbCdata, &dmod->tbCsizes})
                if (table->State() != TDataSetState::dsBrowse)
                    table->Cancel();
            form->close();
        }
        startup.reset();
        fixture.reset();
    }

    // Before it is ever shown the window already exists, counts all seven cultivars and refuses
    // edits to the standard record Abba: setting Source raises Error KD 2, returns the table to
    // browse and keeps the old value.
    void registeredAtStartupAndGuardsStandardRecordsWhileHidden()
    {
        QVERIFY(!form->isVisible());
        QCOMPARE(form->windowTitle(), QStringLiteral("Cultivar Gegevens"));
        QVERIFY(dmod->CdataWindowExists());
        QCOMPARE(widget<QLabel>(form, "CountPanel")->text(), QStringLiteral("Totaal 7 Cultivars"));
        QVERIFY(dmod->tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("Abba")));
        dmod->tbCdata.Edit();
        QCOMPARE(
            kv::test::errorOf([&] {
                dmod->tbCdata.FieldByName(QStringLiteral("Source"))->SetAsString(QStringLiteral("Elders"));
            }),
            LoadResString(QStringLiteral("Error KD 2")));
        QCOMPARE(dmod->tbCdata.State(), TDataSetState::dsBrowse);
        QCOMPARE(field(dmod->tbCdata, "Source"), QStringLiteral("Flevoland"));
        // The schedule window's edit button shows the window.
        QTest::mouseClick(widget<QPushButton>(startup->mainForm(), "CdataButton"), Qt::LeftButton);
        QVERIFY(form->isVisible());
        QCOMPARE(widget<QTabWidget>(form, "PageControl1")->currentWidget()->objectName(),
                 QStringLiteral("AlgemeenTSheet"));
        QCOMPARE(widget<QTabWidget>(form, "MethodPageControl")->currentIndex(), 0);
    }

    // Columns are the combo index and the expected count; "Alle" and Tulpen both give seven, so
    // every seeded cultivar is a tulip, and Lelies gives none.
    void mainGroupFilterWithCount_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("count");
        QTest::newRow("Alle") << 0 << 7;
        QTest::newRow("Tulpen TU") << 1 << 7;
        QTest::newRow("Lelies LE, none of that group") << 8 << 0;
    }
    void mainGroupFilterWithCount()
    {
        QFETCH(int, group);
        QFETCH(int, count);
        showForm();
        chooseMainGroup(group);
        QCOMPARE(widget<QLabel>(form, "CountPanel")->text(),
                 QStringLiteral("Totaal %1 Cultivars").arg(count));
        QCOMPARE(widget<TDBGrid>(form, "DBGrid1")->model()->rowCount(), count);
        // An empty cultivar list must also empty the sizes grid, so no sizes of a record that has
        // been filtered out stay on screen.
        if (count == 0)
            QCOMPARE(widget<TDBGrid>(form, "BroeidataSizesDBGrid")->model()->rowCount(), 0);
    }

    // Clock is advanced by hand, so the gaps between keys are exact. Traced: after 5000 ms 't'
    // starts a new search, 'u' 900 ms later makes "tu" and finds Tulband; a 1300 ms gap restarts
    // with "u" and finds Ursa; gaps of 100 and 1290 ms keep extending, giving "uxy". A gap of 1290
    // ms therefore extends the search and 1300 ms restarts it.
    void typeAheadInTheCultivarList()
    {
        showForm();
        auto *list = widget<TDBGrid>(form, "DBGrid1");
        list->setFocus();
        QCOMPARE(currentCultivar(), QStringLiteral("Abba"));
        Clock::advanceMSecs(5000);
        QTest::keyClick(list, 't');
        Clock::advanceMSecs(900);
        QTest::keyClick(list, 'u');
        QCOMPARE(currentCultivar(), QStringLiteral("Tulband"));
        Clock::advanceMSecs(1300);
        QTest::keyClick(list, 'u');
        QCOMPARE(form->SearchText(), QStringLiteral("u"));
        QCOMPARE(currentCultivar(), QStringLiteral("Ursa"));
        // A prefix no cultivar has moves nothing; the next key still extends it.
        Clock::advanceMSecs(100);
        QTest::keyClick(list, 'x');
        Clock::advanceMSecs(1290);
        QTest::keyClick(list, 'y');
        QCOMPARE(form->SearchText(), QStringLiteral("uxy"));
        QCOMPARE(currentCultivar(), QStringLiteral("Ursa"));
    }

    // Apeldoorn's first size has status DLV/LBO. Inside the F2 editor, Home then Delete removes
    // the leading character only; after Escape, Cancel and Refresh the count of all sizes is
    // unchanged, proving no record went.
    void deleteInASizeCellEditorDeletesACharacterNotTheRecord()
    {
        QVERIFY(dmod->tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("Apeldoorn")));
        showForm();
        auto *sizes = widget<TDBGrid>(form, "BroeidataSizesDBGrid");
        const int records = dmod->tbAllCsizes.RecordCount();
        sizes->setFocus();
        sizes->setCurrentIndex(sizes->model()->index(0, 1)); // Status
        QTest::keyClick(sizes, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("DLV/LBO"));
        QTest::keyClick(editor, Qt::Key_Home);
        QTest::keyClick(editor, Qt::Key_Delete);
        QCOMPARE(editor->text(), QStringLiteral("LV/LBO"));
        QTest::keyClick(editor, Qt::Key_Escape);
        dmod->tbCsizes.Cancel();
        dmod->tbAllCsizes.Refresh();
        QCOMPARE(dmod->tbAllCsizes.RecordCount(), records);
        // Without an editor Delete removes the size at once, without a question.
        sizes->setFocus();
        QTest::keyClick(sizes, Qt::Key_Delete);
        QCOMPARE(dmod->tbCsizes.RecordCount(), 0);
        QVERIFY(fixture->ui.messages.isEmpty());
    }

    // Index 2 is "Iris IR", a group with no cultivars. Insert opens the new-cultivar dialog with
    // that group preset; rejecting it leaves the table in browse and the count at zero, so nothing
    // was added.
    void insertInTheCultivarListAsksNameWithTheChosenMainGroup()
    {
        showForm();
        chooseMainGroup(2); // "Iris IR"
        auto *list = widget<TDBGrid>(form, "DBGrid1");
        list->setFocus();
        QString presetGroup;
        whenModal([&](QWidget *modal) {
            if (auto *combo =
                    modal->findChild<TDBIndexComboBox *>(QStringLiteral("HoofdGroepDBIndexComboBox")))
                presetGroup = combo->currentText();
            // Rejecting ends the dialog's loop so the keyClick below returns.
            qobject_cast<QDialog *>(modal)->reject();
        });
        QTest::keyClick(list, Qt::Key_Insert);
        QCOMPARE(presetGroup, QStringLiteral("Iris IR"));
        QCOMPARE(dmod->tbCdata.State(), TDataSetState::dsBrowse);
        QCOMPARE(widget<QLabel>(form, "CountPanel")->text(), QStringLiteral("Totaal 0 Cultivars"));
    }

    // The soil-to-water copy button acts on mouse press. With Ctrl held it asks
    // SConfirmCopySoilAll with OK and Cancel; the queued Cancel leaves Dk_p1_w null and puts focus
    // back on the cultivar list.
    void ctrlPressOnSoilCopyWithCancelChangesNothing()
    {
        QVERIFY(dmod->tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("Abba")));
        showForm();
        widget<QTabWidget>(form, "PageControl1")->setCurrentIndex(1);
        auto *copy = widget<QPushButton>(form, "KopieerGrondnaarwaterBtn");
        QVERIFY(copy->isVisible());
        fixture->ui.queueAnswer(ModalResult::Cancel);
        // Press and release are sent apart; press is what starts the copy.
        QTest::mousePress(copy, Qt::LeftButton, Qt::ControlModifier);
        QTest::mouseRelease(copy, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(fixture->ui.messages.size(), 1);
        QCOMPARE(fixture->ui.messages.first().text, LoadResString(QStringLiteral("SConfirmCopySoilAll")));
        QCOMPARE(fixture->ui.messages.first().buttons, MsgDlgButtons(MsgDlgBtn::OK | MsgDlgBtn::Cancel));
        QVERIFY(dmod->tbCsizes.FieldByName(QStringLiteral("Dk_p1_w"))->IsNull());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(widget<TDBGrid>(form, "DBGrid1")));
        // From the keyboard the button does nothing.
        copy->click();
        QCOMPARE(fixture->ui.messages.size(), 1);
    }

    // A plain press copies the current size's Dk_p1 into Dk_p1_w at once and asks nothing; soil
    // must be non-empty or the final compare would prove nothing.
    void pressOnSoilCopyCopiesTheCurrentSizesSoilData()
    {
        QVERIFY(dmod->tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("Abba")));
        showForm();
        widget<QTabWidget>(form, "PageControl1")->setCurrentIndex(1);
        const QString soil = field(dmod->tbCsizes, "Dk_p1");
        QVERIFY(!soil.isEmpty());
        QTest::mousePress(widget<QPushButton>(form, "KopieerGrondnaarwaterBtn"), Qt::LeftButton);
        QVERIFY(fixture->ui.messages.isEmpty());
        QCOMPARE(field(dmod->tbCsizes, "Dk_p1_w"), soil);
    }

    // Ctrl+C on the sizes grid exports the whole cultivar list as tab-separated text with a
    // "Cultivar" header; clearing the clipboard first means old text cannot satisfy the checks,
    // and the window must be enabled again afterwards.
    void ctrlCOnTheSizeListExportsTheCultivarList()
    {
        showForm();
        QGuiApplication::clipboard()->clear();
        auto *sizes = widget<TDBGrid>(form, "BroeidataSizesDBGrid");
        sizes->setFocus();
        QTest::keyClick(sizes, Qt::Key_C, Qt::ControlModifier);
        const QString text = QGuiApplication::clipboard()->text();
        QVERIFY2(text.startsWith(QStringLiteral("Cultivar\t")), qPrintable(text.left(80)));
        QVERIFY(text.contains(QStringLiteral("Abba\t")));
        QVERIFY(form->isEnabled());
    }

    // Insert starts a size with no designation. Closing then tries to post it, which fails with a
    // message starting "Error KD 8"; the window stays visible and the insert stays pending for
    // cleanup to cancel.
    void closingWithAFailingPendingEditKeepsTheWindowOpen()
    {
        showForm();
        auto *sizes = widget<TDBGrid>(form, "BroeidataSizesDBGrid");
        sizes->setFocus();
        QTest::keyClick(sizes, Qt::Key_Insert); // a size without a designation
        QCOMPARE(dmod->tbCsizes.State(), TDataSetState::dsInsert);
        QTest::mouseClick(widget<QPushButton>(form, "Close_or_CancelButton"), Qt::LeftButton);
        QVERIFY(form->isVisible());
        QCOMPARE(dmod->tbCsizes.State(), TDataSetState::dsInsert);
        QCOMPARE(fixture->ui.messages.size(), 1);
        QVERIFY(fixture->ui.messages.first().text.startsWith(QStringLiteral("Error KD 8")));
    }

    // Closing drops the filter, so while hidden the table shows all seven records unfiltered;
    // reopening restores "Lelies LE" in the combo and filters back down to zero.
    void closingDropsTheFiltersAndReopeningRestoresTheChoice()
    {
        showForm();
        chooseMainGroup(8); // "Lelies LE"
        QCOMPARE(dmod->tbCdata.RecordCount(), 0);
        QTest::mouseClick(widget<QPushButton>(form, "Close_or_CancelButton"), Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QCOMPARE(dmod->tbCdata.RecordCount(), 7);
        QVERIFY(!dmod->tbCdata.Filtered());
        showForm();
        QCOMPARE(widget<QComboBox>(form, "HoofdgroepComboBox")->currentText(), QStringLiteral("Lelies LE"));
        QCOMPARE(dmod->tbCdata.RecordCount(), 0);
        QCOMPARE(widget<QLabel>(form, "CountPanel")->text(), QStringLiteral("Totaal 0 Cultivars"));
    }

    // Checking the permission box on the settings dialog, without pressing OK, lets this standard
    // size be edited. The data-aware label wk2 in the schedule window shows 13 before posting;
    // posting marks the size Aangepast. Cooling then starts seven days earlier while housing stays
    // put: 84 plus 7 gives 91 days for one more unit of Dk_p2 under the default unit of 7.
    void coolingEditShowsAtOnceInTheScheduleWindow()
    {
        TGMmainform *window = startup->mainForm();
        QVERIFY(dmod->tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("Apeldoorn")));
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The season's first schedule houses in period 2 (17/12-24/1), 84 days of cold.
        const QDate housing = toQDate(window->schedule().Ical().CurrentDate());
        const QDate coolingStart = toQDate(window->schedule().Kcal().CurrentDate());
        QCOMPARE(coolingStart.daysTo(housing), 84);
        widget<QCheckBox>(settingsDialog(), "CanDelEditStdRecsCBox")->setChecked(true); // a standard size
        QTest::mouseClick(widget<QPushButton>(window, "CdataButton"), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowActive(form));
        widget<QTabWidget>(form, "PageControl1")->setCurrentIndex(1);
        auto *cold = widget<TDBEdit>(form, "Dk_p2DBEdit");
        QCOMPARE(cold->text(), QStringLiteral("12"));
        cold->setFocus();
        cold->selectAll();
        QTest::keyClicks(cold, QStringLiteral("13"));
        QTest::keyClick(cold, Qt::Key_Tab); // to Dk_p3: the value goes into the field
        // The edit control writes its value into the field on leaving it, so other windows bound
        // to the same record see the unposted change.
        QCOMPARE(widget<TDBText>(window, "wk2")->text(), QStringLiteral("13"));
        widget<TDBNavigator>(form, "DBNavigator2")->BtnClick(TDBNavigator::Button::Post);
        QCOMPARE(dmod->tbCsizes.State(), TDataSetState::dsBrowse);
        QCOMPARE(field(dmod->tbCsizes, "Status"), QStringLiteral("Aangepast"));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(toQDate(window->schedule().Ical().CurrentDate()), housing);
        QCOMPARE(toQDate(window->schedule().Kcal().CurrentDate()), coolingStart.addDays(-7)); // 91 days
    }

    // On the Waterbroei method page, eight Tabs from DnaG20_w must visit the four cold fields and
    // then the four greenhouse fields in order, nine names in all. processEvents lets the page
    // switch finish before focus is set.
    void tabGoesAlongTheColdThenTheGreenhouseDays()
    {
        showForm();
        widget<QTabWidget>(form, "PageControl1")->setCurrentIndex(1);
        widget<QTabWidget>(form, "MethodPageControl")->setCurrentIndex(1); // Waterbroei
        QCoreApplication::processEvents();
        auto *first = widget<TDBEdit>(form, "DnaG20_wDBEdit");
        first->setFocus();
        QStringList order{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, (QStringList{QStringLiteral("DnaG20_wDBEdit"), QStringLiteral("Dk_p1_wDBEdit"),
                                     QStringLiteral("Dk_p2_wDBEdit"), QStringLiteral("Dk_p3_wDBEdit"),
                                     QStringLiteral("Dk_p4_wDBEdit"), QStringLiteral("Kd_p1_wDBEdit"),
                                     QStringLiteral("Kd_p2_wDBEdit"), QStringLiteral("Kd_p3_wDBEdit"),
                                     QStringLiteral("Kd_p4_wDBEdit")}));
    }

    // Apeldoorn's sizes are standard records and permission is off here. Typing 11 into Dk_p1 and
    // tabbing out gives exactly one Error KD 2 message; the table returns to browse with Dk_p1
    // still 70 and Status still DLV/LBO.
    void refusedEditOfAStandardSizeShowsItsMessageAndKeepsTheRecord()
    {
        QVERIFY(dmod->tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("Apeldoorn")));
        showForm();
        widget<QTabWidget>(form, "PageControl1")->setCurrentIndex(1);
        QCoreApplication::processEvents();
        auto *cold = widget<TDBEdit>(form, "Dk_p1DBEdit");
        cold->setFocus();
        cold->selectAll();
        QTest::keyClicks(cold, QStringLiteral("11"));
        QTest::keyClick(cold, Qt::Key_Tab);
        QCOMPARE(fixture->ui.messages.size(), 1);
        QCOMPARE(fixture->ui.messages.first().text, LoadResString(QStringLiteral("Error KD 2")));
        QCOMPARE(dmod->tbCsizes.State(), TDataSetState::dsBrowse);
        QCOMPARE(dmod->tbCsizes.FieldByName(QStringLiteral("Dk_p1"))->AsInteger(), 70);
        QCOMPARE(field(dmod->tbCsizes, "Status"), QStringLiteral("DLV/LBO"));
    }

    // Printing opens the preview with its help button hidden and leaves Abba, the first cultivar,
    // as current even though Ursa was current before.
    void printShowsTheCultivarListAndMakesTheFirstCultivarCurrent()
    {
        QVERIFY(dmod->tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("Ursa")));
        showForm();
        TFormPreview *preview = startup->previewForm();
        bool shown = false;
        bool helpHidden = false;
        // The locals are checked after the click, so the print action must wait in the preview's
        // own loop until this timer closes it.
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(preview->isVisible());
            shown = true;
            helpHidden = preview->findChild<QPushButton *>(QStringLiteral("HelpBtn"))->isHidden();
            preview->close();
        });
        QTest::mouseClick(widget<QToolButton>(form, "PrintBtn"), Qt::LeftButton);
        QVERIFY(shown);
        QVERIFY(helpHidden);
        QCOMPARE(currentCultivar(), QStringLiteral("Abba"));
    }

    // --- the settings dialog ---

    void firstPermissionSwitchAsks()
    {
        TBroeiDataOptDlg *dialog = settingsDialog();
        dialog->show();
        widget<QCheckBox>(dialog, "CanDelEditStdRecsCBox")->setChecked(true);
        fixture->ui.queueAnswer(ModalResult::Cancel);
        QTest::mouseClick(widget<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
        QCOMPARE(fixture->ui.messages.size(), 1);
        QCOMPARE(fixture->ui.messages.first().text, LoadResString(QStringLiteral("Warning KD 2")));
        QVERIFY(dialog->isVisible());
        QVERIFY(!SettingsStore().ValueExists(QStringLiteral("CanDelEditStdRecs")));
        QVERIFY(!SettingsStore().ValueExists(QStringLiteral("ShowWeeknrs")));
        fixture->ui.queueAnswer(ModalResult::OK);
        QTest::mouseClick(widget<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(SettingsStore().ReadBool(QStringLiteral("CanDelEditStdRecs"), false), true);
        // Already on: no question.
        dialog->show();
        QVERIFY(widget<QCheckBox>(dialog, "CanDelEditStdRecsCBox")->isChecked());
        QTest::mouseClick(widget<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
        QCOMPARE(fixture->ui.messages.size(), 2);
        QVERIFY(!dialog->isVisible());
    }

    // The options button opens the dialog modally with only its sizes and forcing pages visible.
    // Picking the first button of both unit groups stores 1 for each, and every interval label on
    // the form and in the schedule window then reads in days. Dk_p1 still shows 70, so stored
    // values are not converted when the unit changes.
    void daysForBothUnitsGiveDagenLabels()
    {
        showForm();
        whenModal([](QWidget *modal) {
            auto *dialog = qobject_cast<TBroeiDataOptDlg *>(modal);
            QVERIFY(dialog);
            QVERIFY(dialog->PageVisible(widget<QWidget>(dialog, "SizesTSheet")));
            QVERIFY(dialog->PageVisible(widget<QWidget>(dialog, "BroeiTSheet")));
            QVERIFY(!dialog->PageVisible(widget<QWidget>(dialog, "KoppelingTSheet")));
            QVERIFY(!dialog->PageVisible(widget<QWidget>(dialog, "PlantgoedTSheet")));
            widget<QTabWidget>(dialog, "PageControl1")
                ->setCurrentWidget(widget<QWidget>(dialog, "BroeiTSheet"));
            // The mouse position inside each button is read from its height, which is only final
            // once the page has laid out.
            QCoreApplication::processEvents(); // the page lays out its buttons
            // A radio button takes clicks on its circle and its text.
            for (TRadioGroup *group : {widget<TRadioGroup>(dialog, "TussenTunitRGroup"),
                                       widget<TRadioGroup>(dialog, "KperiodunitRGroup")})
                QTest::mouseClick(group->Button(0), Qt::LeftButton, {},
                                  QPoint(6, group->Button(0)->height() / 2));
            QTest::mouseClick(widget<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
        });
        QTest::mouseClick(widget<QToolButton>(form, "OptionsBtn"), Qt::LeftButton);
        QCOMPARE(SettingsStore().ReadInteger(QStringLiteral("TussenTunit"), 0), 1);
        QCOMPARE(SettingsStore().ReadInteger(QStringLiteral("Kperiodunit"), 0), 1);
        for (const char *name : {"GrondTussenLabel", "WaterTussenLabel", "IJsTussenLabel"})
            QCOMPARE(widget<QLabel>(form, name)->text(), QStringLiteral("Dagen 20oC na G"));
        for (const char *name : {"GrondKoudeLabel", "WaterKoudeLabel", "IJsKoudeLabel"})
            QCOMPARE(widget<QLabel>(form, name)->text(), QStringLiteral("Dagen Koude:"));
        QCOMPARE(widget<QLabel>(startup->mainForm(), "WorDkoudeLabel")->text(),
                 QStringLiteral("Dagen Koude:"));
        QVERIFY(dmod->tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("Apeldoorn")));
        QCOMPARE(widget<TDBEdit>(form, "Dk_p1DBEdit")->text(), QStringLiteral("70"));
    }

    // A damaged unit is weeks everywhere, as the window's labels already say.
    void storedUnitThreeLoadsAsWekenAndIsStoredAsSeven()
    {
        SettingsStore().WriteInteger(QStringLiteral("TussenTunit"), 3);
        SettingsStore().WriteInteger(QStringLiteral("Kperiodunit"), 1);
        TBroeiDataOptDlg *dialog = settingsDialog();
        dialog->show();
        QCOMPARE(widget<TRadioGroup>(dialog, "TussenTunitRGroup")->ItemIndex(), 1);
        QCOMPARE(widget<TRadioGroup>(dialog, "KperiodunitRGroup")->ItemIndex(), 0);
        QCOMPARE(dmod->TussenTunit(), 7);
        QTest::mouseClick(widget<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
        QCOMPARE(SettingsStore().ReadInteger(QStringLiteral("TussenTunit"), 0), 7);
        QCOMPARE(SettingsStore().ReadInteger(QStringLiteral("Kperiodunit"), 0), 1);
    }

    // The untouched dialog's first OK writes every setting with its default and asks nothing.
    // Reading bools with a default of true, and the type with -1, makes a false or 0 result prove
    // the value was really stored. The module stays on KELVA with its table open.
    void firstOkWritesEveryValue()
    {
        TBroeiDataOptDlg *dialog = settingsDialog();
        dialog->show();
        QTest::mouseClick(widget<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
        QVERIFY(fixture->ui.messages.isEmpty());
        THMRegistry &store = SettingsStore();
        for (const char *name : {"ShowWeeknrs", "CanDelEditStdRecs", "ShowBroeiData", "UseKelvadornCdata"}) {
            QVERIFY2(store.ValueExists(QString::fromLatin1(name)), name);
            QCOMPARE(store.ReadBool(QString::fromLatin1(name), true), false);
        }
        QCOMPARE(store.ReadInteger(QStringLiteral("TussenTunit"), 0), 7);
        QCOMPARE(store.ReadInteger(QStringLiteral("Kperiodunit"), 0), 7);
        QCOMPARE(store.ReadInteger(QStringLiteral("KelvadornTypeCdata"), -1), 0);
        QVERIFY(store.ValueExists(QStringLiteral("KelvadornDBasePath")));
        QCOMPARE(store.ReadInteger(QStringLiteral("Maxpdadjustperc"), 0), 5);
        QCOMPARE(store.ReadInteger(QStringLiteral("StdOogstType"), -1), 0);
        QCOMPARE(dmod->CdataDatabaseName(), QStringLiteral("KELVA"));
        QVERIFY(dmod->tbCdata.Active());
    }

    // Type 1 with linking on selects a database that cannot be opened here. The path edit is
    // disabled for that type. OK closes the dialog, shows one message, stores linking as off and
    // reopens KELVA with all seven records.
    void okWithAnUnopenableLinkedDatabaseFallsBackToTheOwnOne()
    {
        TBroeiDataOptDlg *dialog = settingsDialog();
        dialog->show();
        // The link page is never shown; its controls still carry the stored settings.
        widget<QCheckBox>(dialog, "UseKelvadornCdataCBox")->setChecked(true);
        widget<TRadioGroup>(dialog, "KelvadornTypeRGroup")->SetItemIndex(1); // KELVAPRO, not installed here
        QVERIFY(widget<TRadioGroup>(dialog, "KelvadornTypeRGroup")->isEnabled());
        QVERIFY(!widget<QLineEdit>(dialog, "KelvadornDBasePathEdit")->isEnabled());
        QTest::mouseClick(widget<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(fixture->ui.messages.size(), 1);
        QCOMPARE(fixture->ui.messages.first().text,
                 QStringLiteral("Cultivar Database KELVAPRO kon niet geopened worden\r\n"
                                "de standaard Zeldorp Cultivar database wordt nu weer geopend"));
        QCOMPARE(SettingsStore().ReadBool(QStringLiteral("UseKelvadornCdata"), true), false);
        QCOMPARE(dmod->CdataDatabaseName(), QStringLiteral("KELVA"));
        QCOMPARE(dmod->tbCdata.RecordCount(), 7);
    }

    // Cancel stores nothing, yet the Source edit on Abba that the first test saw refused now posts
    // and marks the record Aangepast, so the permission follows the checkbox itself. Shown again,
    // the dialog reloads the stored value and the box is cleared.
    void permissionCheckedThenCancelStillPermits()
    {
        TBroeiDataOptDlg *dialog = settingsDialog();
        dialog->show();
        widget<QCheckBox>(dialog, "CanDelEditStdRecsCBox")->setChecked(true);
        QTest::mouseClick(widget<QPushButton>(dialog, "CancelBtn"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!SettingsStore().ValueExists(QStringLiteral("CanDelEditStdRecs")));
        QVERIFY(dmod->tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("Abba")));
        dmod->tbCdata.Edit();
        dmod->tbCdata.FieldByName(QStringLiteral("Source"))->SetAsString(QStringLiteral("Elders"));
        dmod->tbCdata.Post();
        QCOMPARE(field(dmod->tbCdata, "Status"), QStringLiteral("Aangepast"));
        // Shown again, the dialog reloads the stored value.
        dialog->show();
        QVERIFY(!widget<QCheckBox>(dialog, "CanDelEditStdRecsCBox")->isChecked());
        dialog->reject();
    }
};

// QTEST_MAIN creates the application object and runs the private slots in order, calling init
// before and cleanup after each.
QTEST_MAIN(TestCdataForm)
#include "tst_cdataform.moc"
