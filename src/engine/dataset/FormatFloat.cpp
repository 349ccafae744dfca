/*
 * Turns a display pattern and a double into text. formatFloat splits the pattern at ';' and picks
 * the section for a positive, negative or zero value. parseSection reads one section into literal
 * prefix, digit placeholders and literal suffix. formatSection rounds the absolute value to the
 * section's decimals and lays it out with the locale's separators. A negative value shown through
 * the first section gets its sign from formatFloat, never from the section.
 */
#include "engine/dataset/FormatFloat.h"

#include <QStringList>
#include <cmath>

namespace kv {

namespace {

// One pattern section as parseSection reads it; hasDigits is false for a section made only of
// literal text.
struct Section {
    QString prefix;
    QString suffix;
    int minInt = 0;      // '0' placeholders before the decimal point
    int minDecimals = 0; // '0' placeholders after it
    int maxDecimals = 0; // all placeholders after it
    bool thousands = false;
    bool hasDigits = false;
};

// Text before the first placeholder goes to the prefix and text after the number ends goes to the
// suffix; quoted text joins whichever side it stands on. Example "#,##0.0#' kg'": prefix empty,
// thousands true, minInt 1, minDecimals 1, maxDecimals 2, suffix " kg".
Section parseSection(const QString &text)
{
    Section section;
    bool inNumber = false;
    bool afterPoint = false;
    bool numberDone = false;
    QChar quote;
    for (const QChar ch : text) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            else
                (inNumber || numberDone ? section.suffix : section.prefix).append(ch);
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
            continue;
        }
        const bool placeholder = ch == QLatin1Char('0') || ch == QLatin1Char('#');
        // A ',' counts as the thousands flag only once the number has begun, so a leading comma
        // stays literal prefix text; after the number ends, even '0' and '#' are literal.
        if (!numberDone && (placeholder || ch == QLatin1Char('.') || (ch == QLatin1Char(',') && inNumber))) {
            inNumber = true;
            section.hasDigits = section.hasDigits || placeholder;
            if (ch == QLatin1Char('.'))
                afterPoint = true;
            else if (ch == QLatin1Char(','))
                section.thousands = true;
            else if (afterPoint) {
                ++section.maxDecimals;
                // minDecimals becomes the position of the last '0' after the point, so "0.#0"
                // gives minDecimals 2, the same as "0.00".
                if (ch == QLatin1Char('0'))
                    section.minDecimals = section.maxDecimals;
            } else if (ch == QLatin1Char('0')) {
                ++section.minInt;
            }
            continue;
        }
        if (inNumber)
            numberDone = true;
        (numberDone ? section.suffix : section.prefix).append(ch);
    }
    return section;
}

// Example: 1234.5 with "#,##0.00" gives digits "1234.50", fraction "50" kept for minDecimals 2,
// intPart "1234", then "1,234.50" where ',' and '.' stand for the locale's separators.
QString formatSection(const Section &section, double value, const QLocale &locale)
{
    if (!section.hasDigits)
        return section.prefix + section.suffix;
    QString digits = QString::number(std::fabs(value), 'f', section.maxDecimals);
    QString intPart = digits.section(QLatin1Char('.'), 0, 0);
    QString fraction = digits.section(QLatin1Char('.'), 1, 1);
    while (fraction.size() > section.minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // With no '0' before the point, a zero integer part is dropped: 0.5 with "#.##" gives ".5".
    if (intPart == QLatin1String("0") && section.minInt == 0)
        intPart.clear();
    while (intPart.size() < section.minInt)
        intPart.prepend(QLatin1Char('0'));
    if (section.thousands) {
        // Separators go in from the right, so earlier positions do not shift: "1234567" gets one
        // at 4, then at 1, giving "1,234,567".
        for (qsizetype at = intPart.size() - 3; at > 0; at -= 3)
            intPart.insert(at, locale.groupSeparator());
    }
    QString number = intPart;
    if (!fraction.isEmpty())
        number += locale.decimalPoint() + fraction;
    return section.prefix + number + section.suffix;
}

} // namespace

QString formatFloat(const QString &pattern, double value, const QLocale &locale)
{
    // An empty pattern gives the locale's general form with up to 15 significant digits.
    if (pattern.isEmpty())
        return locale.toString(value, 'g', 15);
    const QStringList sections = pattern.split(QLatin1Char(';'));
    const Section positive = parseSection(sections.at(0));
    // The zero and negative sections are used only when present and not empty; otherwise the first
    // section formats the value.
    if (value == 0 && sections.size() > 2 && !sections.at(2).isEmpty())
        return formatSection(parseSection(sections.at(2)), value, locale);
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty())
        return formatSection(parseSection(sections.at(1)), value, locale);
    QString text = formatSection(positive, value, locale);
    // A negative value that rounds to zero shows without a sign.
    const QString rounded = QString::number(std::fabs(value), 'f', positive.maxDecimals);
    if (value < 0 && rounded.toDouble() != 0)
        text.prepend(locale.negativeSign());
    return text;
}

} // namespace kv
