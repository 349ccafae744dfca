/*
 * Tests for the cultivar selection dialog. Each test gets a fresh fixture and startup from init,
 * and cleanup takes them down again. Most tests type into whatever widget has the focus while
 * moving the fixture's clock forward. They then check the dialog's FirstChars label and the
 * current record of the data module's tbCdata table. Two tests rebuild the fixture with a fixed
 * start time and the sample database folder. One test drives the dialog from the main window
 * through a zero timer, because opening the dialog blocks the click that opens it.
 */
#include "support/KelvadornFixture.h"
#include "support/Widgets.h"

#include "platform/core/Clock.h"

#include "domain/cultivardb/TDMod.h"
#include "ui/cultivardb/TCSelectDlg.h"
#include "ui/dbcontrols/TDBGrid.h"
#include "ui/schedule/TGMmainform.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

using namespace kv;
using kv::test::KelvadornFixture;
using kv::test::widget;

// Lets QTest data columns hold a QList<int>, which typeAhead_data uses for its waits.
Q_DECLARE_METATYPE(QList<int>)

class TestCSelectDlg : public QObject {
    Q_OBJECT

private:
    // startup runs inside the fixture's environment. Cleanup and the rebuilding tests therefore
    // reset startup first and fixture second.
    std::unique_ptr<KelvadornFixture> fixture;
    std::unique_ptr<KelvadornStartup> startup;
    // Taken from startup and never deleted here. It is fetched again each time the startup is
    // rebuilt.
    TCSelectDlg *dialog = nullptr;

    // The Cultivar field of tbCdata's current record. This is the record that type-ahead moves and
    // that closing the dialog leaves behind.
    QString currentCultivar() const
    {
        return startup->cultivarDmod()->tbCdata.FieldByName(QStringLiteral("Cultivar"))->AsString();
    }

    // Type-ahead keys go to the focus widget, so the helper checks that DBGrid1 holds the focus. A
    // failed check returns only from this helper, but QTest has already marked the test failed.
    void showDialog()
    {
        dialog->show();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(widget<TDBGrid>(dialog, "DBGrid1")));
    }

    // Types into whatever has the focus, as the user does.
    void type(QChar ch) { QTest::keyClick(QApplication::focusWidget(), ch.toLatin1()); }

private slots:
    // A new fixture and startup per test, so records moved by one test do not carry over to the
    // next.
    void init()
    {
        fixture = std::make_unique<KelvadornFixture>();
        startup = fixture->start();
        dialog = startup->cultivarSelectDialog();
        QVERIFY(dialog);
    }
    // A dialog still shown is rejected before the startup that supplies it is destroyed.
    void cleanup()
    {
        if (dialog && dialog->isVisible())
            dialog->reject();
        startup.reset();
        fixture.reset();
    }

    // Every cultivar name and origin of the sample database is shown whole.
    void columnsFitTheSampleDatabasesNames()
    {
        // Replaces the default fixture with one started at a fixed time on the sample database
        // folder.
        startup.reset();
        fixture.reset();
        fixture = std::make_unique<KelvadornFixture>(QDateTime(QDate(2000, 11, 20), QTime(10, 0)),
                                                     QStringLiteral("../../data/sample"));
        startup = fixture->start();
        dialog = startup->cultivarSelectDialog();
        showDialog();
        auto *grid = dialog->findChild<TDBGrid *>(QStringLiteral("DBGrid1"));
        QAbstractItemModel *model = grid->model();
        QVERIFY(model->rowCount() > 0);
        const QFontMetrics metrics(grid->font());
        for (int column : {0, 1})
            for (int row = 0; row < model->rowCount(); ++row) {
                const QString text = model->index(row, column).data().toString();
                // The comparison is strict, so a name exactly as wide as its column fails. The
                // failing text is printed as the message.
                QVERIFY2(metrics.horizontalAdvance(text) < grid->columnWidth(column), qPrintable(text));
            }
        // The list shows its columns whole within the dialog, which stays on the screen.
        int columns = 0;
        // Hidden columns add 0, so only the visible widths are summed and compared with the
        // viewport.
        for (int column = 0; column < grid->horizontalHeader()->count(); ++column)
            columns += grid->isColumnHidden(column) ? 0 : grid->columnWidth(column);
        QVERIFY(columns <= grid->viewport()->width());
        // The whole frame of the dialog must lie inside the screen's available area, not just
        // overlap it.
        QVERIFY(dialog->screen()->availableGeometry().contains(dialog->geometry()));
    }

    void showsCultivarOriginStatusAndPerSizeOnlySizeAndStatus()
    {
        showDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Selecteer Cultivar en Zift"));
        QVERIFY(widget<QCheckBox>(dialog, "AlleenVoorraadCBox")->isHidden());
        QVERIFY(widget<QPushButton>(dialog, "HelpBtn")->isHidden());
        QCOMPARE(widget<QLabel>(dialog, "FirstChars")->text(), QString());
        QAbstractItemModel *sizes = widget<TDBGrid>(dialog, "DBGrid2")->model();
        QStringList shown;
        // Collects the header titles of the unhidden DBGrid2 columns in column order.
        for (int i = 0; i < sizes->columnCount(); ++i)
            if (!widget<TDBGrid>(dialog, "DBGrid2")->isColumnHidden(i))
                shown << sizes->headerData(i, Qt::Horizontal).toString();
        QCOMPARE(shown, (QStringList{QStringLiteral("Zift"), QStringLiteral("Status")}));
        QCOMPARE(widget<TDBGrid>(dialog, "DBGrid1")->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Herkomst"));
    }

    // Characters typed with the milliseconds waited before each; "\b" is Backspace,
    // "\x1b" Escape.
    void typeAhead_data()
    {
        // Before key i, waits[i] milliseconds pass. A gap of 1290 keeps the letters, while 1300
        // starts them again, so the limit lies between the two. Each row ends with the label text
        // and the cultivar expected to be current.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QList<int>>("waits");
        QTest::addColumn<QString>("firstChars");
        QTest::addColumn<QString>("cultivar");

        QTest::newRow("t u l within a second each") << QStringLiteral("tul") << QList<int>{0, 900, 900}
                                                    << QStringLiteral("tul") << QStringLiteral("Tulband");
        QTest::newRow("case is ignored") << QStringLiteral("TULP") << QList<int>{0, 100, 100, 100}
                                         << QStringLiteral("TULP") << QStringLiteral("Tulpenroos");
        QTest::newRow("t, two seconds, u starts again")
            << QStringLiteral("tu") << QList<int>{0, 2000} << QStringLiteral("u") << QStringLiteral("Ursa");
        QTest::newRow("just inside the interval")
            << QStringLiteral("wo") << QList<int>{0, 1290} << QStringLiteral("wo") << QStringLiteral("World");
        QTest::newRow("just outside the interval")
            << QStringLiteral("ta") << QList<int>{0, 1300} << QStringLiteral("a") << QStringLiteral("Abba");
        // After "u" locates Ursa, the letters "xyz" find nothing. They still go into the label,
        // while the record stays on Ursa.
        QTest::newRow("no match keeps the record") << QStringLiteral("uxyz") << QList<int>{0, 100, 100, 100}
                                                   << QStringLiteral("uxyz") << QStringLiteral("Ursa");
        // "world" followed by three Backspaces leaves "wo". That still matches World, so the
        // record does not move.
        QTest::newRow("backspace removes the last letter")
            << QStringLiteral("world\b\b\b") << QList<int>{0, 100, 100, 100, 100, 100, 100, 100}
            << QStringLiteral("wo") << QStringLiteral("World");
        QTest::newRow("backspace on nothing")
            << QStringLiteral("\b") << QList<int>{0} << QString() << QStringLiteral("Abba");
        QTest::newRow("escape clears the letters")
            << QStringLiteral("ur\x1b") << QList<int>{0, 100, 100} << QString() << QStringLiteral("Ursa");
        QTest::newRow("apostrophe in a name")
            << QStringLiteral("world'") << QList<int>{0, 100, 100, 100, 100, 100} << QStringLiteral("world'")
            << QStringLiteral("World's Favourite");
    }

    void typeAhead()
    {
        QFETCH(QString, keys);
        QFETCH(QList<int>, waits);
        QFETCH(QString, firstChars);
        QFETCH(QString, cultivar);
        showDialog();
        QCOMPARE(currentCultivar(), QStringLiteral("Abba"));
        for (int i = 0; i < keys.size(); ++i) {
            // QList::value gives 0 past the end of the list, so a key without a wait is typed at
            // once.
            Clock::advanceMSecs(waits.value(i));
            const QChar ch = keys[i];
            // type() sends a character, so Backspace and Escape are sent as key codes instead.
            if (ch == u'\b')
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            else if (ch == u'\x1b')
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                type(ch);
        }
        QCOMPARE(widget<QLabel>(dialog, "FirstChars")->text(), firstChars);
        QCOMPARE(currentCultivar(), cultivar);
        QVERIFY(dialog->isVisible()); // Escape does not close the dialog
    }

    // The checkbox stays hidden, so the filter comes only from the stored setting. There are 7
    // records before showing, 2 while shown, and 7 again after OK, and the setting is left true.
    void stockOnlySettingFiltersWhileShown()
    {
        SettingsStore().WriteBool(QStringLiteral("CSelectVoorraadOnly"), true);
        TDMod *dmod = startup->cultivarDmod();
        QCOMPARE(dmod->tbCdata.RecordCount(), 7);
        showDialog();
        QVERIFY(widget<QCheckBox>(dialog, "AlleenVoorraadCBox")->isHidden());
        QCOMPARE(dmod->tbCdata.RecordCount(), 2); // Abba and Ursa have stock
        QTest::mouseClick(widget<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dmod->tbCdata.RecordCount(), 7);
        QCOMPARE(SettingsStore().ReadBool(QStringLiteral("CSelectVoorraadOnly"), false), true);
    }

    void closingKeepsTheBrowsedSelectionAndTheScheduleFollows()
    {
        // The dialog is opened from the main window's button here, so the schedule can react when
        // it closes.
        TGMmainform *window = startup->mainForm();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The housing date stands on 20 November when the grower opens the dialog.
        window->schedule().ClearCalendarFocus();
        window->schedule().Ical().SetDate(toDateTime(QDate(2000, 11, 20)));
        QString seen;
        // The click below returns only once the dialog has closed. This zero timer therefore runs
        // inside the dialog's event loop.
        QTimer::singleShot(0, this, [&] {
            // The wrapping lambda keeps a failed QTRY from returning before the fallback below.
            [&] { QTRY_VERIFY(QApplication::activeWindow() == dialog); }();
            // If the dialog never became active it is rejected, so the blocked click can return
            // and the test ends.
            if (QApplication::activeWindow() != dialog) {
                dialog->reject();
                return;
            }
            // Five seconds is more than the type-ahead gap, so "ape" starts fresh letters instead
            // of adding to earlier ones.
            Clock::advanceMSecs(5000);
            for (const char ch : {'a', 'p', 'e'})
                QTest::keyClick(QApplication::focusWidget(), ch);
            // The label is read before closing, because the comparison happens only after the
            // click returns.
            seen = widget<QLabel>(dialog, "FirstChars")->text();
            dialog->close(); // the close box
        });
        QTest::mouseClick(widget<QPushButton>(window, "CultivarSelBtn"), Qt::LeftButton);
        QCOMPARE(seen, QStringLiteral("ape"));
        QCOMPARE(currentCultivar(), QStringLiteral("Apeldoorn"));
        // The schedule was computed again for the chosen record: 20 November, period 1.
        QCOMPARE(toQDate(window->schedule().Kcal().CurrentDate()), QDate(2000, 9, 11));
    }

    // Sizes are listed by their leading number, and the dialog has a fixed size, so a
    // window manager offers it no maximise button.
    void sizesByLeadingNumberInAFixedSizeDialog()
    {
        startup.reset();
        fixture.reset();
        fixture = std::make_unique<KelvadornFixture>(QDateTime(QDate(2000, 11, 20), QTime(10, 0)),
                                                     QStringLiteral("../../data/sample"));
        startup = fixture->start();
        dialog = startup->cultivarSelectDialog();
        showDialog();
        // Locating Barcelona makes DBGrid2 list that cultivar's sizes.
        QVERIFY(
            startup->cultivarDmod()->tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("Barcelona")));
        auto *sizes = dialog->findChild<TDBGrid *>(QStringLiteral("DBGrid2"));
        QStringList shown;
        for (int row = 0; row < sizes->model()->rowCount(); ++row)
            shown << sizes->model()->index(row, 0).data().toString();
        // Sorted by leading number, 7/8 comes before 10/11. In plain text order, "7/8" would come
        // last because '7' sorts after '1'.
        QCOMPARE(shown, (QStringList{QStringLiteral("7/8"), QStringLiteral("10/11"), QStringLiteral("11/12"),
                                     QStringLiteral("12/13"), QStringLiteral("13/+")}));
        // Equal minimum and maximum sizes make the dialog fixed-size.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    }
};

QTEST_MAIN(TestCSelectDlg)
#include "tst_cselectdlg.moc"
