/*
 * Builds the up-down control from two auto-repeating arrow tool buttons stacked without margins or
 * spacing, and keeps an integer position within min_..max_. Each press, including each
 * auto-repeat, goes through step. Step moves the position by one through the clipping SetPosition
 * and then emits Click with the button. SetRange and SetPosition keep the position inside the
 * range and emit nothing.
 */
#include "ui/controls/TUpDown.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kv {

TUpDown::TUpDown(QWidget *parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this))
{
    up_->setObjectName(QStringLiteral("Up"));
    down_->setObjectName(QStringLiteral("Down"));
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton *button : {up_, down_}) {
        button->setAutoRepeat(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The buttons take no focus, so clicking them leaves keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    connect(up_, &QToolButton::clicked, this, [this] { step(Button::Up); });
    connect(down_, &QToolButton::clicked, this, [this] { step(Button::Down); });
}

void TUpDown::SetRange(int min, int max)
{
    min_ = min;
    // A max below min collapses the range to min. Example: SetRange(10, 5) gives 10..10 and moves
    // the position to 10.
    max_ = std::max(min, max);
    position_ = std::clamp(position_, min_, max_);
}

void TUpDown::SetPosition(int position)
{
    position_ = std::clamp(position, min_, max_);
}

void TUpDown::step(Button button)
{
    // At a bound the position does not move, yet Click is still emitted, so listeners see the
    // press even when Position is unchanged.
    SetPosition(position_ + (button == Button::Up ? 1 : -1));
    emit Click(button);
}

} // namespace kv
