/*
 * Presents an open dataset as a table model: row n is record n + 1, with one extra last row during
 * an insert. The columns are the visible configured columns or, when none are configured, the
 * dataset's visible fields. Row and column counts are cached and recomputed only in SetColumns and
 * when the inner link reports a change. Such a change resets the model if the counts differ and
 * otherwise signals the changed cells. Cells are read by visiting a record with ReadRecordAt; an
 * edit moves to its row, enters edit mode and writes the text or lookup keys inside runAction.
 */
#include "ui/dbcontrols/TDataSetTableModel.h"

#include "engine/dataset/TDataSet.h"
#include "engine/dataset/TDataSource.h"
#include "engine/dataset/TField.h"
#include "platform/core/Exceptions.h"
#include "ui/dbcontrols/DBControlSupport.h"

namespace kv {

TDataSetTableModel::TDataSetTableModel(QObject *parent) : QAbstractTableModel(parent) {}

TDataSetTableModel::~TDataSetTableModel() = default;

void TDataSetTableModel::SetColumns(const QList<TDBGridColumn> &columns)
{
    beginResetModel();
    columns_ = columns;
    rows_ = countRows();
    // The column count follows shownColumns, so hidden configured columns are left out.
    columnCount_ = int(shownColumns().size());
    endResetModel();
}

QList<TDBGridColumn> TDataSetTableModel::shownColumns() const
{
    QList<TDBGridColumn> shown;
    // Configured columns replace the generated ones completely: once any are set, no dataset field
    // is added, even one that is not listed.
    if (!columns_.isEmpty()) {
        for (const TDBGridColumn &column : columns_)
            if (column.visible)
                shown << column;
        return shown;
    }
    const TDataSet *dataSet = DataSet();
    if (!dataSet || !link_.Active())
        return shown;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        const TField *field = dataSet->Fields(i);
        if (!field->Visible())
            continue;
        TDBGridColumn column;
        column.fieldName = field->FieldName();
        // Generated columns for numeric fields are right-aligned; other columns keep the default
        // alignment.
        if (isNumericType(field->DataType()))
            column.alignment = Qt::AlignRight | Qt::AlignVCenter;
        shown << column;
    }
    return shown;
}

void TDataSetTableModel::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    // Editability comes from flags, so views are told that every cell changed; with no rows or no
    // columns there is no valid index to report.
    if (rows_ > 0 && columnCount_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount_ - 1));
}

bool TDataSetTableModel::inserting() const
{
    const TDataSet *dataSet = DataSet();
    return link_.Active() && dataSet && dataSet->State() == TDataSetState::dsInsert;
}

int TDataSetTableModel::countRows() const
{
    const TDataSet *dataSet = DataSet();
    if (!link_.Active() || !dataSet)
        return 0;
    // Example: 10 records during an insert give 11 rows, the last one being the new record.
    return dataSet->RecordCount() + (inserting() ? 1 : 0);
}

int TDataSetTableModel::currentRow() const
{
    const TDataSet *dataSet = DataSet();
    if (!link_.Active() || !dataSet)
        return -1;
    // The record being inserted is always the extra last row, whatever RecNo reports.
    if (inserting())
        return rows_ - 1;
    // RecNo counts from 1; a value of 0 or less means no current record and gives -1.
    return dataSet->RecNo() > 0 ? dataSet->RecNo() - 1 : -1;
}

TField *TDataSetTableModel::columnField(int column) const
{
    // shownColumns is rebuilt on every call; a column number is a position among the shown
    // columns, not an index into columns_.
    const QList<TDBGridColumn> shown = shownColumns();
    TDataSet *dataSet = DataSet();
    if (column < 0 || column >= shown.size() || !dataSet || !link_.Active())
        return nullptr;
    return dataSet->FindField(shown.at(column).fieldName);
}

void TDataSetTableModel::snapshotCurrentRow()
{
    snapshotRow_ = currentRow();
    snapshot_.clear();
    // Since snapshotRow_ is the current row, cellText reads the record's live values; with no
    // current record the row is -1 and every entry is empty.
    for (int column = 0; column < columnCount_; ++column)
        snapshot_ << cellText(snapshotRow_, column, true);
}

void TDataSetTableModel::dataSetChanged(TField *field)
{
    const int rows = countRows();
    const int columns = int(shownColumns().size());
    // Changed counts need a full reset because rows or columns came or went; otherwise only data
    // signals are sent.
    if (rows != rows_ || columns != columnCount_) {
        beginResetModel();
        rows_ = rows;
        columnCount_ = columns;
        endResetModel();
    } else if (rows_ > 0 && columnCount_ > 0) {
        const int current = currentRow();
        // A change to one field repaints only the current row; a null field, as sent for a state
        // change, repaints every cell.
        if (field && current >= 0)
            emit dataChanged(index(current, 0), index(current, columnCount_ - 1));
        else
            emit dataChanged(index(0, 0), index(rows_ - 1, columnCount_ - 1));
        // The vertical header is always refreshed, because the current-row mark may have moved or
        // changed.
        emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
    }
    const TDataSet *dataSet = DataSet();
    // The snapshot is only taken while browsing, so it keeps the row as it was before an edit or
    // insert began.
    if (link_.Active() && dataSet && dataSet->State() == TDataSetState::dsBrowse)
        snapshotCurrentRow();
    const int current = currentRow();
    // A null field always emits currentRowChanged, even when the row stays the same.
    if (current != lastCurrentRow_ || !field) {
        lastCurrentRow_ = current;
        emit currentRowChanged(current);
    }
}

QString TDataSetTableModel::cellText(int row, int column, bool displayText) const
{
    TField *field = columnField(column);
    TDataSet *dataSet = DataSet();
    if (!field || !dataSet || row < 0)
        return QString();
    auto textOf = [&] { return displayText ? field->DisplayText() : field->Text(); };
    try {
        // During an insert, the last row reads the new record and the row that was current before
        // reads its snapshot instead of the dataset.
        if (inserting()) {
            if (row == rows_ - 1)
                return textOf();
            if (row == snapshotRow_)
                return snapshot_.value(column);
        }
        // Guards against the cached rows_ running ahead of the dataset's record count.
        if (row >= dataSet->RecordCount())
            return QString();
        QString text;
        // The lambda reads the field inside ReadRecordAt, so the text comes from record row + 1.
        dataSet->ReadRecordAt(row + 1, [&] { text = textOf(); });
        return text;
    } catch (const Exception &) {
        return QString();
    }
}

bool TDataSetTableModel::isCell(const QModelIndex &index) const
{
    // The cached counts are used, so an index from before a count change is refused.
    return index.isValid() && index.model() == this && index.row() < rows_ && index.column() < columnCount_;
}

int TDataSetTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int TDataSetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant TDataSetTableModel::data(const QModelIndex &index, int role) const
{
    if (!isCell(index))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column(), true);
    case Qt::EditRole:
        // DisplayRole shows DisplayText, while EditRole gives Text, which an editor starts from
        // and setData compares against.
        return cellText(index.row(), index.column(), false);
    case Qt::TextAlignmentRole: {
        const QList<TDBGridColumn> shown = shownColumns();
        if (index.column() < shown.size())
            return QVariant::fromValue(shown.at(index.column()).alignment);
        return {};
    }
    default:
        return {};
    }
}

Qt::ItemFlags TDataSetTableModel::flags(const QModelIndex &index) const
{
    if (!isCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const QList<TDBGridColumn> shown = shownColumns();
    const TField *field = columnField(index.column());
    // A cell is editable only when its field is a writable data field or a lookup field with a
    // lookup dataset, and neither the model nor the column is read-only.
    const bool writable = field && ((field->FieldKind() == TFieldKind::fkData && !field->ReadOnly()) ||
                                    (field->Lookup() && field->LookupDataSet));
    if (!readOnly_ && writable && index.column() < shown.size() && !shown.at(index.column()).readOnly)
        result |= Qt::ItemIsEditable;
    return result;
}

QVariant TDataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const QList<TDBGridColumn> shown = shownColumns();
        if (section < 0 || section >= shown.size())
            return {};
        const TDBGridColumn &column = shown.at(section);
        if (role == Qt::DisplayRole) {
            // A column title comes first, then the field's display label, then the bare field name
            // when the field is not found.
            if (!column.title.isEmpty())
                return column.title;
            const TField *field = columnField(section);
            return field ? field->DisplayLabel() : column.fieldName;
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(column.titleAlignment);
        return {};
    }
    if (section < 0 || section >= rows_ || role != Qt::DisplayRole)
        return {};
    // Only the current row has a mark; other rows get an empty string.
    if (section != currentRow())
        return QString();
    const TDataSet *dataSet = DataSet();
    if (dataSet->State() == TDataSetState::dsInsert)
        return InsertMark;
    if (dataSet->State() == TDataSetState::dsEdit)
        return EditMark;
    return CurrentMark;
}

bool TDataSetTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !isCell(index) || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The same text on the current row needs no write, so no edit mode starts; the same text on
    // another row still moves to that row.
    if (cellText(index.row(), index.column(), false) == value.toString() && index.row() == currentRow())
        return true;
    return writeCell(index.row(), index.column(), value.toString());
}

bool TDataSetTableModel::writeCell(int row, int column, const QString &text)
{
    TDataSet *dataSet = DataSet();
    return DBControlSupport::runAction([&] {
        // SetRecNo is 1-based, so a cell on another row makes its record current before edit mode
        // is entered.
        if (row != currentRow())
            dataSet->SetRecNo(row + 1);
        if (dataSet->State() == TDataSetState::dsBrowse)
            dataSet->Edit();
        TField *field = columnField(column);
        if (!field)
            return;
        if (field->Lookup())
            writeLookup(field, text);
        else
            field->SetText(text);
    });
}

void TDataSetTableModel::writeLookup(TField *field, const QString &text)
{
    // A lookup field is changed through its key fields: the key of the chosen record.
    const QStringList keyFields = field->KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QVariantList keys;
    if (!text.isEmpty()) {
        // The text is searched in the lookup dataset's result field; a match gives the values of
        // the lookup key fields, as a list when there are several.
        const QVariant found =
            field->LookupDataSet->Lookup(field->LookupResultField, {text}, field->LookupKeyFields);
        if (found.isNull())
            throw EDatabaseError(
                QStringLiteral("'%1' is not a valid value for field '%2'").arg(text, field->DisplayLabel()));
        // Example: key fields A;B and a found list of 1 and 7 set A to 1 and B to 7; empty text
        // clears both fields.
        keys = found.typeId() == QMetaType::QVariantList ? found.toList() : QVariantList{found};
    }
    for (int i = 0; i < keyFields.size(); ++i) {
        TField *key = DataSet()->FieldByName(keyFields.at(i).trimmed());
        if (keys.isEmpty())
            key->Clear();
        else
            key->SetValue(keys.value(i));
    }
}

QStringList TDataSetTableModel::choices(int column) const
{
    const QList<TDBGridColumn> shown = shownColumns();
    if (column < 0 || column >= shown.size())
        return {};
    // A pick list takes precedence over lookup values.
    if (!shown.at(column).pickList.isEmpty())
        return shown.at(column).pickList;
    const TField *field = columnField(column);
    if (!field || !field->Lookup() || !field->LookupDataSet || !field->LookupDataSet->Active())
        return {};
    QStringList values;
    TDataSet *lookup = field->LookupDataSet;
    try {
        TField *result = lookup->FieldByName(field->LookupResultField);
        // Collects the result field's display text for each lookup record in record order; an
        // error stops the loop and returns what was read up to then.
        for (int recNo = 1; recNo <= lookup->RecordCount(); ++recNo)
            lookup->ReadRecordAt(recNo, [&] { values << result->DisplayText(); });
    } catch (const Exception &) {
    }
    return values;
}

} // namespace kv
