/*
 * Reads one field of the dataset's current record, giving an empty QVariant when there is no open
 * record, no such field or a null value.
 */
#include "domain/schedule/DatasetSizeRecord.h"

#include "engine/dataset/TDataSet.h"
#include "engine/dataset/TField.h"

namespace kv {

QVariant DatasetSizeRecord::value(const QString &field) const
{
    if (!dataSet_ || !dataSet_->Active() || dataSet_->IsEmpty())
        return {};
    const TField *f = dataSet_->FindField(field);
    if (!f || f->IsNull())
        return {};
    return f->Value();
}

} // namespace kv
