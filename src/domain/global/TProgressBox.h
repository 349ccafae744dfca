#pragma once

#include "platform/ui/Ui.h"

#include <QString>
#include <memory>

namespace kv {

// The progress box of long operations: a caption, a bar from 0 to 100, a Cancel button
// and a pause/continue pair (both hidden unless asked for). Its window is a ProgressView
// from the Ui seam.
//
// Typical use: set the caption and the bar to 0, Show, call SetProgress or StepProgress
// as the work goes on (each answers whether the user cancelled), Hide at the end.
class TProgressBox {
public:
    explicit TProgressBox(std::unique_ptr<ProgressView> view);
    // A box from the installed Ui.
    TProgressBox();

    void setCaption(const QString &caption);
    QString caption() const { return caption_; }
    void setCancelVisible(bool visible);
    bool cancelVisible() const { return cancelVisible_; }
    // The pause and continue buttons (hidden at creation).
    void setPlayPauseVisible(bool visible);
    bool playPauseVisible() const { return playPauseVisible_; }
    // The bar's position, 0..100.
    void setPosition(int position) { view_->setPosition(position); }
    int position() const { return view_->position(); }

    // Shows the box: clears "cancelled" and starts the running position at the bar's.
    void Show();
    void Hide() { view_->hide(); }
    bool visible() const { return view_->isVisible(); }

    // Sets the bar to the position rounded to a whole number and answers "cancelled".
    // With the Cancel button or the pause buttons visible, pending window messages run
    // once, and keep running for as long as the user has paused; without them the box is
    // only drawn (when the bar moved), so it never looks hung and takes no input.
    bool SetProgress(double position);
    // SetProgress at the running position plus the step; the running position keeps its
    // fraction, so many small steps add up exactly.
    bool StepProgress(double step);
    bool cancelled() const { return cancelled_; }
    double runningPosition() const { return running_; }

    ProgressView &view() { return *view_; }

private:
    void paintWithoutInput();

    std::unique_ptr<ProgressView> view_;
    QString caption_;
    bool cancelVisible_ = true;
    bool playPauseVisible_ = false;
    bool cancelled_ = false;
    double running_ = 0;
    int paintedPosition_ = -1;
};

} // namespace kv
