#pragma once

#include <QMainWindow>

class QPushButton;

namespace kv {

// The schedule window, the program's main window; closing it ends the program.
class TGMmainform : public QMainWindow {
    Q_OBJECT
public:
    explicit TGMmainform(QWidget *parent = nullptr);
    ~TGMmainform() override;

    QPushButton *VersionButton;
    QPushButton *Close_or_CancelButton;

    // Opens the version window (created for this use and freed after it).
    void VersionButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
};

// The one schedule window of the program (null before creation).
extern TGMmainform *GMmainform;

} // namespace kv
