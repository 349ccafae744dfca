#include "../ChildProcess.h"
#include "../EngineFixture.h"

#include "engine/database/TRecordLocks.h"
#include "engine/schema/TRestructure.h"
#include "engine/session/TSession.h"
#include "engine/storage/SqlConnection.h"
#include "engine/storage/SqlStatement.h"
#include "support/OtherProgram.h"

#include <QDeadlineTimer>

using namespace kv;
using namespace kv::test;

namespace {
QString env(const char *name)
{
    return qEnvironmentVariable(name);
}
} // namespace

// The second program of the multi-process tests; skipped in a normal run.
TEST(EngineChild, Run)
{
    const QString role = env("KV_ENGINE_CHILD");
    if (role.isEmpty())
        GTEST_SKIP() << "only runs as the second program of a multi-process test";
    const QString folder = env("KV_ENGINE_FOLDER");
    const QString markers = env("KV_ENGINE_MARKERS");
    TSession::Session().setUserName(env("KV_ENGINE_USER"));
    if (role == QLatin1String("restructure")) {
        TDatabase database;
        database.setDatabaseName(folder);
        database.open();
        TRestructure restructure(database, QStringLiteral("Big.DB"));
        // An earlier killed round may have left either name.
        QString from = restructure.hasField(QStringLiteral("Kleur")) ? QStringLiteral("Kleur")
                                                                     : QStringLiteral("Colour");
        ChildProcess::setMarker(markers, QStringLiteral("started"));
        for (;;) {
            const QString to =
                from == QLatin1String("Kleur") ? QStringLiteral("Colour") : QStringLiteral("Kleur");
            restructure.renameField(from, to);
            from = to;
        }
    }
    TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(QStringLiteral("Cdata.DB"));
    t.Open();
    ASSERT_TRUE(t.Locate(QStringLiteral("Cultivar"), QStringLiteral("Abba")));
    t.Edit();
    t.FieldByName(QStringLiteral("Kleur"))->SetAsString(QStringLiteral("blauw"));
    ChildProcess::setMarker(markers, QStringLiteral("edited"));
    if (role == QLatin1String("hold")) {
        for (;;)
            QThread::sleep(1); // until killed
    }
    ASSERT_TRUE(ChildProcess::waitForMarker(markers, QStringLiteral("post")));
    t.Post();
    ChildProcess::setMarker(markers, QStringLiteral("posted"));
    ASSERT_TRUE(ChildProcess::waitForMarker(markers, QStringLiteral("quit")));
}

class RecordLocksTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        markers = dir.filePath(QStringLiteral("markers"));
        QDir().mkpath(markers);
        t = table(QStringLiteral("Cdata.DB"));
        t->Open();
        addCultivar(t, QStringLiteral("Abba"), QStringLiteral("NL"));
        addCultivar(t, QStringLiteral("Bing"), QStringLiteral("NL"));
        ASSERT_TRUE(t->Locate(QStringLiteral("Cultivar"), QStringLiteral("Abba")));
    }
    int lockRows()
    {
        return SqlStatement::scalar(*database, QStringLiteral("SELECT count(*) FROM kv_locks")).toInt();
    }

    QString markers;
    TTable *t = nullptr;
};

TEST_F(RecordLocksTest, SecondProgramCannotEditAndSeesThePostedValuesAfterRefresh)
{
    ChildProcess child(QStringLiteral("edit"), folder, markers, QStringLiteral("kweker2"));
    ASSERT_TRUE(child.waitFor(QStringLiteral("edited")));
    try {
        t->Edit();
        FAIL() << "edited a record locked by another program";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().toUpper().contains(QStringLiteral("LOCKED"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("User: kweker2"))) << e.what();
    }
    EXPECT_EQ(t->State(), TDataSetState::dsBrowse);
    // Other records stay free.
    t->Next();
    t->Edit();
    t->Cancel();

    child.signal(QStringLiteral("post"));
    ASSERT_TRUE(child.waitFor(QStringLiteral("posted")));
    ASSERT_TRUE(t->Locate(QStringLiteral("Cultivar"), QStringLiteral("Abba")));
    EXPECT_EQ(t->FieldByName(QStringLiteral("Kleur"))->AsString(), QString()); // not yet re-read
    t->Refresh();
    EXPECT_EQ(t->FieldByName(QStringLiteral("Kleur"))->AsString(), QStringLiteral("blauw"));
    t->Edit();
    t->FieldByName(QStringLiteral("Kleur"))->SetAsString(QStringLiteral("paars"));
    t->Post();
    child.signal(QStringLiteral("quit"));
    EXPECT_EQ(child.finish(), 0);
}

TEST_F(RecordLocksTest, LockOfAKilledProgramIsGoneAtTheNextStart)
{
    ChildProcess child(QStringLiteral("hold"), folder, markers, QStringLiteral("kweker3"));
    ASSERT_TRUE(child.waitFor(QStringLiteral("edited")));
    EXPECT_THROW(t->Edit(), EDatabaseError);
    child.kill();
    EXPECT_EQ(lockRows(), 1);
    TDatabase next;
    next.setDatabaseName(storage->anotherName());
    next.open();
    EXPECT_EQ(lockRows(), 0);
    t->Edit();
    EXPECT_EQ(t->State(), TDataSetState::dsEdit);
}

// A workstation that crashes must not keep its records locked until somebody starts the
// program again: the lock of a program that has gone (on a server: whose session has
// ended) no longer counts, for programs already running too.
TEST_F(RecordLocksTest, LockOfAKilledProgramNoLongerCountsAtOnce)
{
    ChildProcess child(QStringLiteral("hold"), folder, markers, QStringLiteral("kweker3"));
    ASSERT_TRUE(child.waitFor(QStringLiteral("edited")));
    EXPECT_THROW(t->Edit(), EDatabaseError);
    child.kill();
    // The server ends the session of a closed connection within moments, not at once.
    QDeadlineTimer deadline(30000);
    for (;;) {
        try {
            t->Edit();
            break;
        } catch (const EDatabaseError &e) {
            if (deadline.hasExpired())
                FAIL() << "still locked after its program was killed: " << e.what();
            QThread::msleep(20);
        }
    }
    EXPECT_EQ(t->State(), TDataSetState::dsEdit);
    t->Cancel();
    EXPECT_EQ(lockRows(), 0);
}

TEST_F(RecordLocksTest, PostCancelAndCloseReleaseTheLock)
{
    TRecordLocks locks(*database);
    t->Edit();
    EXPECT_EQ(locks.lockedBy(QStringLiteral("Cdata.DB"), t->GetBookmark().recordId),
              TSession::Session().userName());
    t->Post();
    EXPECT_EQ(lockRows(), 0);
    t->Edit();
    t->Cancel();
    EXPECT_EQ(lockRows(), 0);
    t->Edit();
    t->Close();
    EXPECT_EQ(lockRows(), 0);
}

TEST_F(RecordLocksTest, LockOfAnotherComputerHolds)
{
    OtherProgram elsewhere(*database);
    elsewhere.start();
    elsewhere.lock(QStringLiteral("Cdata.DB"), t->GetBookmark().recordId, QStringLiteral("kas-pc"),
                   QStringLiteral("elders"));
    int calls = 0;
    t->OnEditError = [&](TDataSet *, EDatabaseError &e, TDataAction &action) {
        ++calls;
        EXPECT_TRUE(e.message().contains(QStringLiteral("User: kas-pc")));
        action = TDataAction::daAbort;
    };
    EXPECT_THROW(t->Edit(), EAbort);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(t->State(), TDataSetState::dsBrowse);
    // Deleting a locked record is refused too.
    EXPECT_THROW(t->Delete(), EDatabaseError);
    EXPECT_EQ(t->RecordCount(), 2);
}

// A walk over many records asks once which of them have a lock entry, of any program.
TEST_F(RecordLocksTest, LockedRecordsOfATableAreListedAtOnce)
{
    TRecordLocks locks(*database);
    EXPECT_TRUE(locks.lockedRecords(QStringLiteral("Cdata.DB")).isEmpty());
    t->Edit(); // this program's own lock of Abba
    OtherProgram other(*database);
    other.start();
    other.lock(QStringLiteral("Cdata.DB"), 77, QStringLiteral("kweker2"));
    other.lock(QStringLiteral("Csizes.DB"), 78, QStringLiteral("kweker2"));
    EXPECT_EQ(locks.lockedRecords(QStringLiteral("Cdata.DB")), (QSet<qint64>{t->GetBookmark().recordId, 77}));
    t->Cancel();
    EXPECT_EQ(locks.lockedRecords(QStringLiteral("Cdata.DB")), QSet<qint64>{77});
}
