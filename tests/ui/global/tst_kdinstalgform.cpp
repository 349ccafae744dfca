/*
 * Drives the general settings dialog of a started program and checks where each choice is stored.
 * The currency index is stored in the ini file of the database folder, and the other choices go to
 * the settings store. Each test seeds the settings store or the ini first, lets the fixture start
 * the program, opens the dialog through showDialog, then reads the result back from the widgets
 * and from both stores. The data-driven cases cover an old StdCurrency setting being taken over by
 * the ini file, and an ini value that takes priority over it.
 */
#include "support/KelvadornFixture.h"
#include "support/Widgets.h"

#include "domain/global/CurrencySymbol.h"
#include "ui/controls/TRadioGroup.h"
#include "ui/global/TKDInstAlgForm.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace kv;
using kv::test::KelvadornFixture;
using kv::test::widget;

class TestKDInstAlgForm : public QObject {
    Q_OBJECT

private:
    // Made fresh in init for every test; startup stays empty until a test has seeded the stores,
    // because the seeded values must be in place before fixture->start() runs.
    std::unique_ptr<KelvadornFixture> fixture;
    std::unique_ptr<KelvadornStartup> startup;

    TKDInstAlgForm *showDialog()
    {
        TKDInstAlgForm *form = startup->settingsDialog();
        form->show();
        // QVERIFY returns from the enclosing function on failure, which only compiles in a void
        // function, so it runs inside an immediately called lambda; after a failure the form is
        // still returned.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(form)); }();
        return form;
    }

private slots:
    void init() { fixture = std::make_unique<KelvadornFixture>(); }
    void cleanup()
    {
        // The started program is released before the fixture that started it, the reverse of the
        // order in which they were made.
        startup.reset();
        fixture.reset();
    }

    void standardCurrencyMovesOnceIntoTheDatabaseFolder_data()
    {
        QTest::addColumn<int>("stored"); // -1: no StdCurrency in the settings
        QTest::addColumn<int>("index");
        // With a stored value the ini file takes that value over; with nothing stored both the
        // radio group and the ini show index 0.
        QTest::newRow("euro stored") << 1 << 1;
        QTest::newRow("guilder stored") << 0 << 0;
        QTest::newRow("nothing stored") << -1 << 0;
    }

    void standardCurrencyMovesOnceIntoTheDatabaseFolder()
    {
        QFETCH(int, stored);
        QFETCH(int, index);
        if (stored >= 0)
            SettingsStore().WriteInteger(QStringLiteral("StdCurrency"), stored);
        startup = fixture->start();
        TKDInstAlgForm *form = showDialog();
        // Moving once means three things: the dialog shows the value, the ini file now holds it,
        // and the old StdCurrency setting has been removed.
        QCOMPARE(widget<TRadioGroup>(form, "StdCurrencyRGroup")->ItemIndex(), index);
        QCOMPARE(fixture->ini().ReadInteger(QStringLiteral("Currency"), QStringLiteral("Index"), -1), index);
        QVERIFY(!SettingsStore().ValueExists(QStringLiteral("StdCurrency")));
    }

    void aCurrencyInTheIniFileWinsAndTheSettingStays()
    {
        // Ini says 1 and the old setting says 0: the dialog shows 1, and the old setting is left
        // in place rather than removed.
        fixture->ini().WriteInteger(QStringLiteral("Currency"), QStringLiteral("Index"), 1);
        SettingsStore().WriteInteger(QStringLiteral("StdCurrency"), 0);
        startup = fixture->start();
        TKDInstAlgForm *form = showDialog();
        QCOMPARE(widget<TRadioGroup>(form, "StdCurrencyRGroup")->ItemIndex(), 1);
        QCOMPARE(SettingsStore().ReadInteger(QStringLiteral("StdCurrency"), -1), 0);
    }

    void currencySymbol_data()
    {
        QTest::addColumn<int>("currency");
        QTest::addColumn<int>("eurSymbol");
        QTest::addColumn<QString>("symbol");
        // Currency 1 gives the euro sign when EurSymbol is 0 and letters when it is 1; currency 0
        // gives the guilder symbol whatever EurSymbol holds. Each symbol ends in a space.
        QTest::newRow("euro sign") << 1 << 0 << QStringLiteral("\u20AC ");
        QTest::newRow("euro letters") << 1 << 1 << QStringLiteral("eur ");
        QTest::newRow("guilder whatever the euro choice") << 0 << 1 << QStringLiteral("fl ");
    }

    void currencySymbol()
    {
        QFETCH(int, currency);
        QFETCH(int, eurSymbol);
        QFETCH(QString, symbol);
        fixture->ini().WriteInteger(QStringLiteral("Currency"), QStringLiteral("Index"), currency);
        SettingsStore().WriteInteger(QStringLiteral("EurSymbol"), eurSymbol);
        startup = fixture->start();
        QCOMPARE(CurrencySymbol::Current(), symbol);
        // 1234.5 is formatted with a dot between thousands and a comma before two decimals, with
        // the symbol in front: with currency 0 it reads "fl 1.234,50".
        QCOMPARE(CurrencySymbol::Format(1234.5), symbol + QStringLiteral("1.234,50"));
    }

    void okStoresTheChoices()
    {
        startup = fixture->start();
        TKDInstAlgForm *form = showDialog();
        // The black-and-white group is clicked as a user would; the two currency groups are set
        // directly. OK then writes all of them.
        QTest::mouseClick(widget<TRadioGroup>(form, "ColorBWrgroup")->Button(1), Qt::LeftButton);
        widget<TRadioGroup>(form, "StdCurrencyRGroup")->SetItemIndex(1);
        widget<TRadioGroup>(form, "EurSymbolRGroup")->SetItemIndex(1);
        QTest::mouseClick(widget<QPushButton>(form, "OKBtn"), Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QCOMPARE(SettingsStore().ReadBool(QStringLiteral("PrintBlackWhite"), false), true);
        // AreaUnit was never touched, yet OK still writes it, as 0.
        QCOMPARE(SettingsStore().ReadInteger(QStringLiteral("AreaUnit"), -1), 0);
        QCOMPARE(SettingsStore().ReadInteger(QStringLiteral("EurSymbol"), -1), 1);
        QCOMPARE(fixture->ini().ReadInteger(QStringLiteral("Currency"), QStringLiteral("Index"), -1), 1);
        // The new euro choice takes effect without a restart.
        QCOMPARE(CurrencySymbol::Current(), QStringLiteral("eur "));
    }

    void cancelWritesNothing()
    {
        startup = fixture->start();
        TKDInstAlgForm *form = showDialog();
        QTest::mouseClick(widget<TRadioGroup>(form, "ColorBWrgroup")->Button(1), Qt::LeftButton);
        QTest::mouseClick(widget<QPushButton>(form, "CancelBtn"), Qt::LeftButton);
        // Cancel leaves PrintBlackWhite unwritten. Opening the dialog again shows the stored
        // choice, 0, not the button that was clicked.
        QVERIFY(!SettingsStore().ValueExists(QStringLiteral("PrintBlackWhite")));
        form = showDialog();
        QCOMPARE(widget<TRadioGroup>(form, "ColorBWrgroup")->ItemIndex(), 0);
    }

    void userSettingsChoiceNeedsAnAdministrator_data()
    {
        QTest::addColumn<QByteArray>("admin");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("administrator") << QByteArray("1") << true;
        QTest::newRow("ordinary user") << QByteArray("0") << false;
    }

    void userSettingsChoiceNeedsAnAdministrator()
    {
        QFETCH(QByteArray, admin);
        QFETCH(bool, enabled);
        // Set in the fixture's environment before the start so that the program sees it: "1"
        // enables the user-settings group and "0" disables it.
        fixture->env.setVariable("KELVADORN_ASSUME_ADMIN", admin);
        startup = fixture->start();
        TKDInstAlgForm *form = showDialog();
        QCOMPARE(widget<TRadioGroup>(form, "UserSetsLocRGroup")->isEnabled(), enabled);
    }

    void switchingToPerUserSettingsWritesTheRestThere()
    {
        startup = fixture->start();
        TKDInstAlgForm *form = showDialog();
        QTest::mouseClick(widget<TRadioGroup>(form, "UserSetsLocRGroup")->Button(1), Qt::LeftButton);
        QTest::mouseClick(widget<TRadioGroup>(form, "ColorBWrgroup")->Button(1), Qt::LeftButton);
        QTest::mouseClick(widget<QPushButton>(form, "OKBtn"), Qt::LeftButton);
        // After OK with the per-user choice, the store's root is the current user, and the
        // black-and-white choice was written there.
        QCOMPARE(SettingsStore().AppRootKey(), rhCurrentUser);
        QCOMPARE(SettingsStore().ReadBool(QStringLiteral("PrintBlackWhite"), false), true);
        // Switching the store back to the machine root shows UserSetsLoc = 1 there and no
        // PrintBlackWhite, so only the location choice stayed machine-wide.
        SettingsStore().setAppRootKey(rhLocalMachine);
        QCOMPARE(SettingsStore().ReadInteger(QStringLiteral("UserSetsLoc"), 0), 1);
        QVERIFY(!SettingsStore().ValueExists(QStringLiteral("PrintBlackWhite")));
    }

    void pagesAndDatabaseVersion()
    {
        startup = fixture->start();
        TKDInstAlgForm *form = showDialog();
        QCOMPARE(form->windowTitle(), QStringLiteral("Instellingen Algemeen"));
        // The currency and area-unit sheets stay hidden even though the dialog stores those
        // values; the three numbered sheets are shown.
        QVERIFY(!form->PageVisible(widget<QWidget>(form, "ValutaTSheet")));
        QVERIFY(!form->PageVisible(widget<QWidget>(form, "OppeenhTSheet")));
        QVERIFY(form->PageVisible(widget<QWidget>(form, "TabSheet1")));
        QVERIFY(form->PageVisible(widget<QWidget>(form, "TabSheet2")));
        QVERIFY(form->PageVisible(widget<QWidget>(form, "TabSheet3")));
        QVERIFY(widget<QPushButton>(form, "HelpBtn")->isHidden());
        QCOMPARE(widget<QLabel>(form, "DBaseVersionLabel")->text(), FileVersionStr());
        // Guards against the label comparison passing only because both sides are empty.
        QVERIFY(!FileVersionStr().isEmpty());
    }
};

QTEST_MAIN(TestKDInstAlgForm)
#include "tst_kdinstalgform.moc"
