#pragma once

#include "engine/dataset/TDataSet.h"

#include <QList>
#include <functional>

namespace kv {

class TDataLink;
class TField;

// Connects a dataset to the controls that show it. OnDataChange gets the changed
// field, or nullptr when the record changed (scroll, open, refresh, cancel, post).
// OnFieldChange gets field edits only (before OnDataChange): a rule that checks edits
// belongs there, so that a detail nobody else follows need not be read on every move.
class TDataSource {
public:
    TDataSource() = default;
    explicit TDataSource(TDataSet *dataSet) { SetDataSet(dataSet); }
    ~TDataSource();
    TDataSource(const TDataSource &) = delete;
    TDataSource &operator=(const TDataSource &) = delete;

    TDataSet *DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet *dataSet);
    bool Enabled() const { return enabled_; }
    // A disabled source is inactive for its links (State() dsInactive); disabling and
    // enabling both notify the links and OnStateChange.
    void SetEnabled(bool enabled);
    TDataSetState State() const
    {
        return dataSet_ && enabled_ ? dataSet_->State() : TDataSetState::dsInactive;
    }

    std::function<void(TDataSource *sender, TField *field)> OnDataChange;
    std::function<void(TDataSource *sender, TField *field)> OnFieldChange;
    std::function<void(TDataSource *sender)> OnStateChange;
    std::function<void(TDataSource *sender)> OnUpdateData;

    void addLink(TDataLink *link);
    void removeLink(TDataLink *link);
    // Whether anything follows the dataset's records through this source as they change
    // (controls, followed details, OnDataChange or OnStateChange handlers).
    bool Observed() const;

    // Engine use: called by the dataset.
    void dataChanged(TField *field);
    void stateChanged();
    void updateData();
    void dataSetDestroyed();

private:
    void linksStateChanged();
    void linksDataChanged(TField *field);

    TDataSet *dataSet_ = nullptr;
    bool enabled_ = true;
    QList<TDataLink *> links_;
};

} // namespace kv
