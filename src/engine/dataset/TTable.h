#pragma once

#include "engine/dataset/TDataSet.h"
#include "engine/schema/TTableDef.h"

#include <QHashFunctions>
#include <QVarLengthArray>

#include <memory>

namespace kv {

class TDatabase;
class TDataLink;
class TDataSource;
class SqlStatement;

// A dataset over one stored table of a database.
//   tbCdata->SetDatabaseName("KELVA"); tbCdata->SetTableName("Cdata.DB");
//   tbCdata->SetIndexFieldNames("Cultivar;Source"); tbCdata->Open();
// A detail follows its master: SetMasterSource(dsCdata) + SetMasterFields("Cultivar;Source")
// shows the records whose first index fields equal the master's current record.
class TTable : public TDataSet {
public:
    TTable();
    ~TTable() override;

    QString DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString &name);
    QString TableName() const { return tableName_; }
    void SetTableName(const QString &name);
    // Order of the records, field names separated by ';' (empty: the primary key).
    QString IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const QString &fieldNames);
    TDataSource *MasterSource() const { return masterSource_; }
    void SetMasterSource(TDataSource *source);
    // Fields of the master that the first index fields of this table link to.
    QString MasterFields() const { return masterFields_; }
    void SetMasterFields(const QString &fieldNames);
    // Reads the records of the master's current record anew and shows the first: for a
    // walk that moves the master with its controls disabled (the detail then does not
    // follow by itself). One read, where Refresh reads the list and then its records.
    // Like Refresh it leaves the link as it was: enabling the master's controls again
    // brings the detail to the master's record then as it would have without this.
    void FollowMaster();

    // The open database this table uses (found by DatabaseName, opened on first use).
    TDatabase &Database() const;
    const TTableDef &Definition() const { return definition_; }
    bool Exists() const;
    void CreateTable(const TTableDef &definition);
    void DeleteTable();

protected:
    QList<StoredField> internalStoredFields() override;
    void internalOpen() override;
    void internalClose() override;
    std::vector<qint64> internalRecordIds() override;
    std::vector<qint64> internalFirstRecordIds(int count, bool &complete,
                                               std::vector<TRecordData> &rows) override;
    bool internalNextRecords(qint64 lastId, const TRecordData &last, int count, bool &complete,
                             std::vector<qint64> &ids, std::vector<TRecordData> &rows,
                             const std::vector<char> *columns) override;
    int internalRecordCount() const override;
    bool internalIdInView(qint64 id) const override;
    void internalReadRecords(const std::vector<qint64> &ids, std::vector<TRecordData> &rows,
                             const std::vector<char> *columns = nullptr) override;
    void internalLockRecord(qint64 id) override;
    void internalUnlockRecord(qint64 id) override;
    qint64 internalPost(bool inserting, qint64 id, const QVector<QVariant> &values,
                        const QVector<QVariant> &oldValues) override;
    void internalDelete(qint64 id) override;
    void internalInitNewRecord() override;
    QVariant internalLookup(const QStringList &keyFields, const QVariantList &values, TLocateOptions options,
                            const QStringList &resultFields) override;
    qint64 internalLocateId(const QStringList &keyFields, const QVariantList &values, TLocateOptions options,
                            const std::function<bool(qint64)> &inView) override;
    void internalFilterChanged() override;
    QStringList internalViewFields() const override;
    void internalRefill() override;
    int internalWalkPageSize() const override;

private:
    class MasterLink;
    friend class MasterLink;
    struct Shared;
    void masterChanged();
    void refillFromMaster();
    void releaseDatabase() const;
    QString viewWhere(QVariantList &params) const;
    // The link to the master, worked out once per open: its field names, this table's
    // fields they link to, and the condition when every linked value is a text.
    struct MasterLinkShape {
        bool known = false;
        QStringList masterNames;
        QList<const TFieldDef *> detailFields;
        QString textCondition;
    };
    const MasterLinkShape &masterLinkShape() const;
    // Drops what the statements' text was built from (order, link, table name).
    void forgetStatementParts() const;
    const QString &storageTable() const;
    const QString &orderClause() const;
    // What a located value asks of its field: the condition's text depends on this alone,
    // the value and options go in as parameters.
    enum class MatchKind { EmptyText, AnyText, Null, PrefixRange, ExactRange, TextMatch, Equal };
    // The condition of a Locate or Lookup: the view's condition and, per key field, its
    // position and kind of match; a type-ahead key finds its statement by it.
    struct MatchShape {
        QString view;
        QVarLengthArray<int, 4> fields;
        bool operator==(const MatchShape &other) const
        {
            return view == other.view && fields == other.fields;
        }
        friend size_t qHash(const MatchShape &shape, size_t seed = 0)
        {
            return qHashMulti(seed, shape.view, qHashRange(shape.fields.begin(), shape.fields.end()));
        }
    };
    MatchShape matchShape(const QStringList &keyFields, const QVariantList &values, TLocateOptions options,
                          QVariantList &params) const;
    QString matchText(const MatchShape &shape) const;
    QString matchWhere(const QStringList &keyFields, const QVariantList &values, TLocateOptions options,
                       QVariantList &params) const;
    QString fieldCondition(const TFieldDef &field, const QVariant &value, TLocateOptions options,
                           QVariantList &params) const;
    MatchKind matchKind(const TFieldDef &field, const QVariant &value, TLocateOptions options,
                        QVariantList &params) const;
    const QString &conditionText(int position, MatchKind kind) const;
    QVariant sqlValue(const TFieldDef &field, const QVariant &value, bool keyField) const;
    QString orderBy() const;
    QStringList indexFields() const;
    // The fields the records are listed by: the index fields, continued by the rest of
    // the primary key when they begin it (as the primary index orders them).
    QStringList orderFields() const;
    QStringList linkFields() const;
    void checkInactive() const;
    // A prepared statement of this table, kept for the next time, with the parameters bound.
    // Parameters are bound from firstParam on (after those a row sink takes).
    SqlStatement &statement(const QString &sql, const QVariantList &params, int firstParam = 1) const;
    void ensureOrderIndex();
    void prepareReads();

    QString databaseName_;
    QString tableName_;
    QString indexFieldNames_;
    QString masterFields_;
    TDataSource *masterSource_ = nullptr;
    std::unique_ptr<MasterLink> masterLink_;
    TTableDef definition_;
    std::unique_ptr<Shared> shared_;
    // The select list that hands every stored column of a record to a row sink.
    QString selectRecord_;
    // The parameters that select list takes before a read's own.
    int sinkParameters_ = 0;
    int firstParam() const { return sinkParameters_ + 1; }
    std::unique_ptr<SqlStatement> readStatement_;
    std::unique_ptr<SqlStatement> rangeStatement_;
    std::unique_ptr<SqlStatement> singleStatement_;
    // The reads of some of the columns (a walk's), for the columns last asked for.
    struct PartReads {
        std::vector<char> columns;
        std::vector<int> positions; // column of the row per column read
        std::unique_ptr<SqlStatement> range;
        std::unique_ptr<SqlStatement> batch;
    };
    PartReads partReads_;
    void preparePartReads(const std::vector<char> &columns);
};

} // namespace kv
