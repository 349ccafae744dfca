#include "engine/dataset/TTable.h"

#include "engine/database/TDatabase.h"
#include "engine/dataset/TDataLink.h"
#include "engine/dataset/TDataSource.h"
#include "engine/dataset/TFilterExpression.h"
#include "engine/dataset/TRecordLocks.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/sql/SqlStatement.h"

#include <QHash>
#include <algorithm>
#include <memory>

#include <sqlite3.h>

namespace kv {

namespace {

QString q(const QString &name)
{
    return SqlStatement::quoteIdentifier(name);
}

// Databases opened for tables whose DatabaseName has no TDatabase of the program:
// shared by every table with that name while any of them uses it.
QHash<QString, std::weak_ptr<TDatabase>> &implicitDatabases()
{
    static QHash<QString, std::weak_ptr<TDatabase>> databases;
    return databases;
}

constexpr int ReadBatch = 64;

QStringList splitNames(const QString &names)
{
    QStringList result;
    for (const QString &name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            result.append(name.trimmed());
    return result;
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

private:
    TTable &table_;
};

struct TTable::Shared {
    std::shared_ptr<TDatabase> implicitDatabase;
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
    if (Active()) {
        for (const QString &name : splitNames(fieldNames))
            if (!definition_.findField(name))
                throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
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
    if (Active())
        masterChanged();
}

TDatabase &TTable::Database() const
{
    if (database_)
        return *database_;
    auto *self = const_cast<TTable *>(this);
    const QString key = databaseName_.toUpper();
    if (auto existing = implicitDatabases().value(key).lock()) {
        self->shared_->implicitDatabase = existing;
        self->database_ = existing.get();
        return *database_;
    }
    if (TDatabase *known = TDatabase::findDatabase(databaseName_)) {
        if (!known->connected())
            known->open();
        self->database_ = known;
        return *database_;
    }
    if (databaseName_.isEmpty())
        throw EDatabaseError(QStringLiteral("Database name missing"));
    auto created = std::make_shared<TDatabase>();
    created->setDatabaseName(databaseName_);
    created->open();
    implicitDatabases().insert(key, created);
    self->shared_->implicitDatabase = created;
    self->database_ = created.get();
    return *database_;
}

void TTable::releaseDatabase()
{
    database_ = nullptr;
    shared_->implicitDatabase.reset();
}

bool TTable::Exists() const
{
    const bool exists = TTableCatalog(Database()).tableExists(tableName_);
    if (!Active())
        const_cast<TTable *>(this)->releaseDatabase();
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
    } catch (...) {
        releaseDatabase();
        throw;
    }
    shared_->masterValuesKnown = false;
}

void TTable::internalClose()
{
    readStatement_.reset();
    rangeStatement_.reset();
    singleStatement_.reset();
    selectColumns_.clear();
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
    const int position = definition_.fieldPosition(field.name);
    const bool keyText = position < definition_.primaryKeyCount && isTextType(field.type);
    const QString column = q(field.name);
    const bool emptyValue = value.isNull() || (isTextType(field.type) && value.toString().isEmpty());
    if (emptyValue) {
        if (isTextType(field.type) && !(options & loPartialKey))
            return QStringLiteral("(%1 IS NULL OR %1 = '')").arg(column);
        if (isTextType(field.type))
            return QStringLiteral("1");
        return QStringLiteral("%1 IS NULL").arg(column);
    }
    if (isTextType(field.type) && options != 0) {
        params.append(value.toString());
        params.append(int(options));
        return QStringLiteral("kv_match(%1, ?, ?)").arg(column);
    }
    params.append(sqlValue(field, value, keyText));
    return QStringLiteral("%1 = ?").arg(column);
}

QString TTable::viewWhere(QVariantList &params) const
{
    QStringList conditions;
    if (masterSource_ && !masterFields_.isEmpty()) {
        TDataSet *master = masterSource_->DataSet();
        if (!master || !master->Active() || (master->IsEmpty() && master->State() != TDataSetState::dsInsert))
            return QStringLiteral("0");
        const QStringList masterNames = splitNames(masterFields_);
        const QStringList detailNames = linkFields();
        for (int i = 0; i < masterNames.size(); ++i) {
            const TFieldDef *field = definition_.findField(detailNames.at(i));
            if (!field)
                throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(detailNames.at(i)));
            conditions.append(
                fieldCondition(*field, master->FieldByName(masterNames.at(i))->Value(), 0, params));
        }
    }
    if (filterExpressionActive() && !shared_->filter.sql.isEmpty()) {
        conditions.append(shared_->filter.sql);
        params.append(shared_->filter.params);
    }
    return conditions.isEmpty() ? QStringLiteral("1") : conditions.join(QLatin1String(" AND "));
}

QString TTable::orderBy() const
{
    QStringList columns;
    for (const QString &name : indexFields()) {
        const TFieldDef *field = definition_.findField(name);
        columns.append(q(field ? field->name : name));
    }
    columns.append(QStringLiteral("rowid"));
    return columns.join(QLatin1String(", "));
}

void TTable::prepareReads()
{
    if (!selectColumns_.isEmpty())
        return;
    QStringList columns;
    storedTypes_.clear();
    for (TField *field : storedFields()) {
        columns.append(q(field->FieldName()));
        storedTypes_.push_back(field->DataType());
    }
    selectColumns_ = columns.join(QLatin1String(", "));
    QStringList marks;
    for (int i = 0; i < ReadBatch; ++i)
        marks.append(QStringLiteral("?"));
    sqlite3 *db = Database().handle();
    const QString table = q(TTableCatalog::storageName(definition_.tableName));
    readStatement_ =
        std::make_unique<SqlStatement>(db, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid IN (%3)")
                                               .arg(selectColumns_, table, marks.join(QLatin1Char(','))));
    rangeStatement_ = std::make_unique<SqlStatement>(
        db,
        QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid BETWEEN ? AND ?").arg(selectColumns_, table));
    singleStatement_ = std::make_unique<SqlStatement>(
        db, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid = ?").arg(selectColumns_, table));
}

void TTable::readRow(SqlStatement &statement, TRecordData &row) const
{
    sqlite3_stmt *stmt = statement.handle();
    const int count = int(storedTypes_.size());
    row.reset(count);
    for (int i = 0; i < count; ++i) {
        const int column = i + 1;
        switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            row.setInteger(i, sqlite3_column_int64(stmt, column));
            break;
        case SQLITE_FLOAT:
            row.setReal(i, sqlite3_column_double(stmt, column));
            break;
        default: {
            const auto *chars = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
            row.setText(i, chars, sqlite3_column_bytes(stmt, column));
        }
        }
    }
}

std::vector<qint64> TTable::internalRecordIds()
{
    prepareReads();
    QVariantList params;
    const QString where = viewWhere(params);
    std::vector<qint64> ids;
    if (where == QLatin1String("0"))
        return ids;
    const QString table = q(TTableCatalog::storageName(definition_.tableName));
    sqlite3 *db = Database().handle();
    if (filterCallbackActive()) {
        SqlStatement select(db, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %3 ORDER BY %4")
                                    .arg(selectColumns_, table, where, orderBy()));
        select.bindAll(params);
        TRecordData row;
        while (select.step()) {
            readRow(select, row);
            if (acceptRow(row))
                ids.push_back(select.int64(0));
        }
        return ids;
    }
    SqlStatement select(
        db, QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3").arg(table, where, orderBy()));
    select.bindAll(params);
    while (select.step())
        ids.push_back(select.int64(0));
    return ids;
}

void TTable::internalReadRecords(const std::vector<qint64> &ids, std::vector<TRecordData> &rows)
{
    prepareReads();
    rows.assign(ids.size(), TRecordData());
    if (ids.size() == 1) {
        singleStatement_->reset();
        singleStatement_->bind(1, ids.front());
        if (singleStatement_->step())
            readRow(*singleStatement_, rows.front());
        singleStatement_->reset();
        return;
    }
    QHash<qint64, std::size_t> positions;
    positions.reserve(qsizetype(ids.size()));
    for (std::size_t i = 0; i < ids.size(); ++i)
        positions.insert(ids[i], i);
    // Records that lie close together in the file (the usual case: entered in key
    // order) are read in one range scan; scattered ones by their ids.
    const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
    if (*high - *low < qint64(ids.size()) * 4) {
        rangeStatement_->reset();
        rangeStatement_->bind(1, *low).bind(2, *high);
        while (rangeStatement_->step()) {
            const auto at = positions.constFind(rangeStatement_->int64(0));
            if (at != positions.constEnd())
                readRow(*rangeStatement_, rows[*at]);
        }
        rangeStatement_->reset();
        return;
    }
    sqlite3_stmt *stmt = readStatement_->handle();
    for (std::size_t start = 0; start < ids.size(); start += ReadBatch) {
        sqlite3_reset(stmt);
        for (int slot = 0; slot < ReadBatch; ++slot) {
            const std::size_t at = std::min(start + std::size_t(slot), ids.size() - 1);
            sqlite3_bind_int64(stmt, slot + 1, ids[at]);
        }
        while (readStatement_->step())
            readRow(*readStatement_, rows[positions.value(readStatement_->int64(0))]);
    }
    sqlite3_reset(stmt);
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
    sqlite3 *db = Database().handle();
    const QString table = q(TTableCatalog::storageName(definition_.tableName));
    const std::vector<TField *> fields = storedFields();
    QStringList columns;
    QVariantList params;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TFieldDef *def = definition_.findField(fields[i]->FieldName());
        if (!def)
            continue;
        if (!inserting && values.at(int(i)) == oldValues.at(int(i)) &&
            values.at(int(i)).isNull() == oldValues.at(int(i)).isNull())
            continue;
        const bool keyField = definition_.fieldPosition(def->name) < definition_.primaryKeyCount;
        columns.append(q(def->name));
        params.append(sqlValue(*def, values.at(int(i)), keyField));
    }
    if (inserting) {
        if (columns.isEmpty()) {
            SqlStatement::execute(db, QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
        } else {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks.append(QStringLiteral("?"));
            SqlStatement::execute(
                db,
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(table, columns.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
                params);
        }
        return sqlite3_last_insert_rowid(db);
    }
    if (columns.isEmpty())
        return id;
    QStringList assignments;
    for (const QString &column : columns)
        assignments.append(column + QStringLiteral(" = ?"));
    params.append(id);
    SqlStatement::execute(
        db,
        QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, assignments.join(QLatin1String(", "))),
        params);
    if (sqlite3_changes(db) == 0)
        throw EDatabaseError(QStringLiteral("Record/key deleted."));
    return id;
}

void TTable::internalDelete(qint64 id)
{
    sqlite3 *db = Database().handle();
    SqlStatement::execute(db,
                          QStringLiteral("DELETE FROM %1 WHERE rowid = ?")
                              .arg(q(TTableCatalog::storageName(definition_.tableName))),
                          {id});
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

QString TTable::matchWhere(const QStringList &keyFields, const QVariantList &values, TLocateOptions options,
                           QVariantList &params) const
{
    QStringList conditions{viewWhere(params)};
    for (int i = 0; i < keyFields.size(); ++i) {
        const TFieldDef *field = definition_.findField(keyFields.at(i));
        if (!field)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(keyFields.at(i)));
        conditions.append(fieldCondition(*field, values.at(i), options, params));
    }
    return conditions.join(QLatin1String(" AND "));
}

std::vector<qint64> TTable::internalLocateIds(const QStringList &keyFields, const QVariantList &values,
                                              TLocateOptions options)
{
    QVariantList params;
    const QString where = matchWhere(keyFields, values, options, params);
    SqlStatement select(Database().handle(),
                        QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3")
                            .arg(q(TTableCatalog::storageName(definition_.tableName)), where, orderBy()));
    select.bindAll(params);
    std::vector<qint64> ids;
    while (select.step())
        ids.push_back(select.int64(0));
    return ids;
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
    SqlStatement select(Database().handle(),
                        QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT 1")
                            .arg(columns.join(QLatin1String(", ")),
                                 q(TTableCatalog::storageName(definition_.tableName)), where, orderBy()));
    select.bindAll(params);
    if (!select.step())
        return QVariant();
    auto valueOf = [&](int column) {
        QVariant value = select.value(column);
        if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
            return QVariant();
        return value;
    };
    if (columns.size() == 1)
        return valueOf(0);
    QVariantList result;
    for (int i = 0; i < columns.size(); ++i)
        result.append(valueOf(i));
    return result;
}

void TTable::masterChanged()
{
    if (!Active())
        return;
    QVariantList values;
    TDataSet *master = masterSource_ ? masterSource_->DataSet() : nullptr;
    const bool masterUsable = master && master->Active();
    if (masterUsable)
        for (const QString &name : splitNames(masterFields_))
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
