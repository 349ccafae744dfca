#pragma once

#include <QWidget>

class QToolButton;

namespace kv {

// A vertical up-down: two small arrow buttons that step a position within a range, as
// the season chooser of the schedule window. A click first moves the position (it stays
// inside Min..Max) and then reports which button was pressed.
class TUpDown : public QWidget {
    Q_OBJECT

public:
    enum class Button { Up, Down };

    explicit TUpDown(QWidget *parent = nullptr);

    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetRange(int min, int max);
    int Position() const { return position_; }
    // Sets the position (clipped to the range) without reporting a click.
    void SetPosition(int position);

    QToolButton *UpButton() const { return up_; }
    QToolButton *DownButton() const { return down_; }

    QSize sizeHint() const override { return {17, 30}; }

signals:
    void Click(kv::TUpDown::Button button);

private:
    void step(Button button);

    QToolButton *up_;
    QToolButton *down_;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};

} // namespace kv
