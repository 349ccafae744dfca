/*
 * Gives one dataset column a typed face: converting reads, text formatting and the checking of
 * values before they are stored. Every value is read from and written to the owning dataset by the
 * field's index_. Writes go through SetValue to the dataset, and checkedValue is where a raw value
 * is checked, normalised or refused with EDatabaseError. Text in and out passes through the
 * optional OnGetText and OnSetText hooks, then the default formatting or parsing below, using the
 * current QLocale.
 */
#include "engine/dataset/TField.h"

#include "engine/dataset/TDataSet.h"
#include "engine/text/NumberText.h"
#include "platform/core/Exceptions.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace kv {

namespace {

QString g(double value)
{
    // Used in error messages, at up to 15 significant digits.
    return QString::number(value, 'g', 15);
}

// A typed number, by the program's rule for numbers typed into a field.
double parseNumber(const QString &text, bool &ok)
{
    // Unreadable text gives 0 with ok false. Callers must check ok, not the result.
    const std::optional<double> number = NumberText::read(text, QLocale());
    ok = number.has_value();
    return number.value_or(0);
}

// The number a numeric field is given, typed as text or set as a value; anything that is
// no finite number is refused with the field kind's message.
double numberFrom(const QVariant &value, bool isText, const QString &kind)
{
    double number = 0;
    if (isText) {
        bool ok = false;
        number = parseNumber(value.toString(), ok);
        if (!ok)
            throw EDatabaseError(QStringLiteral("'%1' is not a valid %2 value").arg(value.toString(), kind));
    } else {
        number = value.toDouble();
    }
    // This catches infinity and NaN from either path.
    if (!std::isfinite(number))
        throw EDatabaseError(QStringLiteral("'%1' is not a valid %2 value").arg(g(number), kind));
    return number;
}

bool parseBoolean(const QString &text, bool &ok)
{
    // Matching is case-insensitive and ignores surrounding blanks, so " yes " is true. Anything
    // not in the two lists sets ok to false.
    const QString upper = text.trimmed().toUpper();
    ok = true;
    if (upper == QLatin1String("TRUE") || upper == QLatin1String("T") || upper == QLatin1String("JA") ||
        upper == QLatin1String("J") || upper == QLatin1String("Y") || upper == QLatin1String("YES") ||
        upper == QLatin1String("1"))
        return true;
    if (upper == QLatin1String("FALSE") || upper == QLatin1String("F") || upper == QLatin1String("NEE") ||
        upper == QLatin1String("N") || upper == QLatin1String("NO") || upper == QLatin1String("0"))
        return false;
    ok = false;
    return false;
}

QDate parseDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The locale's short format is tried first. The fixed formats follow in order until one yields
    // a valid date.
    QDate date = QLocale().toDate(trimmed, QLocale::ShortFormat);
    for (const char *format : {"d-M-yyyy", "d/M/yyyy", "d.M.yyyy", "yyyy-MM-dd", "d-M-yy", "d/M/yy"}) {
        if (date.isValid())
            break;
        date = QDate::fromString(trimmed, QString::fromLatin1(format));
        // Only two-digit-year formats get this. A parsed year below 50 moves to 20xx and 50 to 99
        // to 19xx: "1/2/24" becomes 2024, "1/2/75" becomes 1975.
        if (date.isValid() && date.year() < 100 &&
            QString::fromLatin1(format).endsWith(QLatin1String("yy")) &&
            !QString::fromLatin1(format).endsWith(QLatin1String("yyyy")))
            date = date.addYears(date.year() < 50 ? 2000 : 1900);
    }
    return date;
}

} // namespace

TField::TField(TDataSet *dataSet, const QString &fieldName, TFieldType dataType, int size, TFieldKind kind)
    : dataSet_(dataSet), fieldName_(fieldName), dataType_(dataType), size_(size), kind_(kind)
{
}

QVariant TField::Value() const
{
    return dataSet_->fieldValue(index_);
}

void TField::SetValue(const QVariant &value)
{
    dataSet_->setFieldValue(this, value);
}

bool TField::IsNull() const
{
    const QVariant &value = dataSet_->fieldValueRef(index_);
    if (value.isNull())
        return true;
    // Text fields treat an empty string as null, so IsNull agrees with checkedValue, which stores
    // empty text as null.
    return isTextType(dataType_) && value.typeId() == QMetaType::QString && value.toString().isEmpty();
}

void TField::Clear()
{
    SetValue(QVariant());
}

QString TField::AsString() const
{
    const QVariant &value = dataSet_->fieldValueRef(index_);
    // A null value gives an empty string for every type.
    if (value.isNull())
        return QString();
    switch (dataType_) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        return value.toString();
    case TFieldType::ftBoolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::ftDate:
        // Dates are stored as day numbers and shown in the locale's short format.
        return QLocale().toString(toQDate(value.toDouble()), QLocale::ShortFormat);
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
        return QString::number(value.toLongLong());
    case TFieldType::ftCurrency:
    case TFieldType::ftFloat:
        return QLocale().toString(value.toDouble(), 'g', 15);
    }
    return value.toString();
}

void TField::SetAsString(const QString &value)
{
    // Text fields take the string unchanged, including blanks. Any checking is left to SetValue.
    if (isTextType(dataType_)) {
        SetValue(value);
        return;
    }
    // For non-text types, blank input clears the field instead of failing to parse.
    if (value.trimmed().isEmpty()) {
        Clear();
        return;
    }
    bool ok = false;
    switch (dataType_) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger: {
        const double number = parseNumber(value, ok);
        // Only whole numbers pass: "3.5" is refused, "3" is stored as 3.
        if (!ok || number != std::floor(number))
            throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(value));
        SetValue(number);
        return;
    }
    case TFieldType::ftCurrency:
    case TFieldType::ftFloat: {
        const double number = parseNumber(value, ok);
        if (!ok)
            throw EDatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(value));
        SetValue(number);
        return;
    }
    case TFieldType::ftDate: {
        const QDate date = parseDate(value);
        if (!date.isValid())
            throw EDatabaseError(QStringLiteral("'%1' is not a valid date").arg(value));
        // The date is stored as a day number, the same form AsDateTime returns.
        SetValue(toDateTime(date));
        return;
    }
    case TFieldType::ftBoolean: {
        const bool flag = parseBoolean(value, ok);
        if (!ok)
            throw EDatabaseError(QStringLiteral("'%1' is not a valid boolean value").arg(value));
        SetValue(flag);
        return;
    }
    default:
        SetValue(value);
    }
}

int TField::AsInteger() const
{
    const QVariant &value = dataSet_->fieldValueRef(index_);
    if (value.isNull())
        return 0;
    if (dataType_ == TFieldType::ftString || dataType_ == TFieldType::ftMemo) {
        bool ok = false;
        const double number = parseNumber(value.toString(), ok);
        if (!ok)
            throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
        // A number held as text is rounded half away from zero: "2.5" gives 3.
        return int(std::lround(number));
    }
    // Numeric types round half away from zero and are then narrowed to int.
    return int(std::llround(value.toDouble()));
}

void TField::SetAsInteger(int value)
{
    SetValue(value);
}

double TField::AsFloat() const
{
    const QVariant &value = dataSet_->fieldValueRef(index_);
    if (value.isNull())
        return 0.0;
    if (dataType_ == TFieldType::ftString || dataType_ == TFieldType::ftMemo) {
        bool ok = false;
        const double number = parseNumber(value.toString(), ok);
        if (!ok)
            throw EDatabaseError(
                QStringLiteral("'%1' is not a valid floating point value").arg(value.toString()));
        return number;
    }
    return value.toDouble();
}

void TField::SetAsFloat(double value)
{
    SetValue(value);
}

TDateTime TField::AsDateTime() const
{
    const QVariant &value = dataSet_->fieldValueRef(index_);
    // A null value reads as day 0.
    if (value.isNull())
        return 0.0;
    if (isTextType(dataType_)) {
        const QDate date = parseDate(value.toString());
        if (!date.isValid())
            throw EDatabaseError(QStringLiteral("'%1' is not a valid date").arg(value.toString()));
        return toDateTime(date);
    }
    return value.toDouble();
}

void TField::SetAsDateTime(TDateTime value)
{
    SetValue(value);
}

bool TField::AsBoolean() const
{
    const QVariant &value = dataSet_->fieldValueRef(index_);
    if (value.isNull())
        return false;
    if (isTextType(dataType_)) {
        bool ok = false;
        const bool flag = parseBoolean(value.toString(), ok);
        if (!ok)
            throw EDatabaseError(QStringLiteral("'%1' is not a valid boolean value").arg(value.toString()));
        return flag;
    }
    // Any non-zero number reads as true.
    return value.toDouble() != 0;
}

void TField::SetAsBoolean(bool value)
{
    SetValue(value);
}

QString TField::defaultText(bool displayText) const
{
    const QVariant value = Value();
    if (value.isNull())
        return QString();
    // Display text uses displayFormat_. Edit text uses editFormat_, or falls back to
    // displayFormat_ when editFormat_ is empty.
    const QString &format = displayText || editFormat_.isEmpty() ? displayFormat_ : editFormat_;
    switch (dataType_) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
        if (!format.isEmpty())
            return NumberText::byPattern(format, value.toDouble(), QLocale());
        return QString::number(value.toLongLong());
    case TFieldType::ftFloat:
        // Without a pattern: up to 15 significant digits.
        return NumberText::byPattern(format, value.toDouble(), QLocale());
    case TFieldType::ftCurrency:
        if (!format.isEmpty())
            return NumberText::byPattern(format, value.toDouble(), QLocale());
        // When there is no pattern, display text uses the CurrencyText hook if one is set,
        // otherwise the locale's currency format. Edit text is fixed to two decimals, so 12.5 is
        // edited as "12.50".
        if (displayText)
            return CurrencyText ? CurrencyText(value.toDouble())
                                : QLocale().toCurrencyString(value.toDouble());
        return QLocale().toString(value.toDouble(), 'f', 2);
    case TFieldType::ftDate:
        if (!format.isEmpty())
            return QLocale().toString(toQDate(value.toDouble()), format);
        return AsString();
    default:
        return AsString();
    }
}

QString TField::DisplayText() const
{
    if (OnGetText) {
        QString text = defaultText(true);
        // The hook may rewrite the default text in place. The const_cast is needed because the
        // hook takes a non-const field.
        OnGetText(const_cast<TField *>(this), text, true);
        return text;
    }
    return defaultText(true);
}

QString TField::Text() const
{
    if (OnGetText) {
        QString text = defaultText(false);
        OnGetText(const_cast<TField *>(this), text, false);
        return text;
    }
    return defaultText(false);
}

void TField::SetText(const QString &text)
{
    // A set OnSetText replaces the default parsing completely. It must store the value itself.
    if (OnSetText) {
        OnSetText(this, text);
        return;
    }
    SetAsString(text);
}

int TField::DisplayWidth() const
{
    // An explicit width wins. Otherwise a string uses its size, or 20 when the size is 0.
    if (displayWidth_ > 0)
        return displayWidth_;
    switch (dataType_) {
    case TFieldType::ftString:
        return size_ > 0 ? size_ : 20;
    case TFieldType::ftSmallint:
        return 6;
    case TFieldType::ftInteger:
        return 11;
    case TFieldType::ftDate:
        return 10;
    case TFieldType::ftBoolean:
        return 5;
    case TFieldType::ftMemo:
        return 10;
    default:
        return 10;
    }
}

bool TField::IsValidChar(QChar ch) const
{
    // A set of valid characters, when given, overrides the type's own rules.
    if (validChars_)
        return validChars_->contains(ch);
    const QLocale locale;
    switch (dataType_) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
        return ch.isDigit() || ch == QLatin1Char('+') || ch == QLatin1Char('-');
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
        // Float input also allows the locale's decimal point and an exponent sign. Only characters
        // are checked here, so "1e-" passes and fails later when it is parsed.
        return ch.isDigit() || ch == QLatin1Char('+') || ch == QLatin1Char('-') ||
               QString(ch) == locale.decimalPoint() || ch == QLatin1Char('e') || ch == QLatin1Char('E');
    default:
        return true;
    }
}

void TField::setValueSilently(const QVariant &value)
{
    dataSet_->fieldReadOnlyStore(this, value);
}

QVariant TField::checkedValue(const QVariant &value) const
{
    // Invalid and null values are stored as null for every type.
    if (!value.isValid() || value.isNull())
        return QVariant();
    auto rangeError = [this](double number, double low, double high) {
        return EDatabaseError(
            QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                .arg(g(number), DisplayLabel(), g(low), g(high)));
    };
    const bool isText = value.typeId() == QMetaType::QString;
    switch (dataType_) {
    case TFieldType::ftString: {
        QString text = value.toString();
        // Empty text is stored as null. Text longer than a positive size_ is refused: "abcdef" in
        // a size-5 field fails.
        if (text.isEmpty())
            return QVariant();
        if (size_ > 0 && text.size() > size_)
            throw EDatabaseError(
                QStringLiteral("'%1' is too long for field '%2'. The allowed length is %3 characters")
                    .arg(text, DisplayLabel(), QString::number(size_)));
        return text;
    }
    case TFieldType::ftMemo: {
        const QString text = value.toString();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger: {
        double number = numberFrom(value, isText, QStringLiteral("integer"));
        // This rounds to nearest under the current rounding mode. By default 2.5 becomes 2 and 3.5
        // becomes 4.
        number = std::nearbyint(number);
        const bool small = dataType_ == TFieldType::ftSmallint;
        double low = small ? -32768.0 : double(std::numeric_limits<qint32>::min());
        double high = small ? 32767.0 : double(std::numeric_limits<qint32>::max());
        // A min and max of both zero means no range of the field's own. Otherwise the range is
        // intersected with the type's limits: min 0 and max 100000 on a smallint allow 0 to 32767.
        if (minValue_ != 0 || maxValue_ != 0) {
            low = std::max(low, minValue_);
            high = std::min(high, maxValue_);
        }
        if (number < low || number > high)
            throw rangeError(number, low, high);
        // Integers are stored as qint64 whatever the field type.
        return QVariant(qint64(number));
    }
    case TFieldType::ftCurrency:
    case TFieldType::ftFloat: {
        double number = numberFrom(value, isText, QStringLiteral("floating point"));
        // As with integers, a min and max of both zero leaves floats unrestricted.
        if ((minValue_ != 0 || maxValue_ != 0) && (number < minValue_ || number > maxValue_))
            throw rangeError(number, minValue_, maxValue_);
        return number;
    }
    case TFieldType::ftDate: {
        if (value.typeId() == QMetaType::QDate)
            return toDateTime(value.toDate());
        if (isText) {
            const QDate date = parseDate(value.toString());
            if (!date.isValid())
                throw EDatabaseError(QStringLiteral("'%1' is not a valid date").arg(value.toString()));
            return toDateTime(date);
        }
        const double day = value.toDouble();
        // Numeric day values outside this fixed range are refused. Any fraction is dropped:
        // 45000.75 is stored as 45000.
        if (!std::isfinite(day) || day < -693593 || day > 2958465)
            throw EDatabaseError(QStringLiteral("'%1' is not a valid date").arg(g(day)));
        return std::floor(day);
    }
    case TFieldType::ftBoolean: {
        if (isText) {
            bool ok = false;
            const bool flag = parseBoolean(value.toString(), ok);
            if (!ok)
                throw EDatabaseError(
                    QStringLiteral("'%1' is not a valid boolean value").arg(value.toString()));
            return QVariant(qint64(flag ? 1 : 0));
        }
        return QVariant(qint64(value.toDouble() != 0 || value.toBool() ? 1 : 0));
    }
    }
    // Any other field type keeps the value unchanged.
    return value;
}

} // namespace kv
