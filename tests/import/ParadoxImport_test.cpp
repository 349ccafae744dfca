// Taking over the Paradox tables of an earlier installation.
#include "ParadoxFixture.h"

#include "domain/cultivardb/CultivarSchema.h"
#include "domain/cultivardb/SampleDatabase.h"
#include "domain/dbmaint/TDBaseTableUpgrade.h"
#include "engine/database/TDatabase.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/storage/SqlStatement.h"
#include "import/ParadoxFolderImport.h"
#include "import/ParadoxStartupOffer.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/settings/TIniFile.h"
#include "support/Cli.h"

#include <QCryptographicHash>

namespace kv::test {
namespace {

using paradox::ParadoxFolderImport;

// Opens the database folder anew for each query, so it reads what the last import or command left
// on disk, and returns the first column of the first row.
QVariant Scalar(const QString &folder, const QString &sql, const QVariantList &params = {})
{
    TDatabase db;
    db.setDatabaseName(folder);
    db.open();
    return SqlStatement::scalar(db, sql, params);
}

// Every record of every cultivar table, in key order, as text.
QStringList Dump(const QString &folder)
{
    // The dump lets two databases be compared row for row. Null and empty text must not look
    // alike, so each column goes through quote(), which turns NULL into the word NULL and text
    // into a quoted literal. The columns are then joined with '|'.
    TDatabase db;
    db.setDatabaseName(folder);
    db.open();
    TTableCatalog catalog(db);
    QStringList out;
    // Only the cultivar tables are dumped, each in the order CultivarTables gives them.
    for (const TTableDef &def : CultivarSchema::CultivarTables()) {
        QStringList columns;
        for (const TFieldDef &field : def.fields)
            columns << QStringLiteral("quote(%1)").arg(SqlStatement::quoteIdentifier(field.name));
        // ORDER BY 1 sorts on the one joined column, whose text starts with the first field. For
        // example, a row for Abba from Flevoland gives 'Abba'|'Flevoland'|..., so rows come out
        // sorted by their leading key fields.
        SqlStatement select(
            db, QStringLiteral("SELECT %1 FROM %2 ORDER BY 1")
                    .arg(columns.join(QStringLiteral(" || '|' || ")),
                         SqlStatement::quoteIdentifier(TTableCatalog::storageName(def.tableName))));
        // Each row is prefixed with its table name, so equal values in different tables never
        // compare as the same row.
        while (select.step())
            out << def.tableName + QLatin1Char(':') + select.text(0);
    }
    return out;
}

// The result of one command-line import, with its output and errors as text.
struct ImportRun {
    int exitCode;
    QString out;
    QString err;
};

// Prepends the import-paradox command and passes 60000 to runCli as the wait. An exit code of -1
// is what the check below reads as the program never having ended.
ImportRun Cli(const QStringList &args)
{
    const CliResult result =
        runCli(QStringList{QStringLiteral("import-paradox")} + args, inheritedEnvironment(), 60000);
    EXPECT_NE(result.exitCode, -1) << "kelvadorn-cli did not end";
    return {result.exitCode, result.outText(), result.errText()};
}

// SHA-256 of the whole file, or an empty array when it cannot be opened. Two equal hashes show the
// database file was not touched, byte for byte.
QByteArray FileHash(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Reads the written tables straight back with the reader, with no import in between.
TEST_F(ParadoxTest, TablesReadBackValueForValueInTheirCodePage)
{
    WriteOldInstallation(path("old"));
    const ParadoxTable cdata = paradox::ReadParadoxTable(path("old/Cdata.DB"));
    // WriteOldInstallation passes no code page, and the table reports 1252.
    EXPECT_EQ(cdata.codePage, 1252);
    EXPECT_EQ(cdata.keyFieldCount, 2);
    ASSERT_EQ(cdata.records.size(), 3);
    EXPECT_EQ(cdata.records[0][0].toString(), QStringLiteral("Tête-à-Tête"));
    // Index 8 is Remarks. The long remark only matches if its part in Cdata.MB was joined to the
    // part in the record.
    EXPECT_EQ(cdata.records[0][8].toString(), LongRemark);
    EXPECT_EQ(cdata.records[1][8].toString(), QStringLiteral("korte opmerking"));
    // Index 6 is PGvoorraad, the first Logical field. true and false must come back as booleans,
    // not as numbers.
    EXPECT_EQ(cdata.records[0][6], QVariant(true));
    EXPECT_EQ(cdata.records[1][6], QVariant(false));
    // The loop starts at 1 because Cultivar, field 0, holds Leeg. Every other field of that record
    // must read as null, not as zero, false or empty text.
    for (int i = 1; i < cdata.fields.size(); ++i)
        EXPECT_TRUE(cdata.records[2][i].isNull()) << qPrintable(cdata.fields[i].name);

    // The texts are stored in the Western European Windows code page, as the old program kept them.
    QFile file(path("old/Cdata.DB"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The one-byte Windows form of the name must appear in the file, which shows the text was
    // converted to the code page rather than stored as UTF-8.
    EXPECT_TRUE(file.readAll().contains(QByteArray("T\xEAte-\xE0-T\xEAte")));

    // A table of a DOS installation names its own code page, and is read in it.
    ParadoxTable dos = cdata;
    // The same records written with code page 850 must read back as the same text. This shows the
    // reader decodes by the code page the table itself declares.
    paradox::WriteParadoxTable(path("old/Dos.DB"), dos, 850);
    const ParadoxTable dosBack = paradox::ReadParadoxTable(path("old/Dos.DB"));
    EXPECT_EQ(dosBack.codePage, 850);
    EXPECT_EQ(dosBack.records[0][0].toString(), QStringLiteral("Tête-à-Tête"));

    // Indexes: 3 Aantal (Long), 4 Prijs (Money), 7 Gstagemin (Date), 9 Nperbox (AutoInc).
    const ParadoxTable csizes = paradox::ReadParadoxTable(path("old/Csizes.DB"));
    EXPECT_EQ(csizes.records[0][7].toDate(), QDate(1955, 3, 4));
    EXPECT_EQ(csizes.records[1][7].toDate(), QDate(2031, 9, 1));
    EXPECT_DOUBLE_EQ(csizes.records[1][4].toDouble(), 1234567.89);
    EXPECT_EQ(csizes.records[0][3].toLongLong(), 125000);
    EXPECT_EQ(csizes.records[0][9].toLongLong(), 1000);
    // Fields 3 to 8 are the ones the Leeg record leaves empty. Nperbox, at 9, is an autoincrement
    // and holds 7.
    for (int i = 3; i < 9; ++i)
        EXPECT_TRUE(csizes.records[2][i].isNull()) << qPrintable(csizes.fields[i].name);
}

// Runs the import in process rather than through the command line. VersionMark is what ends up in
// KDDBase.ini, and OnLine collects each report line so the checks at the end can look for them.
TEST_F(ParadoxTest, ImportTakesEveryFieldTypeOverAndUpgradesTheResult)
{
    WriteOldInstallation(path("old"));
    QStringList lines;
    ParadoxFolderImport import(path("old"), DatabaseLocation::fromName(path("db")));
    import.VersionMark = QStringLiteral(KELVADORN_VERSION);
    import.OnLine = [&](const QString &line) { lines << line;
};
import.Run();

const QString db = path("db");
const QString cultivar = QStringLiteral("Tête-à-Tête");
EXPECT_EQ(
    Scalar(db, QStringLiteral("SELECT Remarks FROM \"Cdata.DB\" WHERE Cultivar = ?"), {cultivar}).toString(),
    LongRemark);
EXPECT_EQ(
    Scalar(db, QStringLiteral("SELECT PGvoorraad FROM \"Cdata.DB\" WHERE Cultivar = ?"), {cultivar}).toInt(),
    1);
EXPECT_EQ(
    Scalar(db, QStringLiteral("SELECT Hoofdgroep FROM \"Cdata.DB\" WHERE Cultivar = ?"), {cultivar}).toInt(),
    3);
// A date is stored as the number toDateTime gives for it, so it is compared as a double.
EXPECT_EQ(Scalar(db, QStringLiteral("SELECT Gstagemin FROM \"Csizes.DB\" WHERE Cultivar = ?"), {cultivar})
              .toDouble(),
          toDateTime(QDate(1955, 3, 4)));
EXPECT_EQ(
    Scalar(db, QStringLiteral("SELECT Gstagemin FROM \"Csizes.DB\" WHERE Cultivar = 'Abba'")).toDouble(),
    toDateTime(QDate(2031, 9, 1)));
EXPECT_DOUBLE_EQ(
    Scalar(db, QStringLiteral("SELECT Prijs FROM \"Csizes.DB\" WHERE Cultivar = 'Abba'")).toDouble(),
    1234567.89);
EXPECT_EQ(
    Scalar(db, QStringLiteral("SELECT Aantal FROM \"Csizes.DB\" WHERE Cultivar = ?"), {cultivar}).toInt(),
    125000);
EXPECT_EQ(
    Scalar(db, QStringLiteral("SELECT Nperbox FROM \"Csizes.DB\" WHERE Cultivar = ?"), {cultivar}).toInt(),
    1000);
EXPECT_EQ(Scalar(db, QStringLiteral("SELECT Opm FROM \"Locaties.db\"")).toString(),
          QStringLiteral("ijscel, één deur"));
EXPECT_DOUBLE_EQ(Scalar(db, QStringLiteral("SELECT Temp FROM \"Locaties.db\"")).toDouble(), -1.5);
// Empty values stay empty.
EXPECT_EQ(Scalar(db,
                 QStringLiteral("SELECT count(*) FROM \"Cdata.DB\" WHERE Cultivar = 'Leeg' AND Kleur IS NULL "
                                "AND ProductType IS NULL AND PGvoorraad IS NULL AND Remarks IS NULL"))
              .toInt(),
          1);
// The renamed column Qtypermetermin must also stay null for Leeg. So the rename carries empty
// values over as null and does not fill them in.
EXPECT_EQ(
    Scalar(db, QStringLiteral("SELECT count(*) FROM \"Csizes.DB\" WHERE Cultivar = 'Leeg' AND Aantal IS NULL "
                              "AND Prijs IS NULL AND Gstagemin IS NULL AND Qtypermetermin IS NULL"))
        .toInt(),
    1);
// The upgrade of an old database: Qtypermeter renamed with its values, StdOogstType 0,
// CurrencyUnit gone.
EXPECT_DOUBLE_EQ(Scalar(db, QStringLiteral("SELECT Qtypermetermin FROM \"Csizes.DB\" WHERE Cultivar = ?"),
                        {cultivar})
                     .toDouble(),
                 42.5);
// Four cultivar records: the three of Cdata.DB and Bleu Aimable, which the previous version's
// table brings in.
EXPECT_EQ(Scalar(db, QStringLiteral("SELECT count(*) FROM \"Cdata.DB\" WHERE StdOogstType = 0")).toInt(), 4);
{
    TDatabase database;
    database.setDatabaseName(db);
    database.open();
    TTableCatalog catalog(database);
    // A negative position means the upgrade dropped CurrencyUnit from the cultivar table's
    // definition.
    EXPECT_LT(catalog.definition(CultivarSchema::CdataTable).fieldPosition(QStringLiteral("CurrencyUnit")),
              0);
    // Kbroei14 is gone once merged. Cstdoogst exists even though the old folder had no such table.
    EXPECT_FALSE(catalog.tableExists(CultivarSchema::Kbroei14Table));
    EXPECT_TRUE(catalog.tableExists(CultivarSchema::CstdoogstTable));
}
// The previous version's table went into the cultivar and size tables.
EXPECT_EQ(Scalar(db, QStringLiteral(
                         "SELECT count(*) FROM \"Csizes.DB\" WHERE Cultivar = 'Bleu Aimable' AND Kd_p1 = 23"))
              .toInt(),
          3);
// The version mark handed to the import is written under DBase/Version.
EXPECT_EQ(TIniFile(db + QStringLiteral("/KDDBase.ini"))
              .ReadString(QStringLiteral("DBase"), QStringLiteral("Version"), {}),
          QStringLiteral(KELVADORN_VERSION));
EXPECT_TRUE(lines.contains(QStringLiteral("Cdata.DB: 3 read, 3 written")));
EXPECT_TRUE(lines.contains(QStringLiteral("Cdata.DB: fields not taken over: Teler")));
EXPECT_TRUE(lines.contains(QStringLiteral("Csizes.DB: 3 read, 3 written")));
} // namespace

// A round trip: the sample database goes out as Paradox tables, comes back through the import, and
// must then dump exactly as before.
TEST_F(ParadoxTest, SampleDatabaseWrittenOutAndImportedBackIsIdentical)
{
    const QString sample = path("sample");
    QDir().mkpath(sample);
    SampleDatabase::Create(sample, QStringLiteral(KELVADORN_SOURCE_DIR "/data/sample"));

    // Out to Paradox tables, with the field types the tables of the earlier program have.
    {
        TDatabase db;
        db.setDatabaseName(sample);
        db.open();
        TTableCatalog catalog(db);
        QDir().mkpath(path("exported"));
        for (const TTableDef &def : CultivarSchema::CultivarTables()) {
            ParadoxTable table;
            table.keyFieldCount = def.primaryKeyCount;
            for (const TFieldDef &field : def.fields) {
                // Maps each schema type to the Paradox type the earlier program used. A type
                // missing from the map would get a default-constructed ParadoxFieldType from
                // value().
                static const QMap<TFieldType, ParadoxFieldType> types = {
                    {TFieldType::ftString, ParadoxFieldType::Alpha},
                    {TFieldType::ftSmallint, ParadoxFieldType::Short},
                    {TFieldType::ftInteger, ParadoxFieldType::Long},
                    {TFieldType::ftCurrency, ParadoxFieldType::Money},
                    {TFieldType::ftFloat, ParadoxFieldType::Number},
                    {TFieldType::ftDate, ParadoxFieldType::Date},
                    {TFieldType::ftBoolean, ParadoxFieldType::Logical},
                    {TFieldType::ftMemo, ParadoxFieldType::Memo}};
                // field.size is passed as the length. Where it is 0, Field falls back to the
                // type's own size.
                table.fields << Field(field.name.toLatin1().constData(), types.value(field.type), field.size);
            }
            QStringList columns;
            for (const TFieldDef &field : def.fields)
                columns << SqlStatement::quoteIdentifier(field.name);
            SqlStatement select(
                db, QStringLiteral("SELECT %1 FROM %2")
                        .arg(columns.join(QLatin1String(", ")),
                             SqlStatement::quoteIdentifier(TTableCatalog::storageName(def.tableName))));
            while (select.step()) {
                QVector<QVariant> record;
                for (int i = 0; i < def.fields.size(); ++i) {
                    QVariant value = select.value(i);
                    // A date is held as a number in the database and must become a QDate before
                    // the Paradox writer gets it. Null dates stay null.
                    if (!value.isNull() && def.fields[i].type == TFieldType::ftDate)
                        value = toQDate(value.toDouble());
                    if (def.fields[i].type == TFieldType::ftString && value.toString().isEmpty())
                        value = QVariant();
                    record << value;
                }
                table.records << record;
            }
            // Each table file is named after the table, for example Cdata.DB, which is the name
            // the import looks for.
            paradox::WriteParadoxTable(QDir(path("exported")).filePath(def.tableName), table);
        }
    }
    // Imported without a version mark or line handler, since only the data is compared.
    ParadoxFolderImport(path("exported"), DatabaseLocation::fromName(path("back"))).Run();

    const QStringList before = Dump(sample);
    const QStringList after = Dump(path("back"));
    // More than 300 rows, so an empty or near-empty dump on both sides cannot pass as equal.
    EXPECT_GT(before.size(), 300);
    EXPECT_EQ(after, before);
}

TEST_F(ParadoxTest, SecondImportNeedsReplaceAndReplaceKeepsABackup)
{
    WriteOldInstallation(path("old"), false);
    const QString db = path("db");
    ASSERT_EQ(Cli({QStringLiteral("--from"), path("old"), QStringLiteral("--db"), db}).exitCode, 0);
    Scalar(db, QStringLiteral("SELECT 1")); // settle the journal
    {
        TDatabase database;
        database.setDatabaseName(db);
        database.open();
        // Kleur of Abba becomes oranje, which differs from the rood in the old tables. The checks
        // can then tell a refused import from a redone one, and the backup from the new database.
        SqlStatement::execute(
            database, QStringLiteral("UPDATE \"Cdata.DB\" SET Kleur = 'oranje' WHERE Cultivar = 'Abba'"));
    }
    const QStringList before = Dump(db);

    // Without --replace, a second import into a database that holds records fails with exit 1. The
    // error names the option, and neither the data nor a backups folder changes.
    const ImportRun refused = Cli({QStringLiteral("--from"), path("old"), QStringLiteral("--db"), db});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--replace"))) << qPrintable(refused.err);
    EXPECT_EQ(Dump(db), before);
    EXPECT_FALSE(QDir(db + QStringLiteral("/backups")).exists());

    const ImportRun replaced =
        Cli({QStringLiteral("--from"), path("old"), QStringLiteral("--db"), db, QStringLiteral("--replace")});
    EXPECT_EQ(replaced.exitCode, 0) << qPrintable(replaced.err);
    // The replacing import wrote the old tables again, so Kleur is back to rood.
    EXPECT_EQ(Scalar(db, QStringLiteral("SELECT Kleur FROM \"Cdata.DB\" WHERE Cultivar = 'Abba'")).toString(),
              QStringLiteral("rood"));
    const QStringList backups = QDir(db + QStringLiteral("/backups")).entryList({QStringLiteral("*.sqlite")});
    ASSERT_EQ(backups.size(), 1);
    {
        QDir().mkpath(path("restored"));
        // The single backup, copied into a fresh folder as its database file, must dump as the
        // database did just before the replace, oranje included.
        QFile::copy(db + QStringLiteral("/backups/") + backups.first(), path("restored/kelvadorn.sqlite"));
        EXPECT_EQ(Dump(path("restored")), before);
    }
    EXPECT_TRUE(replaced.out.contains(QStringLiteral("Cdata.DB: 3 read, 3 written")))
        << qPrintable(replaced.out);
}

// Each kind of damage done to an old folder that imported fine, each of which must make the next
// import fail.
enum class Damage { Truncated, Garbage, MissingMemo, DamagedMemo, TimeField, EmptyFolder };

// fileNamed is text that the single error line must contain: a file name, or the start of the
// message for damage with no one file.
struct DamageCase {
    Damage damage;
    const char *fileNamed;
};

class DamagedFolder : public ParadoxTest, public ::testing::WithParamInterface<DamageCase> {};

// A sound import comes first, so there is a database to protect. The damaged folder is then
// imported with --replace, and the database file's hash, its dump and the absence of a backups
// folder must all stay as they were.
TEST_P(DamagedFolder, ChangesNothingAndNamesTheFile)
{
    const QString old = path("old");
    WriteOldInstallation(old);
    const QString db = path("db");
    ASSERT_EQ(Cli({QStringLiteral("--from"), old, QStringLiteral("--db"), db}).exitCode, 0);
    const QByteArray before = FileHash(db + QStringLiteral("/kelvadorn.sqlite"));
    const QStringList dumpBefore = Dump(db);

    // An ASSERT inside the lambda ends only the lambda, though it still marks the test failed.
    auto rewrite = [](const QString &file, const std::function<void(QByteArray &)> &change) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        change(bytes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    switch (GetParam().damage) {
    case Damage::Truncated:
        // Cuts the last 600 bytes, so the data blocks the header promises run past the end of the
        // file.
        rewrite(old + QStringLiteral("/Csizes.DB"), [](QByteArray &b) { b.chop(600); });
        break;
    case Damage::Garbage:
        // Overwrites the first 64 bytes, the header fields included, with the same byte
        // throughout.
        rewrite(old + QStringLiteral("/Csizes.DB"),
                [](QByteArray &b) { b.replace(0, 64, QByteArray(64, '\x7f')); });
        break;
    case Damage::MissingMemo:
        QFile::remove(old + QStringLiteral("/Cdata.MB"));
        break;
    case Damage::DamagedMemo:
        // Sets the memo file to exactly 4096 bytes.
        rewrite(old + QStringLiteral("/Cdata.MB"), [](QByteArray &b) { b.resize(4096); });
        break;
    case Damage::TimeField:
        // The long field Aantal (fourth field) declared as a type no Paradox table has.
        rewrite(old + QStringLiteral("/Csizes.DB"), [](QByteArray &b) {
            // 0x78 is where the field list starts, with two bytes per field. Plus 6 is the type
            // byte of the field at index 3, Aantal. The check makes sure it still holds the byte
            // it was written with before it is changed.
            ASSERT_EQ(b.at(0x78 + 6), char(0x04));
            b[0x78 + 6] = char(0x30);
        });
        break;
    case Damage::EmptyFolder:
        // Removes every file but leaves the folder, so the import finds a folder with no tables in
        // it.
        for (const QString &file : QDir(old).entryList(QDir::Files))
            QFile::remove(old + QLatin1Char('/') + file);
        break;
    }

    const ImportRun result =
        Cli({QStringLiteral("--from"), old, QStringLiteral("--db"), db, QStringLiteral("--replace")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QString::fromLatin1(GetParam().fileNamed))) << qPrintable(result.err);
    EXPECT_EQ(result.err.count(QLatin1Char('\n')), 1) << qPrintable(result.err);
    EXPECT_EQ(FileHash(db + QStringLiteral("/kelvadorn.sqlite")), before);
    EXPECT_EQ(Dump(db), dumpBefore);
    EXPECT_FALSE(QDir(db + QStringLiteral("/backups")).exists());
}

// The message for TimeField counts fields from 1, so the field at index 3 is reported as field 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFolder,
    ::testing::Values(DamageCase{Damage::Truncated, "Csizes.DB"}, DamageCase{Damage::Garbage, "Csizes.DB"},
                      DamageCase{Damage::MissingMemo, "Cdata.MB"},
                      DamageCase{Damage::DamagedMemo, "Cdata.MB"},
                      DamageCase{Damage::TimeField, "Csizes.DB: field 4 has the unknown type"},
                      DamageCase{Damage::EmptyFolder, "no Paradox cultivar tables"}));

TEST_F(ParadoxTest, ARefusedRecordIsListedAndNothingIsWritten)
{
    WriteOldInstallation(path("old"), false);
    ParadoxTable sizes = paradox::ReadParadoxTable(path("old/Csizes.DB"));
    // Record index 1 is Abba, reported as record 2. Its Aantal becomes -40. The appended copy of
    // record 0 repeats the key Tête-à-Tête, Lisse, 10/11 as record 4.
    sizes.records[1][3] = -40;              // a negative stock
    sizes.records.append(sizes.records[0]); // the same size twice
    paradox::WriteParadoxTable(path("old/Csizes.DB"), sizes);

    const ImportRun result = Cli({QStringLiteral("--from"), path("old"), QStringLiteral("--db"), path("db")});
    EXPECT_EQ(result.exitCode, 1);
    // Only the start of the refusal's reason is checked.
    EXPECT_TRUE(result.out.contains(
        QStringLiteral("refused: Csizes.DB record 2 (Abba, Flevoland, 12/+): Minimum va")))
        << qPrintable(result.out);
    EXPECT_TRUE(result.out.contains(
        QStringLiteral("refused: Csizes.DB record 4 (Tête-à-Tête, Lisse, 10/11): Key violation")))
        << qPrintable(result.out);
    EXPECT_TRUE(result.err.contains(QStringLiteral("2 record(s) refused"))) << qPrintable(result.err);
    // The other records were sound, yet none were written: one refused record leaves the database
    // without records.
    EXPECT_FALSE(ParadoxFolderImport::HoldsRecords(path("db")));
}

TEST_F(ParadoxTest, BadArgumentsGiveOneLineAndExitTwo)
{
    // No arguments at all, --from without --db, and an unknown option. Each must give exit 2 and
    // exactly one error line.
    for (const QStringList &args :
         {QStringList{}, QStringList{QStringLiteral("--from"), path("old")},
          QStringList{QStringLiteral("--db"), path("db"), QStringLiteral("--what")}}) {
        const ImportRun result = Cli(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err.count(QLatin1Char('\n')), 1) << qPrintable(result.err);
    }
}

TEST_F(ParadoxTest, StartOffersTheImportWhenTheDatabaseFolderHoldsOnlyParadoxTables)
{
    const QString folder = path("kelva");
    WriteOldInstallation(folder);

    const QStringList files = QDir(folder).entryList(QDir::Files);
    // Not now, but ask again: the folder stays as it was.
    ui.queueAnswer(ModalResult::No);
    ui.queueAnswer(ModalResult::Yes);
    EXPECT_EQ(paradox::ParadoxStartupOffer::Run(folder, QStringLiteral(KELVADORN_VERSION)),
              paradox::ParadoxStartupOffer::Outcome::Postponed);
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, paradox::ParadoxStartupOffer::Question);
    EXPECT_EQ(ui.messages[1].text, paradox::ParadoxStartupOffer::AskAgainQuestion);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), files);

    // The first Yes takes the tables over. The second answers the question about the previous
    // version's table, so Bleu Aimable is added and Cdata holds 4 records.
    ui.queueAnswer(ModalResult::Yes); // take them over
    ui.queueAnswer(ModalResult::Yes); // and the previous version's table too
    EXPECT_EQ(paradox::ParadoxStartupOffer::Run(folder, QStringLiteral(KELVADORN_VERSION)),
              paradox::ParadoxStartupOffer::Outcome::TakenOver);
    ASSERT_EQ(ui.messages.size(), 4);
    EXPECT_EQ(Scalar(folder, QStringLiteral("SELECT count(*) FROM \"Cdata.DB\"")).toInt(), 4);
    // The first progress box carries the offer's caption, reached 100 and was hidden when done.
    ASSERT_FALSE(ui.progressBoxes.isEmpty());
    EXPECT_TRUE(ui.progressBoxes.first()->captions.contains(paradox::ParadoxStartupOffer::Caption));
    EXPECT_EQ(ui.progressBoxes.first()->positions.last(), 100);
    EXPECT_FALSE(ui.progressBoxes.first()->visible);

    // Once the database holds cultivars, the offer is not made again.
    paradox::ParadoxStartupOffer::Run(folder, QStringLiteral(KELVADORN_VERSION));
    // No new message: the third run asked nothing, because the database now holds cultivars.
    EXPECT_EQ(ui.messages.size(), 4);
}

TEST_F(ParadoxTest, DecliningForGoodIsRememberedForTheFolder)
{
    const QString folder = path("kelva");
    WriteOldInstallation(folder);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    // No to the offer and No again to asking later declines for good.
    ui.queueAnswer(ModalResult::No);
    ui.queueAnswer(ModalResult::No);
    EXPECT_EQ(paradox::ParadoxStartupOffer::Run(folder, QStringLiteral(KELVADORN_VERSION)),
              paradox::ParadoxStartupOffer::Outcome::Declined);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), files);
    // The folder given with a trailing slash still counts as the declined folder.
    EXPECT_TRUE(paradox::ParadoxStartupOffer::Declined(folder + QStringLiteral("/")));
    EXPECT_FALSE(paradox::ParadoxStartupOffer::Applies(folder));
    EXPECT_EQ(paradox::ParadoxStartupOffer::Run(folder, QStringLiteral(KELVADORN_VERSION)),
              paradox::ParadoxStartupOffer::Outcome::NotOffered);
    EXPECT_EQ(ui.messages.size(), 2);
    // Another folder with an earlier installation is still offered.
    WriteOldInstallation(path("other"));
    // The decline is kept for that folder only.
    EXPECT_TRUE(paradox::ParadoxStartupOffer::Applies(path("other")));
}

TEST_F(ParadoxTest, AnEmptyDatabaseAsInstalledStillGetsTheOffer)
{
    const QString folder = path("kelva");
    QDir().mkpath(folder);
    // A database made as at installation, with no cultivars in it, does not stop the offer.
    CultivarSchema::CreateCultivarDatabase(folder);
    WriteOldInstallation(folder, false);
    EXPECT_TRUE(paradox::ParadoxStartupOffer::Applies(folder));
    // Without Kbroei14.DB there is no second question, so one Yes is enough.
    ui.queueAnswer(ModalResult::Yes);
    EXPECT_EQ(paradox::ParadoxStartupOffer::Run(folder, QStringLiteral(KELVADORN_VERSION)),
              paradox::ParadoxStartupOffer::Outcome::TakenOver);
    EXPECT_EQ(Scalar(folder, QStringLiteral("SELECT count(*) FROM \"Cdata.DB\"")).toInt(), 3);
    EXPECT_FALSE(paradox::ParadoxStartupOffer::Applies(folder));
}

TEST_F(ParadoxTest, TheOfferAsksThePreviousVersionsQuestionAndNoLeavesItsDataOut)
{
    const QString folder = path("kelva");
    WriteOldInstallation(folder);
    // Yes takes the tables over. No answers the question about the version 3 database.
    ui.queueAnswer(ModalResult::Yes);
    ui.queueAnswer(ModalResult::No);
    EXPECT_EQ(paradox::ParadoxStartupOffer::Run(folder, QStringLiteral(KELVADORN_VERSION)),
              paradox::ParadoxStartupOffer::Outcome::TakenOver);
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[1].text,
              QStringLiteral("Wilt u uw Kelvadorn versie 4 Cultivardatabase updaten met\r\n"
                             "uw oude Kelvadorn versie 3 database?"));
    // The question has exactly a Yes and a No button.
    EXPECT_EQ(ui.messages[1].buttons, MsgDlgBtn::Yes | MsgDlgBtn::No);
    // The tables of the earlier installation are there, the previous version's records not.
    EXPECT_EQ(Scalar(folder, QStringLiteral("SELECT count(*) FROM \"Cdata.DB\"")).toInt(), 3);
    EXPECT_EQ(
        Scalar(folder, QStringLiteral("SELECT count(*) FROM \"Csizes.DB\" WHERE Cultivar = 'Bleu Aimable'"))
            .toInt(),
        0);
    TDatabase database;
    database.setDatabaseName(folder);
    database.open();
    EXPECT_FALSE(TTableCatalog(database).tableExists(CultivarSchema::Kbroei14Table));
}

TEST_F(ParadoxTest, ThePreviousVersionsTableNeverEmptiesFieldsItNeverHad)
{
    WriteOldInstallation(path("old"), false);
    // The size record of Tête-à-Tête with everything the previous version lacked filled in.
    ParadoxTable sizes = paradox::ReadParadoxTable(path("old/Csizes.DB"));
    // Adds each field the previous version's table lacks and Csizes does not yet have. Gstagemin
    // becomes a Date, names starting with Kostprijs become Money, and the rest become Short. Each
    // new field is null in every record except the first (Tête-à-Tête, 10/11).
    const QStringList added = dbmaint::TDBaseTableUpgrade::FieldsAddedToOldCultivarTable();
    for (const QString &name : added) {
        if (sizes.fieldPosition(name) >= 0)
            continue;
        const bool date = name == QLatin1String("Gstagemin");
        const bool money = name.startsWith(QLatin1String("Kostprijs"));
        sizes.fields << Field(name.toLatin1().constData(), date    ? ParadoxFieldType::Date
                                                           : money ? ParadoxFieldType::Money
                                                                   : ParadoxFieldType::Short);
        for (QVector<QVariant> &record : sizes.records)
            record << QVariant();
        // last() is the value of the field just appended to that record.
        sizes.records[0].last() = date ? QVariant(QDate(2026, 9, 1)) : QVariant(money ? 0.25 : 7);
    }
    paradox::WriteParadoxTable(path("old/Csizes.DB"), sizes);
    ParadoxTable old;
    old.keyFieldCount = 3;
    old.fields = {Field("Cultivar", ParadoxFieldType::Alpha, 50),
                  Field("Source", ParadoxFieldType::Alpha, 30), Field("Size", ParadoxFieldType::Alpha, 10),
                  Field("Dk_p1", ParadoxFieldType::Short)};
    // Same key as the filled Csizes record, with Dk_p1 77, so merging must add Dk_p1 without
    // emptying what Csizes holds.
    old.records = {{QStringLiteral("Tête-à-Tête"), QStringLiteral("Lisse"), QStringLiteral("10/11"), 77}};
    paradox::WriteParadoxTable(path("old/Kbroei14.DB"), old);

    ParadoxFolderImport(path("old"), DatabaseLocation::fromName(path("db"))).Run();

    const QString key = QStringLiteral(" FROM \"Csizes.DB\" WHERE Cultivar = ? AND Size = '10/11'");
    const QVariantList cultivar = {QStringLiteral("Tête-à-Tête")};
    // None of the added fields may become null for that record. Nperbox keeps 1000, Dk_p_ice keeps
    // its 7, and Dk_p1 takes 77 from Kbroei14.
    for (const QString &name : added)
        EXPECT_FALSE(Scalar(path("db"), QStringLiteral("SELECT \"%1\"").arg(name) + key, cultivar).isNull())
            << qPrintable(name);
    EXPECT_EQ(Scalar(path("db"), QStringLiteral("SELECT Nperbox") + key, cultivar).toInt(), 1000);
    EXPECT_EQ(Scalar(path("db"), QStringLiteral("SELECT Dk_p_ice") + key, cultivar).toInt(), 7);
    EXPECT_EQ(Scalar(path("db"), QStringLiteral("SELECT Dk_p1") + key, cultivar).toInt(), 77);
}

TEST_F(ParadoxTest, SizesAndHarvestRecordsWithoutTheirCultivarAreListedAndLeftOut)
{
    WriteOldInstallation(path("old"), false);
    ParadoxTable sizes = paradox::ReadParadoxTable(path("old/Csizes.DB"));
    // A copy of record 0 under a cultivar that Cdata.DB lacks, reported as Csizes record 4.
    QVector<QVariant> orphan = sizes.records[0];
    orphan[0] = QStringLiteral("Verdwenen");
    sizes.records << orphan;
    paradox::WriteParadoxTable(path("old/Csizes.DB"), sizes);
    ParadoxTable harvest;
    harvest.keyFieldCount = 4;
    harvest.fields = {
        Field("Cultivar", ParadoxFieldType::Alpha, 50), Field("Source", ParadoxFieldType::Alpha, 30),
        Field("Size", ParadoxFieldType::Alpha, 10), Field("OogstSize", ParadoxFieldType::Alpha, 10),
        Field("StdQty_per_m2", ParadoxFieldType::Number)};
    // Only the first harvest record matches a size in Csizes. Abba has no 9/10 size, and
    // Verdwenen's size is itself left out, so 1 is written and 2 are left out.
    harvest.records = {{QStringLiteral("Abba"), QStringLiteral("Flevoland"), QStringLiteral("12/+"),
                        QStringLiteral("12/+"), 80.0},
                       {QStringLiteral("Abba"), QStringLiteral("Flevoland"), QStringLiteral("9/10"),
                        QStringLiteral("9/10"), 60.0},
                       {QStringLiteral("Verdwenen"), QStringLiteral("Lisse"), QStringLiteral("10/11"),
                        QStringLiteral("10/11"), 50.0}};
    paradox::WriteParadoxTable(path("old/Cstdoogst.DB"), harvest);

    const ImportRun result = Cli({QStringLiteral("--from"), path("old"), QStringLiteral("--db"), path("db")});
    // Left-out records do not fail the import: exit 0, unlike a refused record.
    EXPECT_EQ(result.exitCode, 0) << qPrintable(result.err);
    for (const char *expected :
         {"left out: Csizes.DB record 4 (Verdwenen, Lisse, 10/11): its cultivar is not in Cdata.DB",
          "Csizes.DB: 4 read, 3 written, 1 left out",
          "left out: Cstdoogst.DB record 2 (Abba, Flevoland, 9/10, 9/10): its size is not in Csizes.DB",
          "left out: Cstdoogst.DB record 3 (Verdwenen, Lisse, 10/11, 10/11): its size is not in Csizes.DB",
          "Cstdoogst.DB: 3 read, 1 written, 2 left out"})
        EXPECT_TRUE(result.out.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                      << qPrintable(result.out);
    EXPECT_EQ(
        Scalar(path("db"), QStringLiteral("SELECT count(*) FROM \"Csizes.DB\" WHERE Cultivar = 'Verdwenen'"))
            .toInt(),
        0);
    EXPECT_EQ(Scalar(path("db"), QStringLiteral("SELECT count(*) FROM \"Cstdoogst.DB\"")).toInt(), 1);

    // At start the grower sees them too.
    const QString folder = path("kelva");
    QDir().mkpath(folder);
    // A copy of the same tables as a database folder, so the start offer sees the same orphans.
    for (const QString &file : QDir(path("old")).entryList(QDir::Files))
        QFile::copy(path("old/") + file, folder + QLatin1Char('/') + file);
    // There is no Kbroei14.DB here, so one Yes is enough. The second message is then the
    // information about what was left out.
    ui.queueAnswer(ModalResult::Yes);
    paradox::ParadoxStartupOffer::Run(folder, QStringLiteral(KELVADORN_VERSION));
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[1].type, MsgDlgType::Information);
    EXPECT_TRUE(ui.messages[1].text.startsWith(paradox::ParadoxStartupOffer::LeftOutIntro));
    EXPECT_TRUE(ui.messages[1].text.contains(QStringLiteral("Verdwenen, Lisse, 10/11")));
}

TEST_F(ParadoxTest, ARefusedImportLeavesNoDatabaseAndNoFolderBehind)
{
    WriteOldInstallation(path("old"), false);
    ParadoxTable sizes = paradox::ReadParadoxTable(path("old/Csizes.DB"));
    sizes.records[1][3] = -40; // a negative stock
    paradox::WriteParadoxTable(path("old/Csizes.DB"), sizes);

    const QString nested = path("new/kelvadorn/db");
    // The import is refused, and none of the missing folders on the way to the nested path may
    // remain.
    EXPECT_EQ(Cli({QStringLiteral("--from"), path("old"), QStringLiteral("--db"), nested}).exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(path("new")));

    const QString empty = env.makeFolder(QStringLiteral("empty"));
    EXPECT_EQ(Cli({QStringLiteral("--from"), path("old"), QStringLiteral("--db"), empty}).exitCode, 1);
    // An existing empty folder must stay empty, hidden files included.
    EXPECT_TRUE(QDir(empty).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << qPrintable(QDir(empty).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' '));
}

TEST_F(ParadoxTest, AFailedImportAtStartIsReportedAndLeavesNoDatabase)
{
    const QString folder = path("kelva");
    WriteOldInstallation(folder);
    // Without Cdata.MB the import fails after both questions are answered Yes. The third message
    // is then the error, naming the memo file.
    QFile::remove(folder + QStringLiteral("/Cdata.MB"));
    ui.queueAnswer(ModalResult::Yes);
    ui.queueAnswer(ModalResult::Yes);
    EXPECT_EQ(paradox::ParadoxStartupOffer::Run(folder, QStringLiteral(KELVADORN_VERSION)),
              paradox::ParadoxStartupOffer::Outcome::Postponed);
    ASSERT_EQ(ui.messages.size(), 3);
    EXPECT_EQ(ui.messages[2].type, MsgDlgType::Error);
    EXPECT_TRUE(ui.messages[2].text.startsWith(paradox::ParadoxStartupOffer::Failed));
    EXPECT_TRUE(ui.messages[2].text.contains(QStringLiteral("Cdata.MB")));
    EXPECT_TRUE(ui.messages[2].text.endsWith(paradox::ParadoxStartupOffer::FailedFolderKept));
    // No database file remains, and the offer still applies, so it is made again at the next
    // start.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/kelvadorn.sqlite")));
    EXPECT_TRUE(paradox::ParadoxStartupOffer::Applies(folder));
}

TEST_F(ParadoxTest, ARecordRefusedAtStartLeavesTheFolderAsItWas)
{
    const QString folder = path("kelva");
    WriteOldInstallation(folder, false);
    ParadoxTable sizes = paradox::ReadParadoxTable(folder + QStringLiteral("/Csizes.DB"));
    sizes.records[1][3] = -40;
    paradox::WriteParadoxTable(folder + QStringLiteral("/Csizes.DB"), sizes);
    // The listing includes hidden entries, so any file the refused import might leave in the
    // folder would show.
    const QStringList files = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    ui.queueAnswer(ModalResult::Yes);
    EXPECT_EQ(paradox::ParadoxStartupOffer::Run(folder, QStringLiteral(KELVADORN_VERSION)),
              paradox::ParadoxStartupOffer::Outcome::Postponed);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), files);
    EXPECT_TRUE(paradox::ParadoxStartupOffer::Applies(folder));
}

} // namespace kv::test
} // namespace kv::test
