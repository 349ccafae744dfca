#pragma once

namespace kv {

class TDataSet;
class TDataSource;
class TField;

// How a control (or a detail table) follows a data source: subclass and override what
// you need, then SetDataSource. Notifications stop while the dataset's controls are
// disabled and while the source is not Enabled.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const;
    bool Active() const;

    // A field changed (field) or the whole record / record list changed (nullptr).
    virtual void DataChanged(TField *field) { (void)field; }
    // The dataset's state changed (opened, closed, edit, insert, browse).
    virtual void StateChanged() {}
    // Before a post: write the control's pending text into its field.
    virtual void UpdateData() {}
    // Whether this link must hear of every record change as it happens. A control does;
    // a detail table that nobody looks at does not: it reads its records when it is used.
    virtual bool FollowsRecords() const { return true; }

private:
    friend class TDataSource;
    TDataSource *dataSource_ = nullptr;
};

} // namespace kv
