// The take-over of the previous program version's table Kbroei14.DB after an upgrade.
#include "CultivarDbEnv.h"

#include "domain/cultivardb/CultivarSchema.h"
#include "domain/cultivardb/TDMod.h"
#include "domain/cultivardb/TableRecordWriter.h"
#include "domain/dbmaint/TDBaseTableUpgrade.h"
#include "engine/database/TDatabase.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/storage/SqlStatement.h"

#include <QVariantMap>
#include <gtest/gtest.h>

namespace kv::test {
namespace {

// One row of the previous version's table: the key fields plus any other fields by name.
struct OldRecord {
    QString cultivar;
    QString source;
    QString size;
    QVariantMap values;
};

class ImportOldData : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = env.makeDatabase(QStringLiteral("kelva"));
        env.defineAlias(QStringLiteral("KELVA"), folder);
        // Counts each time the NewCultivar dialog opens and cancels it, so a test can show that
        // the import never needs it.
        env.ui.registerDialog(QStringLiteral("NewCultivar"), [this] {
            ++newCultivarDialogs;
            return ModalResult::Cancel;
        });
    }

    // The previous version's table as the upgrade leaves it (with the newer fields added).
    void writeOldTable(const QList<OldRecord> &records)
    {
        {
            // The enclosing block ends the transaction, the writer and the connection before the
            // upgrade runs on the same folder.
            TDatabase db;
            db.setDatabaseName(folder);
            db.open();
            SqlTransaction transaction(db);
            TTableCatalog(db).createTable(CultivarSchema::Kbroei14());
            TableRecordWriter writer(db, CultivarSchema::Kbroei14());
            for (const OldRecord &record : records) {
                writer.set(QStringLiteral("Cultivar"), record.cultivar);
                writer.set(QStringLiteral("Source"), record.source);
                writer.set(QStringLiteral("Size"), record.size);
                for (auto it = record.values.begin(); it != record.values.end(); ++it)
                    writer.set(it.key(), it.value());
                writer.append();
            }
            transaction.commit();
        }
        dbmaint::TDBaseTableUpgrade(folder).Run();
    }

    std::unique_ptr<TDMod> start()
    {
        TDModContext context;
        // DBaseUpdated marks the database as just upgraded, so DataModuleCreate looks for the old
        // table and may take it over.
        context.DBaseUpdated = true;
        auto dmod = std::make_unique<TDMod>(context);
        dmod->DataModuleCreate();
        return dmod;
    }

    QVariant stored(const QString &sql, const QVariantList &params = {})
    {
        // Opens its own connection for each query and returns the single value it selects; params
        // bind to the ? placeholders in order.
        TDatabase db;
        db.setDatabaseName(folder);
        db.open();
        return SqlStatement::scalar(db, sql, params);
    }
    bool oldTableExists()
    {
        TDatabase db;
        db.setDatabaseName(folder);
        db.open();
        return TTableCatalog(db).tableExists(CultivarSchema::Kbroei14Table);
    }
    // Every stored value of both tables, to see that nothing changed.
    QString snapshot()
    {
        // Null columns become the text NULL, so a value turning null shows as a difference from
        // empty text.
        TDatabase db;
        db.setDatabaseName(folder);
        db.open();
        QStringList rows;
        for (const QString &sql :
             {QStringLiteral(
                  "SELECT \"Cultivar\", \"Source\", \"Kleur\", \"Status\" FROM \"Cdata.DB\" ORDER BY rowid"),
              QStringLiteral("SELECT \"Cultivar\", \"Size\", \"Aantal\", \"Dk_p2\" FROM \"Csizes.DB\" ORDER "
                             "BY rowid")}) {
            SqlStatement select(db, sql);
            while (select.step()) {
                QStringList values;
                for (int c = 0; c < select.columnCount(); ++c)
                    values.append(select.isNull(c) ? QStringLiteral("NULL") : select.value(c).toString());
                rows.append(values.join(u','));
            }
        }
        return rows.join(u'|');
    }

    CultivarDbEnv env;
    QString folder;
    int newCultivarDialogs = 0;
};

// The exact question, CRLF line break included, that the import asks before taking over old data.
const QString Question = QStringLiteral(
    "Wilt u uw Kelvadorn versie 4 Cultivardatabase updaten met\r\nuw oude Kelvadorn versie 3 database?");

TEST_F(ImportOldData, NoOldTableAsksNothing)
{
    // Without an old table, the module shows no message, never shows a progress box, and leaves
    // both tables as they were.
    const QString before = snapshot();
    auto dmod = start();
    EXPECT_TRUE(env.ui.messages.isEmpty());
    for (const auto &box : env.ui.progressBoxes)
        EXPECT_EQ(box->showCount, 0);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ImportOldData, AnswerNoDeletesTheOldTableAndChangesNothing)
{
    writeOldTable({{QStringLiteral("Abba"),
                    QStringLiteral("Flevoland"),
                    QStringLiteral("14/+"),
                    {{QStringLiteral("Kleur"), QStringLiteral("paars")}}}});
    const QString before = snapshot();
    // The queued No answers the single question; the old table is then dropped without copying
    // anything.
    env.ui.queueAnswer(ModalResult::No);
    auto dmod = start();

    ASSERT_EQ(env.ui.messages.size(), 1);
    EXPECT_EQ(env.ui.messages.first().text, Question);
    EXPECT_EQ(env.ui.messages.first().type, MsgDlgType::Confirmation);
    EXPECT_EQ(env.ui.messages.first().buttons, MsgDlgBtn::Yes | MsgDlgBtn::No);
    EXPECT_FALSE(oldTableExists());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ImportOldData, ExistingCultivarGetsTheOldValuesAndANewSize)
{
    writeOldTable({{QStringLiteral("Abba"),
                    QStringLiteral("Flevoland"),
                    QStringLiteral("14/+"),
                    {{QStringLiteral("Kleur"), QStringLiteral("paars")},
                     {QStringLiteral("Aantal"), 750},
                     {QStringLiteral("Dk_p2"), 99}}}});
    const int sizesBefore = stored(QStringLiteral("SELECT count(*) FROM \"Csizes.DB\"")).toInt();
    // No answer is queued here, and the import goes ahead. The existing cultivar takes Kleur from
    // the old row without a second Cdata row, the old size 14/+ becomes one new Csizes row with
    // its Dk_p2, and the old table is removed.
    auto dmod = start();

    EXPECT_EQ(
        stored(QStringLiteral("SELECT \"Kleur\" FROM \"Cdata.DB\" WHERE \"Cultivar\" = 'Abba'")).toString(),
        QStringLiteral("paars"));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM \"Cdata.DB\" WHERE \"Cultivar\" = 'Abba'")).toInt(),
              1);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM \"Csizes.DB\"")).toInt(), sizesBefore + 1);
    EXPECT_EQ(
        stored(QStringLiteral(
                   "SELECT \"Dk_p2\" FROM \"Csizes.DB\" WHERE \"Cultivar\" = 'Abba' AND \"Size\" = '14/+'"))
            .toInt(),
        99);
    // The sizes the cultivar had keep their values.
    EXPECT_EQ(
        stored(QStringLiteral(
                   "SELECT \"Dk_p2\" FROM \"Csizes.DB\" WHERE \"Cultivar\" = 'Abba' AND \"Size\" = '10/11'"))
            .toInt(),
        105);
    EXPECT_FALSE(oldTableExists());
    // Afterwards the module is no longer copying and reports no error. It has also hidden its
    // progress box, with no cancel button, and undone every busy cursor.
    EXPECT_FALSE(dmod->CopyInProgress);
    EXPECT_TRUE(dmod->PreviousImportError().isEmpty());
    ASSERT_FALSE(env.ui.progressBoxes.isEmpty());
    const auto &box = *env.ui.progressBoxes.first();
    EXPECT_TRUE(box.captions.contains(QStringLiteral("Updaten cultivar database....")));
    EXPECT_FALSE(box.cancelVisible);
    EXPECT_FALSE(box.visible);
    EXPECT_EQ(env.ui.busyCursorDepth, 0);
}

TEST_F(ImportOldData, FieldsTheUpgradeAddedNeverEmptyAMatchingSize)
{
    // The grower's size record has water and ice periods, Gstagemin, counts, cost prices
    // and bookings, all fields the previous version's table never had.
    const QStringList added = dbmaint::TDBaseTableUpgrade::FieldsAddedToOldCultivarTable();
    QStringList assignments;
    for (const QString &field : added)
        assignments << QStringLiteral("\"%1\" = %2")
                           .arg(field, field == QLatin1String("Gstagemin") ? QStringLiteral("46266")
                                                                           : QStringLiteral("7"));
    {
        TDatabase db;
        db.setDatabaseName(folder);
        db.open();
        SqlStatement::execute(db,
                              QStringLiteral("UPDATE \"Csizes.DB\" SET %1 WHERE \"Cultivar\" = 'Abba' AND "
                                             "\"Size\" = '10/11'")
                                  .arg(assignments.join(QLatin1String(", "))));
    }
    QStringList columns;
    for (const QString &field : added)
        columns << QStringLiteral("coalesce(CAST(\"%1\" AS TEXT), 'NULL')").arg(field);
    const QString addedValues =
        QStringLiteral("SELECT %1 FROM \"Csizes.DB\" WHERE \"Cultivar\" = 'Abba' AND \"Size\" = '10/11'")
            .arg(columns.join(QLatin1String(" || ',' || ")));
    const QString before = stored(addedValues).toString();
    ASSERT_FALSE(before.contains(QLatin1String("NULL"))) << qPrintable(before);

    writeOldTable({{QStringLiteral("Abba"),
                    QStringLiteral("Flevoland"),
                    QStringLiteral("10/11"),
                    {{QStringLiteral("Kleur"), QStringLiteral("paars")}, {QStringLiteral("Dk_p1"), 77}}}});
    auto dmod = start();

    EXPECT_TRUE(dmod->PreviousImportError().isEmpty()) << qPrintable(dmod->PreviousImportError());
    EXPECT_EQ(stored(addedValues).toString(), before);
    // What the old table had is taken over.
    EXPECT_EQ(
        stored(QStringLiteral(
                   "SELECT \"Dk_p1\" FROM \"Csizes.DB\" WHERE \"Cultivar\" = 'Abba' AND \"Size\" = '10/11'"))
            .toInt(),
        77);
    EXPECT_FALSE(oldTableExists());
}

TEST_F(ImportOldData, AChoiceGivenBeforehandAsksNothing)
{
    writeOldTable({{QStringLiteral("Abba"),
                    QStringLiteral("Flevoland"),
                    QStringLiteral("14/+"),
                    {{QStringLiteral("Kleur"), QStringLiteral("paars")}}}});
    const QString before = snapshot();
    {
        TDMod dmod;
        // OpenCultivarTables readies the tables so that ImportPreviousCultivarData can run
        // directly with the given choice, asking no question.
        dmod.OpenCultivarTables();
        dmod.ImportPreviousCultivarData(TDMod::PreviousDataChoice::Discard);
    }
    EXPECT_TRUE(env.ui.messages.isEmpty());
    EXPECT_FALSE(oldTableExists());
    EXPECT_EQ(snapshot(), before);

    // Discard dropped the table, so it is written again for the take-over run.
    writeOldTable({{QStringLiteral("Abba"),
                    QStringLiteral("Flevoland"),
                    QStringLiteral("14/+"),
                    {{QStringLiteral("Kleur"), QStringLiteral("paars")}}}});
    {
        TDMod dmod;
        dmod.OpenCultivarTables();
        dmod.ImportPreviousCultivarData(TDMod::PreviousDataChoice::TakeOver);
    }
    EXPECT_TRUE(env.ui.messages.isEmpty());
    EXPECT_EQ(
        stored(QStringLiteral("SELECT \"Kleur\" FROM \"Cdata.DB\" WHERE \"Cultivar\" = 'Abba'")).toString(),
        QStringLiteral("paars"));
}

TEST_F(ImportOldData, NewCultivarWithThreeSizesNeedsNoDialog)
{
    QList<OldRecord> records;
    // Three old rows of one new cultivar must give one Cdata row and three sizes without opening
    // the NewCultivar dialog.
    for (const char *size : {"10/11", "11/12", "12/+"})
        records.append({QStringLiteral("Tête-à-Tête"),
                        QStringLiteral("Lisse"),
                        QString::fromLatin1(size),
                        {{QStringLiteral("Kleur"), QStringLiteral("geel")},
                         {QStringLiteral("Status"), QStringLiteral("DLV/LBO")},
                         {QStringLiteral("Kd_p1"), 25}}});
    writeOldTable(records);
    auto dmod = start();

    EXPECT_EQ(newCultivarDialogs, 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM \"Cdata.DB\" WHERE \"Cultivar\" = ?"),
                     {QStringLiteral("Tête-à-Tête")})
                  .toInt(),
              1);
    EXPECT_EQ(
        stored(QStringLiteral("SELECT count(*) FROM \"Csizes.DB\" WHERE \"Cultivar\" = ? AND \"Kd_p1\" = 25"),
               {QStringLiteral("Tête-à-Tête")})
            .toInt(),
        3);
    // The old record's own values win over the values a new record starts with.
    EXPECT_EQ(
        stored(QStringLiteral("SELECT \"Status\" || \"Kleur\" FROM \"Cdata.DB\" WHERE \"Cultivar\" = ?"),
               {QStringLiteral("Tête-à-Tête")})
            .toString(),
        QStringLiteral("DLV/LBOgeel"));
    EXPECT_FALSE(oldTableExists());
}

TEST_F(ImportOldData, ProgressReachesOneHundredAtTheLastOf200Records)
{
    QList<OldRecord> records;
    // Fifty cultivars of four sizes each: i / 4 gives the zero-padded cultivar number, and i % 4
    // the size, from 8/9 to 11/12.
    for (int i = 0; i < 200; ++i)
        records.append({QStringLiteral("Cultivar %1").arg(i / 4, 3, 10, QLatin1Char('0')),
                        QStringLiteral("Lisse"),
                        QStringLiteral("%1/%2").arg(8 + i % 4).arg(9 + i % 4),
                        {}});
    writeOldTable(records);
    auto dmod = start();

    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM \"Csizes.DB\" WHERE \"Source\" = 'Lisse'")).toInt(),
              200);
    ASSERT_FALSE(env.ui.progressBoxes.isEmpty());
    // The last 201 positions are read as 0 followed by one per record, so the position at size() -
    // n belongs to record 201 - n.
    const QList<int> positions = env.ui.progressBoxes.first()->positions;
    ASSERT_GE(positions.size(), 201); // 0, then one per record
    EXPECT_EQ(positions.first(), 0);
    EXPECT_EQ(positions.last(), 100);
    // Rounded half to even, as the old program's Round: record 101 (50.5) shows 50, record 199
    // (99.5) already 100, record 198 shows 99.
    EXPECT_EQ(positions.at(positions.size() - 100), 50);
    EXPECT_EQ(positions.at(positions.size() - 3), 99);
    EXPECT_EQ(positions.at(positions.size() - 2), 100);
}

TEST_F(ImportOldData, AnErrorEndsTheImportSilentlyAndKeepsTheOldTable)
{
    // The second old row carries a negative Aantal, the row this test expects the import to fail
    // on.
    writeOldTable({{QStringLiteral("Abba"),
                    QStringLiteral("Flevoland"),
                    QStringLiteral("14/+"),
                    {{QStringLiteral("Kleur"), QStringLiteral("paars")}}},
                   {QStringLiteral("Zwart"),
                    QStringLiteral("Lisse"),
                    QStringLiteral("12/+"),
                    {{QStringLiteral("Aantal"), -5}}}});
    auto dmod = start();

    EXPECT_EQ(env.ui.messages.size(), 1); // the question only
    // After the error, the old table stays, the error text is kept for PreviousImportError, and
    // the progress box and busy cursor are still cleaned up.
    EXPECT_TRUE(oldTableExists());
    EXPECT_FALSE(dmod->PreviousImportError().isEmpty());
    EXPECT_FALSE(dmod->CopyInProgress);
    EXPECT_FALSE(env.ui.progressBoxes.first()->visible);
    EXPECT_EQ(env.ui.busyCursorDepth, 0);
    // What was handled before the error stays imported.
    EXPECT_EQ(
        stored(QStringLiteral("SELECT \"Kleur\" FROM \"Cdata.DB\" WHERE \"Cultivar\" = 'Abba'")).toString(),
        QStringLiteral("paars"));
}

} // namespace
} // namespace kv::test
