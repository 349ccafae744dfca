#pragma once

// The program's real modal message boxes in a window test, closed by a timer as a grower
// closes them, after which the window they belonged to becomes active again as under a
// window manager. For window tests only (it links the window layer).
#include "support/ScriptedUi.h"
#include "ui/platform/QtUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace kv::test {

// While it lives, every message of the scripted Ui appears as the real modal box, and a
// timer closes each box it finds shortly after it shows: by its default button, or by
// Escape. The texts of the boxes met are kept in order, so a test sees exactly how many
// boxes the grower had to close (an endless string of boxes shows as more than one).
// A box beyond the limit calls onRunaway once, which may end the string (for example by
// cancelling the edit that keeps failing), so that the test itself ends.
//
//   RealMessageBoxes boxes(fixture->ui);
//   boxes.onRunaway = [&] { dmod->tbCsizes.Cancel(); };
//   QTest::mouseClick(post, Qt::LeftButton);
//   QCOMPARE(boxes.texts.size(), 1);
class RealMessageBoxes : public QObject {
public:
    enum class CloseBy { DefaultButton, Escape };

    explicit RealMessageBoxes(ScriptedUi &ui, CloseBy closeBy = CloseBy::DefaultButton, int limit = 4)
        : ui_(ui), closeBy_(closeBy), limit_(limit)
    {
        ui_.showBox = [](const ScriptedUi::Message &message) {
            return QtUi().messageDlg(message.text, message.type, message.buttons);
        };
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { closeShownBox(); });
        timer_.start();
    }
    ~RealMessageBoxes() override { ui_.showBox = nullptr; }
    RealMessageBoxes(const RealMessageBoxes &) = delete;
    RealMessageBoxes &operator=(const RealMessageBoxes &) = delete;

    // Lets the window take back the activation after the last box, and lets any box that
    // would follow from that show (and be counted).
    void settle(int rounds = 10)
    {
        for (int i = 0; i < rounds; ++i)
            QTest::qWait(20);
    }

    QStringList texts;
    std::function<void()> onRunaway;
    bool ranAway = false;

private:
    void closeShownBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("kvSeen").toBool())
            return;
        box->setProperty("kvSeen", true);
        texts << box->text();
        QPointer<QMessageBox> shown(box);
        if (texts.size() > limit_ && !ranAway) {
            ranAway = true;
            if (onRunaway)
                onRunaway();
        }
        if (!shown)
            return;
        QPointer<QWidget> owner = shown->parentWidget() ? shown->parentWidget()->window() : nullptr;
        if (closeBy_ == CloseBy::Escape || !shown->defaultButton())
            QTest::keyClick(shown, Qt::Key_Escape);
        else
            shown->defaultButton()->click();
        // As the window manager does: the window the box belonged to is active again.
        QTimer::singleShot(0, this, [owner] {
            if (owner && owner->isVisible() && !QApplication::activeModalWidget())
                owner->activateWindow();
        });
    }

    ScriptedUi &ui_;
    CloseBy closeBy_;
    int limit_;
    QTimer timer_;
};

} // namespace kv::test
