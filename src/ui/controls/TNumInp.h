/*
 * Publishes the settings of TCustomNumInp as Qt properties, so that code and forms can set and
 * read them by name through the meta-object system. Most properties map straight onto base
 * accessors. Value, Min and Max go through private adapters that convert the base's value(), min()
 * and max() to and from double for the property system.
 */
#pragma once

#include "ui/controls/TCustomNumInp.h"

namespace kv {

// The numeric input with its settings published as properties, so that forms and
// tests can set them by name (Value, Min, Max as double).
class TNumInp : public TCustomNumInp {
    Q_OBJECT
    Q_PROPERTY(double Value READ valueAsDouble WRITE setValueAsDouble)
    Q_PROPERTY(double Min READ minAsDouble WRITE setMinAsDouble)
    Q_PROPERTY(double Max READ maxAsDouble WRITE setMaxAsDouble)
    Q_PROPERTY(bool Validate READ validate WRITE setValidate)
    Q_PROPERTY(kv::TDataType Datatype READ datatype WRITE setDatatype)
    Q_PROPERTY(kv::TNumericType NumericType READ numericType WRITE setNumericType)
    Q_PROPERTY(int Digits READ digits WRITE setDigits)
    Q_PROPERTY(int Decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(QColor NegativeColor READ negativeColor WRITE setNegativeColor)
    Q_PROPERTY(Qt::Alignment Alignment READ displayAlignment WRITE setDisplayAlignment)
    Q_PROPERTY(bool TabOnEnterKey READ tabOnEnterKey WRITE setTabOnEnterKey)
    Q_PROPERTY(bool AutoSelect READ autoSelect WRITE setAutoSelect)

public:
    explicit TNumInp(QWidget *parent = nullptr);

private:
    // Reading narrows the base value to double. Writing passes the double to setValue, so a value
    // set by name gets the same handling as one set in code.
    double valueAsDouble() { return static_cast<double>(value()); }
    void setValueAsDouble(double value) { setValue(value); }
    // Min and Max use the same double conversion, and writes go through the base's setMin and
    // setMax.
    double minAsDouble() const { return static_cast<double>(min()); }
    void setMinAsDouble(double min) { setMin(min); }
    double maxAsDouble() const { return static_cast<double>(max()); }
    void setMaxAsDouble(double max) { setMax(max); }
};

} // namespace kv
