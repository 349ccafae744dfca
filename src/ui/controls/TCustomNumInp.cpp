/*
 * Implements the numeric line edit. Text arrives through keyPressEvent, which filters each typed
 * character through typeCharacter (general and exponent formats) or typeInFixed (fixed, number and
 * currency), and through pasteNumber. formattedText_ holds the text of the stored value_, so
 * commitText, run on focus-out or when value() is read, can tell whether the user edited anything;
 * it parses and range-checks the text, and reformat then rebuilds text, colour and alignment. Most
 * setters end with reformat. applyColor and changeEvent share applyingColor_, so the control's own
 * palette change is not taken for one from outside.
 */
#include "ui/controls/TCustomNumInp.h"

#include "engine/text/NumberText.h"
#include "platform/ui/Ui.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

bool isSign(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('+');
}
bool isExponent(QChar c)
{
    return c == QLatin1Char('E') || c == QLatin1Char('e');
}
// Only ASCII digits count, so digits of other scripts are dropped as typed characters.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Range-check messages show their bounds like the program's other numbers: general format.
QString boundText(Extended bound, const QLocale &locale)
{
    // Uses 15 significant digits and no minimum exponent digits, so a bound like 2147483647 is
    // written out in full.
    return NumberText::general(bound, 15, 0, locale);
}

} // namespace

TCustomNumInp::TCustomNumInp(QWidget *parent) : QLineEdit(parent)
{
    // Read before any colour is applied, so this is the palette's own text colour that negative
    // values switch away from.
    normalColor_ = palette().color(QPalette::Text);
    // Text may only arrive through the key filter and the checked paste.
    setAcceptDrops(false);
    // Input-method text arrives through its own event, not keyPressEvent, so it would skip
    // typeCharacter's filter.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    resize(85, sizeHint().height());
    // Shows the default 0 at once and sets formattedText_, so the first commitText finds no edit.
    reformat();
}

// --- properties -------------------------------------------------------------------

Extended TCustomNumInp::value()
{
    // If the edit is refused, value_ keeps the last stored number, and it is returned after the
    // message.
    commitText();
    return value_;
}

void TCustomNumInp::setValue(Extended value)
{
    // An equal value returns before the range check, so no message appears. A refused value shows
    // the range message and leaves text and value as they were.
    if (value == value_ || !rangeCheck(value))
        return;
    value_ = value;
    reformat();
}

void TCustomNumInp::setMin(Extended min)
{
    const TDataTypeLimits limits = dataTypeLimits(datatype_);
    // A bound outside the storage type falls back to the type's lowest, not to the nearer limit:
    // on dtByte both setMin(-5) and setMin(300) give 0.
    min_ = (min < limits.lowest || min > limits.highest) ? limits.lowest : min;
    if (min_ > max_)
        min_ = max_;
    // The value is pulled into the new range without any message, even with Validate off.
    if (value_ < min_)
        value_ = min_;
    reformat();
}

void TCustomNumInp::setMax(Extended max)
{
    const TDataTypeLimits limits = dataTypeLimits(datatype_);
    // Likewise, setMax(300) on dtByte gives 255, and setMax(-5) also gives 255.
    max_ = (max < limits.lowest || max > limits.highest) ? limits.highest : max;
    if (max_ < min_)
        max_ = min_;
    if (value_ > max_)
        value_ = max_;
    reformat();
}

void TCustomNumInp::setRange(Extended min, Extended max)
{
    // Example: with Min 0 and Max 10, setRange(20, 30) would have Min lowered to 10 if it came
    // first, so Max is set to 30 before Min.
    if (min > max_) {
        setMax(max);
        setMin(min);
    } else {
        setMin(min);
        setMax(max);
    }
}

void TCustomNumInp::setValidate(bool validate)
{
    validate_ = validate;
    // Turning Validate on moves an out-of-range value to Min, even when Max is the nearer bound.
    if (validate_ && (value_ < min_ || value_ > max_)) {
        value_ = min_;
        reformat();
    }
}

void TCustomNumInp::setDatatype(TDataType datatype)
{
    datatype_ = datatype;
    // Integer types show only the general format without decimals. Switching back to a float type
    // keeps ntGeneral and 0 decimals.
    if (!isFloatType()) {
        numericType_ = TNumericType::ntGeneral;
        decimals_ = 0;
    }
    const TDataTypeLimits limits = dataTypeLimits(datatype_);
    // Bounds outside the new type reset to its limits, and a value outside it resets to 0; for
    // example Max 1000 becomes 255 on dtByte.
    if (min_ < limits.lowest || min_ > limits.highest)
        min_ = limits.lowest;
    if (max_ < limits.lowest || max_ > limits.highest)
        max_ = limits.highest;
    if (value_ < limits.lowest || value_ > limits.highest)
        value_ = 0;
    // A range that excludes 0 would otherwise hold a value the range check never allowed.
    if (validate_ && (value_ < min_ || value_ > max_))
        value_ = min_;
    reformat();
}

void TCustomNumInp::setNumericType(TNumericType numericType)
{
    // Ignored for integer types, which stay in the general format.
    if (!isFloatType())
        return;
    numericType_ = numericType;
    reformat();
}

void TCustomNumInp::setDigits(int digits)
{
    // Clamped to 1 through 32767, because Digits is the typing length limit in most formats.
    digits_ = std::clamp(digits, 1, 32767);
    reformat();
}

void TCustomNumInp::setDecimals(int decimals)
{
    // A float type allows up to 18 decimals; an integer type always keeps 0.
    decimals_ = isFloatType() ? std::clamp(decimals, 0, 18) : 0;
    reformat();
}

int TCustomNumInp::maxTextLength() const
{
    // The exponent format gets Decimals + 3 extra characters, so Digits 12 with Decimals 2 allows
    // 17.
    return numericType_ == TNumericType::ntExponent ? digits_ + decimals_ + 3 : digits_;
}

void TCustomNumInp::setNegativeColor(const QColor &color)
{
    negativeColor_ = color;
    reformat();
}

void TCustomNumInp::setDisplayAlignment(Qt::Alignment alignment)
{
    // Vertical bits are dropped, because applyAlignment adds AlignVCenter itself.
    displayAlignment_ = alignment & Qt::AlignHorizontal_Mask;
    applyAlignment();
}

template <typename T> T TCustomNumInp::roundedTo(TDataType type)
{
    // value() commits a pending edit first, so each asX call may show the commit's messages.
    const Extended number = value();
    const TDataTypeLimits limits = dataTypeLimits(type);
    // Only integer targets are rounded, and std::round rounds halves away from zero (2.5 gives 3).
    // A value of 300 is out of range for asByte, so it gives 0.
    const Extended rounded = isIntegerDataType(type) ? std::round(number) : number;
    if (rounded < limits.lowest || rounded > limits.highest)
        return 0;
    return static_cast<T>(rounded);
}

quint8 TCustomNumInp::asByte()
{
    return roundedTo<quint8>(TDataType::dtByte);
}
double TCustomNumInp::asDouble()
{
    return roundedTo<double>(TDataType::dtDouble);
}
Extended TCustomNumInp::asExtended()
{
    return roundedTo<Extended>(TDataType::dtExtended);
}
qint32 TCustomNumInp::asInteger()
{
    return roundedTo<qint32>(TDataType::dtInteger);
}
qint8 TCustomNumInp::asShortint()
{
    return roundedTo<qint8>(TDataType::dtShortint);
}
float TCustomNumInp::asSingle()
{
    return roundedTo<float>(TDataType::dtSingle);
}
qint16 TCustomNumInp::asSmallInt()
{
    return roundedTo<qint16>(TDataType::dtSmallInt);
}
quint16 TCustomNumInp::asWord()
{
    return roundedTo<quint16>(TDataType::dtWord);
}

// --- checking and formatting ----------------------------------------------------------

// With Validate off the storage type still bounds the number: a byte never holds 300.
bool TCustomNumInp::rangeCheck(Extended number) const
{
    const TDataTypeLimits limits = dataTypeLimits(datatype_);
    // With Validate on, the user's Min and Max apply; otherwise the storage type's limits do.
    const Extended lowest = validate_ ? min_ : limits.lowest;
    const Extended highest = validate_ ? max_ : limits.highest;
    if (number >= lowest && number <= highest)
        return true;
    // The message names both bounds, whichever one was crossed.
    Ui::instance().messageDlg(QStringLiteral("Value must be between %1 and %2")
                                  .arg(boundText(lowest, locale()), boundText(highest, locale())),
                              MsgDlgType::Error, MsgDlgBtn::OK);
    return false;
}

void TCustomNumInp::refuse() const
{
    Ui::instance().beep(RefusalBeepHz, RefusalBeepMs);
}

void TCustomNumInp::keepFocusWithSelection()
{
    // Selecting all lets the user retype a refused text at once, and the focus stays in the field.
    selectAll();
    setFocus();
}

bool TCustomNumInp::commitText()
{
    // An unchanged text counts as no edit and is not parsed, so the fewer digits of the shown text
    // never round value_.
    if (text() == formattedText_)
        return true;
    // An emptied field reads as 0 here, because keepNumberCharacters turns an empty result into
    // "0".
    const QString kept = NumberText::keepNumberCharacters(text(), numericType_, locale());
    const std::optional<Extended> number = NumberText::toNumber(kept, locale());
    if (!number) {
        Ui::instance().messageDlg(QLatin1Char('\'') + kept + QStringLiteral("' is no valid numeric input."),
                                  MsgDlgType::Error, MsgDlgBtn::OK);
        keepFocusWithSelection();
        return false;
    }
    if (!rangeCheck(*number)) {
        keepFocusWithSelection();
        return false;
    }
    // reformat rewrites the text in the display format and sets formattedText_ to match, so the
    // next commit finds no edit.
    value_ = *number;
    reformat();
    update();
    return true;
}

void TCustomNumInp::reformat()
{
    QString shown;
    if (isFloatType()) {
        shown = NumberText::format(value_, numericType_, digits_, decimals_, locale());
    } else {
        // Integer types store the rounded number, so value_ itself changes here, not only its
        // text: 2.6 becomes 3.
        value_ = std::round(value_) + 0.0L; // + 0 turns a rounded -0 into 0
        // qlonglong holds the full range of every integer storage type.
        shown = QString::number(static_cast<qlonglong>(value_));
    }
    formattedText_ = shown;
    setText(shown);
    applyColor();
    applyAlignment();
}

void TCustomNumInp::applyColor()
{
    QPalette colours = palette();
    // The colour is chosen from value_ each time, so a value that turns non-negative gets
    // normalColor_ back.
    colours.setColor(QPalette::Text, value_ < 0 ? negativeColor_ : normalColor_);
    // setPalette raises a PaletteChange, and the flag tells changeEvent that this change is the
    // control's own.
    applyingColor_ = true;
    setPalette(colours);
    applyingColor_ = false;
}

void TCustomNumInp::applyAlignment()
{
    // Text with focus is left-aligned for editing; the display alignment applies only without
    // focus.
    const bool plain = hasFocus() || displayAlignment_ == Qt::AlignLeft;
    const Qt::Alignment horizontal = plain ? Qt::AlignLeft : displayAlignment_;
    QLineEdit::setAlignment(horizontal | Qt::AlignVCenter);
    int rightMargin = 0;
    // Framed right-aligned text gets a right margin of a quarter of the smaller of the
    // application's and the control's font heights: a height of 16 gives 4 pixels.
    if (horizontal == Qt::AlignRight && hasFrame())
        rightMargin = std::min(QFontMetrics(QApplication::font()).height(), fontMetrics().height()) / 4;
    setTextMargins(0, 0, rightMargin, 0);
}

// --- events ------------------------------------------------------------------------------

void TCustomNumInp::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !applyingColor_) {
        // A colour set from outside is the new normal colour.
        normalColor_ = palette().color(QPalette::Text);
        applyColor();
    }
}

void TCustomNumInp::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    applyAlignment();
    // Focus by mouse, popup or window activation leaves the caret and selection alone. Tab or a
    // setFocus call applies AutoSelect.
    if (event->reason() == Qt::MouseFocusReason || event->reason() == Qt::PopupFocusReason ||
        event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (autoSelect_)
        selectAll();
    else
        deselect();
}

void TCustomNumInp::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Switching to another program or opening a menu does not leave the field.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    // The message box of a refused text takes the focus too; that is no second leave.
    if (!committing_) {
        committing_ = true;
        commitText();
        committing_ = false;
    }
    applyAlignment();
}

void TCustomNumInp::contextMenuEvent(QContextMenuEvent *event)
{
    QPointer<QMenu> menu = createStandardContextMenu();
    const QString pasteText = QLineEdit::tr("&Paste");
    for (QAction *action : menu->actions()) {
        // The paste action is found by its object name or by its translated text, so it can be
        // routed through pasteNumber's checks.
        if (action->objectName() == QLatin1String("edit-paste") || action->text().startsWith(pasteText)) {
            // Drops the standard connection, so the unchecked paste never runs.
            action->disconnect();
            connect(action, &QAction::triggered, this, &TCustomNumInp::pasteNumber);
        }
    }
    // popup() does not wait, so the menu deletes itself on close instead of being deleted here.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TCustomNumInp::keyPressEvent(QKeyEvent *event)
{
    // Each key is accepted up front, so keys dropped here do not travel on to the parent.
    event->accept();
    switch (event->key()) {
    // Up and Down move between fields instead of moving the caret.
    case Qt::Key_Up:
        focusPreviousChild();
        return;
    case Qt::Key_Down:
        focusNextChild();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (tabOnEnterKey_) {
            focusNextChild();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    case Qt::Key_Escape:
        // Escape drops the edit by putting back the text of the stored value.
        setText(formattedText_);
        selectAll();
        return;
    case Qt::Key_Backspace:
        backspace();
        return;
    default:
        break;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        pasteNumber();
        return;
    }
    const QString typed = event->text();
    if (typed.isEmpty()) {
        QLineEdit::keyPressEvent(event); // caret movement, Delete, Home, End
        return;
    }
    // Multi-character text and any typing in a read-only field are dropped without a beep.
    if (typed.size() != 1 || isReadOnly())
        return;
    // The keypad's decimal key gives the locale's separator.
    if (event->key() == Qt::Key_Period && (event->modifiers() & Qt::KeypadModifier))
        typeCharacter(decimalSeparator().at(0));
    else
        typeCharacter(typed.at(0));
}

// --- typing ------------------------------------------------------------------------------

QString TCustomNumInp::decimalSeparator() const
{
    return locale().decimalPoint();
}

bool TCustomNumInp::typesFixedText() const
{
    return numericType_ == TNumericType::ntFixed || numericType_ == TNumericType::ntNumber ||
           numericType_ == TNumericType::ntCurrency;
}

void TCustomNumInp::typeCharacter(QChar c)
{
    const bool separator = decimalSeparator() == QString(c);
    // Only digits, signs, E or e and the locale's decimal separator pass; letters, blanks and
    // thousands separators are dropped without a beep.
    const bool numberCharacter = isAsciiDigit(c) || isSign(c) || isExponent(c) || separator;
    if (!numberCharacter)
        return;
    // Integer types take no fraction and no exponent.
    if (!isFloatType() && (isExponent(c) || separator))
        return;
    if (typesFixedText()) {
        typeInFixed(c);
        return;
    }
    // A typed e is stored upper-case, so acceptsInGeneral counts exponent letters of one case.
    if (c == QLatin1Char('e'))
        c = QLatin1Char('E');
    // The candidate is the text as it would be after the keystroke, with any selection replaced,
    // so the rules judge the result and not the key alone.
    const int insertPos = hasSelectedText() ? selectionStart() : cursorPosition();
    QString candidate = text();
    candidate.replace(insertPos, hasSelectedText() ? selectedText().size() : 0, c);
    // Example: with Digits 12 in ntGeneral, a 13th character is refused with a beep.
    if (!acceptsInGeneral(candidate, insertPos, c) || candidate.size() > maxTextLength()) {
        refuse();
        return;
    }
    insert(QString(c));
}

// The general and exponent formats: one separator, one exponent after a digit, a minus
// only in front of the mantissa or the exponent, a plus only in front of the exponent.
bool TCustomNumInp::acceptsInGeneral(const QString &candidate, int insertPos, QChar c) const
{
    // A separator is refused once the text would hold two of them.
    if (decimalSeparator() == QString(c))
        return candidate.count(decimalSeparator()) <= 1;
    // E needs a digit right before it: "12E" is accepted, but "E12" or a second E is not.
    if (c == QLatin1Char('E'))
        return candidate.count(c) <= 1 && insertPos > 0 && isAsciiDigit(candidate.at(insertPos - 1));
    if (isSign(c)) {
        // Every occurrence of the typed sign is checked, not only the new one. A minus typed at
        // the front passes, a plus there fails.
        for (int i = 0; i < candidate.size(); ++i) {
            if (candidate.at(i) != c)
                continue;
            const bool afterExponent = i > 0 && isExponent(candidate.at(i - 1));
            const bool atStart = i == 0 && c == QLatin1Char('-');
            if (!afterExponent && !atStart)
                return false;
        }
    }
    return true;
}

// Drops thousands separators, currency symbols and blanks of a formatted text before the
// user changes it, keeping the caret and the selection on the same characters.
void TCustomNumInp::stripToNumberCharacters()
{
    const QString separator = decimalSeparator();
    const QString original = text();
    // Without a selection, both ends are the caret.
    const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    const int selEnd = hasSelectedText() ? selectionEnd() : cursorPosition();
    // A selection made leftwards is noted so it can be restored with the caret at the same end.
    const bool caretAtStart = hasSelectedText() && cursorPosition() == selStart;
    QString stripped;
    int newStart = 0;
    int newEnd = 0;
    for (int i = 0; i < original.size(); ++i) {
        // Positions are mapped before character i is looked at, so they land in front of the same
        // kept character.
        if (i == selStart)
            newStart = stripped.size();
        if (i == selEnd)
            newEnd = stripped.size();
        const QChar c = original.at(i);
        // Example: "1.234,50 €" with the caret before "5" becomes "1234,50" with the caret still
        // before "5".
        if (isAsciiDigit(c) || isSign(c) || separator == QString(c))
            stripped += c;
        else if (c == QLatin1Char('(') && numericType_ == TNumericType::ntCurrency)
            stripped += QLatin1Char('-'); // an amount in brackets is negative
    }
    // A caret past the last character maps to the end of the stripped text.
    if (selStart >= original.size())
        newStart = stripped.size();
    if (selEnd >= original.size())
        newEnd = stripped.size();
    // An unchanged text leaves the caret and selection untouched.
    if (stripped == original)
        return;
    setText(stripped);
    // A leftward selection starts at newEnd with a negative length, which puts the caret back at
    // newStart.
    if (newStart == newEnd)
        setCursorPosition(newStart);
    else if (caretAtStart)
        setSelection(newEnd, newStart - newEnd);
    else
        setSelection(newStart, newEnd - newStart);
}

// The fixed, number and currency formats: the integer part holds at most the maximum
// length minus Decimals digits, the fraction at most Decimals digits.
void TCustomNumInp::typeInFixed(QChar c)
{
    if (isExponent(c))
        return; // these formats show no exponent
    // Stripped first, so the positions and digit counts below see only digits, signs and the
    // separator.
    stripToNumberCharacters();
    const QString separator = decimalSeparator();
    const int insertPos = hasSelectedText() ? selectionStart() : cursorPosition();
    QString candidate = text();
    candidate.replace(insertPos, hasSelectedText() ? selectedText().size() : 0, c);

    // Example: with Digits 12 and Decimals 2, the integer part holds up to 10 digits and the
    // fraction up to 2.
    if (separator == QString(c)) {
        if (candidate.count(separator) > 1)
            return refuse();
    } else if (isSign(c)) {
        // The check starts at index 1, so a sign is allowed only at the front.
        for (int i = 1; i < candidate.size(); ++i)
            if (isSign(candidate.at(i)))
                return refuse();
    } else {
        const qsizetype separatorPos = candidate.indexOf(separator);
        // A digit typed after the separator counts toward the fraction; one typed right before it
        // counts toward the integer part.
        if (separatorPos >= 0 && insertPos > separatorPos) {
            if (candidate.size() - separatorPos - 1 > decimals_)
                return refuse();
        } else {
            const QString integerPart = separatorPos < 0 ? candidate : candidate.left(separatorPos);
            const auto integerDigits = std::count_if(integerPart.cbegin(), integerPart.cend(), isAsciiDigit);
            if (integerDigits > maxTextLength() - decimals_) {
                // Example: Digits 5 and Decimals 2 with "123" and the caret at the end: typing 4
                // inserts the separator instead and drops the 4, so typing goes on in the
                // fraction.
                const bool atEndOfIntegerPart = insertPos == text().size() && !text().contains(separator);
                if (atEndOfIntegerPart && decimals_ > 0 && !hasSelectedText())
                    insert(separator);
                else
                    refuse();
                return;
            }
        }
    }
    insert(QString(c));
}

void TCustomNumInp::backspace()
{
    if (isReadOnly())
        return;
    // In fixed formats the formatting is stripped first, so backspace removes a digit and not a
    // thousands separator.
    if (typesFixedText()) {
        stripToNumberCharacters();
    } else if (!hasSelectedText()) {
        // Taking away the exponent letter would leave its sign stranded inside the number.
        const QString current = text();
        const int caret = cursorPosition();
        // Example: with the caret between "E" and "-" in "1E-5", backspace is refused.
        if (caret > 0 && caret < current.size() && isExponent(current.at(caret - 1)) &&
            isSign(current.at(caret)))
            return refuse();
    }
    QLineEdit::backspace();
}

// --- paste --------------------------------------------------------------------------------

void TCustomNumInp::pasteNumber()
{
    if (isReadOnly())
        return;
    // The shown text, the stored value and its text are saved so a failed paste restores the field
    // exactly.
    const QString previousText = text();
    const QString previousFormatted = formattedText_;
    const Extended previousValue = value_;
    const auto restore = [&] {
        value_ = previousValue;
        formattedText_ = previousFormatted;
        setText(previousText);
        applyColor();
    };

    // The paste lands at the caret, so the whole field is parsed with the pasted text in it, not
    // the clipboard alone.
    paste();
    const std::optional<Extended> number = NumberText::fromDisplayText(text(), numericType_, locale());
    if (!number) {
        restore();
        refuse();
        return;
    }
    // A pasted number outside the range is shown the range message and refused like a typed one.
    if (!rangeCheck(*number)) {
        restore();
        return;
    }
    // The paste is taken over at once rather than at focus-out, since reformat sets formattedText_
    // to the new text.
    value_ = *number;
    reformat();
    // The formatted result must also fit the typing limit; a longer one is undone with a beep.
    if (text().size() > maxTextLength()) {
        restore();
        refuse();
    }
}

} // namespace kv
