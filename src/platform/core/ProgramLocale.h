#pragma once

#include <QLocale>

namespace kv {

// The locale the program shows dates and numbers in: the user's own, or Dutch when the
// system gives none (the C/POSIX locale), since the program speaks Dutch.
inline QLocale ProgramLocale()
{
    const QLocale system = QLocale::system();
    return system.language() == QLocale::C ? QLocale(QLocale::Dutch, QLocale::Netherlands) : system;
}

// Makes ProgramLocale the default of every QLocale() the program constructs.
inline void ApplyProgramLocale()
{
    QLocale::setDefault(ProgramLocale());
}

} // namespace kv
