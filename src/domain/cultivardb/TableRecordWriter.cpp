/*
 * Builds one INSERT at construction, with a quoted column and a placeholder for each field of the
 * definition in definition order. set and setAt convert values into per-field slots by field type.
 * append binds the slots, runs the statement, and empties the slots for the next record.
 */
#include "domain/cultivardb/TableRecordWriter.h"

#include "engine/database/TDatabase.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/storage/SqlStatement.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"

namespace kv {

TableRecordWriter::TableRecordWriter(TDatabase &database, const TTableDef &definition)
    : definition_(definition), values_(definition.fields.size())
{
    QStringList columns;
    QStringList marks;
    for (const TFieldDef &field : definition_.fields) {
        columns << SqlStatement::quoteIdentifier(field.name);
        marks << QStringLiteral("?");
    }
    insert_ = std::make_unique<SqlStatement>(
        database, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(SqlStatement::quoteIdentifier(TTableCatalog::storageName(definition_.tableName)),
                           columns.join(QLatin1String(", ")), marks.join(QLatin1String(", "))));
}

TableRecordWriter::~TableRecordWriter() = default;

void TableRecordWriter::set(const QString &fieldName, const QVariant &value)
{
    const int position = definition_.fieldPosition(fieldName);
    // A negative position means the definition has no field of that name.
    if (position < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(fieldName));
    setAt(position, value);
}

void TableRecordWriter::setAt(int position, const QVariant &value)
{
    const TFieldDef &field = definition_.fields.at(position);
    QVariant stored;
    // A null value stays null whatever the field type, and no length check applies to it.
    if (!value.isNull()) {
        switch (field.type) {
        case TFieldType::ftString:
        case TFieldType::ftMemo:
            stored = value.toString();
            // The length check only applies when the field has a positive size, so a size of 0
            // allows any length.
            if (field.size > 0 && value.toString().size() > field.size)
                throw EDatabaseError(QStringLiteral("Value of field '%1' is too long").arg(field.name));
            break;
        case TFieldType::ftBoolean:
            // Booleans are stored as the integers 1 and 0.
            stored = qint64(value.toBool() ? 1 : 0);
            break;
        case TFieldType::ftDate:
            // A QDate is converted through toDateTime; any other value is taken as a number.
            stored = value.typeId() == QMetaType::QDate ? toDateTime(value.toDate()) : value.toDouble();
            break;
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
            stored = qint64(value.toLongLong());
            break;
        default:
            stored = value.toDouble();
        }
    }
    values_[position] = stored;
}

void TableRecordWriter::append()
{
    for (int i = 0; i < values_.size(); ++i) {
        QVariant value = values_.at(i);
        // Key texts are never null in storage: an empty origin is an empty text.
        if (value.isNull() && i < definition_.primaryKeyCount && isTextType(definition_.fields.at(i).type))
            value = QString();
        // Parameters are numbered from one, so slot i binds to placeholder i + 1.
        insert_->bind(i + 1, value);
    }
    insert_->exec();
    insert_->reset();
    // The slots are cleared after each append, so a field left unset on the next record is written
    // as null.
    values_.fill(QVariant());
}

} // namespace kv
