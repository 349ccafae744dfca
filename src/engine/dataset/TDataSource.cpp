/*
 * Keeps a data source registered with its dataset and passes the dataset's notifications on to the
 * source's links and handlers. SetDataSet moves the registration and then announces a state change
 * and a whole-record change. The dataset calls dataChanged, stateChanged and updateData, and each
 * of these does nothing while the source is disabled. Links are kept as raw pointers. Every loop
 * over them walks a copy and checks membership again, so a link removed during a callback is
 * skipped.
 */
#include "engine/dataset/TDataSource.h"

#include "engine/dataset/TDataLink.h"

#include <algorithm>

namespace kv {

TDataSource::~TDataSource()
{
    if (dataSet_)
        dataSet_->removeDataSource(this);
    // Links keep no pointer to a source that no longer exists.
    for (TDataLink *link : QList<TDataLink *>(links_))
        link->dataSource_ = nullptr;
}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == dataSet_)
        return;
    if (dataSet_)
        dataSet_->removeDataSource(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->addDataSource(this);
    // Links re-read State(), which depends on the dataset. A nullptr field then tells them the
    // whole record changed.
    stateChanged();
    dataChanged(nullptr);
}

void TDataSource::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    // This is set before notifying so that State() already reflects the new setting. It is also
    // why disabling calls the link helpers directly: stateChanged and dataChanged return at once
    // when enabled_ is false.
    enabled_ = enabled;
    if (enabled_) {
        stateChanged();
        dataChanged(nullptr);
        return;
    }
    // Disabled: the links hear it once more and then see this source inactive, so
    // controls stop showing the record; they hear nothing until it is enabled again.
    linksStateChanged();
    linksDataChanged(nullptr);
    if (OnStateChange)
        OnStateChange(this);
}

void TDataSource::linksStateChanged()
{
    // The copy plus the membership check means a link removed by an earlier callback is not
    // called. A link added during the loop is not reached.
    for (TDataLink *link : QList<TDataLink *>(links_))
        if (links_.contains(link))
            link->StateChanged();
}

void TDataSource::linksDataChanged(TField *field)
{
    for (TDataLink *link : QList<TDataLink *>(links_))
        if (links_.contains(link))
            link->DataChanged(field);
}

void TDataSource::addLink(TDataLink *link)
{
    // A duplicate add is ignored, so each link hears every notification once.
    if (!links_.contains(link))
        links_.append(link);
}

void TDataSource::removeLink(TDataLink *link)
{
    links_.removeAll(link);
}

bool TDataSource::Observed() const
{
    // OnFieldChange and OnUpdateData do not make the source observed.
    return OnDataChange || OnStateChange ||
           std::any_of(links_.begin(), links_.end(),
                       [](const TDataLink *link) { return link->FollowsRecords(); });
}

void TDataSource::dataChanged(TField *field)
{
    if (!enabled_)
        return;
    linksDataChanged(field);
    // Order: links first, then OnFieldChange for field edits only, then OnDataChange.
    if (field && OnFieldChange)
        OnFieldChange(this, field);
    if (OnDataChange)
        OnDataChange(this, field);
}

void TDataSource::stateChanged()
{
    if (!enabled_)
        return;
    linksStateChanged();
    if (OnStateChange)
        OnStateChange(this);
}

void TDataSource::updateData()
{
    if (!enabled_)
        return;
    // The handler runs before the links.
    if (OnUpdateData)
        OnUpdateData(this);
    for (TDataLink *link : QList<TDataLink *>(links_))
        if (links_.contains(link))
            link->UpdateData();
}

void TDataSource::dataSetDestroyed()
{
    // The dataset is gone, so there is nothing to unregister from. Links then see dsInactive.
    dataSet_ = nullptr;
    stateChanged();
}

} // namespace kv
