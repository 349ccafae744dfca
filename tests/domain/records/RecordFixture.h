/*
 * Gives each records test a fresh database in a temporary folder, with the four cultivar tables
 * created in it. Six TTable datasets are wired over those tables as master and detail: tbCsizes
 * follows tbCdata, and tbCstdOogst follows tbCsizes, each through a data source. SetUp hands every
 * dataset and source to a TRecordRules object and binds its callbacks to fixture fields, so a test
 * steers the rules by setting permit, windowVisible or defaultBasis. Tests seed rows with the add
 * helpers through plain SQL, which the rules never see, then call openAll and read results back
 * with stored and count.
 */
#pragma once

#include "../upgrade/OldDatabase.h"

#include "domain/records/TRecordRules.h"
#include "engine/dataset/TDataSource.h"
#include "engine/dataset/TTable.h"
#include "support/Errors.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kv::test {

inline TTableDef currentCstdoogst()
{
    return CultivarSchema::Cstdoogst();
}

// The cultivar tables in a temporary database folder, the data module's datasets over
// them with the record rules bound, and a scripted Ui.
class RecordFixture : public ::testing::Test {
protected:
    // A failed ASSERT here ends SetUp, and gtest then skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db.setDatabaseName(dir.path());
        db.open();
        // The tables are created before any dataset is pointed at them.
        TTableCatalog catalog(db);
        catalog.createTable(currentCdata());
        catalog.createTable(currentCsizes());
        catalog.createTable(currentCstdoogst());
        catalog.createTable(currentSizes());

        // The index field list sets each dataset's order. For a detail table it matches the master
        // fields it is linked on.
        setUpTable(tbCdata, "Cdata.DB", "Cultivar;Source");
        setUpTable(tbCsizes, "Csizes.DB", "Cultivar;Source");
        tbCsizes.SetMasterSource(&dsCdata);
        tbCsizes.SetMasterFields(QStringLiteral("Cultivar;Source"));
        setUpTable(tbCstdOogst, "Cstdoogst.DB", "Cultivar;Source;Size");
        tbCstdOogst.SetMasterSource(&dsCsizes);
        tbCstdOogst.SetMasterFields(QStringLiteral("Cultivar;Source;Size"));
        setUpTable(tbSizes, "Sizes.DB", "");
        // tbAllCsizes and tbCstdOogstAll read the same files with no master link, so they can
        // reach the rows of every cultivar.
        setUpTable(tbAllCsizes, "Csizes.DB", "Cultivar;Source");
        setUpTable(tbCstdOogstAll, "Cstdoogst.DB", "Cultivar;Source;Size;OogstSize");
        dsCdata.SetDataSet(&tbCdata);
        dsCsizes.SetDataSet(&tbCsizes);

        rules.tbCdata = &tbCdata;
        rules.tbCsizes = &tbCsizes;
        rules.tbCstdOogst = &tbCstdOogst;
        rules.tbSizes = &tbSizes;
        rules.tbAllCsizes = &tbAllCsizes;
        rules.tbCstdOogstAll = &tbCstdOogstAll;
        rules.dsCdata = &dsCdata;
        rules.dsCsizes = &dsCsizes;
        // Each callback reads the fixture field at the moment of the call, so a test may change
        // permit, windowVisible or defaultBasis after SetUp.
        rules.PermitStandardEdit = [this] { return permit; };
        rules.CultivarWindowVisible = [this] { return windowVisible; };
        rules.DefaultStdOogstType = [this] { return defaultBasis; };
        rules.RefreshCultivarCount = [this] { ++countRefreshes; };
        // Bound last, once every dataset, source and callback is in place.
        rules.Bind();
    }
    void TearDown() override
    {
        // Closes details before their masters, in the reverse of the opening order.
        for (TTable *t : {&tbCstdOogstAll, &tbAllCsizes, &tbSizes, &tbCstdOogst, &tbCsizes, &tbCdata})
            t->Close();
        // Stops the child started by lockByOtherProgram and waits for it, so the process does not
        // outlive the test.
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished();
        }
    }
    void setUpTable(TTable &table, const char *name, const char *index)
    {
        table.SetDatabaseName(dir.path());
        table.SetTableName(QString::fromLatin1(name));
        table.SetIndexFieldNames(QString::fromLatin1(index));
    }
    // Opens masters before their details. tbCstdOogstAll is left closed.
    void openAll()
    {
        for (TTable *t : {&tbCdata, &tbCsizes, &tbCstdOogst, &tbSizes, &tbAllCsizes})
            t->Open();
    }

    // Stored records, written past the rules.
    void addCultivar(const QString &name, const QString &status, int basis = 0,
                     const QString &source = QString())
    {
        // Kleur 'rood' and Hoofdgroep 1 are fixed, and tests compare against 'rood'. The basis
        // argument goes into StdOogstType.
        SqlStatement::execute(
            db,
            QStringLiteral("INSERT INTO \"Cdata.DB\" (\"Cultivar\", \"Source\", \"Status\", \"Kleur\", "
                           "\"Hoofdgroep\", \"StdOogstType\") VALUES (?, ?, ?, 'rood', 1, ?)"),
            {name, source, status, basis});
    }
    void addSize(const QString &cultivar, const QString &size, const QString &status,
                 const QString &source = QString())
    {
        // The soil and count values are fixed as Dk_p2 60, Dk_p2_w 50 and Aantal 100. A guarded
        // edit that is refused leaves Dk_p2 at 60.
        SqlStatement::execute(
            db,
            QStringLiteral(
                "INSERT INTO \"Csizes.DB\" (\"Cultivar\", \"Source\", \"Size\", \"Status\", \"Dk_p2\", "
                "\"Dk_p2_w\", \"Aantal\") VALUES (?, ?, ?, ?, 60, 50, 100)"),
            {cultivar, source, size, status});
    }
    void addHarvest(const QString &cultivar, const QString &size, const QString &oogstSize)
    {
        // Source is always '', so harvest rows belong to cultivars and sizes added with the
        // default empty source.
        SqlStatement::execute(
            db,
            QStringLiteral("INSERT INTO \"Cstdoogst.DB\" (\"Cultivar\", \"Source\", \"Size\", \"OogstSize\", "
                           "\"StdQty_per_m2\") VALUES (?, '', ?, ?, 1.5)"),
            {cultivar, size, oogstSize});
    }
    // QtyUnit 1 and Gebruikstype 0 tell these rows apart from an "Alle" row made by the rules.
    void addDesignation(const QString &size)
    {
        SqlStatement::execute(
            db,
            QStringLiteral("INSERT INTO \"Sizes.DB\" (\"Size\", \"QtyUnit\", \"Gebruikstype\") "
                           "VALUES (?, 1, 0)"),
            {size});
    }
    // Field and table are quoted as identifiers, while where goes into the SQL text unchanged.
    // Callers write literal conditions, or placeholders bound from params.
    QVariant stored(const char *table, const char *field, const QString &where, const QVariantList &params)
    {
        return SqlStatement::scalar(db,
                                    QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE %3")
                                        .arg(QString::fromLatin1(field), QString::fromLatin1(table), where),
                                    params);
    }
    // The default TRUE counts every row of the table.
    int count(const char *table, const QString &where = QStringLiteral("TRUE"),
              const QVariantList &params = {})
    {
        return SqlStatement::scalar(db,
                                    QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2")
                                        .arg(QString::fromLatin1(table), where),
                                    params)
            .toInt();
    }
    // A record lock held by another running program (a child process) under a user name.
    void lockByOtherProgram(const QString &table, qint64 recordId, const QString &user)
    {
        // The child process provides a live pid for the lock row, which also stores this machine's
        // host name. TearDown kills the child.
        other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        ASSERT_TRUE(other.waitForStarted());
        SqlStatement::execute(
            db,
            QStringLiteral("INSERT INTO kv_locks (table_name, record_id, user_name, host, pid, "
                           "started) VALUES (?, ?, ?, ?, ?, NULL)"),
            {table, recordId, user, QSysInfo::machineHostName(), other.processId()});
    }
    qint64 rowid(const char *table, const QString &where, const QVariantList &params)
    {
        return SqlStatement::scalar(
                   db,
                   QStringLiteral("SELECT rowid FROM \"%1\" WHERE %2").arg(QString::fromLatin1(table), where),
                   params)
            .toLongLong();
    }
    // Members are built in declaration order, so env exists before ui binds to env.ui. In reverse,
    // db is destroyed before dir removes the folder.
    TestEnvironment env;
    ScriptedUi &ui = env.ui;
    QTemporaryDir dir;
    TDatabase db;
    TTable tbCdata, tbCsizes, tbCstdOogst, tbSizes, tbAllCsizes, tbCstdOogstAll;
    TDataSource dsCdata, dsCsizes;
    TRecordRules rules;
    bool permit = false;
    bool windowVisible = true;
    // Handed back unchanged by DefaultStdOogstType. It is 0 unless a test sets it.
    std::optional<int> defaultBasis = 0;
    int countRefreshes = 0;
    QProcess other;
};

} // namespace kv::test
