#include "domain/cultivardb/PeriodRules.h"

#include "engine/text/NumberText.h"
#include "platform/core/Exceptions.h"
#include "platform/messages/ResourceStrings.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace kv {

double RoundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, which the program leaves at
    // round-to-nearest-even; say so explicitly rather than rely on it.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(saved);
    return rounded;
}

int EffectivePeriodUnit(int storedUnit)
{
    return storedUnit == PeriodUnit::Days ? PeriodUnit::Days : PeriodUnit::Weeks;
}

QString PeriodUnitWord(int unit)
{
    return LoadResString(EffectivePeriodUnit(unit) == PeriodUnit::Days ? QStringLiteral("SDagen")
                                                                       : QStringLiteral("SWeken"));
}

QString TussenLabelFor(int unit)
{
    return ResFmt(QStringLiteral("STussenLabel"), {PeriodUnitWord(unit)});
}

QString KoudeLabelFor(int unit)
{
    return ResFmt(QStringLiteral("SKoudeLabel"), {PeriodUnitWord(unit)});
}

QString PeriodDisplayText(std::optional<qint64> storedDays, int unit, const QLocale &locale)
{
    if (!storedDays)
        return QString();
    if (EffectivePeriodUnit(unit) == PeriodUnit::Days)
        return QString::number(*storedDays);

    // Whole half weeks, shown as "#.#": no leading zero, a decimal only when it is not zero.
    const qint64 halves = static_cast<qint64>(RoundHalfEven(static_cast<double>(*storedDays) * 2.0 / 7.0));
    return NumberText::byPattern(QStringLiteral("#.#"), static_cast<double>(halves) / 2.0, locale);
}

std::optional<qint64> PeriodDaysFromText(const QString &text, int unit, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;

    const std::optional<double> read = NumberText::readUngrouped(trimmed, locale);
    if (!read || !std::isfinite(*read))
        throw EDatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    const double value = *read;

    const double halves = RoundHalfEven(value * 2.0);
    const double days = RoundHalfEven(halves / 2.0 * EffectivePeriodUnit(unit) - 0.0001);
    // Far outside any field's range; keep the conversion to an integer defined.
    constexpr double limit = 9.0e15;
    return static_cast<qint64>(std::clamp(days, -limit, limit));
}

QString PeriodInputChars(int unit, const QLocale &locale)
{
    QString chars = QStringLiteral("+0123456789");
    if (EffectivePeriodUnit(unit) == PeriodUnit::Weeks)
        chars += locale.decimalPoint();
    return chars;
}

} // namespace kv
