/*
 * Gives the display text of a named field of the data set's current record, or a caller's own
 * wording of that field.
 */
#include "report/engine/TReportDBText.h"

#include "engine/dataset/TDataSet.h"

namespace kv {

QString TReportDBText::Text(const TPrintContext &) const
{
    // No data set, an inactive one or one with no record gives an empty text, so the element
    // prints nothing.
    if (!dataSet_ || !dataSet_->Active() || dataSet_->IsEmpty())
        return {};
    const TField *field = dataSet_->FieldByName(fieldName_);
    return FieldText ? FieldText(*field) : field->DisplayText();
}

} // namespace kv
