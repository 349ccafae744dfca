/*
 * Turns a computed programme into two CSV texts, one of weeks and one of orders, built record by
 * record in a CsvText that ends each record with CR LF. Small helpers render counts, dates and
 * optional capacities as field text, and give an empty field for an invalid date or a missing
 * capacity. Only names that come from outside pass through textField. Numbers, ISO dates and
 * percentages hold no semicolon, quote or line break, so they go in as they are.
 */
#include "domain/programme/ProgrammeCsv.h"

#include <QLocale>

namespace kv {

namespace {

class CsvText {
public:
    // The byte order mark goes in once, before the heading record, so every text this builds
    // starts with it.
    CsvText() : text_("\xEF\xBB\xBF") {}
    // Fields already made safe (textField, numbers, dates).
    void record(const QStringList &fields) { text_ += fields.join(u';').toUtf8() + "\r\n"; }
    QByteArray bytes() const { return text_; }

private:
    QByteArray text_;
};

QString number(qint64 value)
{
    return QString::number(value);
}

QString date(const QDate &day)
{
    return day.isValid() ? day.toString(Qt::ISODate) : QString();
}

QString capacity(const std::optional<qint64> &value)
{
    return value ? number(*value) : QString();
}

// No capacity gives no percentage at all rather than a share of zero.
QString fullness(qint64 units, const std::optional<qint64> &capacity)
{
    return capacity ? ProgrammeCsv::percent(units, *capacity) : QString();
}

} // namespace

QString ProgrammeCsv::textField(const QString &text)
{
    QString field = text;
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // The apostrophe comes before quoting, so -a;b first becomes '-a;b and is then quoted for its
    // semicolon as "'-a;b".
    if (!field.isEmpty() && formulaStarts.contains(field.front()))
        field.prepend(u'\'');
    if (field.contains(u';') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r'))
        field = u'"' + field.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return field;
}

QString ProgrammeCsv::percent(qint64 part, qint64 whole)
{
    // A zero or negative whole gives an empty field instead of dividing by zero.
    if (whole <= 0)
        return QString();
    // A Dutch spreadsheet reads "101,5" as a number; "101.5" would be a date or a text.
    QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
    // Without grouping, 12345.6 is written as "12345,6" and not with a thousands point.
    dutch.setNumberOptions(QLocale::OmitGroupSeparator);
    return dutch.toString(double(part) * 100.0 / double(whole), 'f', 1);
}

QByteArray ProgrammeCsv::weeks(const Programme &programme, const ProgrammeResult &result)
{
    CsvText csv;
    csv.record({QStringLiteral("Jaar"), QStringLiteral("Week"), QStringLiteral("Maandag"),
                QStringLiteral("Tussentemperatuur bollen"), QStringLiteral("Tussentemperatuur kisten"),
                QStringLiteral("Koelcel bollen"), QStringLiteral("Koelcel kisten"),
                QStringLiteral("Koelcel capaciteit"), QStringLiteral("Koelcel bezetting %"),
                QStringLiteral("Kas bollen"), QStringLiteral("Kas trays"), QStringLiteral("Kas capaciteit"),
                QStringLiteral("Kas bezetting %"), QStringLiteral("Oogst"), QStringLiteral("Overloop")});
    for (const WeekLoad &w : result.weeks) {
        QStringList over;
        // Each overflow of this week adds its place. A week where both places overflow reads
        // "koelcel en kas", because the result lists the cold room first.
        for (const Overflow &o : result.overflows)
            if (o.week == w.week)
                over << (o.place == Overflow::ColdRoom ? QStringLiteral("koelcel") : QStringLiteral("kas"));
        csv.record({number(w.week.year), number(w.week.week), date(w.week.monday()),
                    number(w.intermediate.bulbs), number(w.intermediate.units), number(w.coldRoom.bulbs),
                    number(w.coldRoom.units), capacity(programme.coldRoomBoxes),
                    fullness(w.coldRoom.units, programme.coldRoomBoxes), number(w.greenhouse.bulbs),
                    number(w.greenhouse.units), capacity(programme.greenhouseTrays),
                    fullness(w.greenhouse.units, programme.greenhouseTrays), number(w.harvest),
                    over.join(QStringLiteral(" en "))});
    }
    return csv.bytes();
}

QByteArray ProgrammeCsv::orders(const ProgrammeResult &result)
{
    CsvText csv;
    csv.record({QStringLiteral("Cultivar"), QStringLiteral("Herkomst"), QStringLiteral("Zift"),
                QStringLiteral("Bollen"), QStringLiteral("Resterend"), QStringLiteral("Tekort"),
                QStringLiteral("Eerste G-stadium"), QStringLiteral("Eerste koelstart")});
    for (const BulbOrder &o : result.orders)
        csv.record({textField(o.cultivar), textField(o.origin), textField(o.size), number(o.bulbs),
                    number(o.remaining), number(o.shortfall), date(o.firstGStage),
                    date(o.firstCoolingStart)});
    return csv.bytes();
}

} // namespace kv
