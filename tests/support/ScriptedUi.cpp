/*
 * Carries out the recording test Ui: every message, beep and progress-box call leaves a trace a
 * test can read afterwards. Message answers come from the showBox hook, else the queued answers,
 * else the first button offered. Each progress view writes into a Record it shares with the Ui's
 * progressBoxes list, so the record stays readable after the view is gone.
 */
#include "support/ScriptedUi.h"

namespace kv {

void ScriptedProgressView::setPosition(int position)
{
    // Clamped to 0..100 before it is recorded, so 150 is kept as 100.
    position_ = qBound(0, position, 100);
    record_->positions << position_;
}

void ScriptedProgressView::show()
{
    // A box shown again starts without its earlier Cancel.
    cancelPressed_ = false;
    record_->visible = true;
    ++record_->showCount;
}

void ScriptedProgressView::hide()
{
    record_->visible = false;
    ++record_->hideCount;
}

void ScriptedProgressView::processEvents()
{
    ++record_->processEventsCount;
    // Once cancelAtPosition is reached, every later round presses Cancel again while the position
    // stays at or above it.
    if (cancelOnNextRound_ || (cancelAtPosition_ >= 0 && position_ >= cancelAtPosition_)) {
        cancelOnNextRound_ = false;
        cancelPressed_ = true;
        pausedRounds_ = 0; // Cancel ends a pause
    } else if (pausedRounds_ > 0) {
        --pausedRounds_;
    }
}

ModalResult ScriptedUi::messageDlg(const QString &text, MsgDlgType type, MsgDlgButtons buttons)
{
    messages << Message{text, type, buttons};
    if (showBox)
        return showBox(messages.last());
    if (!answers_.isEmpty())
        return answers_.takeFirst();
    if (buttons & MsgDlgBtn::OK)
        return ModalResult::OK;
    if (buttons & MsgDlgBtn::Yes)
        return ModalResult::Yes;
    if (buttons & MsgDlgBtn::No)
        return ModalResult::No;
    return ModalResult::Cancel;
}

QStringList ScriptedUi::texts() const
{
    QStringList result;
    for (const Message &message : messages)
        result << message.text;
    return result;
}

void ScriptedUi::clear()
{
    messages.clear();
    beeps.clear();
}

std::shared_ptr<void> ScriptedUi::busyCursor()
{
    ++busyCursorDepth;
    ++busyCursorCount;
    // The handle holds no object; its deleter lowers the depth when the last copy goes, so the
    // ScriptedUi must outlive every handle.
    return std::shared_ptr<void>(nullptr, [this](void *) { --busyCursorDepth; });
}

std::unique_ptr<ProgressView> ScriptedUi::createProgressView()
{
    auto record = std::make_shared<ScriptedProgressView::Record>();
    progressBoxes << record;
    // cancelProgressAt is read now, so changing it later affects only boxes created afterwards.
    return std::make_unique<ScriptedProgressView>(record, cancelProgressAt);
}

} // namespace kv
