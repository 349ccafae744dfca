/*
 * Forwards each key press to OnKeyDown, or ignores it when none is set.
 */
#include "ui/barcalendar/TDayGrid.h"

#include <QKeyEvent>

namespace kv {

void TDayGrid::keyPressEvent(QKeyEvent *event)
{
    if (OnKeyDown)
        OnKeyDown(event);
    else
        event->ignore();
}

} // namespace kv
