/*
 * Links one control to a named field of the link's dataset and tells the control, through its
 * optional callbacks, when to redisplay, when to write, and when the active or editing state
 * changes. Field resolves the name on each call, so CanModify and Edit always see the current
 * dataset's field object. The modified flag marks text the control has not written yet. UpdateData
 * raises a writing flag around OnUpdateData, so the field's own change notice does not reach the
 * control while it writes.
 */
#include "ui/dbcontrols/TFieldDataLink.h"

#include "engine/dataset/TDataSet.h"
#include "engine/dataset/TField.h"

namespace kv {

void TFieldDataLink::SetFieldName(const QString &name)
{
    // Setting the same name again does nothing and fires no callbacks.
    if (name == fieldName_)
        return;
    fieldName_ = name;
    modified_ = false;
    if (OnActiveChange)
        OnActiveChange();
    if (OnDataChange)
        OnDataChange();
}

TField *TFieldDataLink::Field() const
{
    if (!Active() || fieldName_.isEmpty())
        return nullptr;
    return DataSet()->FindField(fieldName_);
}

void TFieldDataLink::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    if (OnEditingChange)
        OnEditingChange();
}

bool TFieldDataLink::CanModify() const
{
    const TField *field = Field();
    return !readOnly_ && field && !field->ReadOnly() && field->FieldKind() == TFieldKind::fkData;
}

bool TFieldDataLink::Editing() const
{
    const TDataSet *dataSet = DataSet();
    if (!Active() || !dataSet)
        return false;
    return dataSet->State() == TDataSetState::dsEdit || dataSet->State() == TDataSetState::dsInsert;
}

bool TFieldDataLink::Edit()
{
    if (CanModify() && !Editing())
        DataSet()->Edit();
    // Both checks run again after DataSet()->Edit(), so a dataset that did not reach edit or
    // insert mode gives false.
    return CanModify() && Editing();
}

void TFieldDataLink::Reset()
{
    modified_ = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::UpdateRecord()
{
    if (modified_ && Editing())
        UpdateData();
}

void TFieldDataLink::DataChanged(TField *field)
{
    // While the control writes its own text the field's echo is not shown: the control
    // shows the stored result once the write has succeeded.
    if (writing_)
        return;
    // A null field is handled like a change of the bound field. A change to any other field is
    // ignored; names are compared without regard to case.
    if (field && field->FieldName().compare(fieldName_, Qt::CaseInsensitive) != 0)
        return;
    modified_ = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::StateChanged()
{
    const bool active = Active();
    const bool editing = Editing();
    // Each callback fires only on a real transition, compared with the state remembered from the
    // previous call.
    if (active != wasActive_) {
        wasActive_ = active;
        if (OnActiveChange)
            OnActiveChange();
    }
    if (editing != wasEditing_) {
        wasEditing_ = editing;
        // Leaving edit and insert mode drops the pending-text flag, so UpdateRecord will not write
        // stale text later.
        if (!editing)
            modified_ = false;
        if (OnEditingChange)
            OnEditingChange();
    }
}

void TFieldDataLink::UpdateData()
{
    if (!modified_ || !OnUpdateData)
        return;
    writing_ = true;
    try {
        OnUpdateData();
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
    modified_ = false;
    if (OnDataChange)
        OnDataChange();
}

} // namespace kv
