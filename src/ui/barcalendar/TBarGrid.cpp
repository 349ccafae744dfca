/*
 * A one-row grid whose columns come entirely from callbacks: ColumnCount, ColumnWidth and
 * LeftColumn lay the cells out from the left edge, each followed by a one-pixel grid line,
 * stopping once a cell would start past the widget's width. Painting hands each visible cell to
 * OnDrawCell, and a left click or the Left/Right keys pass the chosen column to OnSelectCell.
 */
#include "ui/barcalendar/TBarGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace kv {

TBarGrid::TBarGrid(QWidget *parent) : QWidget(parent), gridLineColor_(palette().color(QPalette::Button))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TBarGrid::SetGridLineColor(const QColor &color)
{
    gridLineColor_ = color;
    update();
}

int TBarGrid::columnAt(int x) const
{
    // Without the layout callbacks, or left of the grid, no column is hit.
    if (!ColumnCount || !ColumnWidth || x < 0)
        return -1;
    const int count = ColumnCount();
    int left = 0;
    for (int column = LeftColumn ? LeftColumn() : 0; column < count && left < width(); ++column) {
        // Example: widths 10 and 12 from the left column give hit ranges x 0..10 and 11..23.
        const int right = left + ColumnWidth(column) + 1; // the grid line belongs to the cell
        if (x < right)
            return column;
        left = right;
    }
    return -1;
}

QRect TBarGrid::cellRect(int column) const
{
    if (!ColumnCount || !ColumnWidth)
        return {};
    const int count = ColumnCount();
    int left = 0;
    // Unlike columnAt, the rect leaves out the grid line; columns before LeftColumn or starting
    // past the width get an empty QRect.
    for (int c = LeftColumn ? LeftColumn() : 0; c < count && left < width(); ++c) {
        const int cellWidth = ColumnWidth(c);
        if (c == column)
            return QRect(left, 0, cellWidth, height());
        left += cellWidth + 1;
    }
    return {};
}

void TBarGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    int left = 0;
    if (ColumnCount && ColumnWidth) {
        const int count = ColumnCount();
        for (int column = LeftColumn ? LeftColumn() : 0; column < count && left < width(); ++column) {
            const int cellWidth = ColumnWidth(column);
            const QRect cell(left, 0, cellWidth, height());
            // Only cells whose area, grid line included, overlaps the dirty rect are repainted.
            if (cell.right() + 1 >= dirty.left() && cell.left() <= dirty.right()) {
                painter.save();
                // The clip keeps OnDrawCell inside its cell; restore drops it before the grid line
                // is filled.
                painter.setClipRect(cell);
                if (OnDrawCell)
                    OnDrawCell(painter, column, cell);
                painter.restore();
                painter.fillRect(QRect(cell.right() + 1, 0, 1, height()), gridLineColor_);
            }
            left += cellWidth + 1;
        }
    }
    // Past the last column the grid shows its background.
    if (left < width())
        painter.fillRect(QRect(left, 0, width() - left, height()), palette().color(QPalette::Window));
}

void TBarGrid::mousePressEvent(QMouseEvent *event)
{
    // The click focus has already been given; now select the cell.
    const int column = columnAt(event->position().toPoint().x());
    if (column >= 0 && event->button() == Qt::LeftButton && OnSelectCell)
        OnSelectCell(column);
    event->accept();
}

void TBarGrid::keyPressEvent(QKeyEvent *event)
{
    const int count = ColumnCount ? ColumnCount() : 0;
    // With no selection (-1), Right gives 0 and selects the first column, while Left gives -2 and
    // does nothing.
    const int selected = SelectedColumn ? SelectedColumn() : -1;
    int target = -1;
    if (event->key() == Qt::Key_Left)
        target = selected - 1;
    else if (event->key() == Qt::Key_Right)
        target = selected + 1;
    else {
        // Other keys keep QWidget's default handling.
        QWidget::keyPressEvent(event);
        return;
    }
    if (target >= 0 && target < count && OnSelectCell)
        OnSelectCell(target);
    event->accept();
}

} // namespace kv
