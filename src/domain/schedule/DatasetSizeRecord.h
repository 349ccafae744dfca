#pragma once

#include "domain/schedule/SizeRecordSource.h"

namespace kv {

class TDataSet;

// The schedule's size record read live from a dataset's current record, normally the
// cultivar data module's tbCsizes: whatever record is current when the schedule asks is
// the one it uses. A closed or empty dataset, or a field it does not have, reads as null.
class DatasetSizeRecord : public SizeRecordSource {
public:
    explicit DatasetSizeRecord(const TDataSet *dataSet = nullptr) : dataSet_(dataSet) {}
    void setDataSet(const TDataSet *dataSet) { dataSet_ = dataSet; }
    QVariant value(const QString &field) const override;

private:
    const TDataSet *dataSet_;
};

} // namespace kv
