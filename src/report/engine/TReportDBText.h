#pragma once

#include "report/engine/TReportText.h"

namespace kv {

class TDataSet;
class TField;

// The display text of a field of the current record, as the windows show it (list
// texts, periods in the chosen units).
class TReportDBText : public TReportText {
public:
    TReportDBText(const QString &name, TDataSet *dataSet, const QString &fieldName)
        : TReportText(name), dataSet_(dataSet), fieldName_(fieldName)
    {
    }
    TDataSet *DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet *dataSet) { dataSet_ = dataSet; }
    const QString &DataField() const { return fieldName_; }
    // The text of the field's value when the report words it itself (instead of the
    // field's display text).
    std::function<QString(const TField &field)> FieldText;
    QString Text(const TPrintContext &context) const override;

private:
    TDataSet *dataSet_;
    QString fieldName_;
};

} // namespace kv
