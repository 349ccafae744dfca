/*
 * Tests the order in which dataset events fire and how the dataset's state machine behaves, on the
 * Cdata.DB and Csizes.DB tables the engine fixture provides. EventLog points every Before/After
 * handler at a lambda that appends the event's name, and take() drains that log, so each assertion
 * sees only the events of the single action before it. The tests cover the event order for open,
 * insert, post, edit, cancel, delete and close, and which state and buffer survive a failing post.
 * They also cover the action OnPostError picks, navigation bounds and RecNo, posting on scroll,
 * and when calculated and lookup fields are worked out.
 */
#include "../EngineFixture.h"

#include "engine/storage/SqlStatement.h"

using namespace kv;
using namespace kv::test;

namespace {

// Records the dataset events by name.
struct EventLog {
    // Event names in the order they fired; take() empties it.
    QStringList events;
    void attach(TDataSet *ds)
    {
        // Builds one handler per event name; the inner lambda copies the pointer to the string
        // literal, which lives for the whole program, and captures this, so the log must outlive
        // any event the dataset fires.
        auto log = [this](const char *name) {
            return [this, name](TDataSet *) { events.append(QLatin1String(name)); };
        };
        ds->BeforeOpen = log("BeforeOpen");
        ds->AfterOpen = log("AfterOpen");
        ds->BeforeClose = log("BeforeClose");
        ds->AfterClose = log("AfterClose");
        ds->BeforeInsert = log("BeforeInsert");
        ds->OnNewRecord = log("OnNewRecord");
        ds->AfterInsert = log("AfterInsert");
        ds->BeforeEdit = log("BeforeEdit");
        ds->AfterEdit = log("AfterEdit");
        ds->BeforePost = log("BeforePost");
        ds->AfterPost = log("AfterPost");
        ds->BeforeCancel = log("BeforeCancel");
        ds->AfterCancel = log("AfterCancel");
        ds->BeforeDelete = log("BeforeDelete");
        ds->AfterDelete = log("AfterDelete");
        ds->BeforeScroll = log("BeforeScroll");
        ds->AfterScroll = log("AfterScroll");
    }
    // Returns everything logged so far and clears it, so consecutive expectations compare only the
    // events of the step between them.
    QStringList take()
    {
        QStringList taken = events;
        events.clear();
        return taken;
    }
};

// Turns literal names into a QStringList so an expected sequence compares directly with take().
QStringList list(std::initializer_list<const char *> names)
{
    QStringList result;
    for (const char *name : names)
        result.append(QLatin1String(name));
    return result;
}

} // namespace

class DataSetEventsTest : public EngineTest {};

TEST_F(DataSetEventsTest, EventsRunBeforeActionAfter)
{
    TTable *t = table(QStringLiteral("Cdata.DB"));
    EventLog log;
    log.attach(t);
    t->Open();
    // Open ends with AfterScroll: putting the cursor on its first position counts as a scroll,
    // even on an empty table.
    EXPECT_EQ(log.take(), list({"BeforeOpen", "AfterOpen", "AfterScroll"}));

    t->Append();
    // Append leaves the current record, so BeforeScroll falls between BeforeInsert and
    // OnNewRecord, and AfterScroll comes last, after AfterInsert.
    EXPECT_EQ(log.take(),
              list({"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}));
    EXPECT_EQ(t->State(), TDataSetState::dsInsert);
    t->FieldByName(QStringLiteral("Cultivar"))->SetAsString(QStringLiteral("Apeldoorn"));
    t->Post();
    // Posting an insert fires no scroll events; the new record simply becomes the browsed one.
    EXPECT_EQ(log.take(), list({"BeforePost", "AfterPost"}));
    EXPECT_EQ(t->State(), TDataSetState::dsBrowse);

    t->Edit();
    EXPECT_EQ(log.take(), list({"BeforeEdit", "AfterEdit"}));
    t->Cancel();
    EXPECT_EQ(log.take(), list({"BeforeCancel", "AfterCancel"}));

    t->Delete();
    // Delete moves off the deleted record, so the scroll pair wraps AfterDelete: BeforeScroll
    // before it, AfterScroll after it.
    EXPECT_EQ(log.take(), list({"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
    t->Close();
    EXPECT_EQ(log.take(), list({"BeforeClose", "AfterClose"}));
}

TEST_F(DataSetEventsTest, FieldValueIsVisibleInBeforePostAndNewRecordDefaults)
{
    TTable *t = table(QStringLiteral("Cdata.DB"));
    // A default set in OnNewRecord must survive the fields the caller sets afterwards and still be
    // there after the post.
    t->OnNewRecord = [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("Kleur"))->SetAsString(QStringLiteral("rood"));
    };
    QString seen;
    // BeforePost sees the values already typed into the buffer; the test captures Cultivar at the
    // moment of posting.
    t->BeforePost = [&](TDataSet *ds) { seen = ds->FieldByName(QStringLiteral("Cultivar"))->AsString(); };
    t->Open();
    addCultivar(t, QStringLiteral("Abba"), QStringLiteral("NL"));
    EXPECT_EQ(seen, QStringLiteral("Abba"));
    EXPECT_EQ(t->FieldByName(QStringLiteral("Kleur"))->AsString(), QStringLiteral("rood"));
}

TEST_F(DataSetEventsTest, FailingBeforePostKeepsInsertStateAndWritesNothing)
{
    TTable *t = table(QStringLiteral("Cdata.DB"));
    // A throw from BeforePost aborts the post: the exception reaches the caller, the state stays
    // dsInsert and the buffer keeps "Abba".
    t->BeforePost = [](TDataSet *) { throw EDatabaseError(QStringLiteral("Error KD 8")); };
    t->Open();
    t->Append();
    t->FieldByName(QStringLiteral("Cultivar"))->SetAsString(QStringLiteral("Abba"));
    EXPECT_THROW(t->Post(), EDatabaseError);
    EXPECT_EQ(t->State(), TDataSetState::dsInsert);
    EXPECT_EQ(t->FieldByName(QStringLiteral("Cultivar"))->AsString(), QStringLiteral("Abba"));
    // Counts rows through the catalogue rather than the dataset, so this checks what is stored.
    EXPECT_EQ(TTableCatalog(*database).recordCount(QStringLiteral("Cdata.DB")), 0);

    // With the handler cleared, posting the same pending record writes it and the count goes from
    // 0 to 1.
    t->BeforePost = nullptr;
    t->Post();
    EXPECT_EQ(TTableCatalog(*database).recordCount(QStringLiteral("Cdata.DB")), 1);
}

TEST_F(DataSetEventsTest, FailingPostInEditKeepsEditAndStoredValues)
{
    TTable *t = table(QStringLiteral("Cdata.DB"));
    t->Open();
    addCultivar(t, QStringLiteral("Abba"), QStringLiteral("NL"));
    addCultivar(t, QStringLiteral("Bing"), QStringLiteral("NL"));
    t->First();
    t->Edit();
    // Renaming Abba to Bing collides with the existing key; Post throws a "Key violation" error
    // and the dataset stays in dsEdit.
    t->FieldByName(QStringLiteral("Cultivar"))->SetAsString(QStringLiteral("Bing"));
    try {
        t->Post();
        FAIL() << "duplicate key posted";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Key violation"))) << e.what();
    }
    EXPECT_EQ(t->State(), TDataSetState::dsEdit);
    // Cancel restores the stored "Abba", so the list is unchanged.
    t->Cancel();
    EXPECT_EQ(column(t, QStringLiteral("Cultivar")),
              (QStringList{QStringLiteral("Abba"), QStringLiteral("Bing")}));
}

// One case per action OnPostError can choose, with the exception Post must then raise.
struct ErrorActionCase {
    TDataAction action;
    const char *expectedException; // "EAbort", "EDatabaseError" or "" (retried successfully)
};

class PostErrorActionTest : public EngineTest, public ::testing::WithParamInterface<ErrorActionCase> {};

TEST_P(PostErrorActionTest, OnPostErrorDecides)
{
    TTable *t = table(QStringLiteral("Cdata.DB"));
    t->Open();
    addCultivar(t, QStringLiteral("Abba"), QStringLiteral("NL"));
    int calls = 0;
    // Called once per failed post; the handler writes its choice into the action passed by
    // reference.
    t->OnPostError = [&](TDataSet *ds, EDatabaseError &, TDataAction &action) {
        ++calls;
        action = GetParam().action;
        // A retry only succeeds after the handler has repaired the record.
        if (action == TDataAction::daRetry)
            ds->FieldByName(QStringLiteral("Source"))->SetAsString(QStringLiteral("DE"));
    };
    // This record repeats the Abba/NL record added above, so the first post fails with a key
    // violation and reaches OnPostError.
    t->Append();
    t->FieldByName(QStringLiteral("Cultivar"))->SetAsString(QStringLiteral("Abba"));
    t->FieldByName(QStringLiteral("Source"))->SetAsString(QStringLiteral("NL"));
    const std::string expected = GetParam().expectedException;
    if (expected == "EAbort") {
        EXPECT_THROW(t->Post(), EAbort);
    } else if (expected == "EDatabaseError") {
        EXPECT_THROW(t->Post(), EDatabaseError);
    } else {
        t->Post();
        EXPECT_EQ(t->FieldByName(QStringLiteral("Source"))->AsString(), QStringLiteral("DE"));
    }
    // One call in every case: daFail and daAbort stop at once, and daRetry succeeds on the second
    // try once Source is DE, so the handler is not asked again.
    EXPECT_EQ(calls, 1);
    // Only a successful retry ends in dsBrowse; a failed or aborted post keeps the record in
    // dsInsert.
    EXPECT_EQ(t->State(), expected.empty() ? TDataSetState::dsBrowse : TDataSetState::dsInsert);
}

// daFail passes the EDatabaseError on, daAbort raises EAbort instead, and daRetry posts again.
INSTANTIATE_TEST_SUITE_P(Actions, PostErrorActionTest,
                         ::testing::Values(ErrorActionCase{TDataAction::daFail, "EDatabaseError"},
                                           ErrorActionCase{TDataAction::daAbort, "EAbort"},
                                           ErrorActionCase{TDataAction::daRetry, ""}));

TEST_F(DataSetEventsTest, PostIsOnDiskForASecondConnection)
{
    TTable *t = table(QStringLiteral("Cdata.DB"));
    t->Open();
    addCultivar(t, QStringLiteral("Abba"), QStringLiteral("NL"));
    // A separate connection sees the record at once (no pending transaction).
    TDatabase other;
    // A second TDatabase on the name the storage gives; it reads right after addCultivar returns,
    // so the row must already be committed.
    other.setDatabaseName(storage->anotherName());
    other.open();
    EXPECT_EQ(SqlStatement::scalar(other, QStringLiteral("SELECT \"Cultivar\" FROM \"Cdata.DB\"")).toString(),
              QStringLiteral("Abba"));
}

TEST_F(DataSetEventsTest, NavigationAndRecNo)
{
    TTable *t = table(QStringLiteral("Cdata.DB"));
    t->Open();
    // On an empty table Eof and Bof are both true at once.
    EXPECT_TRUE(t->Eof());
    EXPECT_TRUE(t->Bof());
    EXPECT_TRUE(t->IsEmpty());
    for (const char *name : {"Delta", "Alpha", "Charlie", "Bravo"})
        addCultivar(t, QLatin1String(name), QStringLiteral("NL"));
    EXPECT_EQ(t->RecordCount(), 4);
    // column() reads in index order, so names added as Delta, Alpha, Charlie, Bravo come back
    // sorted.
    EXPECT_EQ(column(t, QStringLiteral("Cultivar")),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie"),
                           QStringLiteral("Delta")}));
    t->Last();
    // Last sets Eof while staying on the last record, whose RecNo is 4.
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->RecNo(), 4);
    t->Prior();
    EXPECT_EQ(t->FieldByName(QStringLiteral("Cultivar"))->AsString(), QStringLiteral("Charlie"));
    // From record 3, MoveBy(-5) can only go back two records; it returns the distance actually
    // moved, -2, and sets Bof on record 1.
    EXPECT_EQ(t->MoveBy(-5), -2);
    EXPECT_TRUE(t->Bof());
    EXPECT_EQ(t->RecNo(), 1);
    // RecNo counts from 1: 3 is Charlie in the sorted order.
    t->SetRecNo(3);
    EXPECT_EQ(t->FieldByName(QStringLiteral("Cultivar"))->AsString(), QStringLiteral("Charlie"));
    // After a delete the following record becomes current.
    t->Delete();
    EXPECT_EQ(t->FieldByName(QStringLiteral("Cultivar"))->AsString(), QStringLiteral("Delta"));
    EXPECT_EQ(t->RecordCount(), 3);
}

TEST_F(DataSetEventsTest, ScrollingPostsPendingChanges)
{
    TTable *t = table(QStringLiteral("Cdata.DB"));
    t->Open();
    addCultivar(t, QStringLiteral("Alpha"), QStringLiteral("NL"));
    addCultivar(t, QStringLiteral("Bravo"), QStringLiteral("NL"));
    t->First();
    t->Edit();
    t->FieldByName(QStringLiteral("Kleur"))->SetAsString(QStringLiteral("geel"));
    // Next while editing posts the pending change first, so the state is back to dsBrowse and
    // returning to the first record shows "geel" stored.
    t->Next();
    EXPECT_EQ(t->State(), TDataSetState::dsBrowse);
    t->First();
    EXPECT_EQ(t->FieldByName(QStringLiteral("Kleur"))->AsString(), QStringLiteral("geel"));
}

TEST_F(DataSetEventsTest, CancelOfInsertReturnsToPreviousRecord)
{
    TTable *t = table(QStringLiteral("Cdata.DB"));
    t->Open();
    addCultivar(t, QStringLiteral("Alpha"), QStringLiteral("NL"));
    addCultivar(t, QStringLiteral("Bravo"), QStringLiteral("NL"));
    t->First();
    // Insert on Alpha, then Cancel: the new record is dropped, the count stays 2 and Alpha is
    // current again.
    t->Insert();
    t->FieldByName(QStringLiteral("Cultivar"))->SetAsString(QStringLiteral("Zulu"));
    t->Cancel();
    EXPECT_EQ(t->RecordCount(), 2);
    EXPECT_EQ(t->FieldByName(QStringLiteral("Cultivar"))->AsString(), QStringLiteral("Alpha"));
}

TEST_F(DataSetEventsTest, CalculatedAndLookupFields)
{
    TTable *sizes = table(QStringLiteral("Csizes.DB"));
    sizes->Open();
    sizes->Append();
    sizes->FieldByName(QStringLiteral("Cultivar"))->SetAsString(QStringLiteral("Abba"));
    sizes->FieldByName(QStringLiteral("Size"))->SetAsString(QStringLiteral("12/+"));
    // The row the lookup field finds for Abba below.
    sizes->FieldByName(QStringLiteral("Aantal"))->SetAsInteger(40);
    sizes->Post();

    TTable *t = table(QStringLiteral("Cdata.DB"));
    // Both extra fields are added before Open so they exist when the table opens.
    TField *twice = t->AddCalculatedField(QStringLiteral("Twice"), TFieldType::ftInteger);
    // FirstSize looks up this table's Cultivar in the sizes table's Cultivar and shows its Size,
    // here "12/+".
    TField *firstSize =
        t->AddLookupField(QStringLiteral("FirstSize"), TFieldType::ftString, 10, sizes,
                          QStringLiteral("Cultivar"), QStringLiteral("Cultivar"), QStringLiteral("Size"));
    TDataSetState stateInCalc = TDataSetState::dsInactive;
    // Records the state while OnCalcFields runs; it must be dsCalcFields, not the browse or insert
    // state.
    t->OnCalcFields = [&](TDataSet *ds) {
        stateInCalc = ds->State();
        ds->FieldByName(QStringLiteral("Twice"))
            ->SetAsInteger(2 * ds->FieldByName(QStringLiteral("Hoofdgroep"))->AsInteger());
    };
    t->Open();
    // Hoofdgroep 3 gives Twice 2 * 3 = 6; after the edit to 5 below it reads 10.
    addCultivar(t, QStringLiteral("Abba"), QStringLiteral(""), 3);
    EXPECT_EQ(stateInCalc, TDataSetState::dsCalcFields);
    EXPECT_EQ(twice->AsInteger(), 6);
    EXPECT_EQ(firstSize->AsString(), QStringLiteral("12/+"));
    t->Edit();
    t->FieldByName(QStringLiteral("Hoofdgroep"))->SetAsInteger(5);
    EXPECT_EQ(twice->AsInteger(), 10); // recalculated while editing
    // A calculated field refuses a direct write from outside OnCalcFields.
    EXPECT_THROW(twice->SetAsInteger(1), EDatabaseError);
}

TEST_F(DataSetEventsTest, CalculatedFieldsAreWorkedOutWhenRead)
{
    TTable *t = table(QStringLiteral("Cdata.DB"));
    TField *twice = t->AddCalculatedField(QStringLiteral("Twice"), TFieldType::ftInteger);
    int calculations = 0;
    t->OnCalcFields = [&](TDataSet *ds) {
        ++calculations;
        ds->FieldByName(QStringLiteral("Twice"))
            ->SetAsInteger(2 * ds->FieldByName(QStringLiteral("Hoofdgroep"))->AsInteger());
    };
    t->Open();
    // Groups 1 to 5, so Twice runs 2, 4, 6, 8, 10 in list order.
    for (int group = 1; group <= 5; ++group)
        addCultivar(t, QStringLiteral("Kweek %1").arg(group), QString(), group);
    // Walking the list without looking at the calculated field works nothing out...
    calculations = 0;
    for (t->First(); !t->Eof(); t->Next())
        EXPECT_FALSE(t->FieldByName(QStringLiteral("Cultivar"))->AsString().isEmpty());
    // Reading only stored fields while walking the list triggers no calculation.
    EXPECT_EQ(calculations, 0);
    // ...and reading it gives the value of the record at hand, once per record.
    QList<int> values;
    for (t->First(); !t->Eof(); t->Next())
        values << twice->AsInteger() << twice->AsInteger();
    EXPECT_EQ(values, (QList<int>{2, 2, 4, 4, 6, 6, 8, 8, 10, 10}));
    EXPECT_EQ(calculations, 5);
}
