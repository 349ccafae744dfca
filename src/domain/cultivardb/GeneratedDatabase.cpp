#include "domain/cultivardb/GeneratedDatabase.h"

#include "domain/cultivardb/CultivarSchema.h"
#include "engine/database/TDatabase.h"
#include "engine/dataset/TTable.h"
#include "engine/sql/SqlStatement.h"
#include "platform/core/Exceptions.h"

#include <QDate>
#include <QRandomGenerator>

namespace kv {

namespace {

struct SizeKind {
    const char *size;
    int nperbox;
    int npertray;
    int npertrayW;
};

const SizeKind sizeKinds[] = {
    {"10/11", 1000, 110, 100}, {"11/12", 750, 100, 95}, {"12/+", 500, 90, 85}, {"12/13", 600, 95, 90}};

void setInt(TTable &table, const QString &field, qint64 value) { table.FieldByName(field)->SetValue(value); }
void setInt(TTable &table, const char *field, qint64 value) { setInt(table, QString::fromLatin1(field), value); }

} // namespace

GeneratedDatabase::Counts GeneratedDatabase::Create(const QString &databaseName, int cultivars, quint32 seed)
{
    if (cultivars < 0)
        throw EDatabaseError(QStringLiteral("The number of cultivars cannot be negative"));
    CultivarSchema::CreateCultivarDatabase(databaseName);
    TTable sizes, cdata, csizes, cstdoogst;
    const auto open = [&](TTable &table, const QString &tableName) {
        table.SetDatabaseName(databaseName);
        table.SetTableName(tableName);
        table.Open();
        if (!table.IsEmpty())
            throw EDatabaseError(QStringLiteral("%1 already holds records").arg(tableName));
    };
    open(sizes, CultivarSchema::SizesTable);
    open(cdata, CultivarSchema::CdataTable);
    open(csizes, CultivarSchema::CsizesTable);
    open(cstdoogst, CultivarSchema::CstdoogstTable);

    QRandomGenerator random(seed);
    Counts counts;
    SqlTransaction transaction(cdata.Database().handle());

    for (const SizeKind &kind : sizeKinds) {
        sizes.Append();
        sizes.FieldByName(QStringLiteral("Size"))->SetAsString(QString::fromLatin1(kind.size));
        setInt(sizes, "QtyUnit", 1);
        setInt(sizes, "Gebruikstype", 0);
        sizes.Post();
    }
    sizes.Append();
    sizes.FieldByName(QStringLiteral("Size"))->SetAsString(QStringLiteral("7/8"));
    setInt(sizes, "QtyUnit", 0);
    setInt(sizes, "Gebruikstype", 1);
    sizes.Post();

    const QDate gstageBase(QDate::currentDate().year(), 8, 22);
    for (int n = 1; n <= cultivars; ++n) {
        const QString cultivar = QStringLiteral("Testcultivar %1").arg(n, 6, 10, QLatin1Char('0'));
        const QString source = QStringLiteral("Herkomst %1").arg(n % 7 + 1);
        const int sizeCount = 2 + int(random.bounded(3));
        const int shift = int(random.bounded(15)) - 7;
        bool broeivoorraad = false;

        for (int s = 0; s < sizeCount; ++s) {
            const SizeKind &kind = sizeKinds[s];
            csizes.Append();
            csizes.FieldByName(QStringLiteral("Cultivar"))->SetAsString(cultivar);
            csizes.FieldByName(QStringLiteral("Source"))->SetAsString(source);
            csizes.FieldByName(QStringLiteral("Size"))->SetAsString(QString::fromLatin1(kind.size));
            csizes.FieldByName(QStringLiteral("Status"))->SetAsString(QStringLiteral("DLV/LBO"));
            const qint64 aantal = random.bounded(3) == 0 ? 25000 * (1 + random.bounded(8)) : 0;
            broeivoorraad = broeivoorraad || aantal > 0;
            setInt(csizes, "Aantal", aantal);
            setInt(csizes, "Geboekt", 0);
            setInt(csizes, "Nperbox", kind.nperbox);
            setInt(csizes, "Npertray", kind.npertray);
            setInt(csizes, "Npertray_w", kind.npertrayW);
            setInt(csizes, "DnaG20", 7 * (1 + random.bounded(6)));
            setInt(csizes, "DnaG20_w", 7 * (1 + random.bounded(6)));
            const int cooling[] = {98, 105, 112, 119};
            const int greenhouse[] = {28, 24, 21, 19};
            for (int p = 0; p < 4; ++p) {
                setInt(csizes, QStringLiteral("Dk_p%1").arg(p + 1), cooling[p] + shift);
                setInt(csizes, QStringLiteral("Kd_p%1").arg(p + 1), greenhouse[p] - s / 2);
                setInt(csizes, QStringLiteral("Dk_p%1_w").arg(p + 1), cooling[p] + shift + 7);
                setInt(csizes, QStringLiteral("Kd_p%1_w").arg(p + 1), greenhouse[p] - 3);
            }
            csizes.FieldByName(QStringLiteral("Gstagemin"))
                ->SetAsDateTime(toDateTime(gstageBase.addDays(random.bounded(18))));
            csizes.FieldByName(QStringLiteral("Prijs"))->SetAsFloat(0.12 + 0.03 * s);
            csizes.Post();
            ++counts.sizes;
        }

        // The planting size with its standard harvest expectations.
        csizes.Append();
        csizes.FieldByName(QStringLiteral("Cultivar"))->SetAsString(cultivar);
        csizes.FieldByName(QStringLiteral("Source"))->SetAsString(source);
        csizes.FieldByName(QStringLiteral("Size"))->SetAsString(QStringLiteral("7/8"));
        csizes.FieldByName(QStringLiteral("PG_voorraad"))->SetAsFloat(random.bounded(2) ? 1250.0 : 0.0);
        csizes.FieldByName(QStringLiteral("PG_perfust"))->SetAsFloat(500.0);
        setInt(csizes, "PG_unit", 0);
        const bool pgVoorraad = csizes.FieldByName(QStringLiteral("PG_voorraad"))->AsFloat() > 0;
        csizes.Post();
        ++counts.sizes;
        for (int s = 0; s < 3; ++s) {
            cstdoogst.Append();
            cstdoogst.FieldByName(QStringLiteral("Cultivar"))->SetAsString(cultivar);
            cstdoogst.FieldByName(QStringLiteral("Source"))->SetAsString(source);
            cstdoogst.FieldByName(QStringLiteral("Size"))->SetAsString(QStringLiteral("7/8"));
            cstdoogst.FieldByName(QStringLiteral("OogstSize"))->SetAsString(QString::fromLatin1(sizeKinds[s].size));
            setInt(cstdoogst, "Qtyunit", 1);
            cstdoogst.FieldByName(QStringLiteral("StdQty_per_m2"))->SetAsFloat(40.0 + 10 * s + random.bounded(20));
            cstdoogst.Post();
            ++counts.harvestRecords;
        }

        cdata.Append();
        cdata.FieldByName(QStringLiteral("Cultivar"))->SetAsString(cultivar);
        cdata.FieldByName(QStringLiteral("Source"))->SetAsString(source);
        setInt(cdata, "Hoofdgroep", n % 10 == 0 ? 7 : 1);
        setInt(cdata, "ProductType", 1);
        setInt(cdata, "StdOogstType", 0);
        cdata.FieldByName(QStringLiteral("Status"))->SetAsString(QStringLiteral("DLV/LBO"));
        cdata.FieldByName(QStringLiteral("Broeivoorraad"))->SetAsBoolean(broeivoorraad);
        cdata.FieldByName(QStringLiteral("PGvoorraad"))->SetAsBoolean(pgVoorraad);
        cdata.Post();
        ++counts.cultivars;
    }
    transaction.commit();
    return counts;
}

} // namespace kv
