/*
 * Helpers the data-aware controls share, each working through a TFieldDataLink. runAction wraps a
 * call in runGuarded and reports whether it finished. fieldText picks the text a control shows.
 * checkTypedKey screens a key before the control handles it and puts the record into edit mode.
 * writeOnLeave runs after the focus has gone and writes the pending text through UpdateRecord.
 */
#include "ui/dbcontrols/DBControlSupport.h"

#include "engine/dataset/TField.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Ui.h"
#include "ui/dbcontrols/TFieldDataLink.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kv::DBControlSupport {

bool runAction(const std::function<void()> &action)
{
    bool ok = false;
    runGuarded([&] {
        action();
        // ok becomes true only if action returns normally; if it throws, runGuarded handles the
        // error and the answer stays false.
        ok = true;
    });
    return ok;
}

QString fieldText(const TFieldDataLink &link, bool focused)
{
    const TField *field = link.Field();
    if (!field)
        return QString();
    try {
        return focused && link.CanModify() ? field->Text() : field->DisplayText();
    } catch (const Exception &) {
        return QString();
    }
}

namespace {
bool changesText(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return true;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        break;
    }
    const QString text = event->text();
    // Printable text counts as typing unless Ctrl or Meta is held, so Shift or Alt with a letter
    // still changes the text.
    return !text.isEmpty() && text.at(0).isPrint() &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}
} // namespace

KeyVerdict checkTypedKey(TFieldDataLink &link, QKeyEvent *event)
{
    if (!changesText(event))
        return KeyVerdict::Pass;
    const TField *field = link.Field();
    const QString text = event->text();
    // Backspace and the editing shortcuts skip the character check, because their text is empty or
    // not printable, and go straight to Edit.
    if (field && !text.isEmpty() && text.at(0).isPrint() && !field->IsValidChar(text.at(0))) {
        Ui::instance().beep(1800, 100);
        return KeyVerdict::Refused;
    }
    bool editing = false;
    runAction([&] { editing = link.Edit(); });
    // Callers consume the key for EditFailed as well as Refused, so a record that cannot enter
    // edit mode keeps its text.
    return editing ? KeyVerdict::Pass : KeyVerdict::EditFailed;
}

void writeOnLeave(TFieldDataLink &link, QWidget *control, Qt::FocusReason reason)
{
    // Unmodified text needs no write; the focus moving to another window or a popup leaves the
    // text pending.
    if (!link.Modified() || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    if (runAction([&] { link.UpdateRecord(); }))
        return;
    // Back to the control with the user's text, once the focus change has settled.
    QPointer<QWidget> target(control);
    // Deferred so the refocus runs after the current focus change has finished; the QPointer turns
    // the call into a no-op if the control is deleted first.
    QTimer::singleShot(0, control, [target] {
        if (target)
            target->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace kv::DBControlSupport
