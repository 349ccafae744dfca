#pragma once

#include "platform/ui/Ui.h"

class QWidget;

namespace kv {

// The Ui seam over Qt: the platform's message dialog with its standard icon, title and
// buttons, the system beep, the busy cursor and the progress box window.
class QtUi : public Ui {
public:
    ModalResult messageDlg(const QString &text, MsgDlgType type, MsgDlgButtons buttons) override;
    void beep(int frequencyHz, int durationMs) override;
    std::shared_ptr<void> busyCursor() override;
    std::unique_ptr<ProgressView> createProgressView() override;

    // The standard title of a message dialog of this type.
    static QString dialogTitle(MsgDlgType type);
    // Message texts break lines with CR LF or a lone CR; the dialog shows both as a new line.
    static QString displayText(const QString &text);
};

} // namespace kv
