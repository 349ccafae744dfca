#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace kv {

class TDataSetTableModel;

// Cell editors of a data grid: a drop-down of the column's choices (its pick list or
// the values of a lookup field), otherwise a line edit.
class TDBGridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit TDBGridDelegate(TDataSetTableModel *model, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    // The cell editor open now, or nullptr.
    QWidget *openEditor() const { return editor_; }

private:
    TDataSetTableModel *model_;
    mutable QPointer<QWidget> editor_;
};

} // namespace kv
