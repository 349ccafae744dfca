#pragma once

#include <QFlags>
#include <QString>
#include <functional>
#include <map>
#include <memory>

namespace kv {

enum class MsgDlgType { Warning, Error, Information, Confirmation };

enum class MsgDlgBtn { Yes = 0x1, No = 0x2, OK = 0x4, Cancel = 0x8 };
Q_DECLARE_FLAGS(MsgDlgButtons, MsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(MsgDlgButtons)

enum class ModalResult { None, OK, Cancel, Yes, No };

// What a progress box shows; the window layer draws it, tests record it.
class ProgressView {
public:
    virtual ~ProgressView() = default;
    virtual void setCaption(const QString &caption) = 0;
    virtual void setCancelVisible(bool visible) = 0;
    virtual void setPlayPauseVisible(bool visible) = 0;
    virtual void setPosition(int position) = 0; // 0..100
    virtual int position() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
    // Lets pending window messages run once; answers whether the user pressed Cancel.
    virtual void processEvents() = 0;
    virtual bool cancelPressed() const = 0;
    virtual bool paused() const = 0;
    // Draws the box as it is now, letting no input of the user through: a box without
    // buttons still shows its progress while the work holds the program.
    virtual void paint() {}
};

// The seam between the program's rules and its windows. The domain never opens a
// window itself: it asks this interface. The window layer installs a Qt implementation,
// tests install a scripted fake, the command line tool a headless one.
class Ui {
public:
    virtual ~Ui() = default;

    // The platform's standard message dialog.
    virtual ModalResult messageDlg(const QString &text, MsgDlgType type, MsgDlgButtons buttons) = 0;
    // The application's standard error box for an error that reached an event handler.
    virtual void showError(const QString &text) { messageDlg(text, MsgDlgType::Error, MsgDlgBtn::OK); }
    virtual void beep(int frequencyHz, int durationMs) = 0;
    // Hourglass cursor while the returned guard lives.
    virtual std::shared_ptr<void> busyCursor() { return {}; }
    virtual std::unique_ptr<ProgressView> createProgressView() = 0;

    // Modal dialogs that the rules open. Each answers OK or Cancel. A window layer
    // registers the real dialog by name ("NewCultivar", "SizeSelect", ...).
    using DialogRunner = std::function<ModalResult()>;
    void registerDialog(const QString &name, DialogRunner runner);
    ModalResult runDialog(const QString &name);

    static Ui &instance();
    // Installs an implementation (not owned); nullptr restores the headless default.
    static void setInstance(Ui *ui);

private:
    std::map<QString, DialogRunner> dialogs_;
};

// Answers every question with the first button offered and writes messages to
// standard error: the command line tool and start-up before any window exists.
class HeadlessUi : public Ui {
public:
    ModalResult messageDlg(const QString &text, MsgDlgType type, MsgDlgButtons buttons) override;
    void beep(int, int) override {}
    std::unique_ptr<ProgressView> createProgressView() override;
};

// Runs an event handler's body: a silent abort ends it quietly, any other error is
// shown in the standard error box. Exceptions never cross the event loop.
void runGuarded(const std::function<void()> &body);
// Shown for an error that carries no text of its own.
inline const QString UnknownErrorText = QStringLiteral("Er is een onbekende fout opgetreden.");

} // namespace kv
