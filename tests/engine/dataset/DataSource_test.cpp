/*
 * Tests how a TDataSource passes its dataset's notifications on to its own handlers and to the
 * TDataLink objects attached to it. RecordingLink and ActivityLink log what a link receives, while
 * the tests' lambdas log what the source's handlers hear. The checks cover which moves and edits
 * are reported, OnFieldChange running before OnDataChange, nested DisableControls holding
 * notifications back, OnUpdateData running at post, a disabled source looking inactive to its
 * links, and the source and dataset being destroyed in either order.
 */
#include "../EngineFixture.h"

#include "engine/dataset/TDataLink.h"

using namespace kv;
using namespace kv::test;

namespace {
// Logs each field name it is told about, or "*" when no field is given (the record as a whole
// changed), plus "state" for each state change.
struct RecordingLink : TDataLink {
    QStringList seen;
    void DataChanged(TField *field) override
    {
        seen.append(field ? field->FieldName() : QStringLiteral("*"));
    }
    void StateChanged() override { seen.append(QStringLiteral("state")); }
};
} // namespace

class DataSourceTest : public EngineTest {};

TEST_F(DataSourceTest, DataAndStateChangesReachSourceAndLinks)
{
    TTable *t = table(QStringLiteral("Cdata.DB"));
    TDataSource ds(t);
    QStringList changes;
    QList<TDataSetState> states;
    ds.OnDataChange = [&](TDataSource *, TField *field) {
        changes.append(field ? field->FieldName() : QStringLiteral("*"));
    };
    ds.OnStateChange = [&](TDataSource *source) { states.append(source->State()); };
    RecordingLink link;
    // Clearing after attaching leaves only notifications from the steps that follow.
    link.SetDataSource(&ds);
    link.seen.clear();

    t->Open();
    // Open reports one state change, to dsBrowse.
    EXPECT_EQ(states, (QList<TDataSetState>{TDataSetState::dsBrowse}));
    addCultivar(t, QStringLiteral("Abba"), QStringLiteral("NL"));
    addCultivar(t, QStringLiteral("Bing"), QStringLiteral("NL"));
    changes.clear();
    states.clear();

    t->First();
    // Moving to another record reports one change with no field, logged as "*".
    EXPECT_EQ(changes, (QStringList{QStringLiteral("*")}));
    t->Edit();
    t->FieldByName(QStringLiteral("Kleur"))->SetAsString(QStringLiteral("rood"));
    EXPECT_EQ(changes.last(), QStringLiteral("Kleur"));
    t->Post();
    // Edit and Post each report one state change: dsEdit, then dsBrowse.
    EXPECT_EQ(states, (QList<TDataSetState>{TDataSetState::dsEdit, TDataSetState::dsBrowse}));
    EXPECT_TRUE(link.seen.contains(QStringLiteral("Kleur")));
    EXPECT_TRUE(link.seen.contains(QStringLiteral("state")));
}

// A rule on field edits hears the edits only, before the handler of every change: a rule
// that rejects an edit stops it before anyone else hears of it.
TEST_F(DataSourceTest, FieldEditHandlerHearsEditsOnlyAndFirst)
{
    TTable *t = table(QStringLiteral("Cdata.DB"));
    TDataSource ds(t);
    t->Open();
    addCultivar(t, QStringLiteral("Abba"), QStringLiteral("NL"));
    addCultivar(t, QStringLiteral("Bing"), QStringLiteral("NL"));
    QStringList heard;
    // Rejects "zwart" by throwing; the throw leaves SetAsString, so no "change Kleur" follows that
    // edit.
    ds.OnFieldChange = [&](TDataSource *, TField *field) {
        heard.append(QStringLiteral("edit ") + field->FieldName());
        if (field->AsString() == QStringLiteral("zwart"))
            throw EDatabaseError(QStringLiteral("Geen zwarte tulpen"));
    };
    ds.OnDataChange = [&](TDataSource *, TField *field) {
        heard.append(QStringLiteral("change ") + (field ? field->FieldName() : QStringLiteral("*")));
    };
    t->First();
    t->Next();
    // Moves report record changes only; OnFieldChange hears nothing.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("change *"), QStringLiteral("change *")}));
    heard.clear();
    t->Edit();
    t->FieldByName(QStringLiteral("Kleur"))->SetAsString(QStringLiteral("rood"));
    EXPECT_THROW(t->FieldByName(QStringLiteral("Kleur"))->SetAsString(QStringLiteral("zwart")),
                 EDatabaseError);
    t->Cancel();
    // Edit gives "change *"; "rood" gives edit then change; "zwart" gives only the edit; Cancel
    // gives "change *".
    EXPECT_EQ(heard, (QStringList{QStringLiteral("change *"), QStringLiteral("edit Kleur"),
                                  QStringLiteral("change Kleur"), QStringLiteral("edit Kleur"),
                                  QStringLiteral("change *")}));
}

TEST_F(DataSourceTest, DisableControlsHoldsNotificationsUntilEnabled)
{
    TTable *t = table(QStringLiteral("Cdata.DB"));
    TDataSource ds(t);
    t->Open();
    addCultivar(t, QStringLiteral("Abba"), QStringLiteral("NL"));
    addCultivar(t, QStringLiteral("Bing"), QStringLiteral("NL"));
    int changes = 0;
    ds.OnDataChange = [&](TDataSource *, TField *) { ++changes; };
    // Calls nest: two disables need two enables, and only the outer enable sends a single change
    // for all the moves held back.
    t->DisableControls();
    t->DisableControls();
    EXPECT_TRUE(t->ControlsDisabled());
    for (t->First(); !t->Eof(); t->Next()) {
    }
    t->EnableControls();
    EXPECT_EQ(changes, 0);
    t->EnableControls();
    EXPECT_FALSE(t->ControlsDisabled());
    EXPECT_EQ(changes, 1);
}

TEST_F(DataSourceTest, UpdateDataRunsBeforePostAndDisabledSourceIsSilent)
{
    TTable *t = table(QStringLiteral("Cdata.DB"));
    TDataSource ds(t);
    t->Open();
    // A control writes its pending text when the record is posted.
    ds.OnUpdateData = [&](TDataSource *) {
        t->FieldByName(QStringLiteral("Kleur"))->SetAsString(QStringLiteral("wit"));
    };
    addCultivar(t, QStringLiteral("Abba"), QStringLiteral("NL"));
    EXPECT_EQ(t->FieldByName(QStringLiteral("Kleur"))->AsString(), QStringLiteral("wit"));
    int changes = 0;
    ds.OnDataChange = [&](TDataSource *, TField *) { ++changes; };
    // A disabled source passes nothing on, so Refresh never reaches OnDataChange.
    ds.SetEnabled(false);
    t->Refresh();
    EXPECT_EQ(changes, 0);
}

TEST_F(DataSourceTest, SourceAndDataSetMayDieInAnyOrder)
{
    // The source outlives the table: destroying the table detaches it, leaving DataSet() null.
    auto ds = std::make_unique<TDataSource>();
    {
        TTable t;
        t.SetDatabaseName(folder);
        t.SetTableName(QStringLiteral("Cdata.DB"));
        ds->SetDataSet(&t);
        t.Open();
    }
    EXPECT_EQ(ds->DataSet(), nullptr);
    TTable *t = table(QStringLiteral("Cdata.DB"));
    {
        // The source dies first; the table's next Open must not reach it.
        TDataSource shortLived(t);
    }
    t->Open(); // no notification to the destroyed source
    EXPECT_TRUE(t->Active());
}

namespace {
// Remembers whether the link saw its source active at each notification.
struct ActivityLink : TDataLink {
    QList<bool> activeAt;
    // Active() is the link's view of its source at the moment of each notification.
    void DataChanged(TField *) override { activeAt.append(Active()); }
    void StateChanged() override { activeAt.append(Active()); }
};
} // namespace

// Disabling a source tells its links, which then see it inactive (and show no data);
// while disabled they hear nothing; enabling it shows the dataset again.
TEST_F(DataSourceTest, DisablingTellsTheLinksTheSourceIsInactive)
{
    TTable *t = table(QStringLiteral("Cdata.DB"));
    TDataSource ds(t);
    t->Open();
    addCultivar(t, QStringLiteral("Abba"), QStringLiteral("NL"));
    addCultivar(t, QStringLiteral("Bing"), QStringLiteral("NL"));
    ActivityLink link;
    link.SetDataSource(&ds);
    QList<TDataSetState> states;
    ds.OnStateChange = [&](TDataSource *source) { states.append(source->State()); };
    link.activeAt.clear();

    // Disabling notifies the links, who see the source inactive, and OnStateChange reports
    // dsInactive.
    ds.SetEnabled(false);
    EXPECT_FALSE(link.activeAt.isEmpty());
    EXPECT_FALSE(link.activeAt.contains(true));
    EXPECT_EQ(states, (QList<TDataSetState>{TDataSetState::dsInactive}));

    link.activeAt.clear();
    // While disabled, moving the dataset sends the links nothing.
    t->Next();
    EXPECT_TRUE(link.activeAt.isEmpty());

    // Enabling notifies the links again with the source active and reports dsBrowse.
    ds.SetEnabled(true);
    EXPECT_FALSE(link.activeAt.isEmpty());
    EXPECT_FALSE(link.activeAt.contains(false));
    EXPECT_EQ(states, (QList<TDataSetState>{TDataSetState::dsInactive, TDataSetState::dsBrowse}));
}
