// Damaged, hostile, protected and read-only Paradox tables: each is read or refused with
// one line naming the file, never read past its end, looped in or allocated for.
#include "DamagedParadoxTable.h"
#include "ParadoxFixture.h"

#include "engine/database/TDatabase.h"
#include "engine/storage/SqlStatement.h"
#include "import/ParadoxFolderImport.h"
#include "support/Cli.h"
#include "support/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv::test {
namespace {

using paradox::ParadoxFolderImport;
using paradox::ReadParadoxTable;

// Opens the database in the given folder and counts the rows of its "Cdata.DB" table. It goes
// through TDatabase and SqlStatement rather than the Paradox reader, so tests can compare what an
// import stored before and after a second run.
int CultivarCount(const QString &folder)
{
    TDatabase db;
    db.setDatabaseName(folder);
    db.open();
    return SqlStatement::scalar(db, QStringLiteral("SELECT count(*) FROM \"Cdata.DB\""), {}).toInt();
}

// One way to damage a freshly written cultivar table: what names the case and becomes its test
// name, records sets how many records the table is written with, and apply edits the raw file
// bytes in place.
struct Damage {
    const char *what;
    int records; // records in the sound table
    std::function<void(QByteArray &)> apply;
};

class DamagedTable : public ParadoxTest, public ::testing::WithParamInterface<Damage> {};

// Writes a valid table, damages its bytes and reads it again. The error text must begin with the
// file's native path and ": " and must contain no newline, so the message fits on one log line.
TEST_P(DamagedTable, IsRefusedWithOneLineNamingTheFile)
{
    const QString file = path("old/Cdata.DB");
    QDir().mkpath(path("old"));
    WriteSmallCdata(file, GetParam().records);
    QByteArray bytes = FileBytes(file);
    GetParam().apply(bytes);
    WriteFileBytes(file, bytes);

    const QString error = errorOf([&] { ReadParadoxTable(file); });
    EXPECT_TRUE(error.startsWith(QDir::toNativeSeparators(file) + QStringLiteral(": "))) << qPrintable(error);
    EXPECT_FALSE(error.contains(QLatin1Char('\n'))) << qPrintable(error);
}

// The cases set the header record count negative, far too large or below what the blocks hold.
// Others redeclare fields with sizes their type cannot have or with an unknown type code, change
// the encryption byte, chain blocks into a loop or past the file end, give a block an impossible
// record size, or cut the file short. The looping case uses 100 records so that a second data
// block exists.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedTable,
    ::testing::Values(
        Damage{"negative record count", 3, [](QByteArray &b) { Put32(b, header::RecordCount, -5); }},
        Damage{"record count beyond its blocks", 3,
               [](QByteArray &b) { Put32(b, header::RecordCount, 0x7fffffff); }},
        Damage{"record count short of its blocks", 3,
               [](QByteArray &b) { Put32(b, header::RecordCount, 2); }},
        Damage{"short field of 50 bytes", 3, [](QByteArray &b) { Redeclare(b, 2, 0x03, 50); }},
        Damage{"long field of 50 bytes", 3, [](QByteArray &b) { Redeclare(b, 2, 0x04, 50); }},
        Damage{"money field of 16 bytes", 3, [](QByteArray &b) { Redeclare(b, 3, 0x05, 16); }},
        Damage{"number field of 200 bytes", 3, [](QByteArray &b) { Redeclare(b, 3, 0x06, 200); }},
        Damage{"logical field of 2 bytes", 3, [](QByteArray &b) { Redeclare(b, 4, 0x09, 2); }},
        Damage{"unknown field type", 3, [](QByteArray &b) { Redeclare(b, 4, 0x30, 1); }},
        Damage{"changed byte of the encryption field", 3,
               [](QByteArray &b) { b[header::Encryption] = 0x01; }},
        Damage{"data block pointing to itself", 3, [](QByteArray &b) { Put16(b, BlockStart(b, 1), 1); }},
        Damage{"second data block pointing back", 100, [](QByteArray &b) { Put16(b, BlockStart(b, 2), 1); }},
        Damage{"data block outside the file", 3, [](QByteArray &b) { Put16(b, BlockStart(b, 1), 40); }},
        Damage{"first block outside the file", 3, [](QByteArray &b) { Put16(b, header::FirstBlock, 7); }},
        Damage{"impossible size of a block's records", 3,
               [](QByteArray &b) { Put16(b, BlockStart(b, 1) + 4, 7); }},
        Damage{"truncated", 3, [](QByteArray &b) { b.chop(100); }},
        Damage{"header only", 3, [](QByteArray &b) { b.truncate(0x40); }}),
    [](const ::testing::TestParamInfo<Damage> &info) {
        // The test name keeps only the alphanumeric characters of what, so "record count beyond
        // its blocks" becomes "recordcountbeyonditsblocks". gtest accepts only letters, digits and
        // underscores here, so the descriptions must stay distinct once spaces are dropped.
        std::string name;
        for (const char *c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

// First imports an undamaged installation into db, then corrupts the cultivar table's record count
// and imports again with --replace. That second run must fail with exit code 1 and a one-line
// message naming Cdata.DB, and the cultivar count must be unchanged.
TEST_F(ParadoxTest, DamagedTableNeverEmptiesAFilledDatabase)
{
    WriteOldInstallation(path("old"), false);
    const QString db = path("db");
    ASSERT_EQ(runCli({QStringLiteral("import-paradox"), QStringLiteral("--from"), path("old"),
                      QStringLiteral("--db"), db},
                     inheritedEnvironment())
                  .exitCode,
              0);
    // The ASSERT_GT guards against comparing zero with zero, which would pass even if the failed
    // replace had emptied the database.
    const int cultivars = CultivarCount(db);
    ASSERT_GT(cultivars, 0);

    QByteArray bytes = FileBytes(path("old/Cdata.DB"));
    Put32(bytes, header::RecordCount, -1);
    WriteFileBytes(path("old/Cdata.DB"), bytes);
    const CliResult run = runCli({QStringLiteral("import-paradox"), QStringLiteral("--from"), path("old"),
                                  QStringLiteral("--db"), db, QStringLiteral("--replace")},
                                 inheritedEnvironment());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errText().contains(QStringLiteral("Cdata.DB"))) << qPrintable(run.errText());
    // trimmed drops a trailing newline, so only line breaks inside the message are counted.
    EXPECT_EQ(run.errText().trimmed().count(QLatin1Char('\n')), 0) << qPrintable(run.errText());
    EXPECT_EQ(CultivarCount(db), cultivars);
}

// A second, identical installation has its cultivar table encrypted with a key. The reader must
// return the same records in the same order as for the plain copy.
TEST_F(ParadoxTest, PasswordProtectedTableReadsAsItsPlainTwin)
{
    WriteOldInstallation(path("plain"), false);
    WriteOldInstallation(path("protected"), false);
    // Encrypt is also given the Cdata.MB companion file, and the last check reads LongRemark back
    // from field 8 of the protected table.
    Encrypt(path("protected/Cdata.DB"), 0x5a3c7e11u, path("protected/Cdata.MB"));
    // Guards that Encrypt changed the bytes; otherwise the test would compare two plain tables.
    ASSERT_NE(FileBytes(path("protected/Cdata.DB")), FileBytes(path("plain/Cdata.DB")));

    const ParadoxTable plain = ReadParadoxTable(path("plain/Cdata.DB"));
    const ParadoxTable protectedTable = ReadParadoxTable(path("protected/Cdata.DB"));
    ASSERT_EQ(protectedTable.records.size(), plain.records.size());
    for (int r = 0; r < plain.records.size(); ++r)
        EXPECT_EQ(protectedTable.records[r], plain.records[r]) << r;
    EXPECT_EQ(protectedTable.records[0][8].toString(), LongRemark);
}

// Reading a table only needs the right to read it: a copy from a stick, a share or
// another account. Checked under an account without write rights (root may write anywhere).
TEST_F(ParadoxTest, ReadOnlyTablesInAReadOnlyFolderAreRead)
{
    const QString folder = path("old");
    WriteOldInstallation(folder);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    for (const QString &name : files)
        ASSERT_EQ(::chmod(QFile::encodeName(QDir(folder).filePath(name)).constData(), 0444), 0);
    // The files get 0444 and the folder 0555, so nothing in it can be written or created.
    // path(".") is set to 0755 so that a process running under another user id can still enter it.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path(".")).constData(), 0755), 0);

    // Returns false at the first of the five tables that reads with no records; a thrown error
    // passes on to the caller.
    const auto readAll = [&]() {
        for (const QString &table :
             {QStringLiteral("Cdata.DB"), QStringLiteral("Csizes.DB"), QStringLiteral("SIZES.DB"),
              QStringLiteral("Locaties.db"), QStringLiteral("Kbroei14.DB")})
            if (ReadParadoxTable(QDir(folder).filePath(table)).records.isEmpty())
                return false;
        return true;
    };
    // Permission bits do not restrict root. So under root the reads run in a forked child that
    // first gives up its ids, and the parent only inspects the exit status.
    if (::geteuid() != 0) {
        EXPECT_EQ(errorOf([&] { EXPECT_TRUE(readAll()); }), QString());
    } else {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Exit codes for the parent are 3 when the ids could not be dropped, 2 when reading
            // threw (the message goes to stderr), 1 when a table had no records, and 0 when all
            // five were read.
            int code = 3;
            // The group is changed first, because once setuid has given up root the process may no
            // longer change its group.
            if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
                try {
                    code = readAll() ? 0 : 1;
                } catch (const Exception &error) {
                    std::fprintf(stderr, "%s\n", error.message().toUtf8().constData());
                    code = 2;
                }
            }
            ::_exit(code);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

// Describes a field of a type the reader leaves out. type is the name expected in the note, and
// writtenAs and writtenLength are how WriteParadoxTable first writes the field with a supported
// type. value fills the field in both records, and typeCode and declared are then patched into the
// header by Redeclare.
struct ForeignField {
    const char *type;
    ParadoxFieldType writtenAs;
    int writtenLength;
    QVariant value;
    int typeCode;
    int declared;
};

class ForeignFieldTable : public ParadoxTest, public ::testing::WithParamInterface<ForeignField> {
protected:
    // A cultivar table with one extra field "Extra" of a type a cultivar table never holds.
    void writeTable(const QString &file)
    {
        using T = ParadoxFieldType;
        const ForeignField &foreign = GetParam();
        ParadoxTable table;
        // Extra is the third field, index 2, which is the index Redeclare patches below.
        table.keyFieldCount = 2;
        table.fields = {Field("Cultivar", T::Alpha, 50), Field("Source", T::Alpha, 30),
                        Field("Extra", foreign.writtenAs, foreign.writtenLength),
                        Field("Kleur", T::Alpha, 20)};
        table.records = {
            {QStringLiteral("Abba"), QStringLiteral("Lisse"), foreign.value, QStringLiteral("rood")},
            {QStringLiteral("Bleu Aimable"), QStringLiteral("Hillegom"), foreign.value,
             QStringLiteral("lila")}};
        QDir().mkpath(QFileInfo(file).path());
        paradox::WriteParadoxTable(file, table);
        QByteArray bytes = FileBytes(file);
        // The table is first written with a type the writer supports and only then redeclared. The
        // record bytes therefore keep writtenLength while the header claims the foreign type code
        // and size; for BCD, 17 bytes are written but 2 are declared.
        Redeclare(bytes, 2, foreign.typeCode, foreign.declared, foreign.writtenLength);
        WriteFileBytes(file, bytes);
    }
};

// Extra must be missing from fields and records and listed in leftOutFields, with Kleur moved to
// index 2. Exactly one note must name both the field and its type.
TEST_P(ForeignFieldTable, IsListedAndLeftOut)
{
    const QString file = path("old/Cdata.DB");
    writeTable(file);
    const ParadoxTable table = ReadParadoxTable(file);
    EXPECT_EQ(table.leftOutFields, QStringList{QStringLiteral("Extra")});
    ASSERT_EQ(table.fields.size(), 3);
    EXPECT_EQ(table.fields[2].name, QStringLiteral("Kleur"));
    ASSERT_EQ(table.records.size(), 2);
    // The second record's Kleur value now sits in column 2, so record columns close up around the
    // dropped field instead of keeping a gap.
    EXPECT_EQ(table.records[1][2].toString(), QStringLiteral("lila"));
    ASSERT_EQ(table.notes.size(), 1);
    EXPECT_TRUE(table.notes[0].contains(QStringLiteral("Extra"))) << qPrintable(table.notes[0]);
    EXPECT_TRUE(table.notes[0].contains(QLatin1String(GetParam().type))) << qPrintable(table.notes[0]);
}

// A full folder import with the foreign field must raise no error and store both cultivars.
// Exactly one line reported through OnLine may mention Extra, not one per record.
TEST_P(ForeignFieldTable, DoesNotStopTheTakeOver)
{
    writeTable(path("old/Cdata.DB"));
    QStringList lines;
    ParadoxFolderImport import(path("old"), DatabaseLocation::fromName(path("db")));
    import.OnLine = [&](const QString &line) { lines << line;
};
EXPECT_EQ(errorOf([&] { import.Run(); }), QString());
EXPECT_EQ(CultivarCount(path("db")), 2);
EXPECT_EQ(lines.filter(QStringLiteral("Extra")).size(), 1) << qPrintable(lines.join(QLatin1Char('\n')));
} // namespace

// Each case stores its value in a supported type of the written length; the graphic and OLE cases
// write a null QVariant.
INSTANTIATE_TEST_SUITE_P(
    Types, ForeignFieldTable,
    ::testing::Values(ForeignField{"time", ParadoxFieldType::Long, 4, 3600000, 0x14, 4},
                      ForeignField{"timestamp", ParadoxFieldType::Number, 8, 6.3e13, 0x15, 8},
                      ForeignField{"BCD", ParadoxFieldType::Alpha, 17, QStringLiteral("12345"), 0x17, 2},
                      ForeignField{"bytes", ParadoxFieldType::Alpha, 10, QStringLiteral("\x01\x02"), 0x18,
                                   10},
                      ForeignField{"graphic", ParadoxFieldType::Alpha, 20, QVariant(), 0x10, 20},
                      ForeignField{"OLE", ParadoxFieldType::Alpha, 20, QVariant(), 0x0F, 20}),
    [](const ::testing::TestParamInfo<ForeignField> &info) { return std::string(info.param.type); });

// writtenIn is the code page the texts are encoded in, headerSays the one patched into the header,
// and warned whether a code page note is expected.
struct CodePageCase {
    const char *name;
    int writtenIn;
    int headerSays;
    bool warned;
};

class CodePageOfTable : public ParadoxTest, public ::testing::WithParamInterface<CodePageCase> {};

// Writes texts in one code page and claims another in the header. Exactly one note mentioning
// "code page" is expected when the two differ; it must start with the file path and quote the
// header's number.
TEST_P(CodePageOfTable, WarnsWhenTheTextsLookWronglyDecoded)
{
    const QString file = path("old/Cdata.DB");
    QDir().mkpath(path("old"));
    WriteSmallCdata(file, 3, GetParam().writtenIn);
    QByteArray bytes = FileBytes(file);
    // Only the header field changes and the text bytes stay as written, so any warning has to come
    // from how the texts decode.
    Put16(bytes, header::CodePage, GetParam().headerSays);
    WriteFileBytes(file, bytes);

    const ParadoxTable table = ReadParadoxTable(file);
    const QStringList warnings = table.notes.filter(QStringLiteral("code page"));
    ASSERT_EQ(warnings.size(), GetParam().warned ? 1 : 0) << qPrintable(table.notes.join(QLatin1Char('\n')));
    if (GetParam().warned) {
        EXPECT_TRUE(warnings[0].startsWith(QDir::toNativeSeparators(file))) << qPrintable(warnings[0]);
        EXPECT_TRUE(warnings[0].contains(QString::number(GetParam().headerSays))) << qPrintable(warnings[0]);
    }
}

// Matching pairs must stay silent, while every mismatch must warn, including 1252 texts read as
// 850.
INSTANTIATE_TEST_SUITE_P(CodePages, CodePageOfTable,
                         ::testing::Values(CodePageCase{"WindowsAsWindows", 1252, 1252, false},
                                           CodePageCase{"DosAsDos", 850, 850, false},
                                           CodePageCase{"WindowsReadAsDos", 1252, 437, true},
                                           CodePageCase{"WindowsReadAsDos850", 1252, 850, true},
                                           CodePageCase{"DosReadAsWindows", 850, 1252, true},
                                           CodePageCase{"Dos437ReadAsWindows", 437, 1252, true}),
                         [](const ::testing::TestParamInfo<CodePageCase> &info) {
                             return std::string(info.param.name);
                         });

// Patches the full installation's cultivar table header to 437. Run is called directly, so a
// thrown error fails the test: the mismatch must only produce one code page line naming Cdata.DB.
TEST_F(ParadoxTest, TakeOverNamesATableInTheWrongCodePage)
{
    WriteOldInstallation(path("old"), false);
    QByteArray bytes = FileBytes(path("old/Cdata.DB"));
    Put16(bytes, header::CodePage, 437);
    WriteFileBytes(path("old/Cdata.DB"), bytes);
    QStringList lines;
    ParadoxFolderImport import(path("old"), DatabaseLocation::fromName(path("db")));
    import.OnLine = [&](const QString &line) { lines << line;
};
import.Run();
const QStringList warnings = lines.filter(QStringLiteral("code page"));
ASSERT_EQ(warnings.size(), 1) << qPrintable(lines.join(QLatin1Char('\n')));
EXPECT_TRUE(warnings[0].contains(QStringLiteral("Cdata.DB")));
} // namespace kv::test

} // namespace
} // namespace kv::test
