#pragma once

#include "engine/dataset/TDataLink.h"
#include "ui/dbcontrols/TDBGridColumn.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace kv {

class TDataSet;
class TDataSource;
class TField;

// The records of a data source's dataset as rows and the chosen fields as columns, for
// a table view. Cells show the fields' display texts; editing a cell writes through the
// field's entry rule (an error goes to the error box and the value is not taken). While
// a record is inserted it shows as an extra last row. The vertical header is the row
// indicator: the current record's row reads "▶", "I" while it is edited and "*" while
// it is inserted.
class TDataSetTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static inline const QString CurrentMark = QStringLiteral("\u25B6");
    static inline const QString EditMark = QStringLiteral("I");
    static inline const QString InsertMark = QStringLiteral("*");

    explicit TDataSetTableModel(QObject *parent = nullptr);
    ~TDataSetTableModel() override;

    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *source) { link_.SetDataSource(source); }
    TDataSet *DataSet() const { return link_.DataSet(); }

    // Without columns every visible field of the dataset is a column.
    QList<TDBGridColumn> Columns() const { return columns_; }
    void SetColumns(const QList<TDBGridColumn> &columns);
    // The columns as shown (the given ones, or one per visible field).
    QList<TDBGridColumn> shownColumns() const;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);

    // The row of the current record (-1 without one).
    int currentRow() const;
    // The field of a column on the open dataset, or nullptr.
    TField *columnField(int column) const;
    // The choices of a column: its pick list, or the values of its lookup field.
    QStringList choices(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // The current record moved to another row (or the rows were read again).
    void currentRowChanged(int row);
    // The record is about to be written: a cell still being edited must go into it now.
    void recordWriting();

private:
    class Link : public TDataLink {
    public:
        explicit Link(TDataSetTableModel *owner) : owner_(owner) {}
        void DataChanged(TField *field) override { owner_->dataSetChanged(field); }
        void StateChanged() override { owner_->dataSetChanged(nullptr); }
        void UpdateData() override { emit owner_->recordWriting(); }

    private:
        TDataSetTableModel *owner_;
    };

    void dataSetChanged(TField *field);
    int countRows() const;
    bool inserting() const;
    bool isCell(const QModelIndex &index) const;
    QString cellText(int row, int column, bool displayText) const;
    void snapshotCurrentRow();
    bool writeCell(int row, int column, const QString &text);
    void writeLookup(TField *field, const QString &text);

    Link link_{this};
    QList<TDBGridColumn> columns_;
    bool readOnly_ = false;
    int rows_ = 0;
    int columnCount_ = 0;
    int lastCurrentRow_ = -1;
    // The display texts of the current record as last seen while browsing: the row that
    // was current before an insert began still shows them.
    int snapshotRow_ = -1;
    QStringList snapshot_;
};

} // namespace kv
