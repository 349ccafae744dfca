/*
 * Wraps a ProgressView and mirrors the caption and button flags into it. Show resets the cancel
 * state and the running position. SetProgress then moves the bar and either runs window messages
 * or only repaints, depending on whether any button is visible.
 */
#include "domain/global/TProgressBox.h"

#include <cmath>

namespace kv {

TProgressBox::TProgressBox(std::unique_ptr<ProgressView> view) : view_(std::move(view))
{
    // The view starts with the member defaults: Cancel shown, pause and continue hidden.
    view_->setCancelVisible(cancelVisible_);
    view_->setPlayPauseVisible(playPauseVisible_);
}

TProgressBox::TProgressBox() : TProgressBox(Ui::instance().createProgressView()) {}

void TProgressBox::setCaption(const QString &caption)
{
    caption_ = caption;
    view_->setCaption(caption);
}

void TProgressBox::setCancelVisible(bool visible)
{
    cancelVisible_ = visible;
    view_->setCancelVisible(visible);
}

void TProgressBox::setPlayPauseVisible(bool visible)
{
    playPauseVisible_ = visible;
    view_->setPlayPauseVisible(visible);
}

void TProgressBox::Show()
{
    cancelled_ = false;
    view_->show();
    // StepProgress continues from wherever the bar stood when the box was shown.
    running_ = view_->position();
    // A position of -1 never matches the bar, so the first paint always happens.
    paintedPosition_ = -1;
    paintWithoutInput();
}

void TProgressBox::paintWithoutInput()
{
    // A box with buttons is drawn by the messages it lets run.
    if (cancelVisible_ || playPauseVisible_ || view_->position() == paintedPosition_)
        return;
    paintedPosition_ = view_->position();
    view_->paint();
}

bool TProgressBox::SetProgress(double position)
{
    // Halves round to the even neighbour, as the platform's rounding does.
    view_->setPosition(static_cast<int>(std::nearbyint(position)));
    if (cancelVisible_ || playPauseVisible_) {
        view_->processEvents();
        // While paused, messages keep running until continue or Cancel is pressed.
        while (view_->paused() && !view_->cancelPressed())
            view_->processEvents();
    }
    paintWithoutInput();
    // Cancelled stays true until the next Show, even after Cancel is released.
    cancelled_ = cancelled_ || view_->cancelPressed();
    return cancelled_;
}

bool TProgressBox::StepProgress(double step)
{
    // Three steps of 0.4 from 0 give 0.4, 0.8 and 1.2, so the bar shows 0, 1 and 1.
    running_ += step;
    return SetProgress(running_);
}

} // namespace kv
