/*
 * Tests TIniFile reading and editing a file named KDDBase.ini in a fresh temporary folder. The
 * fixture writes raw bytes and reads them back, so edits are checked byte for byte. The tests
 * cover defaults for a missing file, writes that create the file and its sections, edits that
 * change only their own line, integer parsing including hexadecimal forms, the first of two equal
 * keys winning, the error for a folder that does not exist, binary garbage, and ReadAll agreeing
 * with single reads.
 */
#include "platform/settings/TIniFile.h"

#include "platform/core/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The file does not exist until a test or a write creates it.
    QString path() const { return dir.filePath(QStringLiteral("KDDBase.ini")); }
    void write(const QByteArray &bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray content() const
    {
        QFile f(path());
        // A missing file reads as empty bytes, so the content comparisons still run.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

// Reads from a missing file give the defaults and must not create the file.
TEST_F(IniFileTest, MissingFileReadsDefaults)
{
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("DBase"), QStringLiteral("Version"), QString()), QString());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Currency"), QStringLiteral("Index"), -1), -1);
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("DBase"), QStringLiteral("Version")));
    EXPECT_FALSE(QFile::exists(path()));
}

// A new file uses "\n" line endings with a blank line between sections. Section and key names
// match without regard to case, as "dbase"/"VERSION" shows.
TEST_F(IniFileTest, WritesCreateTheFileAndReadBack)
{
    TIniFile ini(path());
    ini.WriteString(QStringLiteral("DBase"), QStringLiteral("Version"), QStringLiteral("4.0.1.8"));
    ini.WriteInteger(QStringLiteral("Currency"), QStringLiteral("Index"), 1);
    EXPECT_EQ(content(), QByteArray("[DBase]\nVersion=4.0.1.8\n\n[Currency]\nIndex=1\n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("dbase"), QStringLiteral("VERSION"), QString()),
              QStringLiteral("4.0.1.8"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Currency"), QStringLiteral("Index"), -1), 1);
}

// An edit case: the file bytes before the edit, one WriteString call, and the exact bytes expected
// after it.
struct EditCase {
    const char *name;
    QByteArray before;
    const char *section;
    const char *key;
    const char *value;
    QByteArray after;
};

class IniEditTest : public IniFileTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(IniEditTest, ChangesOnlyItsOwnLine)
{
    write(GetParam().before);
    // The write goes through a temporary TIniFile that is destroyed at the end of this statement,
    // and only then are the file bytes compared.
    TIniFile(path()).WriteString(QString::fromUtf8(GetParam().section), QString::fromUtf8(GetParam().key),
                                 QString::fromUtf8(GetParam().value));
    EXPECT_EQ(content(), GetParam().after);
}

// The cases check the following. A replaced line keeps its own key spelling and "\r\n". A new key
// goes after the section's last key and before the blank line. A missing final line break is added
// before a new section. Spacing before "=" is kept while the old value is replaced, so "  Version
// = 3.0" becomes "  Version =4.0". Bytes that are not UTF-8 survive. Each CR or LF in a value
// becomes a space, so "a\r\nb" becomes "a  b".
INSTANTIATE_TEST_SUITE_P(
    Files, IniEditTest,
    ::testing::Values(
        EditCase{
            "ReplacesKeepingCrLfAndComments",
            "; database of the farm\r\n[DBase]\r\nVersion=3.0\r\nOther = x\r\n\r\n[Currency]\r\nIndex=0\r\n",
            "DBase", "version", "4.0.1.8",
            "; database of the farm\r\n[DBase]\r\nVersion=4.0.1.8\r\nOther = "
            "x\r\n\r\n[Currency]\r\nIndex=0\r\n"},
        EditCase{"AddsKeyAtEndOfItsSection", "[DBase]\nA=1\n\n[Currency]\nIndex=0\n", "DBase", "Version", "",
                 "[DBase]\nA=1\nVersion=\n\n[Currency]\nIndex=0\n"},
        EditCase{"AddsSectionToFileWithoutFinalLineBreak", "[Other]\nKey=v", "DBase", "Version", "4.0.1.8",
                 "[Other]\nKey=v\n\n[DBase]\nVersion=4.0.1.8\n"},
        EditCase{"KeepsSpacingBeforeTheEqualsSign", "[DBase]\r\n  Version = 3.0\r\n", "DBase", "Version",
                 "4.0", "[DBase]\r\n  Version =4.0\r\n"},
        EditCase{"KeepsBytesThatAreNotUtf8", "[Names]\nKas=\xe9\xe9n\n[DBase]\nVersion=1\n", "DBase",
                 "Version", "2", "[Names]\nKas=\xe9\xe9n\n[DBase]\nVersion=2\n"},
        EditCase{"LineBreaksInAValueCannotSplitTheFile", "", "DBase", "Version", "a\r\nb",
                 "[DBase]\nVersion=a  b\n"}),
    [](const auto &info) { return std::string(info.param.name); });

struct IntegerCase {
    const char *text;
    int expected;
};

class IniIntegerTest : public IniFileTest, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IniIntegerTest, ParsesOrFallsBack)
{
    // Builds "[Currency]\nIndex=<text>\n" around each case's text.
    write(QByteArray("[Currency]\nIndex=") + GetParam().text + "\n");
    EXPECT_EQ(TIniFile(path()).ReadInteger(QStringLiteral("Currency"), QStringLiteral("Index"), -1),
              GetParam().expected);
}

// Surrounding blanks are allowed, and "$1F" and "0x10" are read as hexadecimal (31 and 16). Empty
// text, words, decimals and 99999999999, which is beyond int range, all give the default -1.
INSTANTIATE_TEST_SUITE_P(Texts, IniIntegerTest,
                         ::testing::Values(IntegerCase{"1", 1}, IntegerCase{" 0 ", 0}, IntegerCase{"-7", -7},
                                           IntegerCase{"$1F", 31}, IntegerCase{"0x10", 16},
                                           IntegerCase{"", -1}, IntegerCase{"euro", -1},
                                           IntegerCase{"1.5", -1}, IntegerCase{"99999999999", -1}));

// Only the first of two equal keys is read, and DeleteKey removes only that line, which leaves the
// second one visible.
TEST_F(IniFileTest, FirstOfTwoEqualKeysCountsAndOnlyItChanges)
{
    write("[DBase]\nVersion=1\nVersion=2\n");
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("DBase"), QStringLiteral("Version"), QString()),
              QStringLiteral("1"));
    ini.DeleteKey(QStringLiteral("DBase"), QStringLiteral("Version"));
    EXPECT_EQ(content(), QByteArray("[DBase]\nVersion=2\n"));
}

TEST_F(IniFileTest, UnwritableFolderRaisesAClearError)
{
    // The parent folder "missing" does not exist, so the write cannot create the file.
    TIniFile ini(dir.filePath(QStringLiteral("missing/KDDBase.ini")));
    try {
        ini.WriteString(QStringLiteral("DBase"), QStringLiteral("Version"), QString());
        // Reached only if the write returned without throwing.
        FAIL() << "no error raised";
    } catch (const Exception &error) {
        // The message must start with the fixed text, and what() is printed if it does not.
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Unable to write to "))) << error.what();
    }
}

TEST_F(IniFileTest, BinaryGarbageReadsDefaults)
{
    // The explicit length 6 keeps the NUL bytes that a plain C string would cut off.
    write(QByteArray("\x00\x01\xff[\x00=", 6));
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("DBase"), QStringLiteral("Version"), QStringLiteral("d")),
              QStringLiteral("d"));
}

} // namespace

// ReadAll returns only what single reads find. Blanks around "=" are trimmed, a repeated key in
// the same section is dropped, lines without "=" are skipped, and a second section whose name
// matches an earlier one without regard to case ("[dbase]") contributes nothing.
TEST_F(IniFileTest, ReadAllFindsEveryValueAsASingleReadWould)
{
    write("; made by hand\r\n[DBase]\r\nVersion = 4.0.1.8\r\nversion=9\r\n\r\n[Currency]\r\nIndex=1\r\n"
          "[dbase]\r\nOther=x\r\nnot a key\r\n");
    TIniFile ini(path());
    const QList<TCustomIniFile::Value> all = ini.ReadAll();
    const QList<TCustomIniFile::Value> expected{
        {QStringLiteral("DBase"), QStringLiteral("Version"), QStringLiteral("4.0.1.8")},
        {QStringLiteral("Currency"), QStringLiteral("Index"), QStringLiteral("1")}};
    EXPECT_EQ(all, expected);
    // Each entry that ReadAll returns must match a ReadString of the same section and key.
    for (const TCustomIniFile::Value &value : all)
        EXPECT_EQ(ini.ReadString(value.section, value.ident, QString()), value.value);
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("DBase"), QStringLiteral("Other")));
}
