/*
 * Tests the new-cultivar form and the size selection dialog, both of which run modally. whileOpen
 * sets a zero timer and then runs a trigger that opens a dialog. The timer fires inside that
 * dialog's event loop, finds the active modal widget of the requested type, and runs a script that
 * has to close it. runDialog opens a dialog by name through the Ui seam and returns its modal
 * result. Outcomes are read from the messages the fixture's ui recorded and from the state and
 * records of the data module's tables.
 */
#include "support/KelvadornFixture.h"
#include "support/Widgets.h"

#include "domain/cultivardb/TDMod.h"
#include "ui/cultivardb/TNewCultivarForm.h"
#include "ui/cultivardb/TSizeSelDlg.h"
#include "ui/dbcontrols/TDBEdit.h"
#include "ui/dbcontrols/TDBGrid.h"
#include "ui/dbcontrols/TDBIndexComboBox.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace kv;
using kv::test::KelvadornFixture;
using kv::test::widget;

class TestNewCultivarForm : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<KelvadornFixture> fixture;
    std::unique_ptr<KelvadornStartup> startup;

    // Valid only between init and cleanup, while startup exists.
    TDMod &dmod() { return *startup->cultivarDmod(); }

    // Runs what opens a dialog (a rule of the data module, or the Ui seam directly)
    // while the script works in the dialog.
    template <typename Dialog>
    void whileOpen(const std::function<void()> &trigger, const std::function<void(Dialog *)> &script)
    {
        // Set only when a dialog of the requested type was found and became active. A trigger that
        // opens no dialog, or one of the wrong type, therefore fails the check below.
        bool scripted = false;
        QTimer::singleShot(0, this, [&] {
            // qobject_cast gives null when there is no modal widget or it is of another type.
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            if (!dialog || !QTest::qWaitForWindowActive(dialog))
                return;
            scripted = true;
            // The script has to close the dialog, for example by a button or reject(), or
            // trigger() does not return.
            script(dialog);
        });
        trigger();
        [&] { QVERIFY(scripted); }();
    }

    template <typename Dialog>
    ModalResult runDialog(const QString &name, const std::function<void(Dialog *)> &script)
    {
        // Stays None only if the trigger never assigns a result.
        ModalResult result = ModalResult::None;
        whileOpen<Dialog>([&] { result = Ui::instance().runDialog(name); }, script);
        return result;
    }

private slots:
    void init()
    {
        fixture = std::make_unique<KelvadornFixture>();
        startup = fixture->start();
    }
    void cleanup()
    {
        startup.reset();
        fixture.reset();
    }

    // An empty name with Button1 shows one message and leaves the form open. Button2 then closes
    // it, and the insert is cancelled.
    void okWithAnEmptyNameShowsTheRequiredFieldMessageAndStaysOpen()
    {
        const int before = dmod().tbCdata.RecordCount();
        bool stillOpen = false;
        // Inserting a cultivar asks for its name through the dialog.
        whileOpen<TNewCultivarForm>(
            [&] { dmod().tbCdata.Insert(); },
            [&](TNewCultivarForm *form) {
                QCOMPARE(form->windowTitle(), QStringLiteral("Vul Cultivar / Herkomst in"));
                QCOMPARE(QApplication::focusWidget(),
                         static_cast<QWidget *>(widget<TDBEdit>(form, "DBEdit1")));
                QTest::mouseClick(widget<QPushButton>(form, "Button1"), Qt::LeftButton);
                stillOpen = form->isVisible();
                QTest::mouseClick(widget<QPushButton>(form, "Button2"), Qt::LeftButton);
            });
        QVERIFY(stillOpen);
        QCOMPARE(fixture->ui.messages.size(), 1);
        // Only the start and end of the message are checked. The field name between them is not
        // compared.
        QVERIFY(fixture->ui.messages[0].text.startsWith(QStringLiteral("Field '")));
        QVERIFY(fixture->ui.messages[0].text.endsWith(QStringLiteral("' must have a value")));
        // Cancel: the insert rule cancels the new record.
        QCOMPARE(dmod().tbCdata.State(), TDataSetState::dsBrowse);
        QCOMPARE(dmod().tbCdata.RecordCount(), before);
    }

    void aNameOfBlanksIsRefusedLikeAnEmptyOne()
    {
        const int before = dmod().tbCdata.RecordCount();
        bool stillOpen = false;
        whileOpen<TNewCultivarForm>(
            [&] { dmod().tbCdata.Insert(); },
            [&](TNewCultivarForm *form) {
                // Three blanks count as an empty name, with the same single message.
                QTest::keyClicks(widget<TDBEdit>(form, "DBEdit1"), QStringLiteral("   "));
                QTest::mouseClick(widget<QPushButton>(form, "Button1"), Qt::LeftButton);
                stillOpen = form->isVisible();
                // Closed with reject() instead of Button2, and the record count still returns to
                // its earlier value.
                form->reject();
            });
        QVERIFY(stillOpen);
        QCOMPARE(fixture->ui.messages.size(), 1);
        QCOMPARE(dmod().tbCdata.RecordCount(), before);
    }

    void okWithNameAndOriginPostsTheNewCultivar()
    {
        whileOpen<TNewCultivarForm>(
            [&] { dmod().tbCdata.Insert(); },
            [&](TNewCultivarForm *form) {
                QTest::keyClicks(widget<TDBEdit>(form, "DBEdit1"), QStringLiteral("Nieuwe Tulp"));
                widget<TDBEdit>(form, "DBEdit2")->setFocus();
                QTest::keyClicks(widget<TDBEdit>(form, "DBEdit2"), QStringLiteral("Zeeland"));
                QTest::mouseClick(widget<QPushButton>(form, "Button1"), Qt::LeftButton);
            });
        QVERIFY(fixture->ui.messages.isEmpty());
        // Called before Locate, which then finds the new record by both key fields.
        dmod().tbCdata.CheckBrowseMode();
        QVERIFY(dmod().tbCdata.Locate(QStringLiteral("Cultivar;Source"),
                                      {QStringLiteral("Nieuwe Tulp"), QStringLiteral("Zeeland")}));
        QCOMPARE(dmod().tbCdata.FieldByName(QStringLiteral("Hoofdgroep"))->AsInteger(), 0);
    }

    void aCopiedCultivarKeepsItsName()
    {
        // With CopyInProgress set and the table in edit, the form is opened straight through the
        // Ui seam. The flag and the edit are undone at the end.
        dmod().CopyInProgress = true;
        dmod().tbCdata.Edit();
        runDialog<TNewCultivarForm>(TNewCultivarForm::DialogName, [&](TNewCultivarForm *form) {
            QVERIFY(!widget<TDBEdit>(form, "DBEdit1")->isEnabled());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(widget<TDBEdit>(form, "DBEdit2")));
            form->reject();
        });
        dmod().tbCdata.Cancel();
        dmod().CopyInProgress = false;
    }

    void theSizeDialogLeavesTheChosenSizeCurrent()
    {
        // The second size's name is read first, and then the table goes back to the first size.
        // One Down key in the dialog's grid should then land on that second size.
        dmod().tbSizes.First();
        dmod().tbSizes.Next();
        const QString second = dmod().tbSizes.FieldByName(QStringLiteral("Size"))->AsString();
        dmod().tbSizes.First();
        const ModalResult result = runDialog<TSizeSelDlg>(TSizeSelDlg::DialogName, [&](TSizeSelDlg *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Selecteer Zift"));
            QTest::keyClick(widget<TDBGrid>(dialog, "DBGrid1"), Qt::Key_Down);
            QTest::mouseClick(widget<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
        });
        // OK both returns ModalResult::OK and leaves the chosen size as tbSizes' current record.
        QCOMPARE(result, ModalResult::OK);
        QCOMPARE(dmod().tbSizes.FieldByName(QStringLiteral("Size"))->AsString(), second);
    }
};

QTEST_MAIN(TestNewCultivarForm)
#include "tst_newcultivarform.moc"
