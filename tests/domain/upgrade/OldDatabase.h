#pragma once

#include "domain/cultivardb/CultivarSchema.h"
#include "engine/database/TDatabase.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/storage/SqlStatement.h"

#include <QMap>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace kv::test {

// The cultivar tables as this program version keeps them (CultivarSchema), and an old database as
// earlier versions left it behind: Cdata.DB with CurrencyUnit and without StdOogstType
// and the sorting characteristics, Csizes.DB with Qtypermeter and without the maximum
// and the storage locations, Sizes.DB without a key, and the previous version's
// Kbroei14.DB without the water and ice fields.

inline TTableDef currentCdata()
{
    return CultivarSchema::Cdata();
}

inline QList<TFieldDef> forcingFields(const QString &suffix, bool onePeriod)
{
    using T = TFieldType;
    QList<TFieldDef> fields;
    auto add = [&](const QString &base, T type) { fields.append(TFieldDef::of(base + suffix, type)); };
    add(QStringLiteral("Npertray"), T::ftInteger);
    add(QStringLiteral("DnaG20"), T::ftSmallint);
    add(QStringLiteral("Kostprijs"), T::ftCurrency);
    if (onePeriod) {
        add(QStringLiteral("Dk_p"), T::ftSmallint);
        add(QStringLiteral("Kd_p"), T::ftSmallint);
    } else {
        for (int p = 1; p <= 4; ++p)
            fields.append(TFieldDef::of(QStringLiteral("Dk_p%1%2").arg(p).arg(suffix), T::ftSmallint));
        for (int p = 1; p <= 4; ++p)
            fields.append(TFieldDef::of(QStringLiteral("Kd_p%1%2").arg(p).arg(suffix), T::ftSmallint));
    }
    add(QStringLiteral("Oogstdagen"), T::ftInteger);
    add(QStringLiteral("Oogstverdeling"), T::ftSmallint);
    return fields;
}

inline TTableDef currentCsizes()
{
    return CultivarSchema::Csizes();
}

inline TTableDef currentSizes()
{
    return CultivarSchema::Sizes();
}

inline void removeFields(TTableDef &def, const QStringList &names)
{
    for (const QString &name : names)
        def.fields.removeAt(def.fieldPosition(name));
}

inline TTableDef oldCdata()
{
    TTableDef def = currentCdata();
    removeFields(def, {QStringLiteral("StdOogstType"), QStringLiteral("SK1"), QStringLiteral("SK2"),
                       QStringLiteral("SK3"), QStringLiteral("SK4")});
    def.fields.insert(11, TFieldDef::of(QStringLiteral("CurrencyUnit"), TFieldType::ftSmallint));
    def.languageDriver.clear();
    return def;
}

enum class QtyPerMeter { OldOnly, Both, Neither };

inline TTableDef oldCsizes(QtyPerMeter qty = QtyPerMeter::OldOnly)
{
    TTableDef def = currentCsizes();
    removeFields(def, {QStringLiteral("Qtypermetermax"), QStringLiteral("Locatie_broei"),
                       QStringLiteral("Locatie_pltgd")});
    const int min = def.fieldPosition(QStringLiteral("Qtypermetermin"));
    if (qty == QtyPerMeter::OldOnly)
        def.fields[min].name = QStringLiteral("Qtypermeter");
    else if (qty == QtyPerMeter::Both)
        def.fields.insert(min, TFieldDef::of(QStringLiteral("Qtypermeter"), TFieldType::ftFloat));
    else
        def.fields.removeAt(min);
    return def;
}

inline TTableDef oldSizes()
{
    TTableDef def = currentSizes();
    def.primaryKeyCount = 0;
    return def;
}

// The fields the upgrade adds to the previous version's table.
inline QStringList kbroeiAddedFields()
{
    QStringList names{QStringLiteral("Nperbox"), QStringLiteral("Npertray"), QStringLiteral("Gstagemin"),
                      QStringLiteral("Kostprijs")};
    for (const TFieldDef &f :
         forcingFields(QStringLiteral("_w"), false) + forcingFields(QStringLiteral("_ice"), true))
        names << f.name;
    names << QStringLiteral("Geboekt");
    return names;
}

inline TTableDef oldKbroei14()
{
    TTableDef def = CultivarSchema::Kbroei14();
    def.languageDriver.clear();
    return def;
}

// A value for field f of record number n, the same on every call.
inline QVariant sampleValue(const TFieldDef &f, int n)
{
    switch (f.type) {
    case TFieldType::ftString:
        return QStringLiteral("%1%2").arg(f.name.left(2)).arg(n).left(f.size);
    case TFieldType::ftSmallint:
        return (n * 7 + f.name.size()) % 300;
    case TFieldType::ftInteger:
        return n * 13 + f.name.size();
    case TFieldType::ftCurrency:
    case TFieldType::ftFloat:
        return n * 0.25 + f.name.size();
    case TFieldType::ftDate:
        return 45000 + n % 365;
    case TFieldType::ftBoolean:
        return n % 2;
    case TFieldType::ftMemo:
        return QStringLiteral("Opmerking bij %1").arg(n);
    }
    return {};
}

// Writes rows straight into a table in one transaction; key fields get the values of
// keyValues(n), the other fields sampleValue.
inline void fillTable(TDatabase &db, const TTableDef &def, int count,
                      const std::function<QVariantList(int)> &keyValues)
{
    QStringList columns;
    QStringList marks;
    for (const TFieldDef &f : def.fields) {
        columns << SqlStatement::quoteIdentifier(f.name);
        marks << QStringLiteral("?");
    }
    SqlTransaction transaction(db);
    SqlStatement insert(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(SqlStatement::quoteIdentifier(def.tableName),
                                     columns.join(QLatin1String(", ")), marks.join(QLatin1String(", "))));
    for (int n = 0; n < count; ++n) {
        const QVariantList keys = keyValues(n);
        QVariantList values;
        for (int i = 0; i < def.fields.size(); ++i)
            values << (i < keys.size() ? keys.at(i) : sampleValue(def.fields.at(i), n));
        insert.reset();
        insert.bindAll(values).exec();
    }
    transaction.commit();
}

// All rows of a table as field name -> value, in storage order.
inline QList<QVariantMap> tableRows(TDatabase &db, const QString &table)
{
    SqlStatement select(
        db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(SqlStatement::quoteIdentifier(table)));
    QList<QVariantMap> rows;
    while (select.step()) {
        QVariantMap row;
        for (int c = 0; c < select.columnCount(); ++c)
            row.insert(select.columnName(c), select.value(c));
        rows << row;
    }
    return rows;
}

inline QString cultivarName(int n)
{
    return QStringLiteral("Cultivar %1").arg(n, 5, 10, QLatin1Char('0'));
}

// An old database: `cultivars` cultivars with `sizesPer` sizes each, a size list, and
// (optionally) the previous version's table with one record per cultivar and size.
inline void buildOldDatabase(TDatabase &db, int cultivars, int sizesPer, QtyPerMeter qty, bool withKbroei)
{
    TTableCatalog catalog(db);
    catalog.createTable(oldCdata());
    catalog.createTable(oldCsizes(qty));
    catalog.createTable(oldSizes());
    const auto source = [](int n) { return n % 3 == 0 ? QString() : QStringLiteral("NL%1").arg(n % 3); };
    fillTable(db, oldCdata(), cultivars, [&](int n) { return QVariantList{cultivarName(n), source(n)}; });
    fillTable(db, oldCsizes(qty), cultivars * sizesPer, [&](int n) {
        return QVariantList{cultivarName(n / sizesPer), source(n / sizesPer),
                            QStringLiteral("%1/%2").arg(10 + n % sizesPer).arg(11 + n % sizesPer)};
    });
    fillTable(db, oldSizes(), 6,
              [](int n) { return QVariantList{QStringLiteral("%1/%2").arg(10 + n).arg(11 + n)}; });
    if (withKbroei) {
        catalog.createTable(oldKbroei14());
        catalog.addIndex(QStringLiteral("Kbroei14.DB"), QStringLiteral("CultivarNotCaseSens"),
                         {QStringLiteral("Cultivar")});
        fillTable(db, oldKbroei14(), cultivars, [&](int n) {
            return QVariantList{cultivarName(n), source(n), QStringLiteral("12/13")};
        });
    }
}

// Field name -> (type, size) of a stored table, to compare structures without order.
inline QMap<QString, QPair<int, int>> fieldShapes(const TTableDef &def)
{
    QMap<QString, QPair<int, int>> shapes;
    for (const TFieldDef &f : def.fields)
        shapes.insert(f.name, qMakePair(int(f.type), f.size));
    return shapes;
}

} // namespace kv::test
