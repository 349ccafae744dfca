// Every kelvadorn-cli command keeps the same rules: a wrong option, an option without its
// value and a control byte in a value each give one printable line on standard error and
// the exit code of wrong use (2) or of a failure (1); "--help" shows its usage; "help"
// lists them all in aligned columns.
#include "support/Cli.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using kv::test::CliResult;
using kv::test::inheritedEnvironment;
using kv::test::runCli;

namespace {

// Joins the exit code, standard output and standard error into one message, so a failing
// expectation shows the whole run.
QString trace(const CliResult &r)
{
    return QStringLiteral("exit %1\nout: %2\nerr: %3").arg(r.exitCode).arg(r.outText(), r.errText());
}

// A command (one word, or two for a report), an option it takes with a value, and a
// command line whose value with control bytes the command echoes as it refuses it.
struct Command {
    // The command's words, such as "report schedule"; joined with a space, they make the error
    // prefix, the usage line and the name looked for in "help".
    QStringList name;
    // An option that takes a value; the missing-value case passes it as the last argument, and an
    // empty string skips that case.
    QString option;
    // Arguments after the command name, one of which holds the control bytes.
    QStringList badValue;
    // 1 where the bad value is a path the command fails to use; 2 where the command refuses the
    // value itself, such as a date or a format.
    int badValueExit;
};

// Plain text around the bytes 0x1b and 0x07, which expectOneLine looks for in the raw error
// output.
const QString Controls = QStringLiteral("x\x1b[2J\x07y");
// The same text with each control byte written as a literal "\x" and two hex digits; this is the
// form the messages must show.
const QString Escaped = QStringLiteral("x\\x1b[2J\\x07y");

// The table is built per test, because its paths lie under the test environment's directory. Where
// "none" is the bad value, the control bytes sit at the end of a path under "none/", so the
// command fails on the path (exit 1) and its message still has to echo that path.
QList<Command> commands(const kv::test::TestEnvironment &env)
{
    const QString none = env.path(QStringLiteral("none/")) + Controls;
    const QString out = env.path(QStringLiteral("out.pdf"));
    return {
        {{QStringLiteral("backup")},
         QStringLiteral("--to"),
         {QStringLiteral("--db"), none, QStringLiteral("--to"), out},
         1},
        {{QStringLiteral("restore")},
         QStringLiteral("--from"),
         {QStringLiteral("--db"), none, QStringLiteral("--from"), out},
         1},
        {{QStringLiteral("check")}, QStringLiteral("--db"), {QStringLiteral("--db"), none}, 1},
        {{QStringLiteral("copy-db")},
         QStringLiteral("--to"),
         {QStringLiteral("--from"), none, QStringLiteral("--to"), env.path(QStringLiteral("copy"))},
         1},
        {{QStringLiteral("gen-db")},
         QStringLiteral("--cultivars"),
         {QStringLiteral("--db"), env.path(QStringLiteral("gen")), QStringLiteral("--cultivars"), Controls},
         2},
        {{QStringLiteral("sample-db")},
         QStringLiteral("--sample"),
         {QStringLiteral("--db"), env.path(QStringLiteral("sample")), QStringLiteral("--sample"), none},
         1},
        {{QStringLiteral("import-paradox")},
         QStringLiteral("--from"),
         {QStringLiteral("--from"), none, QStringLiteral("--db"), env.path(QStringLiteral("import"))},
         1},
        {{QStringLiteral("period")},
         QStringLiteral("--date"),
         {QStringLiteral("--season"), QStringLiteral("2026"), QStringLiteral("--date"), Controls},
         2},
        {{QStringLiteral("schedule")},
         QStringLiteral("--season"),
         {QStringLiteral("--season"), Controls, QStringLiteral("--from"), QStringLiteral("housing"),
          QStringLiteral("--date"), QStringLiteral("2026-12-01"), QStringLiteral("--values"),
          QStringLiteral("Dk_p1=70")},
         2},
        {{QStringLiteral("programme")},
         QStringLiteral("--format"),
         {QStringLiteral("--db"), none, QStringLiteral("--name"), QStringLiteral("P"),
          QStringLiteral("--format"), Controls},
         2},
        {{QStringLiteral("upgrade")}, QStringLiteral("--db"), {QStringLiteral("--db"), none}, 1},
        {{QStringLiteral("version")}, QString(), {none}, 1},
        {{QStringLiteral("report"), QStringLiteral("cultivar-list")},
         QStringLiteral("--out"),
         {QStringLiteral("--db"), none, QStringLiteral("--out"), out, QStringLiteral("--main-group"),
          Controls},
         2},
        {{QStringLiteral("report"), QStringLiteral("schedule")},
         QStringLiteral("--cultivar"),
         {QStringLiteral("--db"), none, QStringLiteral("--out"), out, QStringLiteral("--season"),
          QStringLiteral("2026"), QStringLiteral("--cultivar"), QStringLiteral("Abba"),
          QStringLiteral("--size"), QStringLiteral("10/11"), QStringLiteral("--method"), Controls},
         2},
        {{QStringLiteral("report"), QStringLiteral("programme")},
         QStringLiteral("--name"),
         {QStringLiteral("--db"), none, QStringLiteral("--out"), out, QStringLiteral("--name"),
          QStringLiteral("P")},
         1},
    };
}

// One line, no raw control byte, the cause in it.
void expectOneLine(const CliResult &r, int exitCode, const QString &cause)
{
    // The expected cause goes to errText, but the control-byte check goes to the raw err bytes, so
    // an unescaped byte can't pass unseen through text decoding.
    EXPECT_EQ(r.exitCode, exitCode) << qPrintable(trace(r));
    // Exactly one newline: one line with its end, not a wrapped message or a usage dump.
    EXPECT_EQ(r.errText().count(u'\n'), 1) << qPrintable(trace(r));
    EXPECT_TRUE(r.errText().contains(cause)) << qPrintable(trace(r));
    EXPECT_FALSE(r.err.contains('\x1b') || r.err.contains('\x07')) << qPrintable(trace(r));
}

// SetUp asserts that the environment is valid, so a failed setup stops each test before any
// command runs.
class CommandSkeletonTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.isValid()); }
    kv::test::TestEnvironment env;
};

TEST_F(CommandSkeletonTest, EveryCommandRefusesWrongUseInOneLine)
{
    for (const Command &command : commands(env)) {
        const QString name = command.name.join(u' ');
        // Adds the command name to each failure message, since one loop covers every command.
        SCOPED_TRACE(name.toStdString());
        {
            SCOPED_TRACE("wrong option");
            // The unknown option itself carries the control bytes, so the message must both name
            // it and escape it.
            const CliResult r = runCli(command.name + QStringList{QStringLiteral("--no-such") + Controls},
                                       inheritedEnvironment());
            expectOneLine(r, 2, QStringLiteral("unknown argument '--no-such%1'").arg(Escaped));
            // The line starts with the program name and all of the command's words, for example
            // "kelvadorn-cli report schedule: ".
            EXPECT_TRUE(r.errText().startsWith(QStringLiteral("kelvadorn-cli %1: ").arg(name)));
        }
        if (!command.option.isEmpty()) {
            SCOPED_TRACE("missing value");
            // The option is the last argument, so it has no value; for "--to" the line must
            // contain "--to needs a value".
            const CliResult r = runCli(command.name + QStringList{command.option}, inheritedEnvironment());
            expectOneLine(r, 2, command.option + QStringLiteral(" needs a value"));
        }
        {
            SCOPED_TRACE("control bytes in a value");
            const CliResult r = runCli(command.name + command.badValue, inheritedEnvironment());
            // Only the escaped text is checked, because each command words the cause of its
            // refusal in its own way.
            expectOneLine(r, command.badValueExit, Escaped);
        }
        {
            SCOPED_TRACE("--help");
            const CliResult r =
                runCli(command.name + QStringList{QStringLiteral("--help")}, inheritedEnvironment());
            EXPECT_EQ(r.exitCode, 0) << qPrintable(trace(r));
            EXPECT_TRUE(r.outText().startsWith(QStringLiteral("usage: kelvadorn-cli %1").arg(name)))
                << qPrintable(trace(r));
        }
    }
}

TEST_F(CommandSkeletonTest, HelpListsEveryCommandInAlignedColumns)
{
    const CliResult r = runCli({QStringLiteral("help")}, inheritedEnvironment());
    ASSERT_EQ(r.exitCode, 0) << qPrintable(trace(r));
    // SkipEmptyParts drops blank lines, so only text lines are matched.
    const QStringList lines = r.outText().split(u'\n', Qt::SkipEmptyParts);
    // "  NAME   summary": every summary starts in the same column.
    static const QRegularExpression row(QStringLiteral("^  (\\S+(?: [a-z-]+)?) +\\S"));
    QSet<qsizetype> columns;
    QStringList listed;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = row.match(line);
        // Headings and other text that doesn't fit the row shape are skipped, not counted.
        if (!match.hasMatch())
            continue;
        listed << match.captured(1);
        // The match ends one past the summary's first character, so this is that character's
        // index: in "  check   x", 'x' is at 10 and capturedEnd is 11.
        columns << match.capturedEnd(0) - 1;
    }
    for (const Command &command : commands(env))
        EXPECT_TRUE(listed.contains(command.name.join(u' '))) << command.name.join(u' ').toStdString();
    // One column means every row's summary starts at the same index. With no rows at all the set
    // is empty and this fails too.
    EXPECT_EQ(columns.size(), 1) << qPrintable(r.outText());

    // An unknown command name is wrong use (2), and its control bytes must come out escaped.
    const CliResult unknown = runCli({QStringLiteral("no-such") + Controls}, inheritedEnvironment());
    expectOneLine(unknown, 2, QStringLiteral("unknown command 'no-such%1'").arg(Escaped));
    // "report" on its own names a group rather than a command: wrong use, with a line that names
    // at least the "cultivar-list" report.
    const CliResult group = runCli({QStringLiteral("report")}, inheritedEnvironment());
    expectOneLine(group, 2, QStringLiteral("cultivar-list"));
}

// The README's table of commands spells every way of using a command as its usage
// text does ("|" escaped in the table).
TEST_F(CommandSkeletonTest, EveryUsageIsTheOneTheReadmeGives)
{
    // The source directory comes from a compile-time macro, so the test reads the README from the
    // source tree.
    QFile file(QStringLiteral(KELVADORN_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString readme = QString::fromUtf8(file.readAll());
    for (const Command &command : commands(env)) {
        const QString name = command.name.join(u' ');
        SCOPED_TRACE(name.toStdString());
        // "help <command>" prints the command's usage forms.
        const CliResult r =
            runCli(QStringList{QStringLiteral("help")} + command.name, inheritedEnvironment());
        ASSERT_EQ(r.exitCode, 0) << qPrintable(trace(r));
        const QStringList lines = r.outText().split(u'\n', Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2) << qPrintable(trace(r));
        // Every line but the last is taken as a usage form.
        for (const QString &line : lines.mid(0, lines.size() - 1)) {
            const QString prefix = QStringLiteral("kelvadorn-cli ");
            // The form is the text after the first "kelvadorn-cli ", as the README spells it
            // without the program name.
            const QString form = line.mid(line.indexOf(prefix) + prefix.size());
            // A copy is escaped, so form itself stays unchanged; "a|b" is looked for as "`a\|b`",
            // as a Markdown table cell has to write it.
            const QString spelt = u'`' + QString(form).replace(u'|', QLatin1String("\\|")) + u'`';
            EXPECT_TRUE(readme.contains(spelt)) << qPrintable(spelt);
        }
    }
}

} // namespace
