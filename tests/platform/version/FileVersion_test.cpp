/*
 * Tests VersionKeyName and FileVersionText against both built programs and against small files
 * written by the test. Indexes 0 to 9 map to fixed key names, and each program must give the
 * expected text for each key, with empty text for keys left unset. block() builds a version block
 * from the start and end marks in VersionBlock, which are stored reversed so that this test
 * program holds no block of its own, followed by a language section and two entries. The file
 * cases show that only a complete block in the expected language is read, wherever it sits in the
 * file. The last test shows that bad indexes, missing files, folders and files without a block all
 * give an empty string.
 */
#include "platform/version/FileVersion.h"
#include "platform/version/VersionBlock.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// The folder holding the built programs, taken from the build.
const QString programDir = QStringLiteral(KELVADORN_BIN_DIR);

struct KeyCase {
    int index;
    const char *name;
    const char *value;
};

class ProgramVersionTest : public ::testing::TestWithParam<KeyCase> {};

// Every index must give its key name, and both programs must carry the same text for it. The
// program name is printed on failure.
TEST_P(ProgramVersionTest, BothProgramsCarryTheirVersionInformation)
{
    const KeyCase &c = GetParam();
    EXPECT_EQ(VersionKeyName(c.index), QString::fromLatin1(c.name));
    // A failure message names which of the two programs differs.
    for (const char *program : {"kelvadorn", "kelvadorn-cli"})
        EXPECT_EQ(
            FileVersionText(programDir + QLatin1Char('/') + QLatin1String(program), c.index).toStdString(),
            std::string(c.value))
            << program;
}

// Index 2 is expected to match the version text the build passes in, and unset keys must read as
// empty text.
INSTANTIATE_TEST_SUITE_P(Keys, ProgramVersionTest,
                         ::testing::Values(KeyCase{0, "CompanyName", "Hollmer Services"},
                                           KeyCase{1, "FileDescription", "Kelvadorn/Grovimant"},
                                           KeyCase{2, "FileVersion", KELVADORN_VERSION},
                                           KeyCase{3, "InternalName", ""},
                                           KeyCase{4, "LegalCopyright", "Copyright (C) Hollmer Services"},
                                           KeyCase{5, "LegalTradeMarks", ""},
                                           KeyCase{6, "OriginalFilename", ""}, KeyCase{7, "ProductName", ""},
                                           KeyCase{8, "ProductVersion", "4.0"}, KeyCase{9, "Comments", ""}));

QByteArray reversed(const char *text)
{
    // Returns a reversed copy, so the forward mark exists only at run time.
    QByteArray mark(text);
    std::reverse(mark.begin(), mark.end());
    return mark;
}

// A version block as the programs carry it, built here from its parts so that this test
// program itself holds no block.
QByteArray block(const QByteArray &language, const QByteArray &version, bool withEnd = true)
{
    // The start mark is followed by a NUL.
    QByteArray bytes = reversed(VersionBlock::StartMarkReversed) + '\0';
    // The language code is taken as given; the OtherLanguage case shows that a code other than the
    // expected one is not read.
    bytes += QByteArray("StringFileInfo\\") + language + '\0';
    bytes += QByteArray("FileVersion") + '\0' + version + '\0';
    // Comments is given an empty value, so index 9 must always read as empty.
    bytes += QByteArray("Comments") + '\0' + '\0';
    bytes += '\0';
    // withEnd false leaves the block without its end mark, for the NoEndMark case.
    if (withEnd)
        bytes += reversed(VersionBlock::EndMarkReversed) + '\0';
    return bytes;
}

struct FileCase {
    const char *name;
    QByteArray content;
    const char *fileVersion;
};

class FileContentTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileContentTest, ReadsOnlyAWellFormedBlock)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().content);
    file.close();
    // Index 2 reads FileVersion, and index 9 reads the empty Comments entry.
    EXPECT_EQ(FileVersionText(path, 2).toStdString(), std::string(GetParam().fileVersion));
    EXPECT_EQ(FileVersionText(path, 9), QString());
}

// A block is found after 300 filler bytes and before trailing text. A block in another language,
// or one without an end mark, gives nothing. After a broken block, the search goes on and finds
// the good one, giving "2.0".
INSTANTIATE_TEST_SUITE_P(
    Files, FileContentTest,
    ::testing::Values(
        FileCase{"Empty", QByteArray(), ""}, FileCase{"Text", "FileVersion 4.0.1.8\n", ""},
        FileCase{"BlockInsideOtherBytes", QByteArray(300, '\x7f') + block("040904E4", "3.2.0.1") + "tail",
                 "3.2.0.1"},
        FileCase{"OtherLanguage", block("041304E4", "3.2.0.1"), ""},
        FileCase{"NoEndMark", block("040904E4", "3.2.0.1", false), ""},
        FileCase{"BrokenBlockBeforeAGoodOne",
                 block("040904E4", "1.0", false) + QByteArray(8, '\0') + block("040904E4", "2.0"), "2.0"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FileVersionText, NothingForFilesWithoutVersionInformation)
{
    // This test program itself must carry no block, which is why block() assembles the marks at
    // run time.
    EXPECT_EQ(FileVersionText(programDir + QStringLiteral("/platform_tests"), 2), QString());
    EXPECT_EQ(FileVersionText(programDir + QStringLiteral("/no-such-program"), 2), QString());
    EXPECT_EQ(FileVersionText(programDir, 2), QString());
    // Indexes outside 0 to 9, here 10 and -1, give empty text even for a program that carries a
    // block.
    EXPECT_EQ(FileVersionText(programDir + QStringLiteral("/kelvadorn"), 10), QString());
    EXPECT_EQ(FileVersionText(programDir + QStringLiteral("/kelvadorn"), -1), QString());
}

} // namespace
