// kelvadorn-cli copy-db: a whole cultivar database copied into an empty one; a target
// with records and a source that is no database are refused without writing anything.
#include "engine/database/TDatabase.h"
#include "engine/database/TDatabaseIni.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/sql/SqlStatement.h"
#include "support/Cli.h"
#include "support/TestEnvironment.h"
#include "support/TestStorage.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kv;
using kv::test::CliResult;
using kv::test::runCli;
using kv::test::TestStorage;

namespace {

// Everything a copy must carry over of one table, as the engine keeps it.
struct TableSnapshot {
    TTableDef definition;
    QStringList indexes;         // "name: Field1;Field2"
    QList<QVariantList> records; // in the order the file keeps them
    bool operator==(const TableSnapshot &) const = default;
};

// name: a folder or a server address.
QMap<QString, TableSnapshot> snapshot(const QString &name)
{
    TDatabase database;
    database.setDatabaseName(name);
    database.open();
    TTableCatalog catalog(database);
    QMap<QString, TableSnapshot> tables;
    for (const QString &table : catalog.tableNames()) {
        TableSnapshot &shot = tables[table];
        shot.definition = catalog.definition(table);
        for (const QString &index : catalog.indexNames(table))
            shot.indexes << index + QStringLiteral(": ") + catalog.indexFields(table, index).join(u';');
        QStringList columns{QStringLiteral("rowid")};
        for (const QString &field : shot.definition.fieldNames())
            columns << SqlStatement::quoteIdentifier(field);
        SqlStatement rows(database,
                          QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                              .arg(columns.join(QLatin1String(", ")),
                                   SqlStatement::quoteIdentifier(TTableCatalog::storageName(table))));
        while (rows.step()) {
            QVariantList record;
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
    QList<TCustomIniFile::Value> values = TDatabaseIni::open(name)->ReadAll();
    std::sort(values.begin(), values.end(), [](const auto &a, const auto &b) {
        return std::pair(a.section, a.ident) < std::pair(b.section, b.ident);
    });
    return values;
}

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CopyDbCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KELVADORN_MACHINE_CONFIG"),
                           dir.filePath(QStringLiteral("machine")));
        environment.insert(QStringLiteral("KELVADORN_USER_CONFIG"), dir.filePath(QStringLiteral("user")));
        env.setVariable("KELVADORN_MACHINE_CONFIG",
                        QFile::encodeName(dir.filePath(QStringLiteral("machine"))));
        env.setVariable("KELVADORN_USER_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("user"))));
        source = dir.filePath(QStringLiteral("source"));
        const CliResult made =
            run({QStringLiteral("sample-db"), QStringLiteral("--db"), source, QStringLiteral("--sample"),
                 QStringLiteral(KELVADORN_TEST_DATA "/cultivarlist")});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        {
            // A secondary index and the values kept beside the tables must come along too.
            TDatabase database;
            database.setDatabaseName(source);
            database.open();
            TTableCatalog(database).addIndex(QStringLiteral("Csizes.DB"), QStringLiteral("BySize"),
                                             {QStringLiteral("Size"), QStringLiteral("Cultivar")});
            // The first cultivar entered again last: the file's order is no longer the key's.
            for (const char *sql :
                 {"CREATE TEMP TABLE moved AS SELECT * FROM \"Cdata.DB\" WHERE rowid = 1",
                  "DELETE FROM \"Cdata.DB\" WHERE rowid = 1", "INSERT INTO \"Cdata.DB\" SELECT * FROM moved"})
                SqlStatement::execute(database, QString::fromLatin1(sql));
        }
        QFile ini(QDir(source).filePath(QStringLiteral("KDDBase.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[DBase]\r\nVersion=" KELVADORN_VERSION "\r\n[Algemeen]\r\nKwekerij=De Tulpenhof\r\n");
    }

    CliResult run(const QStringList &args) { return runCli(args, environment); }

    CliResult copy(const QString &from, const QString &to)
    {
        return run({QStringLiteral("copy-db"), QStringLiteral("--from"), from, QStringLiteral("--to"), to});
    }

    // Copies from each name to the next, then compares the last with the first: tables
    // and settings, and the ini file byte for byte when sameIniFile.
    void copyAlong(const QStringList &names, bool sameIniFile)
    {
        for (qsizetype step = 1; step < names.size(); ++step) {
            const CliResult result = copy(names.at(step - 1), names.at(step));
            ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
            EXPECT_TRUE(result.outText().contains(QStringLiteral("Csizes.DB: "))) << result.out.toStdString();
        }
        const QString source = names.constFirst();
        const QString target = names.constLast();
        const QMap<QString, TableSnapshot> original = snapshot(source);
        const QMap<QString, TableSnapshot> copied = snapshot(target);
        ASSERT_EQ(copied.keys(), original.keys());
        ASSERT_FALSE(original.value(QStringLiteral("Cdata.DB")).records.isEmpty());
        ASSERT_FALSE(original.value(QStringLiteral("Csizes.DB")).definition.masterRules.isEmpty());
        for (auto it = original.cbegin(); it != original.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            const TableSnapshot &copy = copied.value(it.key());
            EXPECT_EQ(copy.definition, it->definition);
            EXPECT_EQ(copy.indexes, it->indexes);
            EXPECT_EQ(copy.records, it->records);
        }
        EXPECT_TRUE(copied.value(QStringLiteral("Csizes.DB"))
                        .indexes.contains(QStringLiteral("BySize: Size;Cultivar")));
        const QList<TCustomIniFile::Value> settings = sortedSettings(source);
        ASSERT_EQ(settings.size(), 2);
        EXPECT_EQ(sortedSettings(target), settings);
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

TEST_F(CopyDbCommandTest, CopiesEveryTableWithItsDefinitionIndexesAndRecordsInOrder)
{
    copyAlong({source, dir.filePath(QStringLiteral("target"))}, true);
}

TEST_F(CopyDbCommandTest, ARoundTripThroughAServerDatabaseGivesTheSameTables)
{
    if (!TestStorage::serverAvailable())
        GTEST_SKIP() << "no test server (KELVADORN_TEST_POSTGRES_URI)";
    const TestStorage server(dir.filePath(QStringLiteral("server")), true);
    // The server keeps the settings in a table: they come back as values, not as the file.
    copyAlong({source, server.name(), dir.filePath(QStringLiteral("back"))}, false);
}

TEST_F(CopyDbCommandTest, RefusesATargetThatHoldsRecordsAndLeavesItAsItWas)
{
    const QString target = dir.filePath(QStringLiteral("target"));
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
    EXPECT_EQ(snapshot(target), before);
    EXPECT_FALSE(QFile::exists(QDir(target).filePath(QStringLiteral("KDDBase.ini"))));
}

TEST_F(CopyDbCommandTest, RefusesWhatIsNoDatabaseAndABadCommandLine)
{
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
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_FALSE(QFileInfo::exists(QDir(empty).filePath(QString(TDatabase::FileName))));
    }
}
