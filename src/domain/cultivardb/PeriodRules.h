#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace kv {

// Durations of the cultivar tables are stored in whole days; the grower chooses per kind
// of period (intermediate period at 20 oC, cooling) whether to see and type them in days
// or in weeks. A period unit is its length in days.
namespace PeriodUnit {
constexpr int Days = 1;
constexpr int Weeks = 7;
} // namespace PeriodUnit

// The unit a stored setting stands for: days for 1, weeks for any other value (a
// hand-edited or damaged setting), so that label, display and entry always agree.
int EffectivePeriodUnit(int storedUnit);

// "Dagen" for unit 1, "Weken" for any other value.
QString PeriodUnitWord(int unit);
// "<unit> 20oC na G", the caption of the intermediate-period fields.
QString TussenLabelFor(int unit);
// "<unit> Koude:", the caption of the cooling fields.
QString KoudeLabelFor(int unit);

// The text of stored days (any unit other than days is weeks): empty for null; in weeks rounded to the
// nearest half week
// ("1,5", "2", ",5"; zero days show empty); in days the plain whole number.
QString PeriodDisplayText(std::optional<qint64> storedDays, int unit, const QLocale &locale = QLocale());

// The days that typed text stands for. Text of blanks only gives null. The number is
// taken in steps of one half unit, and an exact half day rounds down (2,5 weeks are
// 17 days). Throws EDatabaseError "'<text>' is not a valid floating point value" for
// text that is not a number. The caller checks the field's range.
std::optional<qint64> PeriodDaysFromText(const QString &text, int unit, const QLocale &locale = QLocale());

// The characters an edit control accepts for a period field: plus sign and digits, and
// in weeks also the locale's decimal separator. No minus: periods are never negative.
QString PeriodInputChars(int unit, const QLocale &locale = QLocale());

// Rounds to the nearest whole number, halves to the even neighbour.
double RoundHalfEven(double value);

} // namespace kv
