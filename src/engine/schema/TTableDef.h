#pragma once

#include "engine/schema/TFieldDef.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

// "A master that has details cannot change its key or be deleted": the records of
// detailTable whose detailFields equal masterFields of a record of the table that
// carries this rule are its details.
struct TMasterRule {
    QString detailTable;
    QStringList masterFields;
    QStringList detailFields;
    bool operator==(const TMasterRule &) const = default;
};

// The structure of one stored table. Key fields come first, in key order.
struct TTableDef {
    QString tableName;       // as the program names it: "Cdata.DB"
    QList<TFieldDef> fields; // in field order
    int primaryKeyCount = 0; // the first n fields form the unique primary key (0: none)
    QString languageDriver;  // kept as a table property (e.g. "DBWINWE0")
    QList<TMasterRule> masterRules;

    // Position of a field ignoring case, or -1.
    int fieldPosition(const QString &name) const;
    const TFieldDef *findField(const QString &name) const;
    QStringList fieldNames() const;
    QStringList keyFieldNames() const;
    bool operator==(const TTableDef &) const = default;
};

} // namespace kv
