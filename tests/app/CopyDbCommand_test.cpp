// kelvadorn-cli copy-db: a whole cultivar database copied into an empty one; a target
// with records and a source that is no database are refused without writing anything.
#include "engine/database/TDatabase.h"
#include "engine/database/TDatabaseIni.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/storage/SqlStatement.h"
#include "support/Cli.h"
#include "support/TestEnvironment.h"
#include "support/TestStorage.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace kv;
using kv::test::CliResult;
using kv::test::runCli;
using kv::test::TestStorage;

namespace {

// Everything a copy must carry over of one table, as the engine keeps it.
struct TableSnapshot {
    // Defaulted equality compares all three members, so two snapshots match only when the
    // definition, the index lines in catalog order and every record in file order are equal.
    TTableDef definition;
    QStringList indexes;         // "name: Field1;Field2"
    QList<QVariantList> records; // in the order the file keeps them
    bool operator==(const TableSnapshot &) const = default;
};

// name: a folder or a server address.
QMap<QString, TableSnapshot> snapshot(const QString &name)
{
    // Opens the named storage in this test process, separately from the copy command, so the
    // snapshot shows what was actually stored.
    TDatabase database;
    database.setDatabaseName(name);
    database.open();
    TTableCatalog catalog(database);
    QMap<QString, TableSnapshot> tables;
    // The result is keyed by table name, so QMap keeps the tables sorted and two snapshots can be
    // compared key by key whatever order the catalog lists them in.
    for (const QString &table : catalog.tableNames()) {
        TableSnapshot &shot = tables[table];
        shot.definition = catalog.definition(table);
        // Each index becomes one line, for example "BySize: Size;Cultivar", in the order
        // indexNames returns them.
        for (const QString &index : catalog.indexNames(table))
            shot.indexes << index + QStringLiteral(": ") + catalog.indexFields(table, index).join(u';');
        // The rowid is selected first, so a copy matches only if it keeps each record's rowid as
        // well as its values. Column 0 of every record is therefore the rowid, and field i of the
        // definition sits at column i + 1.
        QStringList columns{QStringLiteral("rowid")};
        for (const QString &field : shot.definition.fieldNames())
            columns << SqlStatement::quoteIdentifier(field);
        // The query names the table by its storage name, which may differ from the catalog name.
        // Ordering by rowid gives the order in which the file keeps the records.
        SqlStatement rows(database,
                          QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                              .arg(columns.join(QLatin1String(", ")),
                                   SqlStatement::quoteIdentifier(TTableCatalog::storageName(table))));
        while (rows.step()) {
            QVariantList record;
            // columnCount includes the rowid column, so each record holds one value more than the
            // definition has fields.
            for (int c = 0; c < rows.columnCount(); ++c)
                record << rows.value(c);
            shot.records << record;
        }
    }
    return tables;
}

// The settings beside the tables, in one order whatever keeps them.
QList<TCustomIniFile::Value> sortedSettings(const QString &name)
{
    // Sorting by the pair (section, ident) makes the order independent of the storage. A file
    // keeps the order in which the settings were written, and a server keeps them in a table, so
    // equal settings compare equal either way.
    QList<TCustomIniFile::Value> values = TDatabaseIni::open(name)->ReadAll();
    std::sort(values.begin(), values.end(), [](const auto &a, const auto &b) {
        return std::pair(a.section, a.ident) < std::pair(b.section, b.ident);
    });
    return values;
}

// A missing or unreadable file gives an empty array rather than an error.
QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets a fresh temporary folder, configuration variables that point into it, and a
// source database. The source is made from the sample list, then given an extra index, a record
// moved to the end and a settings file of two values.
class CopyDbCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every path below lives inside dir, so the folder must exist before anything else runs.
        ASSERT_TRUE(dir.isValid());
        // The copy of the system environment goes to the child commands through run.
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KELVADORN_MACHINE_CONFIG"),
                           dir.filePath(QStringLiteral("machine")));
        environment.insert(QStringLiteral("KELVADORN_USER_CONFIG"), dir.filePath(QStringLiteral("user")));
        // The same two configuration variables are also set through env, next to the environment
        // handed to the child processes.
        env.setVariable("KELVADORN_MACHINE_CONFIG",
                        QFile::encodeName(dir.filePath(QStringLiteral("machine"))));
        env.setVariable("KELVADORN_USER_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("user"))));
        source = dir.filePath(QStringLiteral("source"));
        // A failing ASSERT in SetUp stops the test before its body runs, so no test starts without
        // a source database.
        const CliResult made =
            run({QStringLiteral("sample-db"), QStringLiteral("--db"), source, QStringLiteral("--sample"),
                 QStringLiteral(KELVADORN_TEST_DATA "/cultivarlist")});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        {
            // A secondary index and the values kept beside the tables must come along too.
            TDatabase database;
            database.setDatabaseName(source);
            database.open();
            // The index BySize on (Size, Cultivar) is the one copyAlong later expects as "BySize:
            // Size;Cultivar" in every copy.
            TTableCatalog(database).addIndex(QStringLiteral("Csizes.DB"), QStringLiteral("BySize"),
                                             {QStringLiteral("Size"), QStringLiteral("Cultivar")});
            // The first cultivar entered again last: the file's order is no longer the key's.
            for (const char *sql :
                 {"CREATE TEMP TABLE moved AS SELECT * FROM \"Cdata.DB\" WHERE rowid = 1",
                  "DELETE FROM \"Cdata.DB\" WHERE rowid = 1", "INSERT INTO \"Cdata.DB\" SELECT * FROM moved"})
                SqlStatement::execute(database, QString::fromLatin1(sql));
        }
        // Opening WriteOnly truncates any settings file that sample-db wrote. This leaves exactly
        // the two values that copyAlong counts: Version in [DBase] and one value in [Algemeen].
        QFile ini(QDir(source).filePath(QStringLiteral("KDDBase.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The lines end in CR LF, so the byte-for-byte comparison also checks that the copy keeps
        // these line endings.
        ini.write("[DBase]\r\nVersion=" KELVADORN_VERSION "\r\n[Algemeen]\r\nKwekerij=De Tulpenhof\r\n");
    }

    // Every command goes through the fixture's environment, so the child processes read and write
    // configuration only inside dir.
    CliResult run(const QStringList &args) { return runCli(args, environment); }

    // A table whose values are the hard ones to carry: texts with the characters a
    // storage's own formats escape, empty texts beside empty fields, dates and fractions
    // that must come back to the last bit.
    void addAwkwardValues()
    {
        TDatabase database;
        database.setDatabaseName(source);
        database.open();
        TTableDef values;
        // The name ends in .DB like the sample's tables, so the copy treats it as one more
        // cultivar-database table.
        values.tableName = QStringLiteral("Waarden.DB");
        values.fields = {TFieldDef::text(QStringLiteral("Naam"), 60),
                         TFieldDef::of(QStringLiteral("Memo"), TFieldType::ftMemo),
                         TFieldDef::of(QStringLiteral("Getal"), TFieldType::ftFloat),
                         TFieldDef::of(QStringLiteral("Datum"), TFieldType::ftDate),
                         TFieldDef::of(QStringLiteral("Aantal"), TFieldType::ftInteger),
                         TFieldDef::of(QStringLiteral("Prijs"), TFieldType::ftCurrency),
                         TFieldDef::of(QStringLiteral("Klaar"), TFieldType::ftBoolean)};
        TTableCatalog(database).createTable(values);
        // Each of the 400 repetitions holds a tab, a backslash and a newline, which gives a memo
        // of several thousand characters.
        const QString longText = QStringLiteral("tab\there, a backslash \\ there\n").repeated(400);
        // Row two holds empty texts and row three holds nulls, so a copy that turns one into the
        // other fails. 9007199254740993 is 2^53 + 1, which no double can hold exactly. The minimum
        // 64-bit integer, the largest double and the smallest subnormal double 5e-324 test the
        // value limits. The texts "\\." and "\\N" are the ones that PostgreSQL's COPY text format
        // gives special meaning.
        const QList<QVariantList> rows{
            {QStringLiteral("Dubbel \"citaat\" en 'enkel'"),
             QStringLiteral("back\\slash\ttab\nnieuwe regel\r\nCR LF"), 0.1, 45123.0, qint64(-42), 12.34,
             qint64(1)},
            {QStringLiteral(""), QStringLiteral(""), -1.5e-300, 1.0, qint64(0), 0.0, qint64(0)},
            {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
            {QStringLiteral("\\."), QStringLiteral("\\N"), 1.7976931348623157e308, 36525.5,
             qint64(9007199254740993), 123456789.123456789, QVariant()},
            {QStringLiteral("T\u00eate-\u00e0-t\u00eate \u00df \U0001F337"), longText, 2.0 / 3.0, -693593.0,
             qint64(-9223372036854775807LL - 1), -0.005, qint64(1)},
            {QStringLiteral("\t"), QStringLiteral("\n"), 5e-324, QVariant(), QVariant(), QVariant(),
             QVariant()},
        };
        // Each row binds its seven values to the seven placeholders, in the order the columns are
        // listed.
        for (const QVariantList &row : rows)
            SqlStatement::execute(
                database,
                QStringLiteral("INSERT INTO \"Waarden.DB\" (Naam, Memo, Getal, Datum, Aantal, Prijs, Klaar) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                row);
    }

    // A size record the storages refuse (a negative count of days) among the others, as
    // an earlier version or another tool could have left it in the source.
    void addRefusedRecord()
    {
        TDatabase database;
        database.setDatabaseName(source);
        database.open();
        // With CHECK constraints ignored for this connection, the UPDATE can store a value that
        // the constraints would otherwise reject.
        SqlStatement::execute(database, QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        // OFFSET 1 picks the second record in rowid order, which is why the refusal message names
        // "Csizes.DB, record 2".
        SqlStatement::execute(database,
                              QStringLiteral("UPDATE \"Csizes.DB\" SET DnaG20 = -3 WHERE rowid = "
                                             "(SELECT rowid FROM \"Csizes.DB\" ORDER BY rowid LIMIT 1 "
                                             "OFFSET 1)"));
        // Checks are switched back on before the connection closes, so only the single UPDATE
        // bypassed them.
        SqlStatement::execute(database, QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    }

    CliResult copy(const QString &from, const QString &to)
    {
        return run({QStringLiteral("copy-db"), QStringLiteral("--from"), from, QStringLiteral("--to"), to});
    }

    // Copies from each name to the next, then compares the last with the first: tables
    // and settings, and the ini file byte for byte when sameIniFile.
    void copyAlong(const QStringList &names, bool sameIniFile)
    {
        // Each name is copied into the next. For {a, b, c} this copies a into b, then b into c, so
        // a round trip ends in a folder again.
        for (qsizetype step = 1; step < names.size(); ++step) {
            const CliResult result = copy(names.at(step - 1), names.at(step));
            ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
            // A successful copy prints one line per table, and the Csizes.DB line is the one
            // checked.
            EXPECT_TRUE(result.outText().contains(QStringLiteral("Csizes.DB: "))) << result.out.toStdString();
        }
        // This local source shadows the fixture member and means the first name of this chain.
        const QString source = names.constFirst();
        const QString target = names.constLast();
        const QMap<QString, TableSnapshot> original = snapshot(source);
        // These guards keep the comparison from passing on an empty table or on a definition
        // without master rules.
        ASSERT_FALSE(original.value(QStringLiteral("Cdata.DB")).records.isEmpty());
        ASSERT_FALSE(original.value(QStringLiteral("Csizes.DB")).definition.masterRules.isEmpty());
        // Every storage along the way holds the source's values, field by field.
        for (const QString &name : names.mid(1)) {
            SCOPED_TRACE(name.toStdString());
            const QMap<QString, TableSnapshot> copied = snapshot(name);
            // The keys come out sorted, so this checks that the copy has the same set of tables.
            ASSERT_EQ(copied.keys(), original.keys());
            for (auto it = original.cbegin(); it != original.cend(); ++it) {
                SCOPED_TRACE(it.key().toStdString());
                const TableSnapshot &copy = copied.value(it.key());
                EXPECT_EQ(copy.definition, it->definition);
                EXPECT_EQ(copy.indexes, it->indexes);
                ASSERT_EQ(copy.records.size(), it->records.size());
                for (qsizetype r = 0; r < it->records.size(); ++r)
                    for (qsizetype c = 0; c < it->records.at(r).size(); ++c) {
                        const QVariant &want = it->records.at(r).at(c);
                        // value(c) returns an empty QVariant when the copied record is shorter, so
                        // a missing column shows up as a mismatch instead of reading out of range.
                        const QVariant &got = copy.records.at(r).value(c);
                        // A value must match in both equality and nullness. The field name uses c
                        // - 1 because column 0 is the rowid; for that column value(-1) gives an
                        // empty name.
                        EXPECT_TRUE(got == want && got.isNull() == want.isNull())
                            << "record " << r + 1 << ", "
                            << it->definition.fieldNames().value(c - 1).toStdString() << ": "
                            << got.toString().toStdString() << " instead of "
                            << want.toString().toStdString();
                    }
            }
            // Checks that the index added in SetUp arrived in every storage.
            EXPECT_TRUE(copied.value(QStringLiteral("Csizes.DB"))
                            .indexes.contains(QStringLiteral("BySize: Size;Cultivar")));
        }
        const QList<TCustomIniFile::Value> settings = sortedSettings(source);
        // Exactly the two values written in SetUp, which are then compared with the target's
        // values after both are sorted.
        ASSERT_EQ(settings.size(), 2);
        EXPECT_EQ(sortedSettings(target), settings);
        // Only a folder target can hold the same file; after a pass through a server, the file is
        // written anew from the stored values.
        if (sameIniFile) {
            EXPECT_EQ(fileContents(QDir(target).filePath(QStringLiteral("KDDBase.ini"))),
                      fileContents(QDir(source).filePath(QStringLiteral("KDDBase.ini"))));
        }
    }

    test::TestEnvironment env;
    QTemporaryDir dir;
    QProcessEnvironment environment;
    QString source;
};

} // namespace

// A single copy into a new folder, with the settings file compared byte for byte.
TEST_F(CopyDbCommandTest, CopiesEveryTableWithItsDefinitionIndexesAndRecordsInOrder)
{
    copyAlong({source, dir.filePath(QStringLiteral("target"))}, true);
}

TEST_F(CopyDbCommandTest, ARoundTripThroughAServerDatabaseGivesTheSameTables)
{
    // Without a configured server the test is skipped rather than failed.
    if (!TestStorage::serverAvailable())
        GTEST_SKIP() << "no test server (KELVADORN_TEST_POSTGRES_URI)";
    const TestStorage server(dir.filePath(QStringLiteral("server")), true);
    // The server keeps the settings in a table: they come back as values, not as the file.
    copyAlong({source, server.name(), dir.filePath(QStringLiteral("back"))}, false);
}

TEST_F(CopyDbCommandTest, EveryValueComesOverExactlyOnBothStorages)
{
    // The folder part runs first, so it is checked even when no server is available and the test
    // is then skipped halfway.
    addAwkwardValues();
    copyAlong({source, dir.filePath(QStringLiteral("target"))}, true);
    if (!TestStorage::serverAvailable())
        GTEST_SKIP() << "no test server (KELVADORN_TEST_POSTGRES_URI)";
    const TestStorage server(dir.filePath(QStringLiteral("server")), true);
    copyAlong({source, server.name(), dir.filePath(QStringLiteral("back"))}, false);
}

TEST_F(CopyDbCommandTest, ARecordTheTargetRefusesLeavesNothingBehind)
{
    // Both targets are tried: a folder whose parent "new" does not exist yet, and the server when
    // one is available.
    addRefusedRecord();
    std::unique_ptr<TestStorage> server;
    if (TestStorage::serverAvailable())
        server = std::make_unique<TestStorage>(dir.filePath(QStringLiteral("server")), true);
    const QString folder = dir.filePath(QStringLiteral("new/target"));
    for (const QString &target : server ? QStringList{folder, server->name()} : QStringList{folder}) {
        SCOPED_TRACE(target.toStdString());
        const CliResult result = copy(source, target);
        EXPECT_EQ(result.exitCode, 1);
        const QString message = result.errText();
        // The refusal must be a single line, one newline in total, naming the table, the record
        // number and the field.
        EXPECT_EQ(message.count(u'\n'), 1) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("Csizes.DB, record 2")) &&
                    message.contains(QStringLiteral("DnaG20")) &&
                    message.contains(QStringLiteral("nothing copied")))
            << message.toStdString();
        // Nothing may appear on standard output, not even the per-table lines.
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
        if (target == folder) {
            // The folder the copy made goes again with it.
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("new"))));
        } else {
            // On the server, a refused copy leaves no tables and no settings.
            EXPECT_TRUE(snapshot(target).isEmpty());
            EXPECT_TRUE(TDatabaseIni::open(target)->ReadAll().isEmpty());
        }
    }
}

TEST_F(CopyDbCommandTest, ShowsProgressOnATerminalOrWhenAsked)
{
    // The test needs script(1) to give the command a terminal; without it the test is skipped.
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty())
        GTEST_SKIP() << "no script(1) to give the program a terminal";
    // script runs the command on a terminal of its own; its output is that terminal's.
    const QStringList onTerminal{QStringLiteral("bash"), QStringLiteral("-c"),
                                 QStringLiteral("exec script -qec \"$(printf '%q ' \"$@\")\" /dev/null"),
                                 QStringLiteral("bash")};
    struct Case {
        const char *what;
        QStringList wrapper;
        QStringList extra;
        bool progress;
    };
    const QList<Case> cases{
        {"a log or a pipe", {}, {}, false},
        {"a log, asked", {}, {QStringLiteral("--progress")}, true},
        {"a terminal", onTerminal, {}, true},
    };
    int step = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own target (target-1, target-2, target-3), since a copy needs a
        // target without records.
        const QString target = dir.filePath(QStringLiteral("target-%1").arg(++step));
        const CliResult result =
            kv::test::runCliUnder(c.wrapper,
                                  QStringList{QStringLiteral("copy-db"), QStringLiteral("--from"), source,
                                              QStringLiteral("--to"), target} +
                                      c.extra,
                                  environment);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString() << result.out.toStdString();
        // On a terminal standard error and output are one stream.
        const QString shown = c.wrapper.isEmpty() ? result.errText() : result.outText();
        // Matches a line such as "150 of 300 records copied (50 %)".
        static const QRegularExpression progressLine(
            QStringLiteral("\\d+ of (\\d+) records copied \\((\\d+) %\\)"));
        const bool any = progressLine.match(shown).hasMatch();
        EXPECT_EQ(any, c.progress) << shown.toStdString();
        if (c.progress) {
            // Progress must reach the end of the copy, not only appear once.
            EXPECT_TRUE(shown.contains(QStringLiteral(" records copied (100 %)"))) << shown.toStdString();
            // The line is rewritten in place on a terminal only.
            EXPECT_EQ(shown.contains(u'\r'), !c.wrapper.isEmpty()) << shown.toStdString();
            // On a terminal, the first table line must start on a new line after the progress
            // line. In the log cases this check always passes.
            EXPECT_TRUE(shown.contains(QStringLiteral("\nCdata.DB: ")) ||
                        shown.contains(QStringLiteral("\r\nCdata.DB: ")) || c.wrapper.isEmpty())
                << shown.toStdString();
        }
    }
}

TEST_F(CopyDbCommandTest, RefusesATargetThatHoldsRecordsAndLeavesItAsItWas)
{
    const QString target = dir.filePath(QStringLiteral("target"));
    // A second sample database serves as the target. After the delete it keeps only the record
    // with rowid 1, which is still enough for the refusal.
    ASSERT_EQ(run({QStringLiteral("sample-db"), QStringLiteral("--db"), target, QStringLiteral("--sample"),
                   QStringLiteral(KELVADORN_TEST_DATA "/cultivarlist")})
                  .exitCode,
              0);
    {
        TDatabase database;
        database.setDatabaseName(target);
        database.open();
        SqlStatement::execute(database, QStringLiteral("DELETE FROM \"Cdata.DB\" WHERE rowid > 1"));
    }
    const QMap<QString, TableSnapshot> before = snapshot(target);
    const CliResult result = copy(source, target);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.errText().contains(QStringLiteral("already holds records")))
        << result.err.toStdString();
    EXPECT_TRUE(result.errText().contains(QStringLiteral("nothing copied"))) << result.err.toStdString();
    // The target's tables, indexes and remaining record are unchanged, and no settings file
    // appears in it.
    EXPECT_EQ(snapshot(target), before);
    EXPECT_FALSE(QFile::exists(QDir(target).filePath(QStringLiteral("KDDBase.ini"))));
}

TEST_F(CopyDbCommandTest, RefusesWhatIsNoDatabaseAndABadCommandLine)
{
    // An empty folder and a folder whose database file holds 4096 'x' bytes, which SQLite does not
    // accept as a database.
    const QString empty = dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    const QString garbage = dir.filePath(QStringLiteral("garbage"));
    QDir().mkpath(garbage);
    QFile file(QDir(garbage).filePath(QString(TDatabase::FileName)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    const QString target = dir.filePath(QStringLiteral("target"));
    struct Case {
        QStringList args;
        int exitCode;
        QString message;
    };
    // Problems with the databases end with exit code 1; the missing --to is a command-line error
    // and ends with 2.
    const QList<Case> cases{
        {{QStringLiteral("--from"), empty, QStringLiteral("--to"), target},
         1,
         empty + QStringLiteral(" holds no cultivar database; nothing copied")},
        {{QStringLiteral("--from"), dir.filePath(QStringLiteral("missing")), QStringLiteral("--to"), target},
         1,
         QStringLiteral("holds no cultivar database")},
        {{QStringLiteral("--from"), garbage, QStringLiteral("--to"), target},
         1,
         QStringLiteral("file is not a database")},
        {{QStringLiteral("--from"), source, QStringLiteral("--to"), source},
         1,
         QStringLiteral("are the same database; nothing copied")},
        {{QStringLiteral("--from"), source}, 2, QStringLiteral("--to is required")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CliResult result = run(QStringList{QStringLiteral("copy-db")} + c.args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_TRUE(result.errText().contains(c.message)) << result.err.toStdString();
        // No case may create the target, and the empty source folder must not get a database file
        // of its own.
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_FALSE(QFileInfo::exists(QDir(empty).filePath(QString(TDatabase::FileName))));
    }
}
