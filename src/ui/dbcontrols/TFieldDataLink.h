#pragma once

#include "engine/dataset/TDataLink.h"

#include <QString>
#include <functional>

namespace kv {

class TField;

// Binds one control to one field of a data source's dataset, found by name. The control
// hears when it must show the field again (OnDataChange), writes its pending text when
// the record is written (OnUpdateData, only while Modified) and asks Edit before it lets
// the user change anything. The field is looked up on each use, so a dataset that is
// closed and opened again with new field objects never leaves the control a stale one.
class TFieldDataLink : public TDataLink {
public:
    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString &name);
    // The bound field of the open dataset, or nullptr.
    TField *Field() const;

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    // The control may change the field: a writable link, an open dataset and a stored,
    // writable field.
    bool CanModify() const;
    // The dataset is in edit or insert mode.
    bool Editing() const;
    // Puts the record into edit mode when it can be changed; answers whether it is now
    // being edited. Errors of the data module (a locked record) are passed on.
    bool Edit();

    // The control holds text that is not in the field yet.
    bool Modified() const { return modified_; }
    void SetModified() { modified_ = true; }
    // Drops the control's pending text and shows the field again.
    void Reset();
    // Writes the control's pending text now (leaving the control). Errors are passed on
    // and the control keeps its text.
    void UpdateRecord();

    std::function<void()> OnDataChange;
    std::function<void()> OnUpdateData;
    std::function<void()> OnEditingChange;
    std::function<void()> OnActiveChange;

    void DataChanged(TField *field) override;
    void StateChanged() override;
    void UpdateData() override;

private:
    QString fieldName_;
    bool readOnly_ = false;
    bool modified_ = false;
    bool writing_ = false;
    bool wasEditing_ = false;
    bool wasActive_ = false;
};

} // namespace kv
