#pragma once

#include "ui/barcalendar/TBarGrid.h"

#include <functional>

class QKeyEvent;

namespace kv {

// The day bar's grid: every key goes to its key-down handler and the grid itself
// handles none, so the calendar alone decides how the arrow keys move the date.
class TDayGrid : public TBarGrid {
    Q_OBJECT

public:
    explicit TDayGrid(QWidget *parent = nullptr) : TBarGrid(parent) {}

    std::function<void(QKeyEvent *event)> OnKeyDown;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace kv
