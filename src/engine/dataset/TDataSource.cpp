#include "engine/dataset/TDataSource.h"

#include "engine/dataset/TDataLink.h"

namespace kv {

TDataSource::~TDataSource()
{
    if (dataSet_)
        dataSet_->removeDataSource(this);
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
    stateChanged();
    dataChanged(nullptr);
}

void TDataSource::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    stateChanged();
    dataChanged(nullptr);
}

void TDataSource::addLink(TDataLink *link)
{
    if (!links_.contains(link))
        links_.append(link);
}

void TDataSource::removeLink(TDataLink *link)
{
    links_.removeAll(link);
}

void TDataSource::dataChanged(TField *field)
{
    if (!enabled_)
        return;
    for (TDataLink *link : QList<TDataLink *>(links_))
        if (links_.contains(link))
            link->DataChanged(field);
    if (OnDataChange)
        OnDataChange(this, field);
}

void TDataSource::stateChanged()
{
    if (!enabled_)
        return;
    for (TDataLink *link : QList<TDataLink *>(links_))
        if (links_.contains(link))
            link->StateChanged();
    if (OnStateChange)
        OnStateChange(this);
}

void TDataSource::updateData()
{
    if (!enabled_)
        return;
    if (OnUpdateData)
        OnUpdateData(this);
    for (TDataLink *link : QList<TDataLink *>(links_))
        if (links_.contains(link))
            link->UpdateData();
}

void TDataSource::dataSetDestroyed()
{
    dataSet_ = nullptr;
    stateChanged();
}

} // namespace kv
