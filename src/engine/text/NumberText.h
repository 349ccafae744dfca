#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace kv {

// The number a numeric input holds: the 80-bit extended float of x86, which also
// carries the extended type's range of about ±1.1e4932.
using Extended = long double;

// Display format of the float storage types.
enum class TNumericType { ntGeneral, ntExponent, ntFixed, ntNumber, ntCurrency };

// The program's one rule set for numbers as text, in the grower's (Dutch) locale or in C
// notation: how the numeric input shows and reads numbers, how fields show a number by
// their display pattern and read a typed number, how period texts and the sample data's
// CSV text are read.
class NumberText {
public:
    // --- the numeric input: general, exponent, fixed, number (thousands separators) and
    // currency formats with a precision in significant digits and a count of decimals ---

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

    // --- fields and stored texts ---
    // A number typed into a field: in the locale's notation ("1.234,5" in Dutch), else in
    // C notation ("1234.5"); blanks around it are ignored. Nothing when it is neither.
    static std::optional<double> read(const QString &text, const QLocale &locale);
    // A number in the locale's notation without thousands separators ("2,5" in Dutch, not
    // "2.500"); blanks around it are ignored. Nothing when it is no number.
    static std::optional<double> readUngrouped(const QString &text, const QLocale &locale);
    // A number by a display pattern such as "#0", "#0.###", "#.#" or "#,##0.00": '0'
    // always shows a digit, '#' only a significant one, '.' is the locale's decimal
    // separator, ',' asks for thousands separators; up to three sections separated by ';'
    // for positive, negative and zero values; text in quotes is literal. An empty pattern
    // shows up to 15 significant digits.
    static QString byPattern(const QString &pattern, double value, const QLocale &locale);

private:
    static QString fixed(Extended value, int precision, int decimals, bool grouped, const QLocale &locale);
    static QString exponent(Extended value, int precision, int minExponentDigits, const QLocale &locale);
};

} // namespace kv
