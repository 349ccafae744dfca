#pragma once

#include <QWidget>
#include <functional>

namespace kv {

// A one-row grid of columns of varying width with one-pixel grid lines between them,
// scrolled by its left column. It knows nothing of dates: its owner tells it the columns
// and draws each visible cell, and hears of the cell the user selects. Painting visits
// only the columns that are visible and touched by the paint request.
class TBarGrid : public QWidget {
    Q_OBJECT

public:
    explicit TBarGrid(QWidget *parent = nullptr);

    std::function<int()> ColumnCount;
    std::function<int(int column)> ColumnWidth;
    std::function<int()> LeftColumn;
    std::function<int()> SelectedColumn;
    std::function<void(QPainter &painter, int column, const QRect &cell)> OnDrawCell;
    std::function<void(int column)> OnSelectCell;

    QColor GridLineColor() const { return gridLineColor_; }
    void SetGridLineColor(const QColor &color);

    // The column under x, or -1.
    int columnAt(int x) const;
    // The cell rectangle of a column (empty when it is not visible).
    QRect cellRect(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QColor gridLineColor_;
};

} // namespace kv
