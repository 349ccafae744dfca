#pragma once

#include "domain/dbmaint/TTableUpgrader.h"
#include "engine/schema/TTableCatalog.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kv::dbmaint {

// The table changes that bring a cultivar database of any older version up to date:
// the previous version's cultivar table (Kbroei14.DB, when still there), then Cdata.DB,
// Csizes.DB and Sizes.DB. Every change looks at the table first, so a current database
// comes through unchanged.
//
// Everything runs in one database transaction: a failure, or a program killed half-way,
// leaves every table as it was, and the next run starts again from the beginning. The
// caller writes the version mark only after Run returned.
class TDBaseTableUpgrade {
public:
    // databaseName: an alias ("KELVA") or a database folder.
    explicit TDBaseTableUpgrade(const QString &databaseName);

    // Runs every step; throws the error of a step that failed (nothing is changed then).
    void Run();
    // One line per change made by the last Run.
    const QStringList &Changes() const { return changes_; }

    // Hears each change as it is made.
    std::function<void(const QString &change)> OnChange;

    static inline const QString OldCultivarTable = QStringLiteral("Kbroei14.DB");
    // The fields the previous version's table gets, empty, before its data is taken over.
    static QStringList FieldsAddedToOldCultivarTable();

private:
    void upgradeOldCultivarTable();
    void upgradeCdata();
    void upgradeCsizes();
    void upgradeSizes();
    // Builds the indexes the cultivar lists are read in, so that the first start after
    // an upgrade does not build them while the grower waits.
    void buildListOrders();
    void checkTransactionAlive();

    TTableUpgrader upgrader_;
    TTableCatalog::RebuildBatch *batch_ = nullptr; // while Run runs
    QStringList changes_;
};

} // namespace kv::dbmaint
