/*
 * Builds an in-memory size record from a comma-separated list of NAME=VALUE items, checking each
 * name and value and throwing at the first bad one.
 */
#include "domain/schedule/SizeRecordValues.h"

#include "platform/core/Exceptions.h"

#include <QDate>
#include <QRegularExpression>

namespace kv {

SizeRecordValues SizeRecordValues::parse(const QString &text)
{
    static const QRegularExpression fieldName(
        QStringLiteral("^(?:DnaG20(?:_w|_ice)?|(?:Dk_p|Kd_p)(?:[1-4](?:_w)?|_ice))$"));
    static const QRegularExpression dayMonth(QStringLiteral("^(\\d{1,2})[/-](\\d{1,2})$"));
    SizeRecordValues record;
    // Empty items, as left by a trailing comma, are skipped. Names and values are trimmed, and a
    // later item with the same name replaces the earlier one.
    for (const QString &item : text.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(u'=');
        const QString name = item.left(eq).trimmed();
        const QString value = eq < 0 ? QString() : item.mid(eq + 1).trimmed();
        if (eq < 0 || name.isEmpty())
            throw Exception(QStringLiteral("bad value '%1': expected NAME=VALUE").arg(item));
        if (name == QLatin1String("Gstagemin")) {
            QDate date;
            const auto m = dayMonth.match(value);
            if (m.hasMatch())
                date = QDate(2000, m.captured(2).toInt(), m.captured(1).toInt()); // a leap year keeps 29/02
            else
                date = QDate::fromString(value, Qt::ISODate);
            if (!date.isValid())
                throw Exception(QStringLiteral("bad date '%1' for Gstagemin: expected DD/MM").arg(value));
            record.set(name, toDateTime(date));
            continue;
        }
        // The name must match exactly, case included: DnaG20 with an optional _w or _ice, or Dk_p
        // or Kd_p followed by 1..4 (optionally with _w) or by _ice.
        if (!fieldName.match(name).hasMatch())
            throw Exception(QStringLiteral("unknown field '%1'").arg(name));
        bool ok = false;
        const int days = value.toInt(&ok);
        // The database takes no negative day counts either.
        if (!ok || days < 0 || days > 32767)
            throw Exception(QStringLiteral("bad number '%1' for %2: expected whole days from 0 to 32767")
                                .arg(value, name));
        record.set(name, days);
    }
    return record;
}

} // namespace kv
