#pragma once

#include "engine/storage/TFieldType.h"

#include <QString>
#include <QVariant>

namespace kv {

class TDatabase;

// Structure changes of a stored table, as the database upgrade needs them. Each change
// runs in one transaction: it keeps all records and their values, and a failure or a
// killed program leaves the table exactly as it was.
class TRestructure {
public:
    TRestructure(TDatabase &database, const QString &tableName);

    // Field number base 0 of a field, ignoring case; -1 when the table has no such field.
    int fieldPosition(const QString &fieldName) const;
    bool hasField(const QString &fieldName) const { return fieldPosition(fieldName) >= 0; }

    void addField(const QString &fieldName, TFieldType type, int size = 0);
    void addAlphaField(const QString &fieldName, int length)
    {
        addField(fieldName, TFieldType::ftString, length);
    }
    void dropField(const QString &fieldName);
    // Gives a field a new name; its values stay.
    void renameField(const QString &oldName, const QString &newName);
    // New records start with this value in the field; existing records are unchanged.
    void setFieldDefault(const QString &fieldName, const QVariant &value);
    void setLanguageDriver(const QString &driver);
    QString languageDriver() const;
    // Makes the first n fields the unique primary key. Throws "Key violation" when
    // existing records share a key (nothing changes then).
    void addPrimaryIndex(int keyFieldCount);
    int primaryIndexFieldCount() const;

private:
    TDatabase &database_;
    QString tableName_;
};

} // namespace kv
