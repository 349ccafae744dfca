/*
 * Builds a non-modal, always-on-top progress window and implements ProgressView over it.
 * Long-running work updates a 0 to 100 bar and polls cancelPressed and paused between its steps.
 * The caller shows the box, which centres it and clears the cancel flag, then calls processEvents
 * or paint while it works. The pause and continue buttons form an exclusive checkable pair whose
 * checked button gives the pause state. The Cancel button, Escape and Enter all act through the
 * cancel flag and that pair.
 */
#include "ui/global/TProgressBoxForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

TProgressBoxForm::TProgressBoxForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("ProgressBox"));
    setWindowTitle(QStringLiteral("Progress"));
    setModal(false);
    resize(278, 93);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);

    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setFocusPolicy(Qt::ClickFocus); // not reached with Tab
    CancelBtn->setAutoDefault(false);

    PauseBtn = new QToolButton(this);
    PauseBtn->setObjectName(QStringLiteral("PauseBtn"));
    PauseBtn->setToolTip(QStringLiteral("Pause"));
    PauseBtn->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
    PlayBtn = new QToolButton(this);
    PlayBtn->setObjectName(QStringLiteral("PlayBtn"));
    PlayBtn->setToolTip(QStringLiteral("Continue"));
    PlayBtn->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    auto *group = new QButtonGroup(this);
    // In the exclusive group one of the two is always checked, and PlayBtn checked means running.
    for (QToolButton *button : {PauseBtn, PlayBtn}) {
        button->setCheckable(true);
        button->setAutoRaise(true);
        group->addButton(button);
    }
    group->setExclusive(true);
    PlayBtn->setChecked(true);
    PauseBtn->setVisible(false);
    PlayBtn->setVisible(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(PauseBtn);
    buttons->addWidget(PlayBtn);
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ProgressBar);
    layout->addLayout(buttons);

    connect(CancelBtn, &QPushButton::clicked, this, &TProgressBoxForm::CancelBtnClick);
}

void TProgressBoxForm::setCancelVisible(bool visible)
{
    cancelVisible_ = visible;
    CancelBtn->setVisible(visible);
}

void TProgressBoxForm::setPlayPauseVisible(bool visible)
{
    playPauseVisible_ = visible;
    PauseBtn->setVisible(visible);
    PlayBtn->setVisible(visible);
}

void TProgressBoxForm::setPosition(int position)
{
    // Positions outside 0..100 are clamped; for example, 130 shows as 100 and -5 shows as 0.
    ProgressBar->setValue(qBound(0, position, 100));
}

int TProgressBoxForm::position() const
{
    return ProgressBar->value();
}

void TProgressBoxForm::show()
{
    cancelled_ = false;
    // The box is centred on the primary screen's available area. With no screen it stays where it
    // was.
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::show();
    raise();
    activateWindow();
    ProgressBar->setFocus();
}

// WaitForMoreEvents blocks until an event arrives, so a paused loop does not spin. A click on
// continue or Cancel ends the wait.
void TProgressBoxForm::processEvents()
{
    // While paused there is nothing to do but wait for the user.
    QApplication::processEvents(paused() ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
}

void TProgressBoxForm::paint()
{
    // The window system's messages (exposure, paint) run; the grower's clicks and keys
    // wait until the work is done.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // repaint paints at once rather than scheduling a paint, so the new bar value shows even while
    // user input is held back.
    repaint();
}

bool TProgressBoxForm::paused() const
{
    // With the pair hidden the box is never paused, whatever state the buttons are in.
    return playPauseVisible_ && !PlayBtn->isChecked();
}

void TProgressBoxForm::CancelBtnClick()
{
    PlayBtn->setChecked(true); // a paused wait ends
    cancelled_ = true;
}

void TProgressBoxForm::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter toggles pause only while the pair is shown. Otherwise QDialog handles it, and because
    // Cancel is not auto-default, Enter does not cancel.
    if (enter && playPauseVisible_) {
        (PlayBtn->isChecked() ? PauseBtn : PlayBtn)->setChecked(true);
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog::reject is never called, so nothing closes the box here. With Cancel hidden, Escape does
// nothing.
void TProgressBoxForm::reject()
{
    // Escape is the Cancel button's key; the box itself stays until its user hides it.
    if (cancelVisible_)
        CancelBtn->click();
}

} // namespace kv
