#pragma once

#include "ui/controls/NumTypes.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace kv {

// Number to text and back in the user's locale, the way the numeric input shows and
// reads numbers: general, exponent, fixed, number (thousands separators) and currency
// formats with a precision in significant digits and a count of decimals.
class NumberText {
public:
    // Shortest text with at most `precision` significant digits: plain when the integer
    // part fits the precision and the value is at least 0.00001, else "1,5E20" with at
    // least `minExponentDigits` exponent digits.
    static QString general(Extended value, int precision, int minExponentDigits, const QLocale &locale);
    // The text of `value` in the display format `type`.
    static QString format(Extended value, TNumericType type, int precision, int decimals,
                          const QLocale &locale);

    // Keeps only the characters a number may contain (see the numeric input's parsing);
    // an empty result becomes "0".
    static QString keepNumberCharacters(const QString &text, TNumericType type, const QLocale &locale);
    // Converts a text of sign, digits, decimal separator and exponent; nothing when it is no number.
    static std::optional<Extended> toNumber(const QString &text, const QLocale &locale);
    // Reads a number as it may be shown or pasted: blanks, thousands separators and the
    // currency symbol are dropped (and a "(" or "-" makes a currency amount negative),
    // anything else must be part of the number.
    static std::optional<Extended> fromDisplayText(const QString &text, TNumericType type,
                                                   const QLocale &locale);

private:
    static QString fixed(Extended value, int precision, int decimals, bool grouped, const QLocale &locale);
    static QString exponent(Extended value, int precision, int minExponentDigits, const QLocale &locale);
};

} // namespace kv
