/*
 * Converts the stored earliest G-stage date to and from day/month text; the separator shown is
 * taken from the locale, while the one typed is always '/'.
 */
#include "domain/cultivardb/GstageminRules.h"

namespace kv {

QChar LocaleDateSeparator(const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    for (const QChar c : format) {
        // Letters are date fields and apostrophes quote literals; the first other character is the
        // separator, so "dd.MM.yyyy" gives '.'.
        if (c.isLetter() || c == QLatin1Char('\''))
            continue;
        return c.isSpace() ? QLatin1Char('/') : c;
    }
    return QLatin1Char('/');
}

QString GstageminDisplayText(std::optional<TDateTime> stored, const QLocale &locale)
{
    if (!stored)
        return QString();
    const QDate date = toQDate(*stored);
    return QStringLiteral("%1%2%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(LocaleDateSeparator(locale))
        .arg(date.month(), 2, 10, QLatin1Char('0'));
}

std::optional<TDateTime> GstageminFromText(const QString &text, const QDate &today)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    bool dayOk = false;
    bool monthOk = false;
    int day = text.left(slash).trimmed().toInt(&dayOk, 10);
    const int month = text.mid(slash + 1).trimmed().toInt(&monthOk, 10);
    if (!dayOk || !monthOk || month < 1 || month > 12 || day < 1)
        return std::nullopt;
    const int year = today.year();
    // The day is clamped to the month in today's year, so 29/2 typed in a non-leap year gives 28
    // February.
    day = std::min(day, QDate(year, month, 1).daysInMonth());
    return toDateTime(QDate(year, month, day));
}

} // namespace kv
