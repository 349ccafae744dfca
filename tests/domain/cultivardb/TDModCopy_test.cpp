/*
 * Exercises the copy operations of the cultivar data module over a temporary database: numbering
 * copied origins, copying a cultivar with its sizes and standard harvest rows, copying one size to
 * another size, and copying soil data into the water and ice fields of one size or of every listed
 * cultivar. Fixtures answer the new-cultivar and size dialogs from test fields, and they let a
 * second running program hold record locks. Each scenario checks the stored rows, the module's
 * flags, the list position and what the grower was told. A final fixture runs the copy for all
 * cultivars both as a set and record by record on identical databases and requires equal outcomes.
 */
#include "CultivarDbEnv.h"

#include "domain/cultivardb/TDMod.h"
#include "domain/records/TRecordRules.h"
#include "engine/database/TDatabase.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/storage/SqlConnection.h"
#include "engine/storage/SqlStatement.h"
#include "platform/core/Exceptions.h"
#include "platform/messages/ResourceStrings.h"
#include "support/OtherProgram.h"

#include <QProcess>
#include <QSysInfo>
#include <chrono>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// Only a trailing run of digits is treated as the number. Leading zeros drop when it is
// incremented, so 007 becomes 8. The suffix goes in only when there is no number yet.
TEST(IncrementTrailingNumber, Examples)
{
    struct Case {
        QString text;
        QString suffix;
        int maxLength;
        QString expected;
    };
    const QString thirty(30, QLatin1Char('x'));
    // When the result would exceed the maximum length, the text before the number is cut. Holland9
    // at 8 characters needs two digits for 10, so the base shrinks to Hollan. For Zone7a99 at 8,
    // the number 100 leaves 5 characters, Zone7, whose trailing 7 is removed as well, giving
    // Zone100.
    const Case cases[] = {
        {QStringLiteral("Holland"), {}, 30, QStringLiteral("Holland1")},
        {QStringLiteral("Holland1"), {}, 30, QStringLiteral("Holland2")},
        {QStringLiteral("Holland09"), {}, 30, QStringLiteral("Holland10")},
        {QStringLiteral("Holland007"), {}, 30, QStringLiteral("Holland8")},
        {QString(), {}, 30, QStringLiteral("1")},
        {thirty, {}, 30, QString(29, QLatin1Char('x')) + QStringLiteral("1")},
        {QStringLiteral("Holland9"), {}, 8, QStringLiteral("Hollan10")},
        {QStringLiteral("Holland"), QStringLiteral("-"), 30, QStringLiteral("Holland-1")},
        {QStringLiteral("Holland"), QStringLiteral("-"), 8, QStringLiteral("Hollan-1")},
        {QStringLiteral("Holland3"), QStringLiteral("-"), 30, QStringLiteral("Holland4")},
        // Numbers beyond 32 bits count on as text.
        {QStringLiteral("Holland4294967295"), {}, 30, QStringLiteral("Holland4294967296")},
        {QStringLiteral("H99999999999999999999"), {}, 30, QStringLiteral("H100000000000000000000")},
        // A cut that leaves digits at the end removes them before the number.
        {QStringLiteral("Zone7a99"), {}, 8, QStringLiteral("Zone100")},
        // No room for a longer number: the field counts on from 1.
        {QStringLiteral("999"), {}, 3, QStringLiteral("1")},
    };
    for (const Case &c : cases) {
        QString text = c.text;
        TDMod::IncrementTrailingNumber(text, c.suffix, c.maxLength);
        EXPECT_EQ(text, c.expected) << c.text.toStdString();
        // Every result must fit the field, including the case where the number restarts from 1.
        EXPECT_LE(text.size(), c.maxLength);
    }
}

// The module over a temporary database from the basic fixture, with the cultivar data
// window on screen and the two copy dialogs answered by the test.
class CopyOperations : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own database under the KELVA alias, and the window link and module
        // creation follow in this order in every setup here.
        env.defineAlias(QStringLiteral("KELVA"), env.makeDatabase(QStringLiteral("kelva")));
        dmod.RegisterCdataWindow(TCdataWindowLink{{}, {}, [] { return true; }});
        dmod.DataModuleCreate();
        // The new-cultivar dialog counts how often it opens and notes whether the name could be
        // edited, which it cannot while a copy runs. It can cancel, or change the origin before
        // posting the record as the dialog's OK does.
        env.ui.registerDialog(TRecordRules::NewCultivarDialog, [this] {
            ++newCultivarDialogs;
            nameEditable = !dmod.CopyInProgress;
            if (!newCultivarAnswer)
                return ModalResult::Cancel;
            if (!newOrigin.isNull()) {
                dmod.tbCdata.Edit();
                cdata("Source")->SetAsString(newOrigin);
            }
            dmod.tbCdata.CheckBrowseMode(); // the dialog's OK posts
            return ModalResult::OK;
        });
        // The size dialog notes whether both copy flags were set while it was open. An empty
        // chosen size cancels; otherwise the size list is moved to the chosen size, which the copy
        // then uses.
        env.ui.registerDialog(QStringLiteral("SizeSelect"), [this] {
            flagsDuringDialog = dmod.InternalUpdate && dmod.CopyInProgress;
            if (chosenSize.isEmpty())
                return ModalResult::Cancel;
            EXPECT_TRUE(dmod.tbSizes.Locate(QStringLiteral("Size"), chosenSize));
            return ModalResult::OK;
        });
    }
    // Ends the other program, and so releases its lock, before the module and the database are
    // torn down.
    void TearDown() override { other.reset(); }

    TDatabase &database() { return dmod.tbCdata.Database(); }
    void exec(const QString &sql, const QVariantList &params = {})
    {
        SqlStatement::execute(database(), sql, params);
    }
    QVariant scalar(const QString &sql, const QVariantList &params = {})
    {
        return SqlStatement::scalar(database(), sql, params);
    }
    // The table name and the where clause are put into the SQL as text, and only the parameters
    // are bound.
    int count(const char *table, const QString &where, const QVariantList &params)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2")
                          .arg(QString::fromLatin1(table), where),
                      params)
            .toInt();
    }
    // Adds a cultivar with one size, 10/11, holding 500 bulbs, and with a two-line memo. The
    // refresh lets the module's cultivar table see the new rows.
    void addCultivar(const QString &name, const QString &origin,
                     const QString &status = QStringLiteral("DLV/LBO"))
    {
        exec(QStringLiteral(
                 "INSERT INTO \"Cdata.DB\" (\"Cultivar\", \"Source\", \"Status\", \"Hoofdgroep\", \"Kleur\", "
                 "\"Remarks\", "
                 "\"StdOogstType\") VALUES (?, ?, ?, 1, 'rood', 'Lange opmerking\r\nover twee regels', 0)"),
             {name, origin, status});
        exec(QStringLiteral("INSERT INTO \"Csizes.DB\" (\"Cultivar\", \"Source\", \"Size\", \"Status\", "
                            "\"Aantal\", \"Dk_p1\") "
                            "VALUES (?, ?, '10/11', ?, 500, 98)"),
             {name, origin, status});
        dmod.tbCdata.Refresh();
    }
    void goTo(const QString &cultivar, const QString &origin)
    {
        ASSERT_TRUE(dmod.tbCdata.Locate(QStringLiteral("Cultivar;Source"), {cultivar, origin}));
    }
    void goToSize(const QString &size) { ASSERT_TRUE(dmod.tbCsizes.Locate(QStringLiteral("Size"), size)); }
    // The stored fields of one record, read back from the table: null stays apart from 0.
    QVariantMap row(const char *table, const QString &where, const QVariantList &params)
    {
        const QString tableName = QString::fromLatin1(table);
        const QStringList fields = TTableCatalog(database()).definition(tableName).fieldNames();
        QStringList columns;
        for (const QString &field : fields)
            columns << SqlStatement::quoteIdentifier(field);
        SqlStatement select(database(),
                            QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                .arg(columns.join(u','),
                                     SqlStatement::quoteIdentifier(TTableCatalog::storageName(tableName)),
                                     where));
        select.bindAll(params);
        QVariantMap values;
        if (!select.step())
            return values;
        for (int i = 0; i < fields.size(); ++i)
            values.insert(fields.at(i), select.isNull(i) ? QVariant() : select.value(i));
        return values;
    }
    // Every field of the copy holds what the original holds, an empty field empty and a
    // zero a zero, apart from the fields the copy sets itself.
    static void expectSameValues(const QVariantMap &original, const QVariantMap &copy,
                                 const QStringList &setByTheCopy)
    {
        // Both maps must hold the same field names. Values are compared both by nullness and as
        // text, so an empty field and a zero stay distinct.
        ASSERT_FALSE(original.isEmpty());
        ASSERT_EQ(original.keys(), copy.keys());
        for (auto it = original.cbegin(); it != original.cend(); ++it) {
            if (setByTheCopy.contains(it.key()))
                continue;
            const QVariant copied = copy.value(it.key());
            EXPECT_EQ(copied.isNull(), it.value().isNull()) << it.key().toStdString();
            EXPECT_EQ(copied.toString(), it.value().toString()) << it.key().toStdString();
        }
    }
    TField *cdata(const char *name) { return dmod.tbCdata.FieldByName(QString::fromLatin1(name)); }
    TField *csizes(const char *name) { return dmod.tbCsizes.FieldByName(QString::fromLatin1(name)); }
    // Turns the outcome of an action into text: the marker <abort> for EAbort, the message for any
    // other Exception, and an empty string when nothing was thrown.
    QString errorOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const EAbort &) {
            return QStringLiteral("<abort>");
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    }
    // Whether a copy succeeds, is cancelled or fails, these flags must be off and the copy tables
    // closed afterwards.
    void expectFlagsCleared()
    {
        EXPECT_FALSE(dmod.InternalUpdate);
        EXPECT_FALSE(dmod.CopyInProgress);
        EXPECT_FALSE(dmod.tbCdatacopy.Active());
        EXPECT_FALSE(dmod.tbCsizescopy.Active());
        EXPECT_FALSE(dmod.tbCstdOogstCopy.Active());
    }
    // Another running program holds a record lock under a user name.
    void lockByOtherProgram(const QString &table, qint64 recordId, const QString &user)
    {
        other = std::make_unique<OtherProgram>(database());
        other->start();
        other->lock(table, recordId, user);
    }

    CultivarDbEnv env;
    TDMod dmod;
    bool newCultivarAnswer = true;
    QString newOrigin;
    int newCultivarDialogs = 0;
    bool nameEditable = true;
    QString chosenSize;
    bool flagsDuringDialog = false;
    std::unique_ptr<OtherProgram> other;
};

// Each copy takes the next free number. Copying Holland twice gives Holland1 and then Holland2,
// because Holland1 already exists. An empty origin becomes 1, and a 30-character origin loses its
// last character to make room. Every copy also carries the cultivar's one size to the new origin.
TEST_F(CopyOperations, CopiedOriginsCountOn)
{
    addCultivar(QStringLiteral("Apeldoorn"), QStringLiteral("Holland"));
    const QString fullOrigin(30, QLatin1Char('o'));
    addCultivar(QStringLiteral("Lang"), fullOrigin);
    addCultivar(QStringLiteral("Leeg"), QString());
    struct Case {
        QString cultivar;
        QString origin;
        QString copyOrigin;
    };
    const Case cases[] = {
        {QStringLiteral("Apeldoorn"), QStringLiteral("Holland"), QStringLiteral("Holland1")},
        {QStringLiteral("Apeldoorn"), QStringLiteral("Holland"), QStringLiteral("Holland2")},
        {QStringLiteral("Apeldoorn"), QStringLiteral("Holland2"), QStringLiteral("Holland3")},
        {QStringLiteral("Leeg"), QString(), QStringLiteral("1")},
        {QStringLiteral("Lang"), fullOrigin, QString(29, QLatin1Char('o')) + QStringLiteral("1")},
    };
    for (const Case &c : cases) {
        goTo(c.cultivar, c.origin);
        dmod.CopyCultivar();
        EXPECT_EQ(cdata("Source")->AsString(), c.copyOrigin);
        EXPECT_EQ(cdata("Cultivar")->AsString(), c.cultivar);
        EXPECT_EQ(count("Csizes.DB", QStringLiteral("\"Cultivar\" = ? AND \"Source\" = ?"),
                        {c.cultivar, c.copyOrigin}),
                  1);
    }
    // The dialog of the last copy reported the name as not editable.
    EXPECT_FALSE(nameEditable); // the copy keeps its name
    expectFlagsCleared();
}

TEST_F(CopyOperations, ApostropheInTheNameCopiesOnlyThatCultivar)
{
    goTo(QStringLiteral("World's Favourite"), QStringLiteral("Zeeland"));
    dmod.CopyCultivar();
    EXPECT_EQ(cdata("Source")->AsString(), QStringLiteral("Zeeland1"));
    // Exactly one cultivar named World exists, so copying the name with the apostrophe added no
    // row under that shorter name.
    EXPECT_EQ(count("Cdata.DB", QStringLiteral("\"Cultivar\" = 'World'"), {}), 1);
    // The copy's size list holds only the one size with this cultivar's own value.
    ASSERT_EQ(dmod.tbCsizes.RecordCount(), 1);
    EXPECT_EQ(csizes("Dk_p1")->AsInteger(), 10); // World's Favourite's own size
}

TEST_F(CopyOperations, StandardCultivarCopyIsTheGrowersOwnWithoutStock)
{
    // Gives the source stock and planting figures first, so the copy can be seen to clear them.
    exec(QStringLiteral("UPDATE \"Csizes.DB\" SET \"Geboekt\" = 10, \"PG_voorraad\" = 5, \"PG_geboekt\" = 1, "
                        "\"PG_perfust\" = 2 WHERE \"Cultivar\" = 'Abba'"));
    for (const char *oogst : {"10/11", "12/+"})
        exec(QStringLiteral("INSERT INTO \"Cstdoogst.DB\" (\"Cultivar\", \"Source\", \"Size\", "
                            "\"OogstSize\", \"Qtyunit\", "
                            "\"StdQty_per_m2\") VALUES ('Abba', 'Flevoland', '10/11', ?, 1, 40)"),
             {QString::fromLatin1(oogst)});
    dmod.tbCdata.Refresh();
    goTo(QStringLiteral("Abba"), QStringLiteral("Flevoland"));
    dmod.CopyCultivar();

    // The copy gets a numbered origin and the added status while keeping the other cultivar data.
    // Its sizes keep their forcing data but have no stock fields, and both standard harvest rows
    // follow to the new origin.
    EXPECT_EQ(cdata("Source")->AsString(), QStringLiteral("Flevoland1"));
    EXPECT_EQ(cdata("Status")->AsString(), QStringLiteral("Toegevoegd"));
    EXPECT_EQ(cdata("Kleur")->AsString(), QStringLiteral("rood"));
    ASSERT_EQ(dmod.tbCsizes.RecordCount(), 2);
    for (dmod.tbCsizes.First(); !dmod.tbCsizes.Eof(); dmod.tbCsizes.Next()) {
        EXPECT_EQ(csizes("Status")->AsString(), QStringLiteral("Toegevoegd"));
        for (const char *stock : {"Aantal", "Geboekt", "PG_voorraad", "PG_geboekt", "PG_perfust"})
            EXPECT_TRUE(csizes(stock)->IsNull()) << stock;
        EXPECT_EQ(csizes("Dk_p1")->AsInteger(), 98);
        EXPECT_EQ(csizes("Dk_p1_w")->AsInteger(), 105);
    }
    EXPECT_EQ(
        count("Cstdoogst.DB",
              QStringLiteral("\"Cultivar\" = 'Abba' AND \"Source\" = 'Flevoland1' AND \"Size\" = '10/11'"),
              {}),
        2);
    // The source keeps everything.
    EXPECT_EQ(
        count("Csizes.DB",
              QStringLiteral("\"Cultivar\" = 'Abba' AND \"Source\" = 'Flevoland' AND \"Aantal\" = 1000"), {}),
        1);
    // With no stock copied, the copy's forcing stock flag is off.
    EXPECT_FALSE(cdata("Broeivoorraad")->AsBoolean());
    expectFlagsCleared();
}

TEST_F(CopyOperations, OriginChangedInTheDialogAndMemoCopiedWhole)
{
    addCultivar(QStringLiteral("Apeldoorn"), QStringLiteral("Holland"));
    goTo(QStringLiteral("Apeldoorn"), QStringLiteral("Holland"));
    // The dialog replaces the numbered origin before posting, so the sizes are stored under the
    // origin chosen there.
    newOrigin = QStringLiteral("Eigen teelt");
    dmod.CopyCultivar();
    EXPECT_EQ(cdata("Source")->AsString(), QStringLiteral("Eigen teelt"));
    EXPECT_EQ(cdata("Status")->AsString(), QStringLiteral("Aangepast")); // the status rule ran in the dialog
    // The memo keeps its line break, so it is copied as a whole rather than as a first line.
    EXPECT_EQ(cdata("Remarks")->AsString(), QStringLiteral("Lange opmerking\r\nover twee regels"));
    EXPECT_EQ(count("Csizes.DB", QStringLiteral("\"Source\" = 'Eigen teelt'"), {}), 1);
}

TEST_F(CopyOperations, CancelInTheNewCultivarDialogLeavesNothing)
{
    newCultivarAnswer = false;
    const int cultivars = count("Cdata.DB", QStringLiteral("TRUE"), {});
    goTo(QStringLiteral("Abba"), QStringLiteral("Flevoland"));
    dmod.CopyCultivar();
    // The dialog opened once. Cancelling it left no cultivar, no size, no message and no change of
    // position.
    EXPECT_EQ(newCultivarDialogs, 1);
    EXPECT_EQ(count("Cdata.DB", QStringLiteral("TRUE"), {}), cultivars);
    EXPECT_EQ(count("Csizes.DB", QStringLiteral("\"Source\" = 'Flevoland1'"), {}), 0);
    EXPECT_EQ(cdata("Source")->AsString(), QStringLiteral("Flevoland"));
    EXPECT_TRUE(env.ui.messages.isEmpty());
    expectFlagsCleared();
}

TEST_F(CopyOperations, CultivarCopyFailingOnALockLeavesNoHalfCopy)
{
    goTo(QStringLiteral("Abba"), QStringLiteral("Flevoland"));
    // The first copied size record is the next row of the size table; another program holds it.
    const qint64 nextSize = scalar(QStringLiteral("SELECT max(rowid) + 1 FROM \"Csizes.DB\"")).toLongLong();
    // The lock waits on the row the copy's first size would take, so the cultivar record has
    // already been written when the copy stops.
    lockByOtherProgram(QStringLiteral("Csizes.DB"), nextSize, QStringLiteral("kweker2"));
    const int cultivars = count("Cdata.DB", QStringLiteral("TRUE"), {});
    const int sizes = count("Csizes.DB", QStringLiteral("TRUE"), {});

    // The copy aborts with one message naming the lock's user. The cultivar and size counts are
    // unchanged, so the already written cultivar record is gone too, and the list is back on the
    // source with its two sizes.
    EXPECT_EQ(errorOf([&] { dmod.CopyCultivar(); }), QStringLiteral("<abort>"));
    ASSERT_EQ(env.ui.messages.size(), 1);
    EXPECT_TRUE(env.ui.messages.front().text.contains(QStringLiteral("kweker2")));
    EXPECT_EQ(count("Cdata.DB", QStringLiteral("TRUE"), {}), cultivars);
    EXPECT_EQ(count("Csizes.DB", QStringLiteral("TRUE"), {}), sizes);
    EXPECT_EQ(cdata("Source")->AsString(), QStringLiteral("Flevoland"));
    EXPECT_EQ(dmod.tbCsizes.RecordCount(), 2);
    expectFlagsCleared();
}

TEST_F(CopyOperations, SizeCopyCarriesStockAndForcingData)
{
    goTo(QStringLiteral("Abba"), QStringLiteral("Flevoland"));
    goToSize(QStringLiteral("10/11"));
    chosenSize = QStringLiteral("16/17");
    dmod.CopySizeRecord();
    // Both the internal-update flag and the copy flag were set while the size dialog was open.
    EXPECT_TRUE(flagsDuringDialog);
    EXPECT_EQ(count("Csizes.DB", QStringLiteral("\"Cultivar\" = 'Abba' AND \"Source\" = 'Flevoland'"), {}),
              3);
    goToSize(QStringLiteral("16/17"));
    // The new size gets the added status but carries the source size's stock, tray and forcing
    // data. That stock turns the cultivar's forcing stock flag on.
    EXPECT_EQ(csizes("Status")->AsString(), QStringLiteral("Toegevoegd"));
    EXPECT_EQ(csizes("Aantal")->AsInteger(), 1000);
    EXPECT_EQ(csizes("Npertray")->AsInteger(), 100);
    EXPECT_EQ(csizes("Dk_p4")->AsInteger(), 119);
    EXPECT_EQ(csizes("Dk_p_ice")->AsInteger(), 91);
    EXPECT_TRUE(cdata("Broeivoorraad")->AsBoolean());
    expectFlagsCleared();
}

TEST_F(CopyOperations, SizeCopyToASizeTheCultivarHasAddsNothing)
{
    goTo(QStringLiteral("Abba"), QStringLiteral("Flevoland"));
    goToSize(QStringLiteral("10/11"));
    chosenSize = QStringLiteral("12/+");
    // Choosing a size the cultivar already has raises the resource error KD 11. The size table is
    // left browsing with no record added, and the flags are cleared.
    EXPECT_EQ(errorOf([&] { dmod.CopySizeRecord(); }), LoadResString(QStringLiteral("Error KD 11")));
    EXPECT_EQ(dmod.tbCsizes.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(count("Csizes.DB", QStringLiteral("\"Cultivar\" = 'Abba'"), {}), 2);
    expectFlagsCleared();

    // A cancelled size dialog ends the copy without an error.
    chosenSize.clear(); // Cancel in the size dialog
    dmod.CopySizeRecord();
    EXPECT_EQ(dmod.tbCsizes.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(count("Csizes.DB", QStringLiteral("\"Cultivar\" = 'Abba'"), {}), 2);
    expectFlagsCleared();
}

TEST_F(CopyOperations, SizeCopyOfACultivarWithoutSizesDoesNothing)
{
    exec(QStringLiteral("DELETE FROM \"Csizes.DB\" WHERE \"Cultivar\" = 'Telstar'"));
    dmod.tbCdata.Refresh();
    goTo(QStringLiteral("Telstar"), QStringLiteral("Noord-Holland"));
    chosenSize = QStringLiteral("8/9");
    // With no size to copy from, nothing is added even though a size is chosen.
    dmod.CopySizeRecord();
    EXPECT_EQ(count("Csizes.DB", QStringLiteral("\"Cultivar\" = 'Telstar'"), {}), 0);
    expectFlagsCleared();
}

TEST_F(CopyOperations, SizeCopyFailingOnALockedCultivarClearsTheFlags)
{
    goTo(QStringLiteral("Telstar"), QStringLiteral("Noord-Holland"));
    const qint64 telstar =
        scalar(QStringLiteral("SELECT rowid FROM \"Cdata.DB\" WHERE \"Cultivar\" = 'Telstar'")).toLongLong();
    lockByOtherProgram(QStringLiteral("Cdata.DB"), telstar, QStringLiteral("kweker2"));
    chosenSize = QStringLiteral("10/11");
    // The lock on the cultivar record aborts the size copy with one message naming the lock's
    // user. The size table is back in browse mode and the flags are cleared.
    EXPECT_EQ(errorOf([&] { dmod.CopySizeRecord(); }), QStringLiteral("<abort>"));
    ASSERT_EQ(env.ui.messages.size(), 1);
    EXPECT_TRUE(env.ui.messages.front().text.contains(QStringLiteral("kweker2")));
    EXPECT_EQ(dmod.tbCsizes.State(), TDataSetState::dsBrowse);
    expectFlagsCleared();
}

TEST_F(CopyOperations, SoilToWaterIceTakesTheFourthPeriodForIce)
{
    // Gives the first and fourth periods different values, so the test can tell which soil period
    // each target field takes.
    exec(QStringLiteral(
        "UPDATE \"Csizes.DB\" SET \"Dk_p1\" = 100, \"Dk_p4\" = 70, \"Kd_p4\" = 17, \"Oogstdagen\" = 12 "
        "WHERE \"Cultivar\" = 'Abba' AND \"Size\" = '10/11'"));
    dmod.tbCdata.Refresh();
    goTo(QStringLiteral("Abba"), QStringLiteral("Flevoland"));
    goToSize(QStringLiteral("10/11"));
    dmod.CopySoilToWaterIce();
    // Ice takes the fourth soil period (70 and 17), while water takes the first (100). Tray count
    // and harvest days follow as well.
    EXPECT_EQ(csizes("Dk_p_ice")->AsInteger(), 70);
    EXPECT_EQ(csizes("Kd_p_ice")->AsInteger(), 17);
    EXPECT_EQ(csizes("Dk_p1_w")->AsInteger(), 100);
    EXPECT_EQ(csizes("Npertray_w")->AsInteger(), 100);
    EXPECT_EQ(csizes("Oogstdagen_ice")->AsInteger(), 12);
    EXPECT_TRUE(csizes("Kostprijs_w")->IsNull()); // null stays null
    // The status stays as it was, and the scalar read shows the change was stored, not only
    // edited.
    EXPECT_EQ(csizes("Status")->AsString(), QStringLiteral("DLV/LBO"));
    EXPECT_EQ(
        scalar(
            QStringLiteral(
                "SELECT \"Dk_p_ice\" FROM \"Csizes.DB\" WHERE \"Cultivar\" = 'Abba' AND \"Size\" = '10/11'"))
            .toInt(),
        70);
}

TEST_F(CopyOperations, SoilToWaterIceForAllFollowsTheMainGroupFilter)
{
    // Only the cultivars of main group 3 take part.
    dmod.SetHoofdgroepFilter(3); // Nova Lux, Plantgoed Only, Priscilla
    goTo(QStringLiteral("Priscilla"), QStringLiteral("Drenthe"));
    dmod.CopySoilToWaterIceAll();

    // The walk puts the list back on the cultivar it started on, with that cultivar's sizes shown
    // beside it.
    EXPECT_EQ(cdata("Cultivar")->AsString(), QStringLiteral("Priscilla"));
    EXPECT_EQ(csizes("Cultivar")->AsString(), QStringLiteral("Priscilla")); // its sizes beside it
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"Dk_p1_w\" FROM \"Csizes.DB\" WHERE \"Cultivar\" = 'Nova Lux'"))
                  .toInt(),
              91);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT \"Dk_p_ice\" FROM \"Csizes.DB\" WHERE \"Cultivar\" = 'Priscilla'"))
            .toInt(),
        112);
    // Outside the group nothing changed.
    EXPECT_EQ(
        scalar(
            QStringLiteral(
                "SELECT \"Dk_p1_w\" FROM \"Csizes.DB\" WHERE \"Cultivar\" = 'Abba' AND \"Size\" = '10/11'"))
            .toInt(),
        105);
    // A cultivar outside the group keeps its empty water fields.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT \"Dk_p2_w\" FROM \"Csizes.DB\" WHERE \"Cultivar\" = 'Telstar'"))
                    .isNull());
    // One progress box was used. It ended at 100 and was hidden, and both tables' controls are
    // enabled again.
    ASSERT_EQ(env.ui.progressBoxes.size(), 1);
    EXPECT_EQ(env.ui.progressBoxes.front()->positions.back(), 100);
    EXPECT_FALSE(env.ui.progressBoxes.front()->visible);
    EXPECT_FALSE(dmod.tbCdata.ControlsDisabled());
    EXPECT_FALSE(dmod.tbCsizes.ControlsDisabled());
}

TEST_F(CopyOperations, SoilToWaterIceForAllStopsAtALockAndRestores)
{
    goTo(QStringLiteral("Telstar"), QStringLiteral("Noord-Holland"));
    const qint64 strongGold = scalar(QStringLiteral("SELECT rowid FROM \"Csizes.DB\" WHERE \"Cultivar\" = "
                                                    "'Strong Gold' AND \"Source\" = 'Frankrijk'"))
                                  .toLongLong();
    // The lock is on a size that the walk reaches after the first cultivars and before Telstar.
    lockByOtherProgram(QStringLiteral("Csizes.DB"), strongGold, QStringLiteral("kweker2"));
    // The walk aborts at the lock but restores the list position and the controls, and leaves the
    // size table browsing.
    EXPECT_EQ(errorOf([&] { dmod.CopySoilToWaterIceAll(); }), QStringLiteral("<abort>"));
    EXPECT_EQ(cdata("Cultivar")->AsString(), QStringLiteral("Telstar"));
    EXPECT_FALSE(dmod.tbCdata.ControlsDisabled());
    EXPECT_FALSE(dmod.tbCsizes.ControlsDisabled());
    EXPECT_EQ(dmod.tbCsizes.State(), TDataSetState::dsBrowse);
    // Cultivars before the locked one were done and stay done.
    EXPECT_EQ(
        scalar(
            QStringLiteral(
                "SELECT \"Dk_p1_w\" FROM \"Csizes.DB\" WHERE \"Cultivar\" = 'Abba' AND \"Size\" = '10/11'"))
            .toInt(),
        98);
    // Telstar comes after the locked size and keeps its empty water field.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT \"Dk_p1_w\" FROM \"Csizes.DB\" WHERE \"Cultivar\" = 'Telstar'"))
                    .isNull());
}

// Soil fields and the water and ice fields that take their values.
const std::pair<const char *, const char *> soilToWaterIce[] = {{"Dk_p1_w", "Dk_p1"},
                                                                {"Dk_p2_w", "Dk_p2"},
                                                                {"Dk_p3_w", "Dk_p3"},
                                                                {"Dk_p4_w", "Dk_p4"},
                                                                {"Kd_p1_w", "Kd_p1"},
                                                                {"Kd_p2_w", "Kd_p2"},
                                                                {"Kd_p3_w", "Kd_p3"},
                                                                {"Kd_p4_w", "Kd_p4"},
                                                                {"Npertray_w", "Npertray"},
                                                                {"DnaG20_w", "DnaG20"},
                                                                {"Kostprijs_w", "Kostprijs"},
                                                                {"Oogstdagen_w", "Oogstdagen"},
                                                                {"Oogstverdeling_w", "Oogstverdeling"},
                                                                {"Dk_p_ice", "Dk_p4"},
                                                                {"Kd_p_ice", "Kd_p4"},
                                                                {"Npertray_ice", "Npertray"},
                                                                {"DnaG20_ice", "DnaG20"},
                                                                {"Kostprijs_ice", "Kostprijs"},
                                                                {"Oogstdagen_ice", "Oogstdagen"},
                                                                {"Oogstverdeling_ice", "Oogstverdeling"}};

// Abba and Telstar with zeros and empty fields side by side, and water and ice fields that
// hold other values, so that a copy which skips an empty field or turns 0 into empty shows.
class CopyOfEmptyAndZero : public CopyOperations {
protected:
    // Applies the same update to both cultivars through the bound parameter. The standard harvest
    // rows for both sizes hold a zero unit and an empty quantity, so the cultivar copy is tested
    // on zeros and empties there too.
    void SetUp() override
    {
        CopyOperations::SetUp();
        exec(QStringLiteral("UPDATE \"Cdata.DB\" SET \"ProductType\" = 0, \"Artikelcode\" = NULL, "
                            "\"CertifNr\" = NULL, \"Remarks\" = NULL WHERE \"Cultivar\" = 'Abba'"));
        for (const char *size : {"10/11", "12/+"})
            exec(QStringLiteral(
                     "INSERT INTO \"Cstdoogst.DB\" (\"Cultivar\", \"Source\", \"Size\", \"OogstSize\", "
                     "\"Qtyunit\", \"StdQty_per_m2\") VALUES ('Abba', 'Flevoland', ?, ?, 0, NULL)"),
                 {QString::fromLatin1(size), QString::fromLatin1(size)});
        const QString zerosAndEmpties = QStringLiteral(
            "UPDATE \"Csizes.DB\" SET \"Aantal\" = 0, \"Geboekt\" = NULL, \"PG_voorraad\" = 0, "
            "\"PG_geboekt\" = NULL, \"Prijs\" = NULL, \"Kostprijs\" = 0, \"DnaG20\" = 0, \"Dk_p2\" = 0, "
            "\"Dk_p3\" = NULL, \"Kd_p1\" = 0, \"Kd_p3\" = NULL, \"Npertray\" = NULL, \"Oogstdagen\" = 0, "
            "\"Oogstverdeling\" = NULL, \"Gstagemin\" = NULL, \"Locatie_broei\" = NULL, "
            "\"Dk_p2_w\" = 77, \"Dk_p3_w\" = 91, \"Kd_p1_w\" = 27, \"Kd_p3_w\" = 20, \"Npertray_w\" = 85, "
            "\"DnaG20_w\" = 14, \"Kostprijs_w\" = 1.5, \"Oogstdagen_w\" = 5, \"Oogstverdeling_w\" = 3, "
            "\"Npertray_ice\" = 80, \"DnaG20_ice\" = 7, \"Kostprijs_ice\" = 2.5, \"Oogstdagen_ice\" = 4, "
            "\"Oogstverdeling_ice\" = 2 WHERE \"Cultivar\" = ?");
        for (const char *cultivar : {"Abba", "Telstar"})
            exec(zerosAndEmpties, {QString::fromLatin1(cultivar)});
        dmod.tbCdata.Refresh();
    }
    QVariantMap size(const QString &cultivar, const QString &source, const QString &size)
    {
        return row("Csizes.DB", QStringLiteral("\"Cultivar\" = ? AND \"Source\" = ? AND \"Size\" = ?"),
                   {cultivar, source, size});
    }
    // Each water and ice field must match its soil source in nullness and text, so a zero copied
    // as empty, or an empty left holding the old water value, shows.
    static void expectSoilInWaterAndIce(const QVariantMap &size)
    {
        ASSERT_FALSE(size.isEmpty());
        for (const auto &[target, source] : soilToWaterIce) {
            const QVariant copied = size.value(QString::fromLatin1(target));
            const QVariant original = size.value(QString::fromLatin1(source));
            EXPECT_EQ(copied.isNull(), original.isNull()) << target;
            EXPECT_EQ(copied.toString(), original.toString()) << target;
        }
    }
};

TEST_F(CopyOfEmptyAndZero, CultivarCopy)
{
    goTo(QStringLiteral("Abba"), QStringLiteral("Flevoland"));
    dmod.CopyCultivar();
    ASSERT_EQ(cdata("Source")->AsString(), QStringLiteral("Flevoland1"));
    const QString where = QStringLiteral("\"Cultivar\" = 'Abba' AND \"Source\" = ?");
    // The copy sets its origin, status and both stock flags itself; every other cultivar field
    // must match, empty or zero alike.
    expectSameValues(row("Cdata.DB", where, {QStringLiteral("Flevoland")}),
                     row("Cdata.DB", where, {QStringLiteral("Flevoland1")}),
                     {QStringLiteral("Source"), QStringLiteral("Status"), QStringLiteral("PGvoorraad"),
                      QStringLiteral("Broeivoorraad")});
    const QStringList stock{QStringLiteral("Aantal"), QStringLiteral("Geboekt"),
                            QStringLiteral("PG_voorraad"), QStringLiteral("PG_geboekt"),
                            QStringLiteral("PG_perfust")};
    // For each size, the copy matches the source except for origin, status and the stock fields,
    // and those stock fields are empty rather than zero. The standard harvest rows differ only in
    // origin.
    for (const char *s : {"10/11", "12/+"}) {
        SCOPED_TRACE(s);
        const QVariantMap copy =
            size(QStringLiteral("Abba"), QStringLiteral("Flevoland1"), QString::fromLatin1(s));
        expectSameValues(size(QStringLiteral("Abba"), QStringLiteral("Flevoland"), QString::fromLatin1(s)),
                         copy, QStringList{QStringLiteral("Source"), QStringLiteral("Status")} + stock);
        for (const QString &field : stock)
            EXPECT_TRUE(copy.value(field).isNull()) << field.toStdString();
        const QString harvest = QStringLiteral("\"Cultivar\" = 'Abba' AND \"Source\" = ? AND \"Size\" = ?");
        expectSameValues(row("Cstdoogst.DB", harvest, {QStringLiteral("Flevoland"), QString::fromLatin1(s)}),
                         row("Cstdoogst.DB", harvest, {QStringLiteral("Flevoland1"), QString::fromLatin1(s)}),
                         {QStringLiteral("Source")});
    }
}

TEST_F(CopyOfEmptyAndZero, SizeCopy)
{
    goTo(QStringLiteral("Abba"), QStringLiteral("Flevoland"));
    goToSize(QStringLiteral("10/11"));
    chosenSize = QStringLiteral("16/17");
    dmod.CopySizeRecord();
    // The size copy keeps every field except the size and the status, so the zero stock and empty
    // fields carry over unchanged.
    expectSameValues(size(QStringLiteral("Abba"), QStringLiteral("Flevoland"), QStringLiteral("10/11")),
                     size(QStringLiteral("Abba"), QStringLiteral("Flevoland"), QStringLiteral("16/17")),
                     {QStringLiteral("Size"), QStringLiteral("Status")});
}

TEST_F(CopyOfEmptyAndZero, SoilToWaterIceOfOneSize)
{
    goTo(QStringLiteral("Abba"), QStringLiteral("Flevoland"));
    goToSize(QStringLiteral("10/11"));
    // The other size is read before the copy so the test can prove that the single-size copy
    // leaves it untouched.
    const QVariantMap other =
        size(QStringLiteral("Abba"), QStringLiteral("Flevoland"), QStringLiteral("12/+"));
    dmod.CopySoilToWaterIce();
    expectSoilInWaterAndIce(
        size(QStringLiteral("Abba"), QStringLiteral("Flevoland"), QStringLiteral("10/11")));
    EXPECT_EQ(size(QStringLiteral("Abba"), QStringLiteral("Flevoland"), QStringLiteral("12/+")), other);
}

TEST_F(CopyOfEmptyAndZero, SoilToWaterIceOfEverySizeInTheList)
{
    // Without a filter, the walk covers every size of every cultivar, including both sizes of the
    // first cultivar and Telstar's size.
    dmod.CopySoilToWaterIceAll();
    for (const char *s : {"10/11", "12/+"}) {
        SCOPED_TRACE(s);
        expectSoilInWaterAndIce(
            size(QStringLiteral("Abba"), QStringLiteral("Flevoland"), QString::fromLatin1(s)));
    }
    SCOPED_TRACE("Telstar");
    expectSoilInWaterAndIce(
        size(QStringLiteral("Telstar"), QStringLiteral("Noord-Holland"), QStringLiteral("8/9")));
}

// Fifty cultivars Kweek 01 to Kweek 50 from Lisse, each with one size that has soil data
// and bulbs in stock but no water or ice data, and no stock flags yet; the list is on
// Kweek 10. The basic fixture's cultivars are gone, so the walk's halfway is known.
class CopyForFiftyCultivars : public CopyOperations {
protected:
    // Clears all three tables and adds fifty cultivars from one origin through addCultivar, each
    // with one size of 500 bulbs. The list is then put on the tenth cultivar, and the progress
    // interval is set to zero.
    void SetUp() override
    {
        CopyOperations::SetUp();
        for (const char *table : {"Cstdoogst.DB", "Csizes.DB", "Cdata.DB"})
            exec(QStringLiteral("DELETE FROM \"%1\"").arg(QString::fromLatin1(table)));
        for (int n = 1; n <= 50; ++n)
            addCultivar(name(n), Lisse);
        goTo(name(10), Lisse);
        dmod.CopyAllProgressInterval = std::chrono::milliseconds(0);
    }
    // Two-digit numbers with a leading zero make the names sort in numeric order, which the
    // ordered queries below rely on.
    static QString name(int n) { return QStringLiteral("Kweek %1").arg(n, 2, 10, QLatin1Char('0')); }
    static QStringList names(int first, int last)
    {
        QStringList list;
        for (int n = first; n <= last; ++n)
            list << name(n);
        return list;
    }
    // What another program reads through a connection of its own.
    struct Stored {
        QStringList copied;  // cultivars with soil data in their water and ice fields
        QStringList flagged; // cultivars whose stock flag is on
        int locks = 0;
    };
    // Opens a separate database on the same alias, so it sees what the module has written to
    // storage, not what its datasets hold.
    static Stored storedForAnotherProgram()
    {
        TDatabase fresh;
        fresh.setDatabaseName(QStringLiteral("KELVA"));
        fresh.open();
        const auto column = [&fresh](const QString &sql, const QVariantList &params = {}) {
            SqlStatement select(fresh, sql);
            select.bindAll(params);
            QStringList values;
            while (select.step())
                values << select.text(0);
            return values;
        };
        Stored stored;
        // A size whose water field is empty never equals its soil value in SQL, so only sizes the
        // walk reached are listed.
        stored.copied = column(QStringLiteral("SELECT \"Cultivar\" FROM \"Csizes.DB\" WHERE \"Dk_p1_w\" = "
                                              "\"Dk_p1\" ORDER BY 1"));
        stored.flagged = column(
            QStringLiteral("SELECT \"Cultivar\" FROM \"Cdata.DB\" WHERE \"Broeivoorraad\" = ? ORDER BY 1"),
            {1}); // a logical field holds 1 for true
        stored.locks = SqlStatement::scalar(fresh, QStringLiteral("SELECT count(*) FROM kv_locks")).toInt();
        return stored;
    }
    // A walk that ended after Kweek 25: the cultivars before are copied with their stock
    // flags and committed, the rest is as it was, no record stays locked, and the list is
    // back on its cultivar.
    void expectEndedAfterHalf()
    {
        const Stored stored = storedForAnotherProgram();
        EXPECT_EQ(stored.copied, names(1, 25));
        EXPECT_EQ(stored.flagged, names(1, 25));
        EXPECT_EQ(stored.locks, 0);
        EXPECT_EQ(cdata("Cultivar")->AsString(), name(10));
        EXPECT_EQ(csizes("Cultivar")->AsString(), name(10));
        EXPECT_EQ(dmod.tbCsizes.State(), TDataSetState::dsBrowse);
        EXPECT_FALSE(dmod.tbCdata.ControlsDisabled());
        EXPECT_FALSE(dmod.tbCsizes.ControlsDisabled());
        ASSERT_EQ(env.ui.progressBoxes.size(), 1);
        EXPECT_FALSE(env.ui.progressBoxes.front()->visible);
    }
    const QString Lisse = QStringLiteral("Lisse");
};

TEST_F(CopyForFiftyCultivars, CancelHalfwayKeepsWhatWasCopied)
{
    // The cancellation is answered by the progress box. It ends the walk without an error or a
    // message.
    env.ui.cancelProgressAt = 50; // after 25 of the 50 cultivars
    EXPECT_EQ(errorOf([&] { dmod.CopySoilToWaterIceAll(); }), QString());
    EXPECT_TRUE(env.ui.messages.isEmpty());
    expectEndedAfterHalf();
}

TEST_F(CopyForFiftyCultivars, ASizeRefusedHalfwayEndsTheWalkThereAndIsReported)
{
    // A size without designation, which no post accepts, first among Kweek 26's sizes.
    exec(QStringLiteral("INSERT INTO \"Csizes.DB\" (\"Cultivar\", \"Source\", \"Size\", \"Status\", "
                        "\"Dk_p1\", \"Npertray\") VALUES (?, ?, ' ', 'DLV/LBO', 91, 80)"),
         {name(26), Lisse});
    // The refusal is reported once as resource error KD 8, and the walk aborts with the first 25
    // cultivars kept.
    EXPECT_EQ(errorOf([&] { dmod.CopySoilToWaterIceAll(); }), QStringLiteral("<abort>"));
    EXPECT_EQ(env.ui.texts(), QStringList{LoadResString(QStringLiteral("Error KD 8"))});
    expectEndedAfterHalf();
}

TEST_F(CopyForFiftyCultivars, ACultivarLeavingTheStockOnlyListPassesNoneBy)
{
    // Every cultivar flagged as in stock; Kweek 05 and Kweek 50 have no bulbs, so the
    // walk turns their flags off and they leave the list while it copies.
    exec(QStringLiteral("UPDATE \"Cdata.DB\" SET \"Broeivoorraad\" = 1"));
    for (const int n : {5, 50})
        exec(QStringLiteral("UPDATE \"Csizes.DB\" SET \"Aantal\" = 0 WHERE \"Cultivar\" = ?"), {name(n)});
    // The list shows only cultivars flagged as in stock, and the fifth and fiftieth lose their
    // flags during the walk.
    dmod.StockOnlyFilter = true;
    dmod.ApplyCultivarFilter();
    EXPECT_EQ(errorOf([&] { dmod.CopySoilToWaterIceAll(); }), QString());
    const Stored stored = storedForAnotherProgram();
    // Every cultivar was still copied, only the two without bulbs lost their flag, no lock
    // remains, and the list is back on the tenth cultivar.
    EXPECT_EQ(stored.copied, names(1, 50));
    EXPECT_EQ(stored.flagged, names(1, 4) + names(6, 49));
    EXPECT_EQ(stored.locks, 0);
    EXPECT_EQ(cdata("Cultivar")->AsString(), name(10));
}

} // namespace

namespace {

// The copy for all cultivars written as a set against the same copy record by record, each
// on its own copy of one database with one awkward thing in it: every row of the cultivar
// and size tables, the lock table, every message, the error and where the lists stand
// must come out the same. Strong Gold from Frankrijk, the seventh cultivar of the list, has
// three sizes; the awkward thing sits in its second, after its stock flags were worked out.
class CopyAllBothWays : public ::testing::Test {
protected:
    // Whether another program holds no lock, the lock on the seventh cultivar's 12/13 size, or the
    // lock on that cultivar itself.
    enum class OtherLock { None, Size, Cultivar };
    struct Case {
        const char *name;
        // Makes the database awkward (both copies alike).
        std::function<void(TDatabase &)> prepare;
        // Sets the list up as the grower left it.
        std::function<void(TDMod &)> list;
        // What the grower is told: a part of the error or of a message (empty: nothing).
        QString report;
        OtherLock lock = OtherLock::None; // another program holds Strong Gold's 12/13 or the cultivar
        bool needsFolder = false;         // the value cannot be stored on a server
        // The value handed to the test interface as the progress cancel point; -1 for the cases
        // that do not cancel.
        int cancelAt = -1;
    };
    // Everything compared between the two ways: the error, the messages, all cultivar and size
    // rows, the lock rows, the list position, and each progress box's last position and
    // visibility.
    struct Outcome {
        QString error;
        QStringList messages;
        QList<QVariantList> cultivars;
        QList<QVariantList> sizes;
        QVariantList locks;
        QString current;
        QString currentSize;
        QList<int> progress;
        bool operator==(const Outcome &) const = default;
    };

    // Rows are ordered by the given column. A stored value is prefixed with an equals sign and a
    // null is an empty string, so an empty text value and a null still differ.
    static QList<QVariantList> rows(TDatabase &database, const QString &table, const QString &order)
    {
        const QStringList fields = TTableCatalog(database).definition(table).fieldNames();
        QStringList columns;
        for (const QString &field : fields)
            columns << SqlStatement::quoteIdentifier(field);
        SqlStatement select(
            database, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                          .arg(columns.join(u','),
                               SqlStatement::quoteIdentifier(TTableCatalog::storageName(table)), order));
        QList<QVariantList> result;
        while (select.step()) {
            QVariantList values;
            for (int i = 0; i < fields.size(); ++i)
                values << (select.isNull(i) ? QString() : QStringLiteral("=") + select.value(i).toString());
            result << values;
        }
        return result;
    }
    static qint64 sizeId(TDatabase &database, const QString &size)
    {
        return SqlStatement::scalar(
                   database,
                   QStringLiteral("SELECT rowid FROM \"Csizes.DB\" WHERE \"Cultivar\" = "
                                  "'Strong Gold' AND \"Source\" = 'Frankrijk' AND \"Size\" = ?"),
                   {size})
            .toLongLong();
    }

    // Each run builds a fresh database under a new alias numbered by the run count, so the
    // set-based run and the record-by-record run start from identical data. The module is created
    // over that alias, and the other program and its database stay open until the run returns.
    Outcome run(const Case &c, TDMod::CopyAllWay way)
    {
        const QString alias =
            (way == TDMod::CopyAllWay::SetBased ? QStringLiteral("ALSSET%1") : QStringLiteral("PERRECORD%1"))
                .arg(++runs);
        env.defineAlias(alias, env.makeDatabase(alias.toLower()));
        // Another program that holds a lock works on the database until the end.
        TDatabase database;
        database.setDatabaseName(alias);
        database.open();
        std::unique_ptr<OtherProgram> other;
        Outcome outcome;
        {
            const auto exec = [&](const QString &sql, const QVariantList &params = {}) {
                SqlStatement::execute(database, sql, params);
            };
            // Two more sizes for the seventh cultivar without bulbs, with soil values, so that it
            // has three sizes and the awkward thing can sit in the second.
            for (const char *size : {"12/13", "13/14"})
                exec(QStringLiteral(
                         "INSERT INTO \"Csizes.DB\" (\"Cultivar\", \"Source\", \"Size\", \"Status\", "
                         "\"Aantal\", \"Npertray\", \"Dk_p1\", \"Dk_p4\", \"Kd_p4\", \"Kostprijs\") "
                         "VALUES ('Strong Gold', 'Frankrijk', ?, 'DLV/LBO', 0, 90, 100, 70, 17, 0.25)"),
                     {QString::fromLatin1(size)});
            // A rounded value on the way, which both ways must round alike.
            exec(QStringLiteral("UPDATE \"Csizes.DB\" SET \"Dk_p2\" = 12.6 WHERE \"Cultivar\" = 'Abba'"));
            if (c.prepare)
                c.prepare(database);
            if (c.lock != OtherLock::None) {
                other = std::make_unique<OtherProgram>(database);
                other->start();
                if (c.lock == OtherLock::Size)
                    other->lock(QStringLiteral("Csizes.DB"), sizeId(database, QStringLiteral("12/13")),
                                QStringLiteral("kweker2"));
                else
                    other->lock(
                        QStringLiteral("Cdata.DB"),
                        SqlStatement::scalar(database, QStringLiteral("SELECT rowid FROM \"Cdata.DB\" "
                                                                      "WHERE \"Cultivar\" = 'Strong "
                                                                      "Gold' AND \"Source\" = 'Frankrijk'"))
                            .toLongLong(),
                        QStringLiteral("kweker3"));
            }
        }
        // The message list and progress boxes are cleared so each outcome holds only its own run's
        // reports.
        env.ui.messages.clear();
        env.ui.progressBoxes.clear();
        env.ui.cancelProgressAt = c.cancelAt;
        {
            TDModContext context;
            context.DBaseAlias = alias;
            TDMod dmod(context);
            dmod.RegisterCdataWindow(TCdataWindowLink{{}, {}, [] { return true; }});
            dmod.DataModuleCreate();
            dmod.CopyAllProgressInterval = std::chrono::milliseconds(0);
            dmod.CopySoilToWaterIceAllWay = way;
            if (c.list)
                c.list(dmod);
            // Errors are caught here as in errorOf, so the module's state can be read after a
            // failed walk.
            try {
                dmod.CopySoilToWaterIceAll();
            } catch (const EAbort &) {
                outcome.error = QStringLiteral("<abort>");
            } catch (const Exception &e) {
                outcome.error = e.message();
            }
            outcome.current = dmod.tbCdata.FieldByName(QStringLiteral("Cultivar"))->AsString() + u'/' +
                              dmod.tbCdata.FieldByName(QStringLiteral("Source"))->AsString();
            outcome.currentSize = dmod.tbCsizes.FieldByName(QStringLiteral("Size"))->AsString();
            EXPECT_FALSE(dmod.tbCdata.ControlsDisabled());
            EXPECT_FALSE(dmod.tbCsizes.ControlsDisabled());
            EXPECT_EQ(dmod.tbCsizes.State(), TDataSetState::dsBrowse);
            // This inner name refers to the module's own database, not to the one used to prepare
            // it, so the rows are read through the module's connection.
            TDatabase &database = dmod.tbCdata.Database();
            outcome.cultivars = rows(database, QStringLiteral("Cdata.DB"), QStringLiteral("rowid"));
            outcome.sizes = rows(database, QStringLiteral("Csizes.DB"), QStringLiteral("rowid"));
            SqlStatement locks(database,
                               QStringLiteral("SELECT table_name, record_id, user_name FROM kv_locks "
                                              "ORDER BY table_name, record_id"));
            // Each lock contributes its table, record id and user name in turn, flattened into one
            // list.
            while (locks.step())
                outcome.locks << locks.text(0) << locks.int64(1) << locks.text(2);
        }
        outcome.messages = env.ui.texts();
        // Records each progress box's last position followed by its visibility.
        for (const auto &box : env.ui.progressBoxes)
            outcome.progress << box->positions.back() << box->visible;
        return outcome;
    }

    CultivarDbEnv env;
    int runs = 0;
};

TEST_F(CopyAllBothWays, SameRowsAndMessagesAsRecordByRecord)
{
    // Builds a prepare step that sets the given assignments on the seventh cultivar's 12/13 size
    // only.
    const auto strongGoldSize = [](const QString &assignments) {
        return [assignments](TDatabase &database) {
            SqlStatement::execute(database, QStringLiteral("UPDATE \"Csizes.DB\" SET %1 WHERE \"Cultivar\" = "
                                                           "'Strong Gold' AND \"Source\" = 'Frankrijk' AND "
                                                           "\"Size\" = '12/13'")
                                                .arg(assignments));
        };
    };
    const Case cases[] = {
        {"every size copied", {}, {}, {}},
        {"main group filter", {}, [](TDMod &dmod) { dmod.SetHoofdgroepFilter(1); }, {}},
        {"stock-only list that cultivars leave",
         [](TDatabase &database) {
             SqlStatement::execute(database, QStringLiteral("UPDATE \"Cdata.DB\" SET \"Broeivoorraad\" = 1"));
             SqlStatement::execute(database, QStringLiteral("UPDATE \"Csizes.DB\" SET \"Aantal\" = 0 WHERE "
                                                            "\"Cultivar\" IN ('Jan Bos', 'World')"));
         },
         [](TDMod &dmod) {
             dmod.StockOnlyFilter = true;
             dmod.ApplyCultivarFilter();
             // The list is put on a cultivar that will leave the stock-only list during the walk.
             dmod.tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("Jan Bos"));
         },
         {}},
        {"size locked by another program", {}, {}, QStringLiteral("kweker2"), OtherLock::Size},
        {"cultivar locked by another program", {}, {}, QStringLiteral("kweker3"), OtherLock::Cultivar},
        {"lock left by a program that has ended",
         [](TDatabase &database) {
             // A database with a nonzero session id also needs the session column, so the insert
             // adds it with a 0 value only there.
             const bool server = database.connection().sessionId() != 0;
             // The case expects this leftover lock row on 12/13 not to stop the copy, since
             // nothing is reported.
             SqlStatement::execute(
                 database,
                 QStringLiteral(
                     "INSERT INTO kv_locks (table_name, record_id, user_name, host, pid, started%1) "
                     "VALUES ('Csizes.DB', ?, 'weg', ?, 999999999, 1%2)")
                     .arg(server ? QStringLiteral(", session") : QString(),
                          server ? QStringLiteral(", 0") : QString()),
                 {sizeId(database, QStringLiteral("12/13")), QSysInfo::machineHostName()});
         },
         {},
         {}},
        {"empty size",
         strongGoldSize(QStringLiteral("\"Size\" = ' '")),
         {},
         LoadResString(QStringLiteral("Error KD 8"))},
        {"value above the field's maximum", strongGoldSize(QStringLiteral("\"Dk_p1\" = 200")),
         [](TDMod &dmod) { dmod.tbCsizes.FieldByName(QStringLiteral("Dk_p1_w"))->SetMaxValue(150); },
         QStringLiteral("200 is not a valid value for field 'Dk_p1_w'")},
        {"value beyond a small integer",
         strongGoldSize(QStringLiteral("\"Kd_p2\" = 40000")),
         {},
         QStringLiteral("40000 is not a valid value for field 'Kd_p2_w'"),
         OtherLock::None,
         true},
        {"text where a number belongs",
         strongGoldSize(QStringLiteral("\"Npertray\" = 'veel'")),
         {},
         QStringLiteral("'veel' is not a valid integer value"),
         OtherLock::None,
         true},
        {"required field empty",
         [](TDatabase &database) {
             SqlStatement::execute(database,
                                   QStringLiteral("UPDATE \"Csizes.DB\" SET \"Locatie_pltgd\" = 'kas 1'"));
             SqlStatement::execute(database,
                                   QStringLiteral("UPDATE \"Csizes.DB\" SET \"Locatie_pltgd\" = NULL WHERE "
                                                  "\"Cultivar\" = 'Strong Gold' AND \"Source\" = 'Frankrijk' "
                                                  "AND \"Size\" = '12/13'"));
             SqlStatement::execute(database,
                                   QStringLiteral("UPDATE kv_fields SET required = 1 WHERE table_name "
                                                  "= 'Csizes.DB' AND name = 'Locatie_pltgd'"));
         },
         {},
         LoadResString(QStringLiteral("Error KD 4"))},
        {"cancel halfway", {}, {}, {}, OtherLock::None, false, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Values that only a local store can hold are skipped on a server.
        if (c.needsFolder && env.onServer())
            continue; // the server's columns cannot hold the value
        const Outcome asSet = run(c, TDMod::CopyAllWay::SetBased);
        const Outcome oneByOne = run(c, TDMod::CopyAllWay::RecordByRecord);
        // The error and the messages are joined with bars. When nothing is expected, the result is
        // exactly one bar with both sides empty.
        const QString told = asSet.error + u'|' + asSet.messages.join(u'|');
        if (c.report.isEmpty())
            EXPECT_EQ(told, QStringLiteral("|"));
        else
            EXPECT_TRUE(told.contains(c.report)) << told.toStdString();
        // Comparing part by part shows which part of the outcome differs between the two ways.
        EXPECT_EQ(asSet.error, oneByOne.error);
        EXPECT_EQ(asSet.messages, oneByOne.messages);
        EXPECT_EQ(asSet.cultivars, oneByOne.cultivars);
        EXPECT_EQ(asSet.sizes, oneByOne.sizes);
        EXPECT_EQ(asSet.locks, oneByOne.locks);
        EXPECT_EQ(asSet.current, oneByOne.current);
        EXPECT_EQ(asSet.currentSize, oneByOne.currentSize);
        EXPECT_EQ(asSet.progress, oneByOne.progress);
    }
}

} // namespace
