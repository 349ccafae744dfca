#pragma once

#include "engine/storage/TFieldType.h"
#include "platform/core/DateTime.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace kv {

class TDataSet;
class TField;

enum class TFieldKind { fkData, fkCalculated, fkLookup };

using TFieldNotifyEvent = std::function<void(TField *sender)>;
// Produces the text a control shows: displayText true for display, false for editing.
using TFieldGetTextEvent = std::function<void(TField *sender, QString &text, bool displayText)>;
// Stores text typed by the user (instead of the default conversion).
using TFieldSetTextEvent = std::function<void(TField *sender, const QString &text)>;

// One field of a dataset's current record. Fields belong to their dataset and are
// found by name (TDataSet::FieldByName). Reading gives the current record's value;
// writing is allowed while the dataset is in edit or insert mode (calculated fields
// while their dataset calculates).
class TField {
public:
    TField(TDataSet *dataSet, const QString &fieldName, TFieldType dataType, int size, TFieldKind kind);
    TField(const TField &) = delete;
    TField &operator=(const TField &) = delete;

    TDataSet *DataSet() const { return dataSet_; }
    const QString &FieldName() const { return fieldName_; }
    TFieldType DataType() const { return dataType_; }
    int Size() const { return size_; }
    TFieldKind FieldKind() const { return kind_; }
    bool Calculated() const { return kind_ == TFieldKind::fkCalculated; }
    bool Lookup() const { return kind_ == TFieldKind::fkLookup; }
    int Index() const { return index_; }

    // Typed access; a null value reads as "", 0, 0.0, false.
    QVariant Value() const;
    void SetValue(const QVariant &value);
    bool IsNull() const;
    void Clear();
    QString AsString() const;
    void SetAsString(const QString &value);
    int AsInteger() const;
    void SetAsInteger(int value);
    double AsFloat() const;
    void SetAsFloat(double value);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);

    // Text for controls: OnGetText when set, otherwise the type's default text
    // (DisplayFormat / EditFormat for numbers).
    QString DisplayText() const;
    QString Text() const;
    // Text typed by the user: OnSetText when set, otherwise converted by type.
    // Throws EDatabaseError "'x' is not a valid integer value" etc.
    void SetText(const QString &text);

    QString DisplayLabel() const { return displayLabel_.isEmpty() ? fieldName_ : displayLabel_; }
    void SetDisplayLabel(const QString &label) { displayLabel_ = label; }
    QString DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString &format) { displayFormat_ = format; }
    QString EditFormat() const { return editFormat_; }
    void SetEditFormat(const QString &format) { editFormat_ = format; }
    int DisplayWidth() const;
    void SetDisplayWidth(int width) { displayWidth_ = width; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool Required() const { return required_; }
    void SetRequired(bool required) { required_ = required; }
    // Range checks for numeric fields (both 0: the type's own range only).
    double MinValue() const { return minValue_; }
    double MaxValue() const { return maxValue_; }
    void SetMinValue(double value) { minValue_ = value; }
    void SetMaxValue(double value) { maxValue_ = value; }

    // Characters a control accepts while this field is edited. Without an explicit
    // set, numeric fields accept digits, sign and the locale's decimal separator
    // (integers: no separator); other fields accept everything.
    bool IsValidChar(QChar ch) const;
    void SetValidChars(const QString &chars) { validChars_ = chars; }
    void ResetValidChars() { validChars_.reset(); }
    std::optional<QString> ValidChars() const { return validChars_; }

    // Lookup definition (FieldKind fkLookup): the value is LookupResultField of the
    // record of LookupDataSet whose LookupKeyFields equal this dataset's KeyFields.
    TDataSet *LookupDataSet = nullptr;
    QString KeyFields;
    QString LookupKeyFields;
    QString LookupResultField;

    // Display text of money values without a DisplayFormat (the program's currency
    // setting); the locale's currency format when unset.
    static inline std::function<QString(double)> CurrencyText;

    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;
    TFieldNotifyEvent OnChange;   // after a new value was written
    TFieldNotifyEvent OnValidate; // before a new value is written; raise to refuse it

    // Engine use: the slot of this field in the dataset's record buffer.
    void setIndex(int index) { index_ = index; }
    // Writes a value without checks or events (engine and calculation use).
    void setValueSilently(const QVariant &value);
    // Converts a value to the stored form of this field's type, checking size and range.
    // Throws EDatabaseError with the field's range or length message.
    QVariant checkedValue(const QVariant &value) const;

private:
    QString defaultText(bool displayText) const;

    TDataSet *dataSet_;
    QString fieldName_;
    TFieldType dataType_;
    int size_;
    TFieldKind kind_;
    int index_ = -1;
    QString displayLabel_;
    QString displayFormat_;
    QString editFormat_;
    int displayWidth_ = 0;
    bool visible_ = true;
    bool readOnly_ = false;
    bool required_ = false;
    double minValue_ = 0;
    double maxValue_ = 0;
    std::optional<QString> validChars_;
};

} // namespace kv
