/*
 * Checks plan import in two layers. CsvRecords guesses the delimiter, then splits raw bytes into
 * records that keep the line they start on. PlanReader turns those records into PlanLine batches
 * and PlanProblem entries. The parameterised CSV cases pin down quoting, line endings, a byte
 * order mark, blank lines and damaged input, where a bad record becomes a problem and parsing
 * carries on. The PlanReader tests feed whole texts through read and cover header lookup, several
 * faults on one line, random damage with a printed seed, and the caps on listed problems and on
 * batches.
 */
#include "domain/programme/CsvRecords.h"
#include "domain/programme/PlanReader.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <iostream>

using namespace kv;

namespace {

// One table row: the text fed to both guessDelimiter and parse, the delimiter the guess must
// return, and the records parse must yield, in order.
struct CsvCase {
    // Becomes the test's name suffix through the name generator at the end of the instantiation,
    // so it must be a valid test identifier.
    const char *name;
    QByteArray text;
    char delimiter;
    // Per record: its line, then its fields joined by '|', or "!" and the start of its problem.
    std::vector<std::pair<int, const char *>> records;
};

class CsvCases : public ::testing::TestWithParam<CsvCase> {};

} // namespace

TEST_P(CsvCases, ReadsRecordsWithTheLineTheyStartOn)
{
    // The delimiter guess is checked on its own and then reused for parsing, so a wrong guess
    // fails once without hiding the record checks.
    const CsvCase &c = GetParam();
    EXPECT_EQ(CsvRecords::guessDelimiter(c.text), c.delimiter);
    const QList<CsvRecords::Record> records = CsvRecords::parse(c.text, c.delimiter);
    // The count is asserted first because the loop indexes both lists by the same position.
    ASSERT_EQ(size_t(records.size()), c.records.size());
    for (size_t i = 0; i < c.records.size(); ++i) {
        const CsvRecords::Record &r = records.at(qsizetype(i));
        EXPECT_EQ(r.line, c.records[i].first) << i;
        // A record has either fields or a problem, never both. It is rendered as fields joined by
        // '|' or as '!' plus the problem. It is compared by prefix, so a case may give only the
        // start of a long message.
        const QString got = r.problem.isEmpty() ? r.fields.join(u'|') : u'!' + r.problem;
        EXPECT_TRUE(got.startsWith(QString::fromUtf8(c.records[i].second))) << i << ": " << got.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Csv, CsvCases,
    ::testing::Values(CsvCase{"Plain", "a,b\n1,2\n", ',', {{1, "a|b"}, {2, "1|2"}}},
                      CsvCase{"CrLfAndNoLastBreak", "a;b\r\n1;2", ';', {{1, "a|b"}, {2, "1|2"}}},
                      CsvCase{"ByteOrderMark",
                              "\xEF\xBB\xBF"
                              "a,b\n",
                              ',',
                              {{1, "a|b"}}},
                      CsvCase{"QuotedDelimiterQuoteAndBreak",
                              "a,b\n\"x,\"\"y\"\"\nz\",2\n3,4\n",
                              ',',
                              {{1, "a|b"}, {2, "x,\"y\"\nz|2"}, {4, "3|4"}}},
                      CsvCase{"EmptyLinesAreSkipped", "a,b\n\n\r\n1,2\n\n", ',', {{1, "a|b"}, {4, "1|2"}}},
                      CsvCase{"EmptyFields", "a,b,c\n,,\n", ',', {{1, "a|b|c"}, {2, "||"}}},
                      CsvCase{"SemicolonsInQuotesDoNotCount", "\"a;b;c\",d\n", ',', {{1, "a;b;c|d"}}},
                      CsvCase{"BadLinesDoNotStopTheRest",
                              "a,b\nx\"y,1\n\"q\"r,2\n3,4\n",
                              ',',
                              {{1, "a|b"}, {2, "!a quote inside"}, {3, "!text after"}, {4, "3|4"}}},
                      CsvCase{"QuoteLeftOpen",
                              "a,b\n1,2\n\"3,4\n5,6\n",
                              ',',
                              {{1, "a|b"}, {2, "1|2"}, {3, "!a quote opened on line 3"}}},
                      CsvCase{"BadUtf8",
                              "a,b\n\xC3\x28,1\n\xC3\xA9,2\n",
                              ',',
                              {{1, "a|b"}, {2, "!not valid UTF-8"}, {3, "\xC3\xA9|2"}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PlanReader, ReadsColumnsByNameAndReportsEveryBadLine)
{
    const PlanReader::Plan plan = PlanReader::read("Bulbs,SIZE,method,extra,harvest_end,origin,cultivar\n"
                                                   "5000,10/11,IJstulpen,x,2027-W07,,Abba\n"
                                                   "5,10/11,grond,x,,Flevoland,\n"
                                                   "+5,12/+,grond,x,2027-02-12,Flevoland,Abba\n");
    // Only the good line becomes a batch; the bad lines leave no partial batch behind.
    ASSERT_EQ(plan.lines.size(), 1);
    const PlanLine &line = plan.lines.constFirst();
    EXPECT_EQ(line.line, 2);
    EXPECT_EQ(line.cultivar, QStringLiteral("Abba"));
    EXPECT_TRUE(line.origin.isEmpty());
    EXPECT_EQ(line.method, 2);
    EXPECT_EQ(line.marketDate, QDate(2027, 2, 19));
    EXPECT_EQ(line.bulbs, 5000);
    ASSERT_EQ(plan.problems.size(), 2);
    EXPECT_EQ(plan.problems.at(0).line, 3);
    EXPECT_EQ(plan.problems.at(0).text.toStdString(),
              "no cultivar; bad harvest_end '': expected a date as 2027-02-10 or a week as 2027-W07");
    EXPECT_EQ(plan.problems.at(1).line, 4);
    // Only the start of the message is fixed, so further faults of the same line may follow it.
    EXPECT_TRUE(plan.problems.at(1).text.startsWith(QStringLiteral("bad bulbs '+5'")));
}

TEST(PlanReader, AHeaderNamingAColumnTwiceIsRefused)
{
    // 'size' and 'Size' name the same column, and the report spells it in lower case. A header
    // with no data lines is enough to be refused.
    const PlanReader::Plan plan = PlanReader::read("cultivar,origin,size,method,harvest_end,bulbs,Size\n");
    ASSERT_EQ(plan.problems.size(), 1);
    EXPECT_EQ(plan.problems.constFirst().text.toStdString(), "column size appears twice");
}

// Damaged plans: every line of the text is either a batch or a problem, never both, and
// reading never fails otherwise.
TEST(PlanReader, DamagedPlansGiveBatchesOrProblems)
{
    // Two valid batches in the semicolon format with CR LF endings, a quoted cultivar and a
    // doubled quote inside an origin, so random edits can break quoting, separators, line breaks,
    // UTF-8 and dates.
    const QByteArray good = "cultivar;origin;size;method;harvest_end;bulbs\r\n"
                            "\"Abba\";Flevoland;10/11;grond;2027-02-12;5000\r\n"
                            "World's Favourite;\"Zee\"\"land\";12/+;Water;2027-W09;300\r\n";
    // A fresh seed each run, printed so a failing round can be replayed with that seed fixed.
    const quint32 seed = QRandomGenerator::global()->generate();
    std::cout << "seed " << seed << std::endl;
    QRandomGenerator random(seed);
    // Mostly characters that quoting, line splitting, UTF-8 decoding or date and week reading
    // treat specially.
    const char alphabet[] = {'"', ';', ',', '\r', '\n', 'x', '0', '\xFF', '\xC3', ' ', '-', 'W'};
    for (int round = 0; round < 2000; ++round) {
        QByteArray text = good;
        // One to five edits per round, each overwriting or inserting one byte at a position inside
        // the current text.
        for (int edit = 0, edits = random.bounded(1, 6); edit < edits; ++edit) {
            const int at = random.bounded(int(text.size()));
            const char c = alphabet[random.bounded(int(sizeof alphabet))];
            if (random.bounded(2) == 0)
                text[at] = c;
            else
                text.insert(at, c);
        }
        const PlanReader::Plan plan = PlanReader::read(text);
        QList<int> lines;
        for (const PlanLine &l : plan.lines)
            lines << l.line;
        // A line that became a batch must not also carry a problem, and no problem may be blank.
        for (const PlanProblem &p : plan.problems) {
            EXPECT_FALSE(lines.contains(p.line)) << "seed " << seed << " round " << round;
            EXPECT_FALSE(p.text.isEmpty());
        }
        // A loose ceiling on batches relative to the line breaks left after the edits, which may
        // have added or removed some.
        EXPECT_LE(plan.lines.size(), 2 + text.count('\n'));
    }
}

// A damaged file of many bad lines lists the first thousand and counts the rest.
TEST(PlanReader, ListsAThousandBadLinesAndCountsTheRest)
{
    QByteArray text = "cultivar,origin,size,method,harvest_end,bulbs\n";
    for (int i = 0; i < PlanReader::MaxProblemsListed + 5; ++i)
        text += "x\n";
    const PlanReader::Plan plan = PlanReader::read(text);
    ASSERT_EQ(plan.problems.size(), PlanReader::MaxProblemsListed + 1);
    EXPECT_EQ(plan.problems.at(PlanReader::MaxProblemsListed - 1).line, PlanReader::MaxProblemsListed + 1);
    EXPECT_EQ(plan.problems.constLast().line, PlanReader::MaxProblemsListed + 2);
    EXPECT_EQ(plan.problems.constLast().text.toStdString(), "this and 4 more bad line(s) are not listed");
}

TEST(PlanReader, RefusesMoreBatchesThanANurseryPlans)
{
    QByteArray text = "cultivar,origin,size,method,harvest_end,bulbs\n";
    for (int i = 0; i <= PlanReader::MaxBatches; ++i)
        text += "Abba,Flevoland,10/11,grond,2027-02-12,5\n";
    const PlanReader::Plan plan = PlanReader::read(text);
    ASSERT_EQ(plan.problems.size(), 1);
    EXPECT_EQ(plan.problems.constFirst().line, PlanReader::MaxBatches + 2);
    EXPECT_TRUE(plan.problems.constFirst().text.startsWith(QStringLiteral("more than 100000 batches")));
}
