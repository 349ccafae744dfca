// Taking over the Paradox tables of an earlier installation.
#include "ParadoxFixture.h"

#include "domain/cultivardb/CultivarSchema.h"
#include "domain/cultivardb/SampleDatabase.h"
#include "engine/database/TDatabase.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/sql/SqlStatement.h"
#include "import/ParadoxFolderImport.h"
#include "import/ParadoxStartupOffer.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/settings/TIniFile.h"

#include <QCryptographicHash>
#include <QProcess>

namespace kv::test {
namespace {

using paradox::ParadoxFolderImport;

QVariant Scalar(const QString &folder, const QString &sql, const QVariantList &params = {})
{
    TDatabase db;
    db.setDatabaseName(folder);
    db.open();
    return SqlStatement::scalar(db.handle(), sql, params);
}

// Every record of every cultivar table, in key order, as text.
QStringList Dump(const QString &folder)
{
    TDatabase db;
    db.setDatabaseName(folder);
    db.open();
    TTableCatalog catalog(db);
    QStringList out;
    for (const TTableDef &def : CultivarSchema::CultivarTables()) {
        QStringList columns;
        for (const TFieldDef &field : def.fields)
            columns << QStringLiteral("quote(%1)").arg(SqlStatement::quoteIdentifier(field.name));
        SqlStatement select(
            db.handle(), QStringLiteral("SELECT %1 FROM %2 ORDER BY 1")
                             .arg(columns.join(QStringLiteral(" || '|' || ")),
                                  SqlStatement::quoteIdentifier(TTableCatalog::storageName(def.tableName))));
        while (select.step())
            out << def.tableName + QLatin1Char(':') + select.text(0);
    }
    return out;
}

struct ImportRun {
    int exitCode;
    QString out;
    QString err;
};

ImportRun Cli(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(KELVADORN_BIN_DIR "/kelvadorn-cli"),
                  QStringList{QStringLiteral("import-paradox")} + args);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QByteArray FileHash(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

TEST_F(ParadoxTest, TablesReadBackValueForValueInTheirCodePage)
{
    WriteOldInstallation(path("old"));
    const ParadoxTable cdata = paradox::ReadParadoxTable(path("old/Cdata.DB"));
    EXPECT_EQ(cdata.codePage, 1252);
    EXPECT_EQ(cdata.keyFieldCount, 2);
    ASSERT_EQ(cdata.records.size(), 3);
    EXPECT_EQ(cdata.records[0][0].toString(), QStringLiteral("Tête-à-Tête"));
    EXPECT_EQ(cdata.records[0][8].toString(), LongRemark);
    EXPECT_EQ(cdata.records[1][8].toString(), QStringLiteral("korte opmerking"));
    EXPECT_EQ(cdata.records[0][6], QVariant(true));
    EXPECT_EQ(cdata.records[1][6], QVariant(false));
    for (int i = 1; i < cdata.fields.size(); ++i)
        EXPECT_TRUE(cdata.records[2][i].isNull()) << qPrintable(cdata.fields[i].name);

    // The texts are stored in the Western European Windows code page, as the old program kept them.
    QFile file(path("old/Cdata.DB"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(QByteArray("T\xEAte-\xE0-T\xEAte")));

    // A table of a DOS installation names its own code page, and is read in it.
    ParadoxTable dos = cdata;
    paradox::WriteParadoxTable(path("old/Dos.DB"), dos, 850);
    const ParadoxTable dosBack = paradox::ReadParadoxTable(path("old/Dos.DB"));
    EXPECT_EQ(dosBack.codePage, 850);
    EXPECT_EQ(dosBack.records[0][0].toString(), QStringLiteral("Tête-à-Tête"));

    const ParadoxTable csizes = paradox::ReadParadoxTable(path("old/Csizes.DB"));
    EXPECT_EQ(csizes.records[0][7].toDate(), QDate(1955, 3, 4));
    EXPECT_EQ(csizes.records[1][7].toDate(), QDate(2031, 9, 1));
    EXPECT_DOUBLE_EQ(csizes.records[1][4].toDouble(), 1234567.89);
    EXPECT_EQ(csizes.records[0][3].toLongLong(), 125000);
    EXPECT_EQ(csizes.records[0][9].toLongLong(), 1000);
    for (int i = 3; i < 9; ++i)
        EXPECT_TRUE(csizes.records[2][i].isNull()) << qPrintable(csizes.fields[i].name);
}

TEST_F(ParadoxTest, ImportTakesEveryFieldTypeOverAndUpgradesTheResult)
{
    WriteOldInstallation(path("old"));
    QStringList lines;
    ParadoxFolderImport import(path("old"), path("db"));
    import.VersionMark = QStringLiteral("4.0.1.8");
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
EXPECT_EQ(Scalar(db, QStringLiteral("SELECT count(*) FROM \"Cdata.DB\" WHERE StdOogstType = 0")).toInt(), 4);
{
    TDatabase database;
    database.setDatabaseName(db);
    database.open();
    TTableCatalog catalog(database);
    EXPECT_LT(catalog.definition(CultivarSchema::CdataTable).fieldPosition(QStringLiteral("CurrencyUnit")),
              0);
    EXPECT_FALSE(catalog.tableExists(CultivarSchema::Kbroei14Table));
    EXPECT_TRUE(catalog.tableExists(CultivarSchema::CstdoogstTable));
}
// The previous version's table went into the cultivar and size tables.
EXPECT_EQ(Scalar(db, QStringLiteral(
                         "SELECT count(*) FROM \"Csizes.DB\" WHERE Cultivar = 'Bleu Aimable' AND Kd_p1 = 23"))
              .toInt(),
          3);
EXPECT_EQ(TIniFile(db + QStringLiteral("/KDDBase.ini"))
              .ReadString(QStringLiteral("DBase"), QStringLiteral("Version"), {}),
          QStringLiteral("4.0.1.8"));
EXPECT_TRUE(lines.contains(QStringLiteral("Cdata.DB: 3 read, 3 written")));
EXPECT_TRUE(lines.contains(QStringLiteral("Cdata.DB: fields not taken over: Teler")));
EXPECT_TRUE(lines.contains(QStringLiteral("Csizes.DB: 3 read, 3 written")));
} // namespace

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
                static const QMap<TFieldType, ParadoxFieldType> types = {
                    {TFieldType::ftString, ParadoxFieldType::Alpha},
                    {TFieldType::ftSmallint, ParadoxFieldType::Short},
                    {TFieldType::ftInteger, ParadoxFieldType::Long},
                    {TFieldType::ftCurrency, ParadoxFieldType::Money},
                    {TFieldType::ftFloat, ParadoxFieldType::Number},
                    {TFieldType::ftDate, ParadoxFieldType::Date},
                    {TFieldType::ftBoolean, ParadoxFieldType::Logical},
                    {TFieldType::ftMemo, ParadoxFieldType::Memo}};
                table.fields << Field(field.name.toLatin1().constData(), types.value(field.type), field.size);
            }
            QStringList columns;
            for (const TFieldDef &field : def.fields)
                columns << SqlStatement::quoteIdentifier(field.name);
            SqlStatement select(db.handle(), QStringLiteral("SELECT %1 FROM %2")
                                                 .arg(columns.join(QLatin1String(", ")),
                                                      SqlStatement::quoteIdentifier(
                                                          TTableCatalog::storageName(def.tableName))));
            while (select.step()) {
                QVector<QVariant> record;
                for (int i = 0; i < def.fields.size(); ++i) {
                    QVariant value = select.value(i);
                    if (!value.isNull() && def.fields[i].type == TFieldType::ftDate)
                        value = toQDate(value.toDouble());
                    if (def.fields[i].type == TFieldType::ftString && value.toString().isEmpty())
                        value = QVariant();
                    record << value;
                }
                table.records << record;
            }
            paradox::WriteParadoxTable(QDir(path("exported")).filePath(def.tableName), table);
        }
    }
    ParadoxFolderImport(path("exported"), path("back")).Run();

    const QStringList before = Dump(sample);
    const QStringList after = Dump(path("back"));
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
        SqlStatement::execute(
            database.handle(),
            QStringLiteral("UPDATE \"Cdata.DB\" SET Kleur = 'oranje' WHERE Cultivar = 'Abba'"));
    }
    const QStringList before = Dump(db);

    const ImportRun refused = Cli({QStringLiteral("--from"), path("old"), QStringLiteral("--db"), db});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--replace"))) << qPrintable(refused.err);
    EXPECT_EQ(Dump(db), before);
    EXPECT_FALSE(QDir(db + QStringLiteral("/backups")).exists());

    const ImportRun replaced =
        Cli({QStringLiteral("--from"), path("old"), QStringLiteral("--db"), db, QStringLiteral("--replace")});
    EXPECT_EQ(replaced.exitCode, 0) << qPrintable(replaced.err);
    EXPECT_EQ(Scalar(db, QStringLiteral("SELECT Kleur FROM \"Cdata.DB\" WHERE Cultivar = 'Abba'")).toString(),
              QStringLiteral("rood"));
    const QStringList backups = QDir(db + QStringLiteral("/backups")).entryList({QStringLiteral("*.sqlite")});
    ASSERT_EQ(backups.size(), 1);
    {
        QDir().mkpath(path("restored"));
        QFile::copy(db + QStringLiteral("/backups/") + backups.first(), path("restored/kelvadorn.sqlite"));
        EXPECT_EQ(Dump(path("restored")), before);
    }
    EXPECT_TRUE(replaced.out.contains(QStringLiteral("Cdata.DB: 3 read, 3 written")))
        << qPrintable(replaced.out);
}

enum class Damage { Truncated, Garbage, MissingMemo, DamagedMemo, TimeField, EmptyFolder };

struct DamageCase {
    Damage damage;
    const char *fileNamed;
};

class DamagedFolder : public ParadoxTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFolder, ChangesNothingAndNamesTheFile)
{
    const QString old = path("old");
    WriteOldInstallation(old);
    const QString db = path("db");
    ASSERT_EQ(Cli({QStringLiteral("--from"), old, QStringLiteral("--db"), db}).exitCode, 0);
    const QByteArray before = FileHash(db + QStringLiteral("/kelvadorn.sqlite"));
    const QStringList dumpBefore = Dump(db);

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
        rewrite(old + QStringLiteral("/Csizes.DB"), [](QByteArray &b) { b.chop(600); });
        break;
    case Damage::Garbage:
        rewrite(old + QStringLiteral("/Csizes.DB"),
                [](QByteArray &b) { b.replace(0, 64, QByteArray(64, '\x7f')); });
        break;
    case Damage::MissingMemo:
        QFile::remove(old + QStringLiteral("/Cdata.MB"));
        break;
    case Damage::DamagedMemo:
        rewrite(old + QStringLiteral("/Cdata.MB"), [](QByteArray &b) { b.resize(4096); });
        break;
    case Damage::TimeField:
        // The long field Aantal (fourth field) declared as a type no Paradox table has.
        rewrite(old + QStringLiteral("/Csizes.DB"), [](QByteArray &b) {
            ASSERT_EQ(b.at(0x78 + 6), char(0x04));
            b[0x78 + 6] = char(0x30);
        });
        break;
    case Damage::EmptyFolder:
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
    sizes.records[1][3] = -40;              // a negative stock
    sizes.records.append(sizes.records[0]); // the same size twice
    paradox::WriteParadoxTable(path("old/Csizes.DB"), sizes);

    const ImportRun result = Cli({QStringLiteral("--from"), path("old"), QStringLiteral("--db"), path("db")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.contains(
        QStringLiteral("refused: Csizes.DB record 2 (Abba, Flevoland, 12/+): Minimum va")))
        << qPrintable(result.out);
    EXPECT_TRUE(result.out.contains(
        QStringLiteral("refused: Csizes.DB record 4 (Tête-à-Tête, Lisse, 10/11): Key violation")))
        << qPrintable(result.out);
    EXPECT_TRUE(result.err.contains(QStringLiteral("2 record(s) refused"))) << qPrintable(result.err);
    EXPECT_FALSE(ParadoxFolderImport::HoldsRecords(path("db")));
}

TEST_F(ParadoxTest, BadArgumentsGiveOneLineAndExitTwo)
{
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

    ui.queueAnswer(ModalResult::No);
    paradox::ParadoxStartupOffer::Run(folder, QStringLiteral("4.0.1.8"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, paradox::ParadoxStartupOffer::Question);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/kelvadorn.sqlite")));

    ui.queueAnswer(ModalResult::Yes);
    paradox::ParadoxStartupOffer::Run(folder, QStringLiteral("4.0.1.8"));
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(Scalar(folder, QStringLiteral("SELECT count(*) FROM \"Cdata.DB\"")).toInt(), 4);
    ASSERT_FALSE(ui.progressBoxes.isEmpty());
    EXPECT_TRUE(ui.progressBoxes.first()->captions.contains(paradox::ParadoxStartupOffer::Caption));
    EXPECT_EQ(ui.progressBoxes.first()->positions.last(), 100);
    EXPECT_FALSE(ui.progressBoxes.first()->visible);

    // Once the database exists, the offer is not made again.
    paradox::ParadoxStartupOffer::Run(folder, QStringLiteral("4.0.1.8"));
    EXPECT_EQ(ui.messages.size(), 2);
}

TEST_F(ParadoxTest, AFailedImportAtStartIsReportedAndLeavesNoDatabase)
{
    const QString folder = path("kelva");
    WriteOldInstallation(folder);
    QFile::remove(folder + QStringLiteral("/Cdata.MB"));
    ui.queueAnswer(ModalResult::Yes);
    paradox::ParadoxStartupOffer::Run(folder, QStringLiteral("4.0.1.8"));
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[1].type, MsgDlgType::Error);
    EXPECT_TRUE(ui.messages[1].text.startsWith(paradox::ParadoxStartupOffer::Failed));
    EXPECT_TRUE(ui.messages[1].text.contains(QStringLiteral("Cdata.MB")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/kelvadorn.sqlite")));
}

} // namespace kv::test
} // namespace kv::test
