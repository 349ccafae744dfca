#pragma once

#include "engine/schema/TTableDef.h"

#include <QVariant>
#include <QVector>
#include <memory>

namespace kv {

class SqlStatement;
class TDatabase;

// Appends many records to one stored table quickly: one prepared statement, values bound
// as parameters, no dataset around it. The table's keys and checks still apply. Meant for
// generated data inside one transaction; the program's own editing goes through datasets.
class TableRecordWriter {
public:
    TableRecordWriter(TDatabase &database, const TTableDef &definition);
    ~TableRecordWriter();
    TableRecordWriter(const TableRecordWriter &) = delete;
    TableRecordWriter &operator=(const TableRecordWriter &) = delete;

    // Sets a field of the next record (null by default). Throws EDatabaseError for an
    // unknown field or a text longer than the field.
    void set(const QString &fieldName, const QVariant &value);
    // The same for the field at a position of the definition (no search by name).
    void setAt(int position, const QVariant &value);
    // Writes the record and starts the next, empty one.
    void append();

private:
    TTableDef definition_;
    QVector<QVariant> values_;
    std::unique_ptr<SqlStatement> insert_;
};

} // namespace kv
