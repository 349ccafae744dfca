#include "domain/dbmaint/TDBaseTableUpgrade.h"

#include "domain/cultivardb/CultivarFields.h"
#include "domain/cultivardb/CultivarSchema.h"

#include "engine/database/TDatabase.h"
#include "engine/dataset/TTable.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/storage/SqlStatement.h"
#include "platform/core/Exceptions.h"

#include <utility>

namespace kv::dbmaint {

namespace {

const QString Cdata = QStringLiteral("Cdata.DB");
const QString Csizes = QStringLiteral("Csizes.DB");
const QString Sizes = QStringLiteral("Sizes.DB");

// Fields the previous version's table gets before its data is taken over.
const std::pair<const char *, const char *> OldCultivarFields[] = {
    {"Nperbox", "INTEGER"},      {"Npertray", "INTEGER"},          {"Gstagemin", "DATE"},
    {"Kostprijs", "MONEY"},      {"Npertray_w", "INTEGER"},        {"DnaG20_w", "SMALLINT"},
    {"Kostprijs_w", "MONEY"},    {"Dk_p1_w", "SMALLINT"},          {"Dk_p2_w", "SMALLINT"},
    {"Dk_p3_w", "SMALLINT"},     {"Dk_p4_w", "SMALLINT"},          {"Kd_p1_w", "SMALLINT"},
    {"Kd_p2_w", "SMALLINT"},     {"Kd_p3_w", "SMALLINT"},          {"Kd_p4_w", "SMALLINT"},
    {"Oogstdagen_w", "INTEGER"}, {"Oogstverdeling_w", "SMALLINT"}, {"Npertray_ice", "INTEGER"},
    {"DnaG20_ice", "SMALLINT"},  {"Kostprijs_ice", "MONEY"},       {"Dk_p_ice", "SMALLINT"},
    {"Kd_p_ice", "SMALLINT"},    {"Oogstdagen_ice", "INTEGER"},    {"Oogstverdeling_ice", "SMALLINT"},
    {"Geboekt", "INTEGER"},
};

} // namespace

QStringList TDBaseTableUpgrade::FieldsAddedToOldCultivarTable()
{
    QStringList names;
    for (const auto &[name, type] : OldCultivarFields)
        names.append(QString::fromLatin1(name));
    return names;
}

TDBaseTableUpgrade::TDBaseTableUpgrade(const QString &databaseName)
{
    upgrader_.SetDatabaseName(databaseName);
    upgrader_.OnChange = [this](const QString &change) {
        changes_.append(change);
        if (OnChange)
            OnChange(change);
    };
}

void TDBaseTableUpgrade::Run()
{
    changes_.clear();
    TDatabase &database = upgrader_.Database();
    // One transaction over all tables: the changes below nest inside it, and nothing is
    // kept unless every step succeeded.
    SqlTransaction transaction(database);
    // The field changes of a table are collected and its records rewritten once.
    TTableCatalog::RebuildBatch batch(database);
    batch_ = &batch;
    try {
        upgradeOldCultivarTable();
        checkTransactionAlive();
        // A table the database does not have yet has nothing to upgrade; whoever creates it
        // creates it as it is now.
        TTableCatalog catalog(database);
        if (catalog.tableExists(Cdata))
            upgradeCdata();
        if (catalog.tableExists(Csizes))
            upgradeCsizes();
        batch.flush();
        if (catalog.tableExists(Sizes))
            upgradeSizes();
        batch.flush();
    } catch (...) {
        batch_ = nullptr;
        throw;
    }
    batch_ = nullptr;
    checkTransactionAlive();
    buildListOrders();
    checkTransactionAlive();
    transaction.commit();
}

void TDBaseTableUpgrade::buildListOrders()
{
    // Every list of the cultivar data module follows its table's primary key or a
    // beginning of it, which the engine continues with the rest of the key; opening each
    // table in that order builds the one index its lists read (inside this transaction,
    // on the same connection).
    TTableCatalog catalog(upgrader_.Database());
    for (const TTableDef &def : CultivarSchema::CultivarTables()) {
        if (!catalog.tableExists(def.tableName))
            continue;
        TTable list;
        list.SetDatabaseName(upgrader_.Database().databaseName());
        list.SetTableName(def.tableName);
        list.Open();
        list.Close();
    }
}

void TDBaseTableUpgrade::checkTransactionAlive()
{
    // Some failures (disk full, I/O errors) make the database roll back the whole
    // transaction; going on would write the remaining steps without it.
    if (!upgrader_.Database().connection().inTransaction())
        throw EDatabaseError(QStringLiteral("The database upgrade was rolled back by the database engine"));
}

void TDBaseTableUpgrade::upgradeOldCultivarTable()
{
    // The table may well be gone: any failure simply ends this step, keeping the
    // changes made before it; a table that cannot take them stays as it was.
    SqlTransaction step(upgrader_.Database());
    try {
        upgrader_.SetTableLanguageDriver(OldCultivarTable);
        upgrader_.DeleteIndexIfPresent(OldCultivarTable, QStringLiteral("CultivarNotCaseSens"));
        for (const auto &[field, type] : OldCultivarFields)
            upgrader_.AddFieldIfMissing(OldCultivarTable, QString::fromLatin1(field),
                                        QString::fromLatin1(type));
    } catch (const EDatabaseError &) {
    }
    try {
        batch_->flush(OldCultivarTable);
        step.commit();
    } catch (const EDatabaseError &) {
    }
}

void TDBaseTableUpgrade::upgradeCdata()
{
    upgrader_.DropFieldIfPresent(Cdata, QStringLiteral("CurrencyUnit"));
    if (upgrader_.AddFieldIfMissing(Cdata, CultivarField::StdOogstType, QStringLiteral("INTEGER"))) {
        upgrader_.SetFieldDefault(Cdata, CultivarField::StdOogstType, QVariant(qint32(0)));
        checkTransactionAlive();
        // Every cultivar gets basis 0 (per planting size): inside the upgrade's
        // transaction, as part of the one rewrite of the table, instead of an edit per record.
        const int count = int(TTableCatalog(upgrader_.Database()).recordCount(Cdata));
        batch_->fillField(Cdata, CultivarField::StdOogstType, qint64(0));
        changes_.append(QStringLiteral("%1: StdOogstType set to 0 in %2 records").arg(Cdata).arg(count));
        if (OnChange)
            OnChange(changes_.constLast());
    }
    for (const char *field : {"SK1", "SK2", "SK3", "SK4"})
        upgrader_.AddAlphaFieldIfMissing(Cdata, QString::fromLatin1(field), 3);
    batch_->flush(Cdata);
}

void TDBaseTableUpgrade::upgradeCsizes()
{
    if (!upgrader_.RenameFieldIfPresent(Csizes, QStringLiteral("Qtypermeter"), CultivarField::Qtypermetermin))
        upgrader_.AddFieldIfMissing(Csizes, CultivarField::Qtypermetermin, QStringLiteral("FLOAT"));
    upgrader_.AddFieldIfMissing(Csizes, CultivarField::Qtypermetermax, QStringLiteral("FLOAT"));
    upgrader_.AddAlphaFieldIfMissing(Csizes, CultivarField::Locatie_broei, 20);
    upgrader_.AddAlphaFieldIfMissing(Csizes, CultivarField::Locatie_pltgd, 20);
}

void TDBaseTableUpgrade::upgradeSizes()
{
    upgrader_.AddPrimaryIndex(Sizes, 1, true);
}

} // namespace kv::dbmaint
