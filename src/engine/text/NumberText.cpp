/*
 * Converts numbers to display text and back. The general, exponent and fixed formats print the
 * value with 21 significant digits, round that digit string half away from zero to a precision
 * clamped to 1..18, and lay the digits out around the locale's decimal point; format chooses among
 * them by numeric type. byPattern shows a double by a pattern of up to three ';'-separated
 * sections, and the readers return nullopt for text that is not a number.
 */
#include "engine/text/NumberText.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace kv {

namespace {

// The extended type carries 18 significant decimal digits reliably.
constexpr int MaxPrecision = 18;

int clampPrecision(int precision)
{
    // A precision below 1 becomes 1, one above 18 becomes 18.
    return std::clamp(precision, 1, MaxPrecision);
}

// A value as decimal digits: value = 0.d1d2d3... * 10^(exponent + 1).
struct DecimalDigits {
    bool negative = false;
    std::string digits; // the first not zero; empty for the value 0
    int exponent = 0;   // power of ten of the first digit
};

// All the digits the extended type carries, and one more.
DecimalDigits exactDigits(Extended value)
{
    DecimalDigits decimal;
    if (value == 0)
        return decimal;
    // E.g. -1234.5 prints as -1.23450000000000000000e+03: the sign sets negative, the characters
    // before 'e' without the point form digits, and stoi reads +03 as 3.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 20);
    const std::string text(buffer, result.ptr);
    std::size_t pos = 0;
    if (text[pos] == '-') {
        decimal.negative = true;
        ++pos;
    }
    const std::size_t e = text.find('e', pos);
    for (std::size_t i = pos; i < e; ++i)
        if (text[i] != '.')
            decimal.digits += text[i];
    decimal.exponent = std::stoi(text.substr(e + 1));
    return decimal;
}

// Keeps `keep` significant digits, rounding a half away from zero as a grower would.
DecimalDigits roundDigits(DecimalDigits decimal, int keep)
{
    if (keep >= int(decimal.digits.size()))
        return decimal;
    // A negative keep puts the value below half the last place kept, so it rounds to 0.
    if (keep < 0)
        return {};
    // Only the first dropped digit decides. E.g. 999.6 kept to 3 digits: the nines turn to zeros,
    // a 1 goes in front and the exponent grows to 3, which after the zeros are cut is 1000.
    const bool up = decimal.digits[keep] >= '5';
    decimal.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && decimal.digits[i] == '9')
            decimal.digits[i--] = '0';
        if (i >= 0) {
            ++decimal.digits[i];
        } else {
            decimal.digits.insert(decimal.digits.begin(), '1');
            ++decimal.exponent;
        }
    }
    // Trailing zeros go; keep 0 with a first digit below 5 leaves no digits, and the empty result,
    // its sign cleared, stands for 0.
    while (!decimal.digits.empty() && decimal.digits.back() == '0')
        decimal.digits.pop_back();
    if (decimal.digits.empty())
        return {};
    return decimal;
}

DecimalDigits toDecimalDigits(Extended value, int precision)
{
    return roundDigits(exactDigits(value), precision);
}

QString exponentText(int exponent, int minDigits, bool alwaysSigned)
{
    // Pads the magnitude to minDigits, clamped to 0..4: exponent -5 with 2 digits gives E-05,
    // exponent 3 gives E3, or E+3 when alwaysSigned.
    QString text =
        QString::number(std::abs(exponent)).rightJustified(std::clamp(minDigits, 0, 4), QLatin1Char('0'));
    if (exponent < 0)
        return QLatin1String("E-") + text;
    return (alwaysSigned ? QLatin1String("E+") : QLatin1String("E")) + text;
}

QString grouped(const QString &integerPart, const QLocale &locale)
{
    QString text = integerPart;
    // A separator every three digits from the right: 1234567 becomes 1,234,567 with ','; the sign
    // is added by the caller.
    for (int pos = int(text.size()) - 3; pos > 0; pos -= 3)
        text.insert(pos, locale.groupSeparator());
    return text;
}

// --- display patterns ---

struct Section {
    QString prefix;
    QString suffix;
    int minInt = 0;      // '0' placeholders before the decimal point
    int minDecimals = 0; // '0' placeholders after it
    int maxDecimals = 0; // all placeholders after it
    bool thousands = false;
    // Whether any '0' or '#' appeared; without one formatSection shows only prefix and suffix.
    bool hasDigits = false;
};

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
        // A ',' joins the number only once it has begun; before that it is prefix text. E.g.
        // "#,##0.00 kg" gives thousands, minInt 1, both decimal counts 2 and suffix " kg"; once
        // the number ends, placeholders are plain suffix text.
        if (!numberDone && (placeholder || ch == QLatin1Char('.') || (ch == QLatin1Char(',') && inNumber))) {
            inNumber = true;
            section.hasDigits = section.hasDigits || placeholder;
            if (ch == QLatin1Char('.'))
                afterPoint = true;
            else if (ch == QLatin1Char(','))
                section.thousands = true;
            else if (afterPoint) {
                ++section.maxDecimals;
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

QString formatSection(const Section &section, double value, const QLocale &locale)
{
    if (!section.hasDigits)
        return section.prefix + section.suffix;
    // Rounds the absolute value to maxDecimals and cuts trailing zeros down to minDecimals; the
    // caller adds any sign.
    QString digits = QString::number(std::fabs(value), 'f', section.maxDecimals);
    QString intPart = digits.section(QLatin1Char('.'), 0, 0);
    QString fraction = digits.section(QLatin1Char('.'), 1, 1);
    while (fraction.size() > section.minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // A lone 0 before the point is dropped unless the pattern has a '0' there: "#.##" shows 0.5 as
    // .5.
    if (intPart == QLatin1String("0") && section.minInt == 0)
        intPart.clear();
    while (intPart.size() < section.minInt)
        intPart.prepend(QLatin1Char('0'));
    if (section.thousands) {
        for (qsizetype at = intPart.size() - 3; at > 0; at -= 3)
            intPart.insert(at, locale.groupSeparator());
    }
    QString number = intPart;
    if (!fraction.isEmpty())
        number += locale.decimalPoint() + fraction;
    return section.prefix + number + section.suffix;
}

} // namespace

QString NumberText::general(Extended value, int precision, int minExponentDigits, const QLocale &locale)
{
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    precision = clampPrecision(precision);
    const DecimalDigits decimal = toDecimalDigits(value, precision);
    if (decimal.digits.empty())
        return QStringLiteral("0");
    const QString digits = QString::fromLatin1(decimal.digits.c_str());
    const QString sign = decimal.negative ? QStringLiteral("-") : QString();
    const int integerDigits = decimal.exponent + 1;

    // Scientific form when the integer digits exceed the precision or the magnitude is below 1E-5:
    // 1234567 at precision 5 rounds to 12346, exponent 6, and shows as 1.2346E6 with no exponent
    // padding.
    if (integerDigits > precision || decimal.exponent < -5) {
        QString text = sign + digits.left(1);
        if (digits.size() > 1)
            text += locale.decimalPoint() + digits.mid(1);
        return text + exponentText(decimal.exponent, minExponentDigits, false);
    }
    // Below 1 the point comes first: 0.0000123 has exponent -5, so four zeros precede its digits
    // 123.
    if (integerDigits <= 0)
        return sign + QLatin1Char('0') + locale.decimalPoint() + QString(-integerDigits, QLatin1Char('0')) +
               digits;
    if (digits.size() <= integerDigits)
        return sign + digits + QString(integerDigits - digits.size(), QLatin1Char('0'));
    return sign + digits.left(integerDigits) + locale.decimalPoint() + digits.mid(integerDigits);
}

QString NumberText::exponent(Extended value, int precision, int minExponentDigits, const QLocale &locale)
{
    precision = clampPrecision(precision);
    const DecimalDigits decimal = toDecimalDigits(value, precision);
    // Always precision digits and a signed exponent: 1234.5 at precision 4 with 2 exponent digits
    // gives 1.235E+03; zero gives 0.000E+00.
    const QString digits =
        QString::fromLatin1(decimal.digits.c_str()).leftJustified(precision, QLatin1Char('0'));
    QString text = (decimal.negative ? QStringLiteral("-") : QString()) + digits.left(1);
    if (digits.size() > 1)
        text += locale.decimalPoint() + digits.mid(1);
    return text + exponentText(decimal.exponent, minExponentDigits, true);
}

QString NumberText::fixed(Extended value, int precision, int decimals, bool grouping, const QLocale &locale)
{
    precision = clampPrecision(precision);
    decimals = std::clamp(decimals, 0, MaxPrecision);
    const DecimalDigits exact = exactDigits(value);
    // Too many integer digits for the precision fall back to the general form: 123456 at precision
    // 4 gives 1.235E5.
    if (!exact.digits.empty() && toDecimalDigits(value, precision).exponent + 1 > precision)
        return general(value, precision, 0, locale);

    // Rounded to the precision and to the decimals, whichever keeps fewer digits.
    const DecimalDigits decimal = roundDigits(exact, std::min(precision, exact.exponent + 1 + decimals));
    // E.g. 3.14159 with 2 decimals keeps min(precision, 1 + 2) = 3 digits, giving 3.14; 0.06 with
    // 1 decimal keeps 0 digits and rounds up to 0.1; -0.004 with 2 decimals keeps none and gives
    // 0.00 without a minus sign.
    const QString digits = QString::fromLatin1(decimal.digits.c_str());
    const int integerDigits = decimal.digits.empty() ? 0 : decimal.exponent + 1;
    QString integerPart;
    QString fraction;
    if (integerDigits <= 0) {
        integerPart = QStringLiteral("0");
        fraction = QString(-integerDigits, QLatin1Char('0')) + digits;
    } else {
        // 1200 keeps the digits 12 and gets its two zeros back here.
        integerPart = digits.left(integerDigits).leftJustified(integerDigits, QLatin1Char('0'));
        fraction = digits.mid(integerDigits);
    }
    fraction = fraction.leftJustified(decimals, QLatin1Char('0'));
    if (grouping)
        integerPart = grouped(integerPart, locale);
    QString text = integerPart;
    if (decimals > 0)
        text += locale.decimalPoint() + fraction;
    return (decimal.negative && !decimal.digits.empty() ? QStringLiteral("-") : QString()) + text;
}

QString NumberText::format(Extended value, TNumericType type, int precision, int decimals,
                           const QLocale &locale)
{
    // Infinity and NaN show as 0. For the general and exponent types, decimals gives the minimum
    // exponent digits instead.
    if (!std::isfinite(value))
        value = 0;
    switch (type) {
    case TNumericType::ntGeneral:
        return general(value, precision, decimals, locale);
    case TNumericType::ntExponent:
        return exponent(value, precision, decimals, locale);
    case TNumericType::ntFixed:
        return fixed(value, precision, decimals, false, locale);
    case TNumericType::ntNumber:
        return fixed(value, precision, decimals, true, locale);
    case TNumericType::ntCurrency: {
        // The locale's currency pattern around the grouped number of the fixed format.
        const QString number = fixed(std::fabs(value), precision, decimals, true, locale);
        const bool negative = value < 0 && std::any_of(number.cbegin(), number.cend(), [](QChar c) {
                                  return c.isDigit() && c != QLatin1Char('0');
                              });
        // The locale's currency text for 1 or -1 without decimals supplies the sign and symbol
        // placement; its last "1" is replaced by the number.
        const QString pattern = locale.toCurrencyString(negative ? -1.0 : 1.0, QString(), 0);
        const QString one = QStringLiteral("1");
        return QString(pattern).replace(pattern.lastIndexOf(one), 1, number);
    }
    }
    return general(value, precision, decimals, locale);
}

QString NumberText::keepNumberCharacters(const QString &text, TNumericType type, const QLocale &locale)
{
    const QString separator = locale.decimalPoint();
    QString kept;
    bool negative = false;
    for (const QChar c : text) {
        // Keeps ASCII digits, the locale's decimal point, '+', '-' and, outside currency, E/e. In
        // currency a '-' or '(' anywhere marks the value negative and one '-' goes in front: with
        // a '.' point, "(12.50)" becomes "-12.50"; nothing kept gives 0.
        if (c.isDigit() && c.unicode() < 128)
            kept += c;
        else if (separator == QString(c))
            kept += c;
        else if (type == TNumericType::ntCurrency && (c == QLatin1Char('-') || c == QLatin1Char('(')))
            negative = true;
        else if (c == QLatin1Char('+') || c == QLatin1Char('-'))
            kept += c;
        else if (type != TNumericType::ntCurrency && (c == QLatin1Char('E') || c == QLatin1Char('e')))
            kept += c;
    }
    if (negative)
        kept.prepend(QLatin1Char('-'));
    return kept.isEmpty() ? QStringLiteral("0") : kept;
}

std::optional<Extended> NumberText::toNumber(const QString &text, const QLocale &locale)
{
    QString plain = text;
    // One leading '+' is dropped, since from_chars takes none; a second one, as in ++1, fails.
    plain.replace(locale.decimalPoint(), QStringLiteral("."));
    if (plain.startsWith(QLatin1Char('+')))
        plain.remove(0, 1);
    if (plain.isEmpty() || plain.startsWith(QLatin1Char('+')))
        return std::nullopt;
    const std::string latin = plain.toStdString();
    // Only digits, '.', signs and E/e pass, so inf and nan are refused; the whole text must parse
    // to a finite value.
    for (const char c : latin)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' ||
              c == 'E'))
            return std::nullopt;
    Extended value = 0;
    const auto result =
        std::from_chars(latin.data(), latin.data() + latin.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != latin.data() + latin.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<Extended> NumberText::fromDisplayText(const QString &text, TNumericType type,
                                                    const QLocale &locale)
{
    QString plain = text;
    // Symbol, group separators and whitespace go; in currency any '-' or '(' marks a negative, so
    // "(1,234.50)" with ',' grouping reads as -1234.5. Other types leave '-' to toNumber.
    plain.remove(locale.currencySymbol());
    plain.remove(locale.groupSeparator());
    bool negative = false;
    if (type == TNumericType::ntCurrency) {
        negative = plain.contains(QLatin1Char('-')) || plain.contains(QLatin1Char('('));
        plain.remove(QLatin1Char('-')).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    }
    plain.remove(QRegularExpression(QStringLiteral("\\s")));
    const std::optional<Extended> number = toNumber(plain, locale);
    if (!number)
        return std::nullopt;
    return negative ? -*number : *number;
}

QString NumberText::byPattern(const QString &pattern, double value, const QLocale &locale)
{
    if (pattern.isEmpty())
        return locale.toString(value, 'g', 15);
    const QStringList sections = pattern.split(QLatin1Char(';'));
    const Section positive = parseSection(sections.at(0));
    if (value == 0 && sections.size() > 2 && !sections.at(2).isEmpty())
        return formatSection(parseSection(sections.at(2)), value, locale);
    // The negative section shows the absolute value, so its own text carries the sign:
    // "0.00;(0.00)" shows -3 as (3.00).
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty())
        return formatSection(parseSection(sections.at(1)), value, locale);
    QString text = formatSection(positive, value, locale);
    // A negative value that rounds to zero shows without a sign.
    const QString rounded = QString::number(std::fabs(value), 'f', positive.maxDecimals);
    // Otherwise the locale's negative sign goes before the prefix, but -0.004 under "0.00" shows
    // 0.00.
    if (value < 0 && rounded.toDouble() != 0)
        text.prepend(locale.negativeSign());
    return text;
}

std::optional<double> NumberText::read(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // Text the locale refuses is tried again with the C locale and its '.' point.
    double value = locale.toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<double> NumberText::readUngrouped(const QString &text, const QLocale &locale)
{
    QLocale strict = locale;
    // Unlike read, a group separator makes the text fail, and there is no C-locale retry.
    strict.setNumberOptions(strict.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = strict.toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace kv
