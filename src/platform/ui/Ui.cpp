/*
 * Holds the shared parts of the user interface seam: a name-to-runner table for modal dialogs, a
 * process-wide installed implementation with a headless fallback, the headless message box and
 * progress view, and the guard that turns exceptions from event handlers into error boxes.
 */
#include "platform/ui/Ui.h"

#include "platform/core/Exceptions.h"

#include <cstdio>

namespace kv {

namespace {
// Not owned; nullptr selects the headless implementation.
Ui *installed = nullptr;

class NullProgressView : public ProgressView {
public:
    void setCaption(const QString &) override {}
    void setCancelVisible(bool) override {}
    void setPlayPauseVisible(bool) override {}
    // Position and visibility are kept so callers reading them back see what they set; cancel and
    // pause are never reported, so work runs to its end.
    void setPosition(int position) override { position_ = position; }
    int position() const override { return position_; }
    void show() override { visible_ = true; }
    void hide() override { visible_ = false; }
    bool isVisible() const override { return visible_; }
    void processEvents() override {}
    bool cancelPressed() const override { return false; }
    bool paused() const override { return false; }

private:
    int position_ = 0;
    bool visible_ = false;
};
} // namespace

void Ui::registerDialog(const QString &name, DialogRunner runner)
{
    // Registering a name again replaces its runner.
    dialogs_[name] = std::move(runner);
}

ModalResult Ui::runDialog(const QString &name)
{
    const auto found = dialogs_.find(name);
    // A name with no registered runner answers Cancel, as if the user had declined.
    return found == dialogs_.end() ? ModalResult::Cancel : found->second();
}

Ui &Ui::instance()
{
    // Created on the first call and kept until the program ends.
    static HeadlessUi headless;
    return installed ? *installed : headless;
}

void Ui::setInstance(Ui *ui)
{
    installed = ui;
}

ModalResult HeadlessUi::messageDlg(const QString &text, MsgDlgType, MsgDlgButtons buttons)
{
    // Carriage returns are removed so that CRLF texts print single line breaks.
    std::fprintf(stderr, "%s\n", qPrintable(QString(text).replace(QLatin1Char('\r'), QString())));
    // OK wins over Yes: buttons Yes|No|OK answer OK, and buttons without OK or Yes answer Cancel.
    if (buttons & MsgDlgBtn::OK)
        return ModalResult::OK;
    if (buttons & MsgDlgBtn::Yes)
        return ModalResult::Yes;
    return ModalResult::Cancel;
}

std::unique_ptr<ProgressView> HeadlessUi::createProgressView()
{
    return std::make_unique<NullProgressView>();
}

void runGuarded(const std::function<void()> &body)
{
    try {
        body();
    } catch (const EAbort &) {
    } catch (const Exception &error) {
        Ui::instance().showError(error.message());
    } catch (const std::exception &error) {
        Ui::instance().showError(QString::fromUtf8(error.what()));
    } catch (...) {
        // Whatever was thrown, the user hears that the action failed and the window lives on.
        Ui::instance().showError(UnknownErrorText);
    }
}

} // namespace kv
