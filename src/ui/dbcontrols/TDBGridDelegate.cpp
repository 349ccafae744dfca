#include "ui/dbcontrols/TDBGridDelegate.h"

#include "engine/dataset/TField.h"
#include "ui/dbcontrols/TDataSetTableModel.h"

#include <QComboBox>
#include <QLineEdit>

namespace kv {

TDBGridDelegate::TDBGridDelegate(TDataSetTableModel *model, QObject *parent)
    : QStyledItemDelegate(parent), model_(model)
{
}

QWidget *TDBGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const QStringList choices = model_->choices(index.column());
    if (choices.isEmpty()) {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            const TField *field = model_->columnField(index.column());
            if (field && field->DataType() == TFieldType::ftString && field->Size() > 0)
                line->setMaxLength(field->Size());
        }
        editor_ = editor;
        return editor;
    }
    auto *combo = new QComboBox(parent);
    combo->addItems(choices);
    const TField *field = model_->columnField(index.column());
    // A lookup field takes only the values of its list; a pick list also free text.
    combo->setEditable(!(field && field->Lookup()));
    const QList<TDBGridColumn> columns = model_->shownColumns();
    if (index.column() < columns.size())
        combo->setMaxVisibleItems(columns.at(index.column()).dropDownRows);
    // A value picked from the list is the grower's choice at once: it goes into the record
    // (which that puts in edit mode), so the navigator's post writes it.
    auto *self = const_cast<TDBGridDelegate *>(this);
    connect(combo, &QComboBox::activated, self, [self, combo] { emit self->commitData(combo); });
    editor_ = combo;
    return combo;
}

void TDBGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const QString text = index.data(Qt::EditRole).toString();
        const int found = combo->findText(text);
        combo->setCurrentIndex(found);
        if (combo->isEditable())
            combo->setEditText(text);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TDBGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace kv
