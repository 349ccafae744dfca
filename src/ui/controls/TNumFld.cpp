#include "ui/controls/TNumFld.h"

#include <QDataStream>

namespace kv {

TNumFld::TNumFld(QWidget *parent) : TNumInp(parent) {}

void TNumFld::saveValue()
{
    savedValue_ = value();
}

void TNumFld::restoreValue()
{
    setValue(savedValue_);
}

bool TNumFld::isChangedSinceSave()
{
    return value() != savedValue_;
}

// The value goes as a double: the stream has no extended type, and a field's values
// stay far inside the double range.
void TNumFld::writeState(QDataStream &stream)
{
    stream << static_cast<double>(value()) << !isHidden() << isEnabled();
}

bool TNumFld::readState(QDataStream &stream)
{
    double storedValue = 0;
    bool visible = true;
    bool enabled = true;
    stream >> storedValue >> visible >> enabled;
    if (stream.status() != QDataStream::Ok)
        return false;
    setValue(storedValue);
    setVisible(visible);
    setEnabled(enabled);
    return true;
}

} // namespace kv
