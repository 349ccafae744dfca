#include "support/KelvadornFixture.h"

#include "platform/core/Clock.h"

#include "domain/cultivardb/TDMod.h"
#include "ui/cultivardb/TCSelectDlg.h"
#include "ui/dbcontrols/TDBGrid.h"
#include "ui/schedule/TGMmainform.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace kv;
using kv::test::KelvadornFixture;

Q_DECLARE_METATYPE(QList<int>)

class TestCSelectDlg : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<KelvadornFixture> fixture;
    std::unique_ptr<KelvadornStartup> startup;
    TCSelectDlg *dialog = nullptr;

    QString currentCultivar() const
    {
        return startup->cultivarDmod()->tbCdata.FieldByName(QStringLiteral("Cultivar"))->AsString();
    }

    void showDialog()
    {
        dialog->show();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog->DBGrid1));
    }

    // Types into whatever has the focus, as the user does.
    void type(QChar ch) { QTest::keyClick(QApplication::focusWidget(), ch.toLatin1()); }

private slots:
    void init()
    {
        fixture = std::make_unique<KelvadornFixture>();
        startup = fixture->start();
        dialog = startup->cultivarSelectDialog();
        QVERIFY(dialog);
    }
    void cleanup()
    {
        if (dialog && dialog->isVisible())
            dialog->reject();
        startup.reset();
        fixture.reset();
    }

    void showsCultivarOriginStatusAndPerSizeOnlySizeAndStatus()
    {
        showDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Selecteer Cultivar en Zift"));
        QVERIFY(dialog->AlleenVoorraadCBox->isHidden());
        QVERIFY(dialog->HelpBtn->isHidden());
        QCOMPARE(dialog->FirstChars->text(), QString());
        QAbstractItemModel *sizes = dialog->DBGrid2->model();
        QStringList shown;
        for (int i = 0; i < sizes->columnCount(); ++i)
            if (!dialog->DBGrid2->isColumnHidden(i))
                shown << sizes->headerData(i, Qt::Horizontal).toString();
        QCOMPARE(shown, (QStringList{QStringLiteral("Zift"), QStringLiteral("Status")}));
        QCOMPARE(dialog->DBGrid1->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Herkomst"));
    }

    // Characters typed with the milliseconds waited before each; "\b" is Backspace,
    // "\x1b" Escape.
    void typeAhead_data()
    {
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
        QTest::newRow("no match keeps the record") << QStringLiteral("uxyz") << QList<int>{0, 100, 100, 100}
                                                   << QStringLiteral("uxyz") << QStringLiteral("Ursa");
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
            Clock::advanceMSecs(waits.value(i));
            const QChar ch = keys[i];
            if (ch == u'\b')
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            else if (ch == u'\x1b')
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                type(ch);
        }
        QCOMPARE(dialog->FirstChars->text(), firstChars);
        QCOMPARE(currentCultivar(), cultivar);
        QVERIFY(dialog->isVisible()); // Escape does not close the dialog
    }

    void stockOnlySettingFiltersWhileShown()
    {
        SettingsStore().WriteBool(QStringLiteral("CSelectVoorraadOnly"), true);
        TDMod *dmod = startup->cultivarDmod();
        QCOMPARE(dmod->tbCdata.RecordCount(), 7);
        showDialog();
        QVERIFY(dialog->AlleenVoorraadCBox->isHidden());
        QCOMPARE(dmod->tbCdata.RecordCount(), 2); // Abba and Ursa have stock
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dmod->tbCdata.RecordCount(), 7);
        QCOMPARE(SettingsStore().ReadBool(QStringLiteral("CSelectVoorraadOnly"), false), true);
    }

    void closingKeepsTheBrowsedSelectionAndTheScheduleFollows()
    {
        TGMmainform *window = startup->mainForm();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QString seen;
        QTimer::singleShot(0, this, [&] {
            [&] { QTRY_VERIFY(QApplication::activeWindow() == dialog); }();
            if (QApplication::activeWindow() != dialog) {
                dialog->reject();
                return;
            }
            Clock::advanceMSecs(5000);
            for (const char ch : {'a', 'p', 'e'})
                QTest::keyClick(QApplication::focusWidget(), ch);
            seen = dialog->FirstChars->text();
            dialog->close(); // the close box
        });
        QTest::mouseClick(window->CultivarSelBtn, Qt::LeftButton);
        QCOMPARE(seen, QStringLiteral("ape"));
        QCOMPARE(currentCultivar(), QStringLiteral("Apeldoorn"));
        // The schedule was computed again for the chosen record: 20 November, period 1.
        QCOMPARE(toQDate(window->schedule().Kcal().CurrentDate()), QDate(2000, 9, 11));
    }
};

QTEST_MAIN(TestCSelectDlg)
#include "tst_cselectdlg.moc"
