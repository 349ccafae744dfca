#pragma once

#include "ui/controls/NumTypes.h"

#include <QColor>
#include <QLineEdit>
#include <optional>

namespace kv {

// A single-line edit for one number of a chosen storage type. It lets through only
// the keys a number of that type may contain, reads and range-checks the text when
// the user leaves the field (or when Value is read), shows the value in the chosen
// display format and paints a negative value in NegativeColor. While the control has
// no focus the text may be right-aligned or centred.
//
// Messages and beeps go through the Ui seam. Defaults: Value 0, Min 0, Max 0,
// Validate on (so set a range before use), dtExtended, ntGeneral, Digits 12, Decimals 2.
class TCustomNumInp : public QLineEdit {
    Q_OBJECT

public:
    explicit TCustomNumInp(QWidget *parent = nullptr);

    // Reading the value first takes over a text the user changed (with its messages).
    Extended value();
    // Stored when it differs and passes the range check; otherwise nothing changes.
    void setValue(Extended value);

    Extended min() const { return min_; }
    void setMin(Extended min);
    Extended max() const { return max_; }
    void setMax(Extended max);
    // Sets both bounds in the order that keeps them as given (setMin above the current
    // Max would be lowered to Max).
    void setRange(Extended min, Extended max);
    bool validate() const { return validate_; }
    void setValidate(bool validate);

    TDataType datatype() const { return datatype_; }
    void setDatatype(TDataType datatype);
    TNumericType numericType() const { return numericType_; }
    void setNumericType(TNumericType numericType);
    int digits() const { return digits_; }
    void setDigits(int digits);
    int decimals() const { return decimals_; }
    void setDecimals(int decimals);
    // The most characters the user may type: Digits (plus Decimals + 3 for ntExponent).
    int maxTextLength() const;

    QColor negativeColor() const { return negativeColor_; }
    void setNegativeColor(const QColor &color);
    // Alignment while the control has no focus: Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
    Qt::Alignment displayAlignment() const { return displayAlignment_; }
    void setDisplayAlignment(Qt::Alignment alignment);
    bool tabOnEnterKey() const { return tabOnEnterKey_; }
    void setTabOnEnterKey(bool on) { tabOnEnterKey_ = on; }
    bool autoSelect() const { return autoSelect_; }
    void setAutoSelect(bool on) { autoSelect_ = on; }

    // The value rounded to a storage type, or 0 when it lies outside that type's range.
    quint8 asByte();
    double asDouble();
    Extended asExtended();
    qint32 asInteger();
    qint8 asShortint();
    float asSingle();
    qint16 asSmallInt();
    quint16 asWord();

    // Takes over the typed text as on leaving the control. False when it was refused:
    // the message is shown, the text selected and the control keeps the focus.
    bool commitText();
    // Pastes the clipboard as a number (Ctrl+V and the context menu's Paste).
    void pasteNumber();

    // The short beep of a refused key.
    static constexpr int RefusalBeepHz = 1000;
    static constexpr int RefusalBeepMs = 100;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool isFloatType() const { return !isIntegerDataType(datatype_); }
    bool typesFixedText() const;
    QString decimalSeparator() const;
    template <typename T> T roundedTo(TDataType type);

    bool rangeCheck(Extended number) const;
    void refuse() const;
    void keepFocusWithSelection();
    void reformat();
    void applyColor();
    void applyAlignment();

    void typeCharacter(QChar c);
    bool acceptsInGeneral(const QString &candidate, int insertPos, QChar c) const;
    void typeInFixed(QChar c);
    void backspace();
    void stripToNumberCharacters();

    Extended value_ = 0;
    Extended min_ = 0;
    Extended max_ = 0;
    bool validate_ = true;
    TDataType datatype_ = TDataType::dtExtended;
    TNumericType numericType_ = TNumericType::ntGeneral;
    int digits_ = 12;
    int decimals_ = 2;
    QColor negativeColor_ = Qt::black;
    QColor normalColor_;
    Qt::Alignment displayAlignment_ = Qt::AlignLeft;
    bool tabOnEnterKey_ = false;
    bool autoSelect_ = true;

    QString formattedText_; // the text of the last stored value; anything else is the user's edit
    bool applyingColor_ = false;
    bool committing_ = false;
};

} // namespace kv
