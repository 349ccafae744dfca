// kelvadorn-cli report cultivar-list and report schedule: the cultivar list and the
// schedule print-out into a PDF file without a display; bad arguments, a missing database
// or size record and an unwritable file.
#include "support/Cli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kv::test::CliResult;
using kv::test::runCli;

namespace {

// Each test gets its own temporary folder holding the database, the settings and any PDF, so no
// test sees another test's files. The helpers below run the command line with the environment
// built in SetUp.
class ReportCommandTest : public ::testing::Test {
protected:
    // The steps run in this order for a reason: the folder is checked before any path is taken
    // from it, and the environment is complete before run() uses it. The sample database is made
    // last because making it already goes through that environment. A failed ASSERT here ends the
    // test before its body runs.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // No display and no platform chosen: as on a server without X.
        environment = QProcessEnvironment::systemEnvironment();
        // With the platform variable removed as well, nothing the caller sets can choose a
        // platform, so the PDF must be made without any display.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // Both settings paths point into the temporary folder and need not exist yet, so the runs
        // neither read nor change the settings of the machine or user running the tests.
        environment.insert(QStringLiteral("KELVADORN_MACHINE_CONFIG"),
                           dir.filePath(QStringLiteral("machine")));
        environment.insert(QStringLiteral("KELVADORN_USER_CONFIG"), dir.filePath(QStringLiteral("user")));
        // Dates print in Dutch.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("nl_NL.UTF-8"));
        // The database is a folder, not a file: the last test finds kelvadorn.sqlite inside it.
        database = dir.filePath(QStringLiteral("db"));
        // KELVADORN_TEST_DATA must expand to a string literal, since it is joined to the path by
        // adjacent-literal concatenation. Every test passes the folder filled here as --db.
        const CliResult made =
            run({QStringLiteral("sample-db"), QStringLiteral("--db"), database, QStringLiteral("--sample"),
                 QStringLiteral(KELVADORN_TEST_DATA "/cultivarlist")});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    }

    // Every command in these tests goes through here, so each one runs without a display, in Dutch
    // and with the temporary settings.
    CliResult run(const QStringList &args) { return runCli(args, environment); }

    // Only the report kind is added in front. The caller supplies --db and --out; leaving either
    // out exits with 2, as the bad-arguments cases show.
    CliResult report(const QStringList &options)
    {
        return run(QStringList{QStringLiteral("report"), QStringLiteral("cultivar-list")} + options);
    }

    // The "-" target makes pdftotext write to standard output, and -layout keeps each printed row
    // on one line so a label and its number can be matched together. If the tool is missing or
    // does not finish within 30 seconds, the text is empty or partial and the checks fail rather
    // than hang.
    static QString pdfText(const QString &path)
    {
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The schedule of Apeldoorn 12/+ in season 2000 with its housing date moved.
    QStringList scheduleOptions() const
    {
        // Each value follows its flag directly. The failure test removes a flag together with the
        // next entry, and replaces the entry after a flag, so reordering these or adding a lone
        // flag would break those cases.
        return {QStringLiteral("--db"),       database,
                QStringLiteral("--season"),   QStringLiteral("2000"),
                QStringLiteral("--cultivar"), QStringLiteral("Apeldoorn"),
                QStringLiteral("--source"),   QStringLiteral("Flevoland"),
                QStringLiteral("--size"),     QStringLiteral("12/+"),
                QStringLiteral("--from"),     QStringLiteral("housing"),
                QStringLiteral("--date"),     QStringLiteral("2001-01-18")};
    }

    // The error lines of the program (the platform's own notes aside).
    static QStringList errorLines(const QString &err)
    {
        // Only lines that begin with the program's name count, so warnings the platform writes to
        // standard error do not change the expected count of one. Empty parts are skipped so the
        // final newline adds no line.
        QStringList lines;
        for (const QString &line : err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (line.startsWith(QStringLiteral("kelvadorn-cli")))
                lines << line;
        return lines;
    }

    // QTemporaryDir removes the folder and everything in it when the fixture is destroyed.
    QTemporaryDir dir;
    QProcessEnvironment environment;
    QString database;
};

// Main group 1 keeps Apeldoorn and drops a cultivar of another group. The unit options select the
// legend texts checked below: days for cooling and weeks for the intermediate temperature.
TEST_F(ReportCommandTest, WritesTheCultivarListWithoutADisplay)
{
    const QString pdf = dir.filePath(QStringLiteral("lijst.pdf"));
    const CliResult r =
        report({QStringLiteral("--db"), database, QStringLiteral("--out"), pdf,
                QStringLiteral("--main-group"), QStringLiteral("1"), QStringLiteral("--cooling-unit"),
                QStringLiteral("days"), QStringLiteral("--intermediate-unit"), QStringLiteral("weeks")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Cultivargegevenstabel"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Dk_1, Dk_2, Dk_3, Dk_4 =")));
    EXPECT_TRUE(text.contains(QStringLiteral("Dagen koude bij inhaaldatum")));
    EXPECT_TRUE(text.contains(QStringLiteral("WG20=Weken tussentemperatuur")));
    EXPECT_TRUE(text.contains(QStringLiteral("Apeldoorn")));
    EXPECT_FALSE(text.contains(QStringLiteral("Narcis Geel"))); // another main group
    // \s+ allows any run of layout spaces between the label and the count, and \b stops a count
    // such as 30 from matching 3.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("Totaal aantal cultivar records:\\s+3\\b")).match(text).hasMatch());
    EXPECT_TRUE(text.contains(QStringLiteral("Pagina 1")));
}

// Every case must stop before writing: exit code 2, exactly one program line and no PDF. The
// cases, in order, are: no report kind, an unknown kind, no --out, no --db, a main group that is
// not a number, main group 11, an unknown cooling unit, and an unknown option.
TEST_F(ReportCommandTest, BadArgumentsExitWithTwoAndOneLine)
{
    const QString pdf = dir.filePath(QStringLiteral("bad.pdf"));
    const QList<QStringList> cases = {
        {QStringLiteral("report")},
        {QStringLiteral("report"), QStringLiteral("stock-list"), QStringLiteral("--db"), database,
         QStringLiteral("--out"), pdf},
        {QStringLiteral("report"), QStringLiteral("cultivar-list"), QStringLiteral("--db"), database},
        {QStringLiteral("report"), QStringLiteral("cultivar-list"), QStringLiteral("--out"), pdf},
        {QStringLiteral("report"), QStringLiteral("cultivar-list"), QStringLiteral("--db"), database,
         QStringLiteral("--out"), pdf, QStringLiteral("--main-group"), QStringLiteral("tulpen")},
        {QStringLiteral("report"), QStringLiteral("cultivar-list"), QStringLiteral("--db"), database,
         QStringLiteral("--out"), pdf, QStringLiteral("--main-group"), QStringLiteral("11")},
        {QStringLiteral("report"), QStringLiteral("cultivar-list"), QStringLiteral("--db"), database,
         QStringLiteral("--out"), pdf, QStringLiteral("--cooling-unit"), QStringLiteral("months")},
        {QStringLiteral("report"), QStringLiteral("cultivar-list"), QStringLiteral("--db"), database,
         QStringLiteral("--out"), pdf, QStringLiteral("--colour"), QStringLiteral("red")},
    };
    for (const QStringList &args : cases) {
        const CliResult r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(errorLines(r.errText()).size(), 1) << r.err.toStdString();
        // All cases share one PDF path. Once a case writes it, this check fails for that case and
        // every later one, so the first failure names the case that wrote it.
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

// Arguments that parse but cannot be carried out exit with 1, unlike the 2 of bad arguments.
TEST_F(ReportCommandTest, DatabaseOrFileThatCannotBeUsedExitsWithOne)
{
    const QString pdf = dir.filePath(QStringLiteral("lijst.pdf"));
    // This folder is never made, and the message must name it.
    CliResult r = report({QStringLiteral("--db"), dir.filePath(QStringLiteral("geen-database")),
                          QStringLiteral("--out"), pdf});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.errText().contains(QStringLiteral("geen-database"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));

    // The folders geen and map do not exist, and the program must not create them to write the
    // file.
    const QString unwritable = dir.filePath(QStringLiteral("geen/map/lijst.pdf"));
    r = report({QStringLiteral("--db"), database, QStringLiteral("--out"), unwritable});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(errorLines(r.errText()).size(), 1) << r.err.toStdString();
    EXPECT_TRUE(r.errText().contains(QStringLiteral("lijst.pdf"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(unwritable));
    // Nothing half-written is left beside it either.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files).isEmpty());
}

// The dates the print-out must show are taken from the schedule command's JSON for the same
// options, not written into the test.
TEST_F(ReportCommandTest, WritesTheSchedulePrintOutWithTheSchedulesDates)
{
    const QString pdf = dir.filePath(QStringLiteral("schema.pdf"));
    const CliResult r =
        run(QStringList{QStringLiteral("report"), QStringLiteral("schedule"), QStringLiteral("--out"), pdf} +
            scheduleOptions());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {pdf});
    pdfinfo.waitForFinished(30000);
    const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    // pdfinfo pads its labels to a fixed column, so the expected text includes that exact run of
    // spaces.
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           1"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 842"))) << info.toStdString(); // A4 upright
    // The same schedule as the schedule command computes, each date on the paper.
    const CliResult computed = run(QStringList{QStringLiteral("schedule")} + scheduleOptions());
    ASSERT_EQ(computed.exitCode, 0) << computed.err.toStdString();
    // If the output is not JSON, the object is empty, every date below is invalid, and the ASSERT
    // in the loop stops the test.
    const QJsonObject schedule = QJsonDocument::fromJson(computed.out).object();
    // simplified() turns line breaks and runs of layout spaces into single spaces, so a date
    // padded or split by the layout still matches QLocale's single-space form.
    const QString text = pdfText(pdf).simplified();
    // The Dutch long format writes weekday, day, month name and year, as in the literal checked
    // after the loop. Building the locale here keeps the expected text independent of the test
    // machine.
    const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
    for (const char *key : {"g_stage", "cooling_start", "housing", "harvest_end"}) {
        const QDate date = QDate::fromString(schedule.value(QLatin1String(key)).toString(), Qt::ISODate);
        ASSERT_TRUE(date.isValid()) << key << computed.outText().toStdString();
        EXPECT_TRUE(text.contains(dutch.toString(date, QLocale::LongFormat)))
            << key << " " << text.toStdString();
    }
    // The housing date given with --date must appear exactly as passed.
    EXPECT_TRUE(text.contains(QStringLiteral("donderdag 18 januari 2001"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Apeldoorn")));
    EXPECT_TRUE(text.contains(QStringLiteral("12/+")));
}

// Cases refused on the command line exit with 2. Cases whose work fails (a size with no record, or
// a database folder that does not exist) exit with 1. All print one line and write no PDF.
TEST_F(ReportCommandTest, ScheduleWithoutItsSizeRecordOrWithBadArgumentsWritesNothing)
{
    const QString pdf = dir.filePath(QStringLiteral("schema.pdf"));
    const QStringList base{QStringLiteral("report"), QStringLiteral("schedule"), QStringLiteral("--out"),
                           pdf};
    struct Case {
        QStringList args;
        int exitCode;
    };
    // Removes a flag and the value after it; every flag passed here is one that scheduleOptions
    // contains.
    const auto without = [this](const QString &option) {
        QStringList options = scheduleOptions();
        const qsizetype at = options.indexOf(option);
        options.remove(at, 2);
        return options;
    };
    // Overwrites only the value after the flag, keeping the other schedule options as they are.
    const auto replaced = [this](const QString &option, const QString &value) {
        QStringList options = scheduleOptions();
        options[options.indexOf(option) + 1] = value;
        return options;
    };
    const QList<Case> cases = {
        {without(QStringLiteral("--size")), 2},
        {without(QStringLiteral("--season")), 2},
        {without(QStringLiteral("--date")), 2},
        {scheduleOptions() << QStringLiteral("--method") << QStringLiteral("lucht"), 2},
        {replaced(QStringLiteral("--from"), QStringLiteral("kas")), 2},
        {replaced(QStringLiteral("--size"), QStringLiteral("99/+")), 1},
        {replaced(QStringLiteral("--db"), dir.filePath(QStringLiteral("geen-database"))), 1},
    };
    for (const Case &c : cases) {
        const CliResult r = run(base + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode)
            << c.args.join(QLatin1Char(' ')).toStdString() << r.err.toStdString();
        EXPECT_EQ(errorLines(r.errText()).size(), 1) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

// A stored programme printed without a display: its chart, batches, weeks and page numbers.
TEST_F(ReportCommandTest, WritesAStoredProgrammeWithoutADisplay)
{
    // The plan is semicolon-separated with a header row. The second batch gives its harvest end as
    // an ISO week, 2001-W08, instead of a date, and the save must still succeed.
    const QString plan = dir.filePath(QStringLiteral("plan.csv"));
    QFile planFile(plan);
    ASSERT_TRUE(planFile.open(QIODevice::WriteOnly));
    planFile.write("cultivar;origin;size;method;harvest_end;bulbs\n"
                   "Apeldoorn;Flevoland;12/+;grond;2001-02-09;5000\n"
                   "Apeldoorn;Flevoland;11/12;grond;2001-W08;1200\n");
    planFile.close();
    const CliResult saved =
        run({QStringLiteral("programme"), QStringLiteral("--db"), database, QStringLiteral("--season"),
             QStringLiteral("2000"), QStringLiteral("--plan"), plan, QStringLiteral("--cold-capacity"),
             QStringLiteral("20"), QStringLiteral("--save"), QStringLiteral("Voorjaar 2001")});
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    // The first batch of the saved programme supplies a housing date, formatted d-M-yyyy, that the
    // print-out must contain.
    const QJsonObject first = QJsonDocument::fromJson(saved.out)
                                  .object()
                                  .value(QLatin1String("batches"))
                                  .toArray()
                                  .at(0)
                                  .toObject();

    const QString pdf = dir.filePath(QStringLiteral("programma.pdf"));
    // The name is given in lower case although it was saved capitalised, so the lookup must ignore
    // case. The text check below still expects the stored spelling.
    const CliResult r =
        run({QStringLiteral("report"), QStringLiteral("programme"), QStringLiteral("--db"), database,
             QStringLiteral("--name"), QStringLiteral("voorjaar 2001"), QStringLiteral("--out"), pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    const QString text = pdfText(pdf);
    for (const QString &expected :
         {QStringLiteral("Broeiprogramma"), QStringLiteral("Voorjaar 2001"),
          QStringLiteral("Seizoen 2000/2001"), QStringLiteral("Koelcel: 20 kisten; kas: geen grens"),
          QStringLiteral("Partijen per inhaalweek"), QStringLiteral("Bezetting per week"),
          QStringLiteral("Bestellijst"), QStringLiteral("Pagina 1"),
          // The season chart as the programme window draws it: its legend and scales.
          QStringLiteral("Seizoensgrafiek"), QStringLiteral("Capaciteit koelcel"),
          QStringLiteral("kisten / trays"),
          QDate::fromString(first.value(QLatin1String("housing")).toString(), Qt::ISODate)
              .toString(QStringLiteral("d-M-yyyy"))})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

// Missing --out or --name exits with 2. A name that was never stored exits with 1, also when --out
// names the database's own file, which must keep its size and modification time. No case may
// create the PDF.
TEST_F(ReportCommandTest, AProgrammeThatCannotBePrintedWritesNothing)
{
    const QString pdf = dir.filePath(QStringLiteral("programma.pdf"));
    const QString ownFile = QDir(database).filePath(QStringLiteral("kelvadorn.sqlite"));
    // The last case names this file as the output, so it must exist for the size and time checks
    // to test anything.
    ASSERT_TRUE(QFile::exists(ownFile));
    const QFileInfo before(ownFile);
    const QStringList base{QStringLiteral("report"), QStringLiteral("programme"), QStringLiteral("--db"),
                           database};
    struct Case {
        QStringList args;
        int exitCode;
        QString out;
    };
    const QList<Case> cases = {
        {{QStringLiteral("--out"), pdf}, 2, pdf},
        {{QStringLiteral("--name"), QStringLiteral("Najaar")}, 2, pdf},
        {{QStringLiteral("--name"), QStringLiteral("Najaar"), QStringLiteral("--out"), pdf}, 1, pdf},
        {{QStringLiteral("--name"), QStringLiteral("Najaar"), QStringLiteral("--out"), ownFile}, 1, ownFile},
    };
    for (const Case &c : cases) {
        const CliResult r = run(base + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(u' ').toStdString() << r.err.toStdString();
        EXPECT_EQ(errorLines(r.errText()).size(), 1) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(QFileInfo(ownFile).size(), before.size());
    EXPECT_EQ(QFileInfo(ownFile).lastModified(), before.lastModified());
}

} // namespace
