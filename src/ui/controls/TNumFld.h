#pragma once

#include "ui/controls/TNumInp.h"

class QDataStream;

namespace kv {

// A numeric input that can also keep a saved copy of its value and write its value,
// visibility and enabled state to a stream (and read them back). Used standalone it is
// a plain TNumInp.
class TNumFld : public TNumInp {
    Q_OBJECT

public:
    explicit TNumFld(QWidget *parent = nullptr);

    // Keeps the current value, for example before the user edits a form.
    void saveValue();
    Extended savedValue() const { return savedValue_; }
    // Puts the saved value back (through the range check, like any new value).
    void restoreValue();
    bool isChangedSinceSave();

    void writeState(QDataStream &stream);
    // False when the stream held no complete state; the field is then unchanged.
    bool readState(QDataStream &stream);

private:
    Extended savedValue_ = 0;
};

} // namespace kv
