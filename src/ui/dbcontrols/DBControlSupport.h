#pragma once

#include <QString>
#include <Qt>
#include <functional>

class QKeyEvent;
class QWidget;

namespace kv {

class TField;
class TFieldDataLink;

// What the data-aware controls share: how they run the user's actions and how they
// treat typed characters.
namespace DBControlSupport {

// Runs a user action; a silent abort ends it, any other error goes to the error box.
// Answers whether it ran without error.
bool runAction(const std::function<void()> &action);

// The text a control shows for a field: its edit text while the control has the focus
// and may change it, else its display text. Errors of a display rule show as empty.
QString fieldText(const TFieldDataLink &link, bool focused);

enum class KeyVerdict { Pass, Refused, EditFailed };
// A typed key about to change the control: refuses (with a beep) a character the field
// does not accept and puts the record into edit mode for the others. Keys that do not
// change the text pass untouched.
KeyVerdict checkTypedKey(TFieldDataLink &link, QKeyEvent *event);

// Leaving a control: writes its pending text. On an error the message shows, the
// control keeps its text and gets the focus back. The focus going to another window
// or to a message box, a dialog or a drop-down is no leaving: the text stays pending
// until the record is written or the grower leaves the control (else the error box of a
// refused value would itself take the focus and report the value again).
void writeOnLeave(TFieldDataLink &link, QWidget *control, Qt::FocusReason reason);

} // namespace DBControlSupport
} // namespace kv
