/*
 * Keeps a link on at most one data source: switching or destroying it removes it from the old
 * source's list and adds it to the new one. Each switch tells the link its state and data changed.
 */
#include "engine/dataset/TDataLink.h"

#include "engine/dataset/TDataSource.h"

namespace kv {

TDataLink::~TDataLink()
{
    if (dataSource_)
        dataSource_->removeLink(this);
}

void TDataLink::SetDataSource(TDataSource *source)
{
    if (source == dataSource_)
        return;
    if (dataSource_)
        dataSource_->removeLink(this);
    dataSource_ = source;
    if (dataSource_)
        dataSource_->addLink(this);
    StateChanged();
    DataChanged(nullptr);
}

TDataSet *TDataLink::DataSet() const
{
    return dataSource_ ? dataSource_->DataSet() : nullptr;
}

bool TDataLink::Active() const
{
    return dataSource_ && dataSource_->Enabled() && dataSource_->DataSet() &&
           dataSource_->DataSet()->Active();
}

} // namespace kv
