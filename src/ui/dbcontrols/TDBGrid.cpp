/*
 * A table view over a TDataSetTableModel that keeps the view's current row and the dataset's
 * current record in step. When the record moves, currentRowChanged calls followCurrentRecord; when
 * the user moves, currentChanged calls SetRecNo. following_ stops each path from starting the
 * other. Open cell editors are committed when the model announces a record write. The OnKeyDown
 * hook sees keys, and input-method text, before the grid handles them.
 */
#include "ui/dbcontrols/TDBGrid.h"

#include "engine/dataset/TDataSet.h"
#include "ui/dbcontrols/DBControlSupport.h"
#include "ui/dbcontrols/TDBGridDelegate.h"
#include "ui/dbcontrols/TDataSetTableModel.h"

#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>

namespace kv {

TDBGrid::TDBGrid(QWidget *parent) : QTableView(parent), model_(new TDataSetTableModel(this))
{
    setModel(model_);
    auto *delegate = new TDBGridDelegate(model_, this);
    setItemDelegate(delegate);
    // A value typed or picked in a cell counts when the record is written, also when the
    // grower posts with a button that leaves the cell editor open.
    connect(model_, &TDataSetTableModel::recordWriting, this, [this, delegate] {
        // A cell editor left open while the record is written is committed first, so the value in
        // it is saved.
        if (QWidget *editor = delegate->openEditor(); editor && EditorActive())
            commitData(editor);
    });
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setAlternatingRowColors(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are a fixed 4 pixels taller than the font's line height.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setMinimumWidth(14);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    connect(model_, &TDataSetTableModel::currentRowChanged, this, &TDBGrid::followCurrentRecord);
    // A reset rebuilds the columns, so the widths are reapplied and the selection goes back to the
    // current record.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnWidths();
        followCurrentRecord(model_->currentRow());
    });
}

TDBGrid::~TDBGrid() = default;

TDataSource *TDBGrid::DataSource() const
{
    return model_->DataSource();
}

void TDBGrid::SetDataSource(TDataSource *source)
{
    model_->SetDataSource(source);
}

TDataSet *TDBGrid::DataSet() const
{
    return model_->DataSet();
}

QList<TDBGridColumn> TDBGrid::Columns() const
{
    return model_->Columns();
}

void TDBGrid::SetColumns(const QList<TDBGridColumn> &columns)
{
    model_->SetColumns(columns);
}

void TDBGrid::SetColumnVisible(const QString &fieldName, bool visible)
{
    QList<TDBGridColumn> columns = model_->Columns();
    // Every column whose field name matches, ignoring case, is changed; an unknown name changes
    // nothing, but the columns are still set again.
    for (TDBGridColumn &column : columns)
        if (column.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            column.visible = visible;
    model_->SetColumns(columns);
}

bool TDBGrid::ReadOnly() const
{
    return model_->ReadOnly();
}

void TDBGrid::SetReadOnly(bool readOnly)
{
    model_->SetReadOnly(readOnly);
}

void TDBGrid::SetRowSelect(bool on)
{
    rowSelect_ = on;
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    followCurrentRecord(model_->currentRow());
}

void TDBGrid::SetMultiSelect(bool on)
{
    multiSelect_ = on;
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // Multi-select turns row selection on; turning multi-select off leaves row selection as it is.
    if (on)
        SetRowSelect(true);
    else
        followCurrentRecord(model_->currentRow());
}

QList<int> TDBGrid::SelectedRows() const
{
    if (!multiSelect_)
        return {};
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    // A single selected row that is the current row is no selection: {3} with current row 3 gives
    // {}, while {3, 5} stays {3, 5}.
    if (rows.size() == 1 && rows.front() == model_->currentRow())
        return {};
    return rows;
}

bool TDBGrid::Titles() const
{
    return horizontalHeader()->isVisible();
}

void TDBGrid::SetTitles(bool on)
{
    horizontalHeader()->setVisible(on);
}

bool TDBGrid::Indicator() const
{
    return verticalHeader()->isVisible();
}

void TDBGrid::SetIndicator(bool on)
{
    verticalHeader()->setVisible(on);
}

void TDBGrid::applyColumnWidths()
{
    const QList<TDBGridColumn> columns = model_->shownColumns();
    // Widths go by position among the shown columns, so hidden columns take no view column.
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, columns.at(i).width);
}

void TDBGrid::followCurrentRecord(int row)
{
    if (following_)
        return;
    // Set for the whole update so that currentChanged, fired by setCurrentIndex, does not move the
    // dataset back.
    following_ = true;
    if (row < 0 || model_->columnCount() == 0) {
        selectionModel()->clearSelection();
    } else {
        // Keeps the user's column and clamps it to the last one: column 4 with only 3 columns
        // becomes 2; an invalid current index gives column 0.
        const int column = std::max(0, currentIndex().column());
        const QModelIndex target = model_->index(row, std::min(column, model_->columnCount() - 1));
        // In multi-select mode the selection is the user's; only the current row follows.
        const auto flags = multiSelect_
                               ? QItemSelectionModel::SelectionFlags(QItemSelectionModel::NoUpdate)
                               : QItemSelectionModel::ClearAndSelect |
                                     (rowSelect_ ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate);
        // In single-select mode this replaces the selection; in multi-select mode only the current
        // index moves.
        selectionModel()->setCurrentIndex(target, flags);
        scrollTo(target);
    }
    following_ = false;
}

void TDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (following_ || !current.isValid() || current.row() == model_->currentRow())
        return;
    TDataSet *dataSet = model_->DataSet();
    if (!dataSet)
        return;
    const int target = current.row();
    // Moving to another row writes a pending change first; when that fails the grid
    // stays on the record being edited.
    const bool moved = DBControlSupport::runAction([&] {
        // SetRecNo is 1-based; a row at or beyond RecordCount does not move the record, and the
        // check below then puts the grid back on the current row.
        if (target < dataSet->RecordCount())
            dataSet->SetRecNo(target + 1);
    });
    // A failed pending write, or a record that did not reach the target, snaps the view back to
    // the dataset's current row.
    if (!moved || current.row() != model_->currentRow())
        followCurrentRecord(model_->currentRow());
}

void TDBGrid::inputMethodEvent(QInputMethodEvent *event)
{
    if (OnKeyDown && !EditorActive() && !event->commitString().isEmpty() &&
        event->preeditString().isEmpty()) {
        // Finished input-method text is passed to OnKeyDown as a key press with that text; text
        // still being composed, or text going to an open editor, goes to the base view.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, event->commitString());
        if (OnKeyDown(&key)) {
            event->accept();
            return;
        }
    }
    QTableView::inputMethodEvent(event);
}

void TDBGrid::keyPressEvent(QKeyEvent *event)
{
    if (OnKeyDown && OnKeyDown(event)) {
        event->accept();
        return;
    }
    // Escape outside a cell editor drops the change of the record being edited or added.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !EditorActive()) {
        TDataSet *dataSet = DataSet();
        // Only an edited or inserted record is cancelled; otherwise Escape goes to the base view.
        if (dataSet &&
            (dataSet->State() == TDataSetState::dsEdit || dataSet->State() == TDataSetState::dsInsert)) {
            DBControlSupport::runAction([dataSet] { dataSet->Cancel(); });
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

} // namespace kv
