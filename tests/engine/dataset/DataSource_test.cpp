#include "../EngineFixture.h"

#include "engine/dataset/TDataLink.h"

using namespace kv;
using namespace kv::test;

namespace {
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
    link.SetDataSource(&ds);
    link.seen.clear();

    t->Open();
    EXPECT_EQ(states, (QList<TDataSetState>{TDataSetState::dsBrowse}));
    addCultivar(t, QStringLiteral("Abba"), QStringLiteral("NL"));
    addCultivar(t, QStringLiteral("Bing"), QStringLiteral("NL"));
    changes.clear();
    states.clear();

    t->First();
    EXPECT_EQ(changes, (QStringList{QStringLiteral("*")}));
    t->Edit();
    t->FieldByName(QStringLiteral("Kleur"))->SetAsString(QStringLiteral("rood"));
    EXPECT_EQ(changes.last(), QStringLiteral("Kleur"));
    t->Post();
    EXPECT_EQ(states, (QList<TDataSetState>{TDataSetState::dsEdit, TDataSetState::dsBrowse}));
    EXPECT_TRUE(link.seen.contains(QStringLiteral("Kleur")));
    EXPECT_TRUE(link.seen.contains(QStringLiteral("state")));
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
    ds.SetEnabled(false);
    t->Refresh();
    EXPECT_EQ(changes, 0);
}

TEST_F(DataSourceTest, SourceAndDataSetMayDieInAnyOrder)
{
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
        TDataSource shortLived(t);
    }
    t->Open(); // no notification to the destroyed source
    EXPECT_TRUE(t->Active());
}
