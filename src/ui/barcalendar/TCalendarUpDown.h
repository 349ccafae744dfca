#pragma once

#include <QWidget>

namespace kv {

// A horizontal up-down drawn as two arrow buttons side by side. Where the mouse goes
// down decides the step: left of the middle steps back, right of it forward, and the
// three pixels in the middle do nothing, so a click on the seam never moves a date.
// It carries no position of its own and takes the focus before it reports a step.
class TCalendarUpDown : public QWidget {
    Q_OBJECT

public:
    enum class Step { None, Back, Forward };

    explicit TCalendarUpDown(QWidget *parent = nullptr);

    // The step a mouse-down at x gives on an up-down of the given width.
    static Step stepAt(int x, int width);

    QSize sizeHint() const override { return {32, 20}; }

signals:
    void back(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void forward(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void paintButton(QPainter &painter, const QRect &rect, bool sunken, bool pointsLeft);

    Step pressed_ = Step::None;
};

} // namespace kv
