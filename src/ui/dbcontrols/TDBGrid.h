#pragma once

#include "ui/dbcontrols/TDBGridColumn.h"

#include <QTableView>
#include <functional>

namespace kv {

class TDataSet;
class TDataSource;
class TDataSetTableModel;

// A grid over the records of a data source: one row per record, the chosen columns with
// their titles and widths, a row indicator at the left, and the current record's row
// selected (the whole row with RowSelect). Moving in the grid moves the dataset's
// current record, and the grid follows when the record moves by other means. Editable
// grids edit the current record in place, with a drop-down for pick lists and lookup
// fields; Escape outside a cell editor cancels the change of the record.
class TDBGrid : public QTableView {
    Q_OBJECT

public:
    explicit TDBGrid(QWidget *parent = nullptr);
    ~TDBGrid() override;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const;
    QList<TDBGridColumn> Columns() const;
    void SetColumns(const QList<TDBGridColumn> &columns);
    // Shows or hides the column of a field (as a window hides columns it does not need).
    void SetColumnVisible(const QString &fieldName, bool visible);

    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool on);
    // Several rows can be selected (Ctrl and Shift with the mouse or keys); the current
    // row alone is not a selection.
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool on);
    // Rows (0-based, ascending) the user selected in multi-select mode; empty otherwise.
    QList<int> SelectedRows() const;
    bool Titles() const;
    void SetTitles(bool on);
    bool Indicator() const;
    void SetIndicator(bool on);

    TDataSetTableModel *dataModel() const { return model_; }
    // Called with every key before the grid handles it; answer true to consume it.
    std::function<bool(QKeyEvent *event)> OnKeyDown;
    // True while a cell editor is open.
    bool EditorActive() const { return state() == QAbstractItemView::EditingState; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // A letter composed by the input method (ê from a dead key and e) comes as a key.
    void inputMethodEvent(QInputMethodEvent *event) override;
    // Typed letters do not jump to a matching row: a window that wants a search does its
    // own through OnKeyDown, on the dataset.
    void keyboardSearch(const QString &) override {}
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void followCurrentRecord(int row);
    void applyColumnWidths();

    TDataSetTableModel *model_;
    bool rowSelect_ = false;
    bool multiSelect_ = false;
    bool following_ = false;
};

} // namespace kv
