/*
 * Writes a computed programme as JSON by hand, so that keys keep the order they are added in
 * rather than the sorted order a QJsonObject would give. OrderedObject builds the text of "key":
 * value pairs and sends each value through Qt's JSON writer for its encoding. array() puts each
 * element on a line of its own. write nests the per-item texts of batches, weeks, overflows and
 * orders under the top-level keys.
 */
#include "domain/programme/ProgrammeJson.h"

#include "domain/season/SeasonModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace kv {

namespace {

// An object whose keys keep the order they are added in.
class OrderedObject {
public:
    explicit OrderedObject(const char *separator = ", ") : separator_(separator) {}
    // QJsonDocument takes only an array or an object, so the value is wrapped in a one-element
    // array and the brackets are cut off again: "Abba" gives ["Abba"] and then "Abba".
    OrderedObject &add(const char *key, const QJsonValue &value)
    {
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return raw(key, wrapped.mid(1, wrapped.size() - 2));
    }
    OrderedObject &add(const char *key, qint64 value) { return raw(key, QByteArray::number(value)); }
    // A missing count is written as null rather than left out, so every object of a kind has the
    // same keys.
    OrderedObject &add(const char *key, const std::optional<qint64> &value)
    {
        return raw(key, value ? QByteArray::number(*value) : QByteArray("null"));
    }
    OrderedObject &add(const char *key, const QDate &date)
    {
        // An invalid date is written as null, and a valid one as text such as "2026-08-31".
        return add(key, date.isValid() ? QJsonValue(date.toString(Qt::ISODate)) : QJsonValue());
    }
    OrderedObject &raw(const char *key, const QByteArray &json)
    {
        // The separator goes only between pairs, never before the first one.
        if (!text_.isEmpty())
            text_ += separator_;
        text_ += '"' + QByteArray(key) + "\": " + json;
        return *this;
    }
    QByteArray text() const { return '{' + text_ + '}'; }

private:
    const char *separator_;
    QByteArray text_;
};

template <typename List, typename Write> QByteArray array(const List &items, Write write)
{
    QByteArray out = "[";
    for (const auto &item : items) {
        // Anything past the opening bracket means an element is already there and needs a comma
        // before the next one; an empty list stays "[]".
        if (out.size() > 1)
            out += ',';
        // Each element starts on a new line indented by two spaces, which puts one batch, week,
        // overflow or order on each line.
        out += "\n  " + write(item);
    }
    return out + ']';
}

QByteArray batchJson(const BatchResult &b)
{
    return OrderedObject()
        .add("line", qint64(b.line))
        .add("cultivar", b.cultivar)
        .add("origin", b.origin)
        .add("size", b.size)
        .add("method", ProgrammeJson::methodName(b.method))
        .add("market_date", b.marketDate)
        .add("late_days", qint64(b.lateDays))
        .add("bulbs", b.bulbs)
        .add("boxes", b.boxes)
        .add("trays", b.trays)
        .add("g_stage", b.gStage)
        .add("g_days", qint64(b.gDays))
        .add("cooling_start", b.coolingStart)
        .add("cooling_days", qint64(b.coolingDays))
        .add("housing", b.housing)
        .add("greenhouse_days", qint64(b.greenhouseDays))
        .add("harvest_end", b.harvestEnd)
        .add("status", qint64(b.status))
        .add("messages", QJsonArray::fromStringList(b.messages))
        .text();
}

// The caller picks the key for units, "boxes" or "trays", to match the place.
QByteArray placeJson(const PlaceLoad &load, const char *units)
{
    return OrderedObject().add("bulbs", load.bulbs).add(units, load.units).text();
}

QByteArray weekJson(const WeekLoad &w)
{
    return OrderedObject()
        .add("week", w.week.text())
        .add("monday", w.week.monday())
        .raw("intermediate", placeJson(w.intermediate, "boxes"))
        .raw("cold_room", placeJson(w.coldRoom, "boxes"))
        .raw("greenhouse", placeJson(w.greenhouse, "trays"))
        .add("harvest", w.harvest)
        .text();
}

QByteArray overflowJson(const Overflow &o)
{
    // The key of the count follows the place too: a cold room overflow reports boxes and a
    // greenhouse overflow reports trays.
    const bool cold = o.place == Overflow::ColdRoom;
    return OrderedObject()
        .add("week", o.week.text())
        .add("place", QStringLiteral("%1").arg(QLatin1String(cold ? "cold_room" : "greenhouse")))
        .add(cold ? "boxes" : "trays", o.units)
        .add("capacity", o.capacity)
        .text();
}

QByteArray orderJson(const BulbOrder &o)
{
    return OrderedObject()
        .add("cultivar", o.cultivar)
        .add("origin", o.origin)
        .add("size", o.size)
        .add("bulbs", o.bulbs)
        .add("remaining", o.remaining)
        .add("shortfall", o.shortfall)
        .add("first_g_stage", o.firstGStage)
        .add("first_cooling_start", o.firstCoolingStart)
        .text();
}

} // namespace

QString ProgrammeJson::methodName(int method)
{
    // Any number other than the water and ijstulpen methods, unknown ones included, is named
    // "grond".
    if (method == MethodWater)
        return QStringLiteral("water");
    if (method == MethodIJstulpen)
        return QStringLiteral("ijstulpen");
    return QStringLiteral("grond");
}

QByteArray ProgrammeJson::write(const ProgrammeResult &result)
{
    // The arrays each begin on a line of their own.
    return OrderedObject(",\n ")
               .add("season", qint64(result.season))
               .raw("batches", array(result.batches, batchJson))
               .raw("weeks", array(result.weeks, weekJson))
               .raw("overflows", array(result.overflows, overflowJson))
               .raw("orders", array(result.orders, orderJson))
               .text() +
           '\n';
}

} // namespace kv
