/*
 * Checks the progress dialog on its own and through TProgressBox, which owns the form and drives
 * it. Captions, positions, cancel and pause go in through the box, and the answers come back from
 * its StepProgress and SetProgress calls. The form-only tests check the fixed look and the keys.
 * The box tests check that a cancel or a pause is seen by the next progress call, and that showing
 * the box again starts without a cancel.
 */
#include "domain/global/TProgressBox.h"
#include "support/Widgets.h"
#include "ui/global/TProgressBoxForm.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kv::test::widget;

class TestProgressBoxForm : public QObject {
    Q_OBJECT

private slots:
    void looksLikeTheProgressBox()
    {
        TProgressBoxForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Progress"));
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(form.size(), QSize(278, 93));
        QCOMPARE(form.findChild<QProgressBar *>(QStringLiteral("ProgressBar"))->maximum(), 100);
        QCOMPARE(widget<QPushButton>(&form, "CancelBtn")->text(), QStringLiteral("Cancel"));
        QCOMPARE(widget<QPushButton>(&form, "CancelBtn")->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(widget<QToolButton>(&form, "PauseBtn")->toolTip(), QStringLiteral("Pause"));
        QCOMPARE(widget<QToolButton>(&form, "PlayBtn")->toolTip(), QStringLiteral("Continue"));
        // PlayBtn starts checked, meaning the form starts unpaused.
        QVERIFY(widget<QToolButton>(&form, "PlayBtn")->isChecked());
        form.show();
        // With play/pause not switched on, only Cancel is visible once the form is shown.
        QVERIFY(widget<QPushButton>(&form, "CancelBtn")->isVisible());
        QVERIFY(!widget<QToolButton>(&form, "PauseBtn")->isVisible());
        QVERIFY(!widget<QToolButton>(&form, "PlayBtn")->isVisible());
    }

    void cancelIsSeenByTheNextStep()
    {
        TProgressBox box(std::make_unique<TProgressBoxForm>());
        auto &form = static_cast<TProgressBoxForm &>(box.view());
        box.setCaption(QStringLiteral("Updaten cultivar database...."));
        box.setPosition(0);
        box.Show();
        QVERIFY(form.isVisible());
        QCOMPARE(form.windowTitle(), QStringLiteral("Updaten cultivar database...."));
        // StepProgress adds to the position and answers whether Cancel was pressed: a step of 12.5
        // shows as 12, and a second step of 12.5 reaches 25.
        QVERIFY(!box.StepProgress(12.5));
        QCOMPARE(widget<QProgressBar>(&form, "ProgressBar")->value(), 12);
        QTest::mouseClick(widget<QPushButton>(&form, "CancelBtn"), Qt::LeftButton);
        // The click is only seen by the next step, and that step still moves the bar.
        QVERIFY(box.StepProgress(12.5));
        QCOMPARE(widget<QProgressBar>(&form, "ProgressBar")->value(), 25);
        box.Hide();
        // Hiding and showing the box again clears the cancel, so the next step returns false.
        box.Show();
        QVERIFY(!box.StepProgress(1));
    }

    void escapePressesCancel()
    {
        TProgressBoxForm form;
        form.show();
        // Escape counts as pressing Cancel but does not close the form.
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.cancelPressed());
        QVERIFY(form.isVisible());
    }

    void enterTogglesPauseAndContinue()
    {
        TProgressBoxForm form;
        form.setPlayPauseVisible(true);
        form.show();
        QVERIFY(!form.paused());
        // Each Return switches the checked button between Pause and Play.
        QTest::keyClick(&form, Qt::Key_Return);
        QVERIFY(widget<QToolButton>(&form, "PauseBtn")->isChecked());
        QVERIFY(form.paused());
        QTest::keyClick(&form, Qt::Key_Return);
        QVERIFY(widget<QToolButton>(&form, "PlayBtn")->isChecked());
        QVERIFY(!form.paused());
    }

    void aPausedStepWaitsForContinue()
    {
        TProgressBox box(std::make_unique<TProgressBoxForm>());
        auto &form = static_cast<TProgressBoxForm &>(box.view());
        box.setCancelVisible(false);
        box.setPlayPauseVisible(true);
        box.Show();
        QTest::mouseClick(widget<QToolButton>(&form, "PauseBtn"), Qt::LeftButton);
        QVERIFY(form.paused());
        bool continued = false;
        // SetProgress waits while paused, so the click on Play must come from a timer that fires
        // inside that wait; continued being true afterwards shows the call did not return earlier.
        QTimer::singleShot(50, [&] {
            continued = true;
            QTest::mouseClick(widget<QToolButton>(&form, "PlayBtn"), Qt::LeftButton);
        });
        // False because a pause is not a cancel; the position is still set to 40 once play
        // resumes.
        QVERIFY(!box.SetProgress(40));
        QVERIFY(continued);
        QCOMPARE(widget<QProgressBar>(&form, "ProgressBar")->value(), 40);
    }
};

QTEST_MAIN(TestProgressBoxForm)
#include "tst_progressboxform.moc"
