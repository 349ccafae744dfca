#include "domain/global/TProgressBox.h"
#include "ui/global/TProgressBoxForm.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace kv;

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
        QCOMPARE(form.CancelBtn->text(), QStringLiteral("Cancel"));
        QCOMPARE(form.CancelBtn->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(form.PauseBtn->toolTip(), QStringLiteral("Pause"));
        QCOMPARE(form.PlayBtn->toolTip(), QStringLiteral("Continue"));
        QVERIFY(form.PlayBtn->isChecked());
        form.show();
        QVERIFY(form.CancelBtn->isVisible());
        QVERIFY(!form.PauseBtn->isVisible());
        QVERIFY(!form.PlayBtn->isVisible());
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
        QVERIFY(!box.StepProgress(12.5));
        QCOMPARE(form.ProgressBar->value(), 12);
        QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
        QVERIFY(box.StepProgress(12.5));
        QCOMPARE(form.ProgressBar->value(), 25);
        box.Hide();
        box.Show();
        QVERIFY(!box.StepProgress(1));
    }

    void escapePressesCancel()
    {
        TProgressBoxForm form;
        form.show();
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
        QTest::keyClick(&form, Qt::Key_Return);
        QVERIFY(form.PauseBtn->isChecked());
        QVERIFY(form.paused());
        QTest::keyClick(&form, Qt::Key_Return);
        QVERIFY(form.PlayBtn->isChecked());
        QVERIFY(!form.paused());
    }

    void aPausedStepWaitsForContinue()
    {
        TProgressBox box(std::make_unique<TProgressBoxForm>());
        auto &form = static_cast<TProgressBoxForm &>(box.view());
        box.setCancelVisible(false);
        box.setPlayPauseVisible(true);
        box.Show();
        QTest::mouseClick(form.PauseBtn, Qt::LeftButton);
        QVERIFY(form.paused());
        bool continued = false;
        QTimer::singleShot(50, [&] {
            continued = true;
            QTest::mouseClick(form.PlayBtn, Qt::LeftButton);
        });
        QVERIFY(!box.SetProgress(40));
        QVERIFY(continued);
        QCOMPARE(form.ProgressBar->value(), 40);
    }
};

QTEST_MAIN(TestProgressBoxForm)
#include "tst_progressboxform.moc"
