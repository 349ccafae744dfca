#pragma once

#include "platform/ui/Ui.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace kv {

// A progress box that only records what it was asked to show. Its user can be scripted:
// press Cancel, or stay paused for a number of message rounds.
class ScriptedProgressView : public ProgressView {
public:
    struct Record {
        QStringList captions;
        QList<int> positions; // every position set, in order
        int showCount = 0;
        int hideCount = 0;
        int processEventsCount = 0;
        QList<int> paintedPositions; // the bar's position at every paint without input
        bool visible = false;
        bool cancelVisible = true;
        bool playPauseVisible = false;
    };
    explicit ScriptedProgressView(std::shared_ptr<Record> record, int cancelAtPosition = -1)
        : record_(std::move(record)), cancelAtPosition_(cancelAtPosition)
    {
    }

    void setCaption(const QString &caption) override { record_->captions << caption; }
    void setCancelVisible(bool visible) override { record_->cancelVisible = visible; }
    void setPlayPauseVisible(bool visible) override { record_->playPauseVisible = visible; }
    void setPosition(int position) override;
    int position() const override { return position_; }
    void show() override;
    void hide() override;
    bool isVisible() const override { return record_->visible; }
    void processEvents() override;
    bool cancelPressed() const override { return cancelPressed_; }
    bool paused() const override { return pausedRounds_ > 0; }
    void paint() override { record_->paintedPositions << position_; }

    // The user presses Cancel during the next message round.
    void pressCancelOnNextRound() { cancelOnNextRound_ = true; }
    // The user pauses for this many message rounds.
    void pauseForRounds(int rounds) { pausedRounds_ = rounds; }
    const Record &record() const { return *record_; }

private:
    std::shared_ptr<Record> record_;
    int position_ = 0;
    bool cancelPressed_ = false;
    bool cancelOnNextRound_ = false;
    int pausedRounds_ = 0;
    int cancelAtPosition_ = -1;
};

// The Ui seam for tests: records every message, beep and progress box, and answers
// messages from a queue the test fills in advance (without an answer queued: the first
// button offered, in the order OK, Yes, No, Cancel). A TestEnvironment installs one.
class ScriptedUi : public Ui {
public:
    struct Message {
        QString text;
        MsgDlgType type;
        MsgDlgButtons buttons;
    };

    ModalResult messageDlg(const QString &text, MsgDlgType type, MsgDlgButtons buttons) override;
    void beep(int frequencyHz, int durationMs) override { beeps << qMakePair(frequencyHz, durationMs); }
    std::shared_ptr<void> busyCursor() override;
    std::unique_ptr<ProgressView> createProgressView() override;

    void queueAnswer(ModalResult answer) { answers_ << answer; }
    // The texts of the messages shown, in order.
    QStringList texts() const;
    // Forgets the messages and beeps recorded so far.
    void clear();

    // When set, every message is also shown by this (a window test's real message box,
    // see RealMessageBoxes.h) and its answer counts instead of the queue.
    std::function<ModalResult(const Message &)> showBox;

    QList<Message> messages;
    QList<QPair<int, int>> beeps;
    // One record per progress box created, in order.
    QList<std::shared_ptr<ScriptedProgressView::Record>> progressBoxes;
    // The user presses Cancel in the first message round of a progress box whose bar has
    // reached this position (-1: never): work stopped halfway at a known point.
    int cancelProgressAt = -1;
    int busyCursorDepth = 0;
    int busyCursorCount = 0;

private:
    QList<ModalResult> answers_;
};

} // namespace kv
