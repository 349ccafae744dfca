#include "engine/pg/PgConnection.h"
#include "platform/core/Exceptions.h"

#include <QDate>
#include <QDateTime>
#include <QThread>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// The throwaway server the test command starts (scripts/pg-test-cluster.sh).
QString serverUri()
{
    return qEnvironmentVariable("KELVADORN_TEST_POSTGRES_URI");
}

class PgConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (serverUri().isEmpty())
            GTEST_SKIP() << "KELVADORN_TEST_POSTGRES_URI is not set (scripts/test.sh starts a server)";
        db = std::make_unique<PgConnection>(serverUri());
        table = QStringLiteral("kv_test_%1").arg(db->serverProcessId());
        db->execute(QStringLiteral("DROP TABLE IF EXISTS %1, %1_detail").arg(table));
    }
    void TearDown() override
    {
        if (db && db->isOpen())
            db->execute(QStringLiteral("DROP TABLE IF EXISTS %1_detail, %1").arg(table));
    }
    QString messageOf(const QString &sql, const QVariantList &params = {})
    {
        try {
            db->execute(sql, params);
        } catch (const EDatabaseError &error) {
            return error.message();
        }
        return QString();
    }

    std::unique_ptr<PgConnection> db;
    QString table;
};

TEST_F(PgConnectionTest, ValuesTravelAsBoundParametersAndComeBackTyped)
{
    db->execute(QStringLiteral("CREATE TABLE %1 (t text, i integer, f double precision, b boolean, d date, "
                               "ts timestamp, bytes bytea, n integer)")
                    .arg(table));
    const QString text = QStringLiteral("Tête-à-Tête'); DROP TABLE %1; -- %1");
    const QVariantList values{text,
                              42,
                              0.1 + 0.2,
                              true,
                              QDate(2026, 12, 15),
                              QDateTime(QDate(2027, 2, 15), QTime(7, 30, 0, 250)),
                              QByteArray("\x00\x01\xff", 3),
                              QVariant()};
    db->execute(QStringLiteral("INSERT INTO %1 VALUES ($1, $2, $3, $4, $5, $6, $7, $8)").arg(table), values);
    const PgResult row = db->query(QStringLiteral("SELECT * FROM %1").arg(table));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.value(0, 0).toString(), text);
    EXPECT_EQ(row.value(0, 1).toLongLong(), 42);
    EXPECT_EQ(row.value(0, 2).toDouble(), 0.1 + 0.2);
    EXPECT_EQ(row.value(0, 3), QVariant(true));
    EXPECT_EQ(row.value(0, 4).toDate(), QDate(2026, 12, 15));
    EXPECT_EQ(row.value(0, 5).toDateTime(), QDateTime(QDate(2027, 2, 15), QTime(7, 30, 0, 250)));
    EXPECT_EQ(row.value(0, 6).toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_TRUE(row.value(0, 7).isNull());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE t = $1").arg(table), {text}).toInt(),
              1);
}

TEST_F(PgConnectionTest, ConstraintFailuresGiveTheEngineMessages)
{
    db->execute(QStringLiteral("CREATE TABLE %1 (Cultivar text NOT NULL, Size text, Aantal integer "
                               "CONSTRAINT \"min:Aantal\" CHECK (Aantal >= 0), PRIMARY KEY (Cultivar, Size))")
                    .arg(table));
    db->execute(
        QStringLiteral("CREATE TABLE %1_detail (Cultivar text, Size text, FOREIGN KEY (Cultivar, Size) "
                       "REFERENCES %1 (Cultivar, Size))")
            .arg(table));
    db->execute(QStringLiteral("INSERT INTO %1 VALUES ('Abba', '10/11', 5)").arg(table));
    db->execute(QStringLiteral("INSERT INTO %1_detail VALUES ('Abba', '10/11')").arg(table));
    const struct {
        const char *sql;
        const char *message;
    } cases[] = {
        {"INSERT INTO %1 VALUES ('Abba', '10/11', 1)", "Key violation."},
        {"INSERT INTO %1 VALUES ('Ad Rem', '10/11', -1)", "Minimum validity check failed.\r\nField: Aantal"},
        {"INSERT INTO %1 VALUES (NULL, '10/11', 1)", "Field value required.\r\nField: cultivar"},
        {"DELETE FROM %1", "Master has detail records. Cannot delete or modify."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(messageOf(QString::fromLatin1(c.sql).arg(table)), QString::fromLatin1(c.message)) << c.sql;
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 1);
}

TEST_F(PgConnectionTest, TransactionKeepsOnlyWhatWasCommitted)
{
    db->execute(QStringLiteral("CREATE TABLE %1 (n integer)").arg(table));
    {
        PgTransaction outer(*db);
        db->execute(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(table));
        {
            PgTransaction inner(*db);
            db->execute(QStringLiteral("INSERT INTO %1 VALUES (2)").arg(table));
        } // not committed: only the inner insert goes
        outer.commit();
    }
    {
        PgTransaction abandoned(*db);
        db->execute(QStringLiteral("INSERT INTO %1 VALUES (3)").arg(table));
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT string_agg(n::text, ',') FROM %1").arg(table)).toString(),
              QStringLiteral("1"));
}

TEST_F(PgConnectionTest, AdvisoryLockEndsWithItsConnection)
{
    auto other = std::make_unique<PgConnection>(serverUri());
    const qint64 key = 7'000'000'000LL + db->serverProcessId();
    ASSERT_TRUE(other->tryAdvisoryLock(key));
    EXPECT_FALSE(db->tryAdvisoryLock(key));
    other.reset(); // a workstation that goes away
    // The server ends the other session as soon as it sees the connection close.
    bool taken = false;
    for (int attempt = 0; attempt < 600 && !taken; ++attempt) { // up to half a minute
        taken = db->tryAdvisoryLock(key);
        if (!taken)
            QThread::msleep(50);
    }
    EXPECT_TRUE(taken);
    db->advisoryUnlock(key);
}

TEST_F(PgConnectionTest, ServerGoneMidWorkIsAClearErrorAndNothingHalfWritten)
{
    db->execute(QStringLiteral("CREATE TABLE %1 (n integer)").arg(table));
    auto victim = std::make_unique<PgConnection>(serverUri());
    PgTransaction transaction(*victim);
    victim->execute(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(table));
    db->execute(QStringLiteral("SELECT pg_terminate_backend($1)"), {victim->serverProcessId()});
    try {
        victim->execute(QStringLiteral("INSERT INTO %1 VALUES (2)").arg(table));
        FAIL() << "a statement on a lost connection succeeded";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("The database server of postgresql://")))
            << qPrintable(error.message());
        EXPECT_TRUE(error.message().contains(QStringLiteral("not saved")));
    }
    EXPECT_FALSE(victim->isOpen());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 0);
}

} // namespace

TEST(PgAddress, ServerAliasesAndPasswordsStayOutOfAddresses)
{
    EXPECT_TRUE(PgConnection::isServerUri(QStringLiteral("postgresql://kas-pc/kelvadorn")));
    EXPECT_TRUE(PgConnection::isServerUri(QStringLiteral("postgres:///kelvadorn?host=/run/postgresql")));
    EXPECT_FALSE(PgConnection::isServerUri(QStringLiteral("/var/lib/kelvadorn")));
    EXPECT_EQ(PgConnection::displayName(
                  QStringLiteral("postgresql://grower@kas-pc:5433/kelvadorn?sslmode=require")),
              QStringLiteral("postgresql://kas-pc/kelvadorn"));
    for (const char *uri :
         {"postgresql://grower:geheim@kas-pc/kelvadorn", "postgresql://kas-pc/kelvadorn?password=geheim"}) {
        try {
            PgConnection connection{QString::fromLatin1(uri)};
            FAIL() << "an address with a password was used: " << uri;
        } catch (const EDatabaseError &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral(".pgpass"))) << qPrintable(error.message());
            EXPECT_FALSE(error.message().contains(QStringLiteral("geheim")));
        }
    }
    try {
        PgConnection connection{QStringLiteral("postgresql:///kelvadorn?host=/nonexistent-socket-folder")};
        FAIL() << "connected to a server that is not there";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("The database server of postgresql://")))
            << qPrintable(error.message());
    }
}
