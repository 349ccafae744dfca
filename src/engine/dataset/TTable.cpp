#include "engine/dataset/TTable.h"

#include "engine/database/TDatabase.h"
#include "engine/database/TRecordLocks.h"
#include "engine/dataset/TDataLink.h"
#include "engine/dataset/TDataSource.h"
#include "engine/dataset/TFilterExpression.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/storage/SqlRowSink.h"
#include "engine/storage/SqlStatement.h"
#include "engine/text/WesternCollation.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <unordered_set>

namespace kv {

namespace {

QString q(const QString &name)
{
    return SqlStatement::quoteIdentifier(name);
}

constexpr int ReadBatch = 64;

// Conditions that hold for every record or for none, in SQL both storages read.
const QString EveryRecord = QStringLiteral("TRUE");
const QString NoRecord = QStringLiteral("FALSE");

QStringList splitNames(const QString &names)
{
    QStringList result;
    for (const QString &name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            result.append(name.trimmed());
    return result;
}

// Puts each record a read returns into the row of its id; without expected ids, into
// the one row given (which the caller resets before each record).
class RecordFiller : public SqlRowSink {
public:
    explicit RecordFiller(std::span<TRecordData> rows) : rows_(rows) {}

    void expect(const std::vector<qint64> &ids)
    {
        places_.resize(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i)
            places_[i] = {ids[i], i};
        // A page of records entered in key order comes sorted already.
        if (!std::is_sorted(places_.begin(), places_.end()))
            std::sort(places_.begin(), places_.end());
    }
    // Without expected ids, each record goes into the row given here.
    void into(TRecordData *row)
    {
        target_ = row;
        row_ = nullptr;
    }
    // The columns handed over are these columns of the row, in the read's order.
    void mapColumns(const std::vector<int> *positions) { positions_ = positions; }
    qint64 lowestId() const { return places_.front().first; }
    qint64 highestId() const { return places_.back().first; }

    void receive(qint64 id, int firstColumn, const SqlCell *values, int count) noexcept override
    {
        if (!row_ || id != id_) {
            id_ = id;
            row_ = rowOf(id);
            if (!row_)
                return;
            row_->setFound();
        }
        if (!row_)
            return;
        const int columns = positions_ ? int(positions_->size()) : row_->size();
        if (firstColumn < 0 || firstColumn + count > columns)
            return;
        try {
            for (int i = 0; i < count; ++i) {
                const SqlCell &value = values[i];
                const int column = positions_ ? (*positions_)[std::size_t(firstColumn + i)] : firstColumn + i;
                if (column < 0 || column >= row_->size())
                    continue;
                switch (value.type) {
                case SqlCell::Null:
                    row_->setNull(column);
                    break;
                case SqlCell::Integer:
                    row_->setInteger(column, value.integer);
                    break;
                case SqlCell::Real:
                    row_->setReal(column, value.real);
                    break;
                case SqlCell::Text:
                    row_->setText(column, value.utf8, value.bytes);
                }
            }
        } catch (...) {
            failed_ = true;
        }
    }

    // The next record goes into the single row again.
    void nextRecord() { row_ = nullptr; }
    void checkFailure() const
    {
        if (failed_)
            throw EDatabaseError(QStringLiteral("Insufficient memory for this operation"));
    }

private:
    TRecordData *rowOf(qint64 id)
    {
        if (places_.empty())
            return target_ ? target_ : (rows_.empty() ? nullptr : &rows_.front());
        // A range read hands the records over in id order: the next place is the usual answer.
        if (next_ < places_.size() && places_[next_].first == id)
            return &rows_[places_[next_++].second];
        const auto at = std::lower_bound(places_.begin(), places_.end(), std::pair{id, std::size_t(0)});
        if (at == places_.end() || at->first != id)
            return nullptr;
        next_ = std::size_t(at - places_.begin()) + 1;
        return &rows_[at->second];
    }

    std::span<TRecordData> rows_;
    std::vector<std::pair<qint64, std::size_t>> places_;
    std::size_t next_ = 0;
    TRecordData *row_ = nullptr;
    TRecordData *target_ = nullptr;
    const std::vector<int> *positions_ = nullptr;
    qint64 id_ = 0;
    bool failed_ = false;
};

// Steps a read whose rows go to filler into rows (reusing the rows already there) until
// it ends or count records are read, when complete becomes false; the record numbers go
// to ids. The rows left are exactly those of ids.
void readRows(SqlStatement &select, RecordFiller &filler, int count, int width, bool partial, bool &complete,
              std::vector<qint64> &ids, std::vector<TRecordData> &rows)
{
    std::size_t used = 0;
    try {
        for (;; ++used) {
            if (used == rows.size())
                rows.emplace_back();
            rows[used].reset(width, partial);
            filler.into(&rows[used]);
            if (!select.step())
                break;
            filler.checkFailure();
            if (int(ids.size()) == count) {
                complete = false;
                break;
            }
            ids.push_back(select.int64(0));
        }
    } catch (...) {
        select.reset();
        rows.clear();
        ids.clear();
        throw;
    }
    rows.resize(used);
    select.reset();
}

} // namespace

// Follows the master's current record.
class TTable::MasterLink : public TDataLink {
public:
    explicit MasterLink(TTable &table) : table_(table) {}
    void DataChanged(TField *field) override
    {
        if (field && !splitNames(table_.masterFields_).contains(field->FieldName(), Qt::CaseInsensitive))
            return;
        table_.masterChanged();
    }
    void StateChanged() override { table_.masterChanged(); }
    // A detail nobody follows refills when it is read.
    bool FollowsRecords() const override { return table_.observed(); }

private:
    TTable &table_;
};

struct TTable::Shared {
    std::shared_ptr<TDatabase> database;
    // Statements of the view, Locate and Lookup by their text: a master change, a
    // type-ahead key or a lookup runs a statement prepared once.
    QHash<QString, std::shared_ptr<SqlStatement>> statements;
    // The statement reading the first records of the view, by its condition: a new
    // master record finds it without building its text again.
    struct FirstRecords {
        std::shared_ptr<SqlStatement> statement;
        bool withRecords = false; // reads the records with their ids
    };
    QHash<QString, FirstRecords> firstRecords;
    QHash<MatchShape, std::shared_ptr<SqlStatement>> locates;
    QHash<int, QString> conditions; // by field position and kind of match
    MasterLinkShape link;           // worked out on first need after open
    // Parts of the statements' text that stay while the table is open.
    QString orderBy;
    QString storageTable;
    // Whether the order index ends in the record number, so that a walk goes on from a
    // record in one index range read.
    bool orderIndexed = false;
    // The definition position of each stored field (-1: not in the table), and the
    // text of the UPDATE of each set of changed fields, by their positions.
    std::vector<int> storedPositions;
    QHash<QString, QString> updates;
    TFilterExpression filter;
    QVariantList masterValues;
    bool masterValuesKnown = false;
};

TTable::TTable() : masterLink_(std::make_unique<MasterLink>(*this)), shared_(std::make_unique<Shared>()) {}

TTable::~TTable()
{
    try {
        Close();
    } catch (...) {
        // Closing during destruction must not throw; the connection releases the rest.
    }
    masterLink_.reset();
}

void TTable::checkInactive() const
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TTable::SetDatabaseName(const QString &name)
{
    checkInactive();
    databaseName_ = name;
}

void TTable::SetTableName(const QString &name)
{
    checkInactive();
    tableName_ = name;
}

void TTable::SetIndexFieldNames(const QString &fieldNames)
{
    indexFieldNames_ = fieldNames;
    forgetStatementParts();
    if (Active()) {
        for (const QString &name : splitNames(fieldNames))
            if (!definition_.findField(name))
                throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
        ensureOrderIndex();
        reloadView(true);
    }
}

void TTable::SetMasterSource(TDataSource *source)
{
    if (source && source->DataSet() == this)
        throw EDatabaseError(QStringLiteral("Circular datalinks are not allowed"));
    masterSource_ = source;
    masterLink_->SetDataSource(source);
}

void TTable::SetMasterFields(const QString &fieldNames)
{
    masterFields_ = fieldNames;
    shared_->masterValuesKnown = false;
    forgetStatementParts();
    if (Active())
        masterChanged();
}

TDatabase &TTable::Database() const
{
    if (!shared_->database)
        shared_->database = TDatabase::acquire(databaseName_);
    return *shared_->database;
}

void TTable::forgetStatementParts() const
{
    shared_->firstRecords.clear();
    shared_->locates.clear();
    shared_->conditions.clear();
    shared_->link = {};
    shared_->orderBy.clear();
    shared_->storageTable.clear();
    shared_->storedPositions.clear();
    shared_->updates.clear();
}

const QString &TTable::storageTable() const
{
    if (shared_->storageTable.isEmpty())
        shared_->storageTable = q(TTableCatalog::storageName(definition_.tableName));
    return shared_->storageTable;
}

const QString &TTable::orderClause() const
{
    if (shared_->orderBy.isEmpty())
        shared_->orderBy = orderBy();
    return shared_->orderBy;
}

SqlStatement &TTable::statement(const QString &sql, const QVariantList &params, int firstParam) const
{
    std::shared_ptr<SqlStatement> &slot = shared_->statements[sql];
    if (!slot)
        slot = std::make_shared<SqlStatement>(Database().connection(), sql);
    slot->reset();
    slot->bindAll(params, firstParam);
    return *slot;
}

void TTable::ensureOrderIndex()
{
    // The records in index order come from an index in the tables' collation, so that
    // opening, paging and type-ahead never sort the whole table. Built once per table
    // and order; a database that cannot take it now (busy, read-only) is read without.
    shared_->orderIndexed = false;
    const QStringList order = orderFields();
    QStringList columns;
    bool text = false;
    for (const QString &name : order) {
        const TFieldDef *field = definition_.findField(name);
        if (!field)
            return;
        text = text || isTextType(field->type);
        columns.append(Database().connection().orderTerm(q(field->name), isTextType(field->type)));
    }
    if (!text)
        return;
    SqlConnection &db = Database().connection();
    // The index ends in the record number (where the storage's indexes do not by
    // themselves), so that it gives the whole order; where pages cost a round trip a walk
    // then reads on from a record without sorting.
    const bool namesRecordNumber = !db.indexesEndInRecordNumber();
    const bool walkReadsOn = namesRecordNumber && db.walkPageRecords() > 0;
    if (namesRecordNumber)
        columns.append(QStringLiteral("rowid"));
    // The name carries the order's edition: the indexes built while numbers at the start
    // of a text still sorted as text ("kv_order:") lie in another order and go, and so do
    // the indexes of such a storage without the record number ("kv_order2:").
    const QString name =
        QStringLiteral("%1:%2:%3")
            .arg(namesRecordNumber ? QStringLiteral("kv_order3") : QStringLiteral("kv_order2"),
                 definition_.tableName, order.join(u';'));
    QStringList outdatedPrefixes{QStringLiteral("kv_order:")};
    if (namesRecordNumber)
        outdatedPrefixes.append(QStringLiteral("kv_order2:"));
    try {
        if (db.hasIndex(name)) {
            shared_->orderIndexed = walkReadsOn;
            return;
        }
        for (const QString &prefix : std::as_const(outdatedPrefixes))
            for (const QString &index :
                 db.indexNames(TTableCatalog::storageName(definition_.tableName), prefix))
                SqlStatement::execute(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(q(index)));
        SqlStatement::execute(db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                      .arg(q(name), q(TTableCatalog::storageName(definition_.tableName)),
                                           columns.join(QLatin1String(", "))));
        shared_->orderIndexed = walkReadsOn;
    } catch (const EDatabaseError &) {
    }
}

void TTable::releaseDatabase() const
{
    shared_->database.reset();
}

bool TTable::Exists() const
{
    const bool exists = TTableCatalog(Database()).tableExists(tableName_);
    if (!Active())
        releaseDatabase();
    return exists;
}

void TTable::CreateTable(const TTableDef &definition)
{
    checkInactive();
    TTableDef named = definition;
    if (named.tableName.isEmpty())
        named.tableName = tableName_;
    try {
        TTableCatalog(Database()).createTable(named);
    } catch (...) {
        releaseDatabase();
        throw;
    }
    releaseDatabase();
}

void TTable::DeleteTable()
{
    checkInactive();
    try {
        TTableCatalog(Database()).deleteTable(tableName_);
    } catch (...) {
        releaseDatabase();
        throw;
    }
    releaseDatabase();
}

QStringList TTable::indexFields() const
{
    const QStringList names = splitNames(indexFieldNames_);
    return names.isEmpty() ? definition_.keyFieldNames() : names;
}

QStringList TTable::orderFields() const
{
    QStringList fields = indexFields();
    const QStringList key = definition_.keyFieldNames();
    if (fields.size() >= key.size())
        return fields;
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(key.at(i), Qt::CaseInsensitive) != 0)
            return fields;
    fields.append(key.mid(fields.size()));
    return fields;
}

QStringList TTable::linkFields() const
{
    const int count = int(splitNames(masterFields_).size());
    return indexFields().mid(0, count);
}

QStringList TTable::internalViewFields() const
{
    return indexFields();
}

QList<TDataSet::StoredField> TTable::internalStoredFields()
{
    QList<StoredField> fields;
    for (const TFieldDef &field : definition_.fields)
        fields.append(StoredField{field.name, field.type, field.size, field.required});
    return fields;
}

void TTable::internalOpen()
{
    if (tableName_.isEmpty())
        throw EDatabaseError(QStringLiteral("Table name missing"));
    try {
        definition_ = TTableCatalog(Database()).definition(tableName_);
        for (const QString &name : splitNames(indexFieldNames_))
            if (!definition_.findField(name))
                throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(tableName_, name));
        if (masterSource_ && splitNames(masterFields_).size() > indexFields().size())
            throw EDatabaseError(QStringLiteral("%1: more master fields than index fields").arg(tableName_));
        internalFilterChanged();
        ensureOrderIndex();
    } catch (...) {
        releaseDatabase();
        throw;
    }
    shared_->masterValuesKnown = false;
    forgetStatementParts();
}

void TTable::internalClose()
{
    shared_->statements.clear();
    forgetStatementParts();
    readStatement_.reset();
    rangeStatement_.reset();
    singleStatement_.reset();
    selectRecord_.clear();
    partReads_ = PartReads();
    releaseDatabase();
}

void TTable::internalFilterChanged()
{
    shared_->filter = TFilterExpression::compile(
        Filter(), [this](const QString &name) { return definition_.findField(name); });
}

QVariant TTable::sqlValue(const TFieldDef &field, const QVariant &value, bool keyField) const
{
    if (value.isNull() || !value.isValid())
        return keyField && isTextType(field.type) ? QVariant(QString()) : QVariant();
    switch (field.type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        return value.toString();
    case TFieldType::ftBoolean:
        return qint64(value.toBool() ? 1 : 0);
    case TFieldType::ftDate:
        if (value.typeId() == QMetaType::QDate)
            return toDateTime(value.toDate());
        return value.toDouble();
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
        return qint64(value.toLongLong());
    default:
        return value.toDouble();
    }
}

QString TTable::fieldCondition(const TFieldDef &field, const QVariant &value, TLocateOptions options,
                               QVariantList &params) const
{
    const MatchKind kind = matchKind(field, value, options, params);
    return conditionText(definition_.fieldPosition(field.name), kind);
}

TTable::MatchKind TTable::matchKind(const TFieldDef &field, const QVariant &value, TLocateOptions options,
                                    QVariantList &params) const
{
    const bool text = isTextType(field.type);
    const QString textValue = text ? value.toString() : QString();
    if (value.isNull() || (text && textValue.isEmpty())) {
        if (text && !(options & loPartialKey))
            return MatchKind::EmptyText;
        return text ? MatchKind::AnyText : MatchKind::Null;
    }
    if (text && (options & loCaseInsensitive) && WesternCollation::prefixRangeFits(textValue)) {
        // The range of the collation, which an index in it answers.
        params.append(textValue);
        params.append(textValue);
        if (options & loPartialKey)
            return MatchKind::PrefixRange;
        params.append(textValue);
        params.append(int(options));
        return MatchKind::ExactRange;
    }
    if (text && options != 0) {
        params.append(textValue);
        params.append(int(options));
        return MatchKind::TextMatch;
    }
    const bool keyText = text && definition_.fieldPosition(field.name) < definition_.primaryKeyCount;
    params.append(sqlValue(field, value, keyText));
    return MatchKind::Equal;
}

const QString &TTable::conditionText(int position, MatchKind kind) const
{
    // Worked out once per field and kind while the table is open.
    QString &text = shared_->conditions[position * 8 + int(kind)];
    if (!text.isEmpty())
        return text;
    const QString column = q(definition_.fields.at(position).name);
    const QString range = Database().connection().prefixRange(column);
    switch (kind) {
    case MatchKind::EmptyText:
        text = QStringLiteral("(%1 IS NULL OR %1 = '')").arg(column);
        break;
    case MatchKind::AnyText:
        text = EveryRecord;
        break;
    case MatchKind::Null:
        text = QStringLiteral("%1 IS NULL").arg(column);
        break;
    case MatchKind::PrefixRange:
        text = range;
        break;
    case MatchKind::ExactRange:
        text = range + QStringLiteral(" AND kv_match(%1, ?, ?)").arg(column);
        break;
    case MatchKind::TextMatch:
        text = QStringLiteral("kv_match(%1, ?, ?)").arg(column);
        break;
    case MatchKind::Equal:
        text = QStringLiteral("%1 = ?").arg(column);
        break;
    }
    return text;
}

const TTable::MasterLinkShape &TTable::masterLinkShape() const
{
    MasterLinkShape &link = shared_->link;
    if (link.known)
        return link;
    link.masterNames = splitNames(masterFields_);
    const QStringList detailNames = linkFields();
    QStringList conditions;
    link.detailFields.clear();
    for (int i = 0; i < link.masterNames.size(); ++i) {
        const TFieldDef *field = i < detailNames.size() ? definition_.findField(detailNames.at(i)) : nullptr;
        if (!field)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(detailNames.value(i)));
        link.detailFields.append(field);
        // Equal in the tables' collation is equal as stored; compared in it, the order
        // index finds the detail records already in their order.
        conditions.append(Database().connection().orderEquals(q(field->name)));
    }
    link.textCondition = conditions.join(QLatin1String(" AND "));
    link.known = true;
    return link;
}

QString TTable::viewWhere(QVariantList &params) const
{
    QString where;
    if (masterSource_ && !masterFields_.isEmpty()) {
        TDataSet *master = masterSource_->DataSet();
        if (!master || !master->Active() || (master->IsEmpty() && master->State() != TDataSetState::dsInsert))
            return NoRecord;
        const MasterLinkShape &link = masterLinkShape();
        QVariantList values;
        bool allText = true;
        for (int i = 0; i < link.masterNames.size(); ++i) {
            values.append(master->FieldByName(link.masterNames.at(i))->Value());
            allText =
                allText && isTextType(link.detailFields.at(i)->type) && !values.back().toString().isEmpty();
        }
        if (allText) {
            where = link.textCondition;
            for (const QVariant &value : values)
                params.append(value.toString());
        } else {
            QStringList conditions;
            for (int i = 0; i < values.size(); ++i)
                conditions.append(fieldCondition(*link.detailFields.at(i), values.at(i), 0, params));
            where = conditions.join(QLatin1String(" AND "));
        }
    }
    if (filterExpressionActive() && !shared_->filter.sql.isEmpty()) {
        where = where.isEmpty() ? shared_->filter.sql : where + QLatin1String(" AND ") + shared_->filter.sql;
        params.append(shared_->filter.params);
    }
    return where.isEmpty() ? EveryRecord : where;
}

QString TTable::orderBy() const
{
    QStringList columns;
    for (const QString &name : orderFields()) {
        const TFieldDef *field = definition_.findField(name);
        columns.append(Database().connection().orderTerm(q(field ? field->name : name),
                                                         field && isTextType(field->type)));
    }
    columns.append(QStringLiteral("rowid"));
    return columns.join(QLatin1String(", "));
}

void TTable::prepareReads()
{
    if (!selectRecord_.isEmpty())
        return;
    SqlConnection &db = Database().connection();
    QStringList columns;
    for (const TField *field : storedFields())
        columns.append(q(field->FieldName()));
    selectRecord_ = db.sinkColumns(columns);
    sinkParameters_ = db.sinkParameters();
    QStringList marks;
    for (int i = 0; i < ReadBatch; ++i)
        marks.append(QStringLiteral("?"));
    const QString select = QStringLiteral("SELECT %1 FROM %2 ")
                               .arg(selectRecord_, q(TTableCatalog::storageName(definition_.tableName)));
    readStatement_ = std::make_unique<SqlStatement>(
        db, select + QStringLiteral("WHERE rowid IN (%1)").arg(marks.join(QLatin1Char(','))));
    rangeStatement_ =
        std::make_unique<SqlStatement>(db, select + QStringLiteral("WHERE rowid BETWEEN ? AND ?"));
    singleStatement_ = std::make_unique<SqlStatement>(db, select + QStringLiteral("WHERE rowid = ?"));
}

std::vector<qint64> TTable::internalRecordIds()
{
    prepareReads();
    QVariantList params;
    const QString where = viewWhere(params);
    std::vector<qint64> ids;
    if (where == NoRecord)
        return ids;
    const QString table = storageTable();
    SqlConnection &db = Database().connection();
    if (filterCallbackActive()) {
        // The callback sees whole records, or the fields it says it reads.
        QString read = selectRecord_;
        std::vector<int> readColumns;
        const QStringList wanted = splitNames(FilterRecordFields());
        if (!wanted.isEmpty()) {
            const std::vector<TField *> fields = storedFields();
            QStringList reads;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (!wanted.contains(fields[i]->FieldName(), Qt::CaseInsensitive))
                    continue;
                reads.append(q(fields[i]->FieldName()));
                readColumns.push_back(int(i));
            }
            read = db.sinkColumns(reads);
        }
        // A sorted read would hand over every record before its first row: without an
        // index in the view's order the records are judged unsorted and put in order after.
        const QString ordered =
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4").arg(read, table, where, orderClause());
        const bool sorted = db.sorts(ordered);
        SqlStatement select(db, sorted ? QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(read, table, where)
                                       : ordered);
        TRecordData row;
        RecordFiller filler({&row, 1});
        if (!wanted.isEmpty())
            filler.mapColumns(&readColumns);
        select.sinkRows(&filler);
        select.bindAll(params, firstParam());
        const int columns = int(storedFields().size());
        for (;;) {
            row.reset(columns);
            filler.nextRecord();
            if (!select.step())
                break;
            filler.checkFailure();
            if (acceptRow(row))
                ids.push_back(select.int64(0));
        }
        if (sorted) {
            const std::unordered_set<qint64> accepted(ids.begin(), ids.end());
            ids.clear();
            SqlStatement &order = statement(
                QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3").arg(table, where, orderClause()),
                params);
            while (order.step())
                if (accepted.contains(order.int64(0)))
                    ids.push_back(order.int64(0));
            order.reset();
        }
        return ids;
    }
    SqlStatement &select = statement(
        QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3").arg(table, where, orderClause()), params);
    while (select.step())
        ids.push_back(select.int64(0));
    return ids;
}

std::vector<qint64> TTable::internalFirstRecordIds(int count, bool &complete, std::vector<TRecordData> &rows)
{
    // A view decided by OnFilterRecord is known only when every record was seen.
    if (filterCallbackActive()) {
        complete = true;
        return internalRecordIds();
    }
    prepareReads();
    QVariantList params;
    const QString where = viewWhere(params);
    std::vector<qint64> ids;
    complete = true;
    if (where == NoRecord)
        return ids;
    // The first records come with their ids when an index gives the order: a new master
    // record costs one read. (A sorted read would hand over every record before the first
    // row, so there only the ids are read.)
    params.append(count + 1);
    Shared::FirstRecords &first = shared_->firstRecords[where];
    if (!first.statement) {
        SqlConnection &db = Database().connection();
        const QString withRecords = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT ?")
                                        .arg(selectRecord_, storageTable(), where, orderClause());
        first.withRecords = !db.sorts(withRecords);
        first.statement = std::make_shared<SqlStatement>(
            db, first.withRecords ? withRecords
                                  : QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3 LIMIT ?")
                                        .arg(storageTable(), where, orderClause()));
    }
    SqlStatement &select = *first.statement;
    select.reset();
    if (!first.withRecords) {
        select.bindAll(params);
        while (select.step()) {
            if (int(ids.size()) == count) {
                complete = false;
                break;
            }
            ids.push_back(select.int64(0));
        }
        select.reset();
        return ids;
    }
    select.bindAll(params, firstParam());
    RecordFiller filler({});
    select.sinkRows(&filler);
    rows.reserve(std::size_t(count) + 1);
    readRows(select, filler, count, int(storedFields().size()), false, complete, ids, rows);
    return ids;
}

bool TTable::internalNextRecords(qint64 lastId, const TRecordData &last, int count, bool &complete,
                                 std::vector<qint64> &ids, std::vector<TRecordData> &rows,
                                 const std::vector<char> *columns)
{
    // Only an index in the whole order (with the record number) finds the place to go on
    // from; without one every read would sort the view.
    if (!shared_->orderIndexed || filterCallbackActive())
        return false;
    prepareReads();
    QVariantList params;
    const QString where = viewWhere(params);
    if (where == NoRecord)
        return false;
    SqlConnection &db = Database().connection();
    const std::vector<TField *> fields = storedFields();
    const int width = int(fields.size());
    auto columnOf = [&](const QString &name) {
        for (int i = 0; i < width; ++i)
            if (fields[std::size_t(i)]->FieldName().compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    // The records after the last one: its place in the order, its order values taken as
    // read (an empty order value has no place to compare with: the list is read whole).
    QStringList terms;
    QStringList marks;
    std::vector<char> read(std::size_t(width), columns ? 0 : 1);
    if (columns && int(columns->size()) == width)
        read = *columns;
    for (const QString &name : orderFields()) {
        const TFieldDef *field = definition_.findField(name);
        const int column = field ? columnOf(field->name) : -1;
        if (column < 0 || last.isUnread(column) || last.isStoredNull(column))
            return false;
        read[std::size_t(column)] = 1;
        const QVariant value = last.at(column);
        switch (field->type) {
        case TFieldType::ftString:
        case TFieldType::ftMemo: {
            const QString equals = db.orderEquals(q(field->name));
            terms.append(equals.section(QStringLiteral(" = "), 0, 0));
            marks.append(equals.section(QStringLiteral(" = "), 1));
            params.append(value.toString());
            continue;
        }
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftBoolean:
            params.append(qint64(value.toLongLong()));
            break;
        default:
            params.append(value.toDouble());
        }
        terms.append(q(field->name));
        marks.append(QStringLiteral("?"));
    }
    terms.append(QStringLiteral("rowid"));
    marks.append(QStringLiteral("?"));
    params.append(lastId);
    params.append(count + 1);
    // A read of some columns pays when it leaves out most of a wide record.
    const qsizetype part = std::count(read.begin(), read.end(), 1);
    const bool partial = part * 2 <= width;
    QStringList names;
    std::vector<int> positions;
    for (int i = 0; i < width; ++i) {
        if (partial && !read[std::size_t(i)])
            continue;
        names.append(q(fields[std::size_t(i)]->FieldName()));
        positions.push_back(i);
    }
    SqlStatement &select =
        statement(QStringLiteral("SELECT %1 FROM %2 WHERE (%3) AND (%4) > (%5) ORDER BY %6 "
                                 "LIMIT ?")
                      .arg(Database().connection().sinkColumns(names), storageTable(), where,
                           terms.join(QLatin1String(", ")), marks.join(QLatin1String(", ")), orderClause()),
                  params, firstParam());
    RecordFiller filler({});
    filler.mapColumns(&positions);
    select.sinkRows(&filler);
    complete = true;
    // The rows of the page read before are filled again: their memory is reused.
    readRows(select, filler, count, width, partial, complete, ids, rows);
    return true;
}

int TTable::internalRecordCount() const
{
    QVariantList params;
    const QString where = viewWhere(params);
    if (where == NoRecord)
        return 0;
    SqlStatement &count =
        statement(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(storageTable(), where), params);
    const int result = count.step() ? int(count.int64(0)) : 0;
    count.reset();
    return result;
}

bool TTable::internalIdInView(qint64 id) const
{
    QVariantList params;
    const QString where = viewWhere(params);
    if (where == NoRecord)
        return false;
    params.prepend(id);
    SqlStatement &select = statement(
        QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ? AND (%2)").arg(storageTable(), where), params);
    const bool found = select.step();
    select.reset();
    return found;
}

void TTable::internalReadRecords(const std::vector<qint64> &ids, std::vector<TRecordData> &rows,
                                 const std::vector<char> *columns)
{
    prepareReads();
    const int count = int(storedFields().size());
    // A read of some columns pays when it leaves out most of a wide record.
    const qsizetype part = columns ? std::count(columns->begin(), columns->end(), 1) : count;
    const bool partial = columns && int(columns->size()) == count && part > 0 && part * 2 <= count;
    if (partial)
        preparePartReads(*columns);
    rows.resize(ids.size());
    for (TRecordData &row : rows)
        row.reset(count, partial);
    if (ids.empty())
        return;
    RecordFiller filler(rows);
    filler.expect(ids);
    if (partial)
        filler.mapColumns(&partReads_.positions);
    // Runs a read of the ids and leaves its statement ready for the next time.
    auto read = [&](SqlStatement &statement, std::initializer_list<qint64> bound) {
        statement.reset();
        statement.sinkRows(&filler);
        int at = firstParam();
        for (const qint64 id : bound)
            statement.bind(at++, id);
        return at;
    };
    auto run = [&](SqlStatement &statement) {
        try {
            while (statement.step()) {
            }
        } catch (...) {
            statement.reset();
            throw;
        }
        statement.reset();
        filler.checkFailure();
    };
    if (ids.size() == 1 && !partial) {
        read(*singleStatement_, {ids.front()});
        run(*singleStatement_);
        return;
    }
    // Records that lie close together in the file (the usual case: entered in key
    // order) are read in one range scan; scattered ones by their ids.
    const qint64 low = filler.lowestId();
    const qint64 high = filler.highestId();
    SqlStatement &range = partial ? *partReads_.range : *rangeStatement_;
    if (high - low < qint64(ids.size()) * 4) {
        read(range, {low, high});
        run(range);
        return;
    }
    SqlStatement &batch = partial ? *partReads_.batch : *readStatement_;
    for (std::size_t start = 0; start < ids.size(); start += ReadBatch) {
        const int first = read(batch, {});
        for (int slot = 0; slot < ReadBatch; ++slot) {
            const std::size_t at = std::min(start + std::size_t(slot), ids.size() - 1);
            batch.bind(first + slot, ids[at]);
        }
        run(batch);
    }
}

void TTable::preparePartReads(const std::vector<char> &columns)
{
    if (partReads_.range && partReads_.columns == columns)
        return;
    const std::vector<TField *> fields = storedFields();
    QStringList names;
    partReads_.positions.clear();
    for (std::size_t i = 0; i < columns.size() && i < fields.size(); ++i) {
        if (!columns[i])
            continue;
        names.append(q(fields[i]->FieldName()));
        partReads_.positions.push_back(int(i));
    }
    SqlConnection &db = Database().connection();
    const QString select = QStringLiteral("SELECT %1 FROM %2 ").arg(db.sinkColumns(names), storageTable());
    QStringList marks;
    for (int i = 0; i < ReadBatch; ++i)
        marks.append(QStringLiteral("?"));
    partReads_.range =
        std::make_unique<SqlStatement>(db, select + QStringLiteral("WHERE rowid BETWEEN ? AND ?"));
    partReads_.batch = std::make_unique<SqlStatement>(
        db, select + QStringLiteral("WHERE rowid IN (%1)").arg(marks.join(QLatin1Char(','))));
    partReads_.columns = columns;
}

void TTable::internalLockRecord(qint64 id)
{
    TRecordLocks(Database()).lock(definition_.tableName, id);
}

void TTable::internalUnlockRecord(qint64 id)
{
    TRecordLocks(Database()).unlock(definition_.tableName, id);
}

qint64 TTable::internalPost(bool inserting, qint64 id, const QVector<QVariant> &values,
                            const QVector<QVariant> &oldValues)
{
    SqlConnection &db = Database().connection();
    const QString table = storageTable();
    const std::vector<TField *> fields = storedFields();
    std::vector<int> &positions = shared_->storedPositions;
    if (positions.size() != fields.size()) {
        positions.clear();
        for (const TField *field : fields)
            positions.push_back(definition_.fieldPosition(field->FieldName()));
    }
    std::vector<int> written; // definition positions, in field order
    QVariantList params;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // An update writes the changed fields only.
        if (!inserting && values.at(int(i)) == oldValues.at(int(i)) &&
            values.at(int(i)).isNull() == oldValues.at(int(i)).isNull())
            continue;
        const int position = positions[i];
        if (position < 0)
            continue;
        const bool keyField = position < definition_.primaryKeyCount;
        written.push_back(position);
        params.append(sqlValue(definition_.fields.at(position), values.at(int(i)), keyField));
    }
    if (inserting) {
        if (written.empty())
            return db.insertRow(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table), {});
        QStringList columns;
        QStringList marks;
        for (const int position : written) {
            columns.append(q(definition_.fields.at(position).name));
            marks.append(QStringLiteral("?"));
        }
        return db.insertRow(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, columns.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
            params);
    }
    if (written.empty())
        return id;
    // A walk that edits many records changes the same fields in each: its UPDATE is
    // written and prepared once.
    QString key;
    for (const int position : written)
        key.append(QChar(char16_t(position)));
    QString &sql = shared_->updates[key];
    if (sql.isEmpty()) {
        QStringList assignments;
        for (const int position : written)
            assignments.append(q(definition_.fields.at(position).name) + QStringLiteral(" = ?"));
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                  .arg(table, assignments.join(QLatin1String(", ")));
    }
    params.append(id);
    SqlStatement &update = statement(sql, params, 1);
    update.exec();
    update.reset();
    if (db.changes() == 0)
        throw EDatabaseError(QStringLiteral("Record/key deleted."));
    return id;
}

void TTable::internalDelete(qint64 id)
{
    SqlStatement::execute(Database().connection(),
                          QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(storageTable()), {id});
}

void TTable::internalInitNewRecord()
{
    for (const TFieldDef &def : definition_.fields)
        if (!def.defaultValue.isNull())
            if (TField *field = FindField(def.name))
                field->setValueSilently(field->checkedValue(def.defaultValue));
    if (masterSource_ && masterSource_->DataSet() && masterSource_->DataSet()->Active()) {
        const QStringList masterNames = splitNames(masterFields_);
        const QStringList detailNames = linkFields();
        for (int i = 0; i < masterNames.size() && i < detailNames.size(); ++i)
            if (TField *field = FindField(detailNames.at(i)))
                field->setValueSilently(masterSource_->DataSet()->FieldByName(masterNames.at(i))->Value());
    }
}

TTable::MatchShape TTable::matchShape(const QStringList &keyFields, const QVariantList &values,
                                      TLocateOptions options, QVariantList &params) const
{
    MatchShape shape{viewWhere(params), {}};
    for (int i = 0; i < keyFields.size(); ++i) {
        const int position = definition_.fieldPosition(keyFields.at(i));
        if (position < 0)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(keyFields.at(i)));
        const MatchKind kind = matchKind(definition_.fields.at(position), values.at(i), options, params);
        shape.fields.append(position * 8 + int(kind));
    }
    return shape;
}

QString TTable::matchText(const MatchShape &shape) const
{
    QString where = shape.view;
    for (const int field : shape.fields)
        where += QLatin1String(" AND ") + conditionText(field / 8, MatchKind(field % 8));
    return where;
}

QString TTable::matchWhere(const QStringList &keyFields, const QVariantList &values, TLocateOptions options,
                           QVariantList &params) const
{
    return matchText(matchShape(keyFields, values, options, params));
}

qint64 TTable::internalLocateId(const QStringList &keyFields, const QVariantList &values,
                                TLocateOptions options, const std::function<bool(qint64)> &inView)
{
    QVariantList params;
    const MatchShape shape = matchShape(keyFields, values, options, params);
    // Found by the shape of its condition: a type-ahead key builds no text.
    std::shared_ptr<SqlStatement> &slot = shared_->locates[shape];
    if (!slot)
        slot = std::make_shared<SqlStatement>(Database().connection(),
                                              QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3")
                                                  .arg(storageTable(), matchText(shape), orderClause()));
    SqlStatement &select = *slot;
    select.reset();
    select.bindAll(params);
    // Matches come in the view's order: the first one in the view is the answer.
    qint64 found = 0;
    while (found == 0 && select.step())
        if (inView(select.int64(0)))
            found = select.int64(0);
    select.reset();
    return found;
}

QVariant TTable::internalLookup(const QStringList &keyFields, const QVariantList &values,
                                TLocateOptions options, const QStringList &resultFields)
{
    QStringList columns;
    for (const QString &name : resultFields) {
        const TFieldDef *field = definition_.findField(name);
        if (!field)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
        columns.append(q(field->name));
    }
    if (columns.isEmpty())
        return QVariant();
    QVariantList params;
    const QString where = matchWhere(keyFields, values, options, params);
    SqlStatement &select =
        statement(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT 1")
                      .arg(columns.join(QLatin1String(", ")), storageTable(), where, orderClause()),
                  params);
    if (!select.step())
        return QVariant();
    auto valueOf = [&](int column) {
        QVariant value = select.value(column);
        if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
            return QVariant();
        return value;
    };
    QVariant result;
    if (columns.size() == 1) {
        result = valueOf(0);
    } else {
        QVariantList values;
        for (int i = 0; i < columns.size(); ++i)
            values.append(valueOf(i));
        result = values;
    }
    select.reset(); // a finished read holds no snapshot of the database
    return result;
}

void TTable::masterChanged()
{
    if (!Active())
        return;
    // A detail nobody follows (no controls, details or scroll handlers) refills when it
    // is used next: walking the master does not read details nobody looks at.
    if (State() == TDataSetState::dsBrowse && !observed()) {
        deferRefill();
        return;
    }
    refillFromMaster();
}

int TTable::internalWalkPageSize() const
{
    // A storage whose pages cost a round trip says how long its pages should be.
    const int storagePage = Database().connection().walkPageRecords();
    return storagePage > 0 ? storagePage : TDataSet::internalWalkPageSize();
}

void TTable::FollowMaster()
{
    if (!Active())
        return;
    // As Refresh, the master's record is not noted: when the master's controls come back
    // on, the detail follows the record the master then stands on as it would have.
    CheckBrowseMode();
    reloadView(false);
}

void TTable::internalRefill()
{
    if (Active())
        refillFromMaster();
}

void TTable::refillFromMaster()
{
    QVariantList values;
    TDataSet *master = masterSource_ ? masterSource_->DataSet() : nullptr;
    const bool masterUsable = master && master->Active();
    if (masterUsable)
        for (const QString &name : masterLinkShape().masterNames)
            values.append(master->FieldByName(name)->Value());
    values.append(masterUsable && !(master->IsEmpty() && master->State() != TDataSetState::dsInsert));
    if (shared_->masterValuesKnown && values == shared_->masterValues)
        return;
    CheckBrowseMode();
    shared_->masterValues = values;
    shared_->masterValuesKnown = true;
    reloadView(false);
    if (AfterScroll)
        AfterScroll(this);
}

} // namespace kv
