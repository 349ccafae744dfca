/*
 * Checks that QtUi maps the program's dialog types and button sets onto QMessageBox, and maps the
 * answers back onto ModalResult. messageDlg and showError block in a modal loop. For that reason
 * answerNextBox queues a zero-time timer that runs inside that loop, copies what the box shows
 * into a Seen, and then answers it. A separate test checks that nested busy-cursor guards restore
 * the cursor in order.
 */
#include "ui/platform/QtUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace kv;

// Required so that these types can be columns of test data and be read back with QFETCH.
Q_DECLARE_METATYPE(kv::MsgDlgType)
Q_DECLARE_METATYPE(kv::MsgDlgButtons)
Q_DECLARE_METATYPE(kv::ModalResult)

class TestQtUi : public QObject {
    Q_OBJECT

private:
    // What the open box showed, filled in by answerNextBox just before it answers.
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QList<QMessageBox::StandardButton> buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    // Looks at the message dialog once it is open and answers it.
    static void answerNextBox(Seen *seen, const std::function<void(QMessageBox *)> &answer)
    {
        // Fires once the modal loop of the call under test is running. If no message box is the
        // active modal widget at that moment, nothing is recorded or answered.
        QTimer::singleShot(0, [seen, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            for (QAbstractButton *button : box->buttons())
                seen->buttons << box->standardButton(button);
            // Recorded only when the box has a default button; otherwise it stays NoButton.
            if (box->defaultButton())
                seen->defaultButton = box->standardButton(box->defaultButton());
            answer(box);
        });
    }

private slots:
    void showsTheStandardDialog_data()
    {
        QTest::addColumn<MsgDlgType>("type");
        QTest::addColumn<MsgDlgButtons>("buttons");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("firstButton");

        // The first button of the set is the default: OK, or Yes when Yes/No is offered. Clicking
        // it gives the expected ModalResult.
        QTest::newRow("error OK") << MsgDlgType::Error << MsgDlgButtons(MsgDlgBtn::OK)
                                  << QStringLiteral("Error") << int(QMessageBox::Critical)
                                  << int(QMessageBox::Ok);
        QTest::newRow("error OK/Cancel")
            << MsgDlgType::Error << (MsgDlgBtn::OK | MsgDlgBtn::Cancel) << QStringLiteral("Error")
            << int(QMessageBox::Critical) << int(QMessageBox::Ok);
        QTest::newRow("warning OK") << MsgDlgType::Warning << MsgDlgButtons(MsgDlgBtn::OK)
                                    << QStringLiteral("Warning") << int(QMessageBox::Warning)
                                    << int(QMessageBox::Ok);
        QTest::newRow("confirm OK/Cancel")
            << MsgDlgType::Confirmation << (MsgDlgBtn::OK | MsgDlgBtn::Cancel) << QStringLiteral("Confirm")
            << int(QMessageBox::Question) << int(QMessageBox::Ok);
        QTest::newRow("confirm Yes/No")
            << MsgDlgType::Confirmation << (MsgDlgBtn::Yes | MsgDlgBtn::No) << QStringLiteral("Confirm")
            << int(QMessageBox::Question) << int(QMessageBox::Yes);
    }

    void showsTheStandardDialog()
    {
        QFETCH(MsgDlgType, type);
        QFETCH(MsgDlgButtons, buttons);
        QFETCH(QString, title);
        QFETCH(int, icon);
        QFETCH(int, firstButton);

        QtUi ui;
        Seen seen;
        answerNextBox(&seen, [](QMessageBox *box) { box->defaultButton()->click(); });
        // The text holds both a CR LF pair and a lone CR; the box must show each of them as a
        // single line break.
        const ModalResult result = ui.messageDlg(
            QStringLiteral("Error KDP 15\r\nKan Zift niet verwijderen,\ris ingebruik in x."), type, buttons);
        QCOMPARE(seen.title, title);
        QCOMPARE(int(seen.icon), icon);
        QCOMPARE(int(seen.defaultButton), firstButton);
        QCOMPARE(seen.text, QStringLiteral("Error KDP 15\nKan Zift niet verwijderen,\nis ingebruik in x."));
        int offered = 0;
        // The box must show as many buttons as the set has flags among these four.
        for (MsgDlgBtn b : {MsgDlgBtn::Yes, MsgDlgBtn::No, MsgDlgBtn::OK, MsgDlgBtn::Cancel})
            offered += (buttons & b) ? 1 : 0;
        QCOMPARE(seen.buttons.size(), offered);
        // Clicking the default gives Yes for a Yes/No set and OK for the others.
        const ModalResult expected = firstButton == QMessageBox::Yes ? ModalResult::Yes : ModalResult::OK;
        QCOMPARE(result, expected);
    }

    void escapeAnswersCancel()
    {
        QtUi ui;
        Seen seen;
        answerNextBox(&seen, [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
        // Escape answers Cancel when Cancel is offered, and No for a Yes/No set.
        QCOMPARE(ui.messageDlg(QStringLiteral("Weet u het zeker?"), MsgDlgType::Confirmation,
                               MsgDlgBtn::OK | MsgDlgBtn::Cancel),
                 ModalResult::Cancel);
        answerNextBox(&seen, [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
        QCOMPARE(ui.messageDlg(QStringLiteral("Selectie?"), MsgDlgType::Confirmation,
                               MsgDlgBtn::Yes | MsgDlgBtn::No),
                 ModalResult::No);
    }

    void showErrorIsAnErrorBoxWithOk()
    {
        QtUi ui;
        Seen seen;
        answerNextBox(&seen, [](QMessageBox *box) { box->defaultButton()->click(); });
        ui.showError(QStringLiteral("Unknown database: KELVA"));
        QCOMPARE(seen.title, QStringLiteral("Error"));
        QCOMPARE(seen.text, QStringLiteral("Unknown database: KELVA"));
        // showError offers OK and nothing else.
        QCOMPARE(seen.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    }

    void busyCursorIsRestoredWhenTheGuardEnds()
    {
        QtUi ui;
        QVERIFY(!QApplication::overrideCursor());
        {
            // Each guard sets the wait cursor. When the inner guard ends, the outer guard's
            // override stays; only when the last guard ends is the override gone.
            const auto outer = ui.busyCursor();
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                const auto inner = ui.busyCursor();
            }
            QVERIFY(QApplication::overrideCursor());
        }
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestQtUi)
#include "tst_qtui.moc"
