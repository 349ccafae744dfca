#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace kv::paradox {

// The field types of a Paradox table that cultivar tables use.
enum class ParadoxFieldType { Alpha, Short, Long, AutoInc, Number, Money, Date, Logical, Memo };

// One field as the table file declares it, with the bytes it takes in a record. A memo
// keeps the start of its text in the record, followed by a 10-byte pointer to the whole
// text in the table's .MB file.
struct ParadoxField {
    QString name;
    ParadoxFieldType type = ParadoxFieldType::Alpha;
    int length = 0;
};

// A whole table read into memory. Values per record in field order: QString for alpha
// and memo, qint64 for short, long and autoincrement, double for number and money, QDate
// for dates, bool for logical; a null QVariant for an empty value.
struct ParadoxTable {
    QString fileName; // the .DB file it was read from
    QList<ParadoxField> fields;
    int keyFieldCount = 0; // the first fields form the primary key
    int codePage = 0;      // Windows/DOS code page of the texts, from the table header
    QList<QVector<QVariant>> records;
    // Fields of a type a cultivar table never holds (time, timestamp, BCD, bytes,
    // graphic, OLE): not in fields or records, only named here.
    QStringList leftOutFields;
    // One line each for the grower about the reading: a field left out, texts that look
    // decoded in the wrong code page.
    QStringList notes;

    int fieldPosition(const QString &name) const; // ignoring case; -1 when absent
};

// Reads a Paradox table file and, when it has memo fields, its .MB file beside it; both
// are only read, so a table on a read-only medium or of another account can be taken
// over. Texts are decoded from the code page in the table's header. Throws
// EDatabaseError naming the file for a file that is missing, unreadable, damaged or
// truncated, or a missing memo file.
ParadoxTable ReadParadoxTable(const QString &dbFile);

// Writes a table as a Paradox file (and its .MB file for memo fields) with the given
// code page; used to make test and benchmark folders. Throws EDatabaseError.
void WriteParadoxTable(const QString &dbFile, const ParadoxTable &table, int codePage = 1252);

// The name of a field type as a grower's old database tool shows it ("alpha", "money", ...).
QString FieldTypeName(ParadoxFieldType type);

} // namespace kv::paradox
