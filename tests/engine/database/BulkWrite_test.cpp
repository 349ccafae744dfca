// Rows written in bulk into a table of the test's storage (a folder's file, or the
// server in the server run) from another database: all or nothing inside the running
// transaction, with the refused record named.
#include "engine/storage/SqlConnection.h"
#include "engine/storage/SqlStatement.h"
#include "platform/core/Exceptions.h"
#include "support/Errors.h"

#include "../EngineFixture.h"

using namespace kv;
using namespace kv::test;

namespace {

const QString SizeColumns = QStringLiteral("rowid, \"Cultivar\", \"Source\", \"Size\", \"Aantal\"");

class BulkWriteTest : public EngineTest {
protected:
    // A folder database whose size table holds these counts, one size each, in this
    // order; a negative count gets past the check as an earlier tool could have left it.
    void makeSource(const QList<int> &counts)
    {
        QDir().mkpath(env.path(QStringLiteral("source")));
        source = std::make_unique<TDatabase>();
        source->setDatabaseName(env.path(QStringLiteral("source")));
        source->open();
        TTableCatalog(*source).createTable(sizeTable());
        SqlStatement::execute(*source, QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        int number = 0;
        for (const int count : counts) {
            ++number;
            SqlStatement::execute(
                *source,
                QStringLiteral("INSERT INTO \"Csizes.DB\" (rowid, Cultivar, Source, Size, "
                               "Aantal) VALUES (?, 'Apeldoorn', 'NL', ?, ?)"),
                {number * 10, QStringLiteral("%1/%2").arg(number + 9).arg(number + 10), count});
        }
    }

    void addSize(const QString &size)
    {
        SqlStatement::execute(
            *database,
            QStringLiteral(
                "INSERT INTO \"Csizes.DB\" (\"Cultivar\", \"Source\", \"Size\", \"Aantal\") VALUES "
                "('Leen van der Mark', 'NL', ?, 1)"),
            {size});
    }

    QStringList sizes()
    {
        SqlStatement rows(*database, QStringLiteral("SELECT \"Size\" FROM \"Csizes.DB\" ORDER BY \"Size\""));
        QStringList all;
        while (rows.step())
            all << rows.text(0);
        return all;
    }

    qint64 copySizes(const std::function<void(qint64)> &progress = {})
    {
        return database->connection().copyRows(source->connection(), QStringLiteral("Csizes.DB"),
                                               SizeColumns.split(QStringLiteral(", ")), progress);
    }

    std::unique_ptr<TDatabase> source;
};

TEST_F(BulkWriteTest, WritesEveryRowWithItsNumberAndTellsHowFar)
{
    makeSource({3, 0, 7});
    QList<qint64> heard;
    {
        SqlTransaction transaction(*database);
        EXPECT_EQ(copySizes([&](qint64 done) { heard << done; }), 3);
        transaction.commit();
    }
    EXPECT_EQ(heard.constLast(), 3);
    EXPECT_TRUE(std::is_sorted(heard.cbegin(), heard.cend()));
    SqlStatement rows(*database,
                      QStringLiteral("SELECT rowid, \"Size\", \"Aantal\" FROM \"Csizes.DB\" ORDER BY rowid"));
    QStringList all;
    while (rows.step())
        all << QStringLiteral("%1 %2 %3").arg(rows.int64(0)).arg(rows.text(1)).arg(rows.int64(2));
    EXPECT_EQ(all, (QStringList{QStringLiteral("10 10/11 3"), QStringLiteral("20 11/12 0"),
                                QStringLiteral("30 12/13 7")}));
}

TEST_F(BulkWriteTest, ARefusedRowUndoesTheWriteAloneAndIsNamed)
{
    makeSource({3, 5, -1, 7});
    SqlTransaction transaction(*database);
    addSize(QStringLiteral("5/6"));
    const QString message = errorOf([&] { copySizes(); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Csizes.DB, record 3")) &&
                message.contains(QStringLiteral("Aantal")))
        << message.toStdString();
    // The transaction goes on with what it held before.
    EXPECT_EQ(sizes(), QStringList{QStringLiteral("5/6")});
    addSize(QStringLiteral("6/7"));
    transaction.commit();
    EXPECT_EQ(sizes(), (QStringList{QStringLiteral("5/6"), QStringLiteral("6/7")}));
}

} // namespace
