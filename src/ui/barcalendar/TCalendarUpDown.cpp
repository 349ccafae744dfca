/*
 * Turns a mouse-down into a back or forward signal on a two-button horizontal up-down. stepAt
 * picks the half from x alone. mousePressEvent stores that step in pressed_, so paintEvent draws
 * that half sunken, and then emits the matching signal. mouseReleaseEvent clears pressed_ to raise
 * both halves again.
 */
#include "ui/barcalendar/TCalendarUpDown.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace kv {

TCalendarUpDown::TCalendarUpDown(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

TCalendarUpDown::Step TCalendarUpDown::stepAt(int x, int width)
{
    // Example: width 32 gives half 16; x 0 to 14 steps back, x 18 to 31 forward, and x 15, 16 and
    // 17 give None.
    const int half = width / 2;
    if (x < half - 1)
        return Step::Back;
    if (x > half + 1)
        return Step::Forward;
    return Step::None;
}

void TCalendarUpDown::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    pressed_ = stepAt(at.x(), width());
    update();
    if (pressed_ == Step::Back)
        emit back(event->button(), event->modifiers(), at.x(), at.y());
    else if (pressed_ == Step::Forward)
        emit forward(event->button(), event->modifiers(), at.x(), at.y());
    event->accept();
}

void TCalendarUpDown::mouseReleaseEvent(QMouseEvent *event)
{
    pressed_ = Step::None;
    update();
    event->accept();
}

void TCalendarUpDown::paintButton(QPainter &painter, const QRect &rect, bool sunken, bool pointsLeft)
{
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = rect;
    button.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, this);

    QStyleOption arrow;
    arrow.initFrom(this);
    // The arrow is a square half the button's shorter side, at least 4 pixels; when sunken it
    // moves one pixel down and right with the pressed bevel.
    const int side = std::max(4, std::min(rect.width(), rect.height()) / 2);
    arrow.rect = QRect(0, 0, side, side);
    arrow.rect.moveCenter(rect.center() + (sunken ? QPoint(1, 1) : QPoint()));
    style()->drawPrimitive(pointsLeft ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowRight,
                           &arrow, &painter, this);
}

void TCalendarUpDown::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The right button takes width - half, so an odd width gives it the extra pixel: 33 splits
    // into 16 and 17.
    const int half = width() / 2;
    paintButton(painter, QRect(0, 0, half, height()), pressed_ == Step::Back, true);
    paintButton(painter, QRect(half, 0, width() - half, height()), pressed_ == Step::Forward, false);
}

} // namespace kv
