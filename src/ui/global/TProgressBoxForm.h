#pragma once

#include "platform/ui/Ui.h"

#include <QDialog>

class QProgressBar;
class QPushButton;
class QToolButton;

namespace kv {

// The progress box window ("Progress"): a bar from 0 to 100, a Cancel button and a
// pause / continue pair (hidden unless asked for). Always on top, without system buttons,
// centred on the screen when shown. TProgressBox drives it.
class TProgressBoxForm : public QDialog, public ProgressView {
    Q_OBJECT
public:
    explicit TProgressBoxForm(QWidget *parent = nullptr);

    // ProgressView
    void setCaption(const QString &caption) override { setWindowTitle(caption); }
    void setCancelVisible(bool visible) override;
    void setPlayPauseVisible(bool visible) override;
    void setPosition(int position) override;
    int position() const override;
    void show() override;
    void hide() override { QDialog::hide(); }
    bool isVisible() const override { return QDialog::isVisible(); }
    void processEvents() override;
    bool cancelPressed() const override { return cancelled_; }
    bool paused() const override;
    void paint() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    QProgressBar *ProgressBar;
    QPushButton *CancelBtn;
    QToolButton *PauseBtn;
    QToolButton *PlayBtn;

    void CancelBtnClick();

    bool cancelled_ = false;
    bool cancelVisible_ = true;
    bool playPauseVisible_ = false;
};

} // namespace kv
