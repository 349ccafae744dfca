/*
 * Turns a planned programme into iCalendar text. Each counted batch gets one all-day event per
 * step: the intermediate store if it has that stay, then cooling, housing and harvest. A UID is
 * built from a hash of the programme name, the batch's plan line and the step, so an export of the
 * same name and lines repeats its UIDs. Every line is escaped as a TEXT value where needed and
 * folded at 75 octets with CR LF. Every event carries a SEQUENCE that grows with the export time.
 */
#include "domain/programme/ProgrammeCalendar.h"

#include "domain/programme/ProgrammeWording.h"

#include <QCryptographicHash>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace kv {

namespace {

struct KindWords {
    const char *uid;  // part of the UID: never changes
    const char *verb; // the summary's first words, as a grower reads them in his agenda
};

KindWords wordsOf(ProgrammeCalendar::Kind kind)
{
    switch (kind) {
    case ProgrammeCalendar::Kind::Intermediate:
        return {"tussentemperatuur", "Bewaren op tussentemperatuur"};
    case ProgrammeCalendar::Kind::Cooling:
        return {"koelen", "Koelen"};
    case ProgrammeCalendar::Kind::Housing:
        return {"inhalen", "Inhalen"};
    case ProgrammeCalendar::Kind::Harvest:
        return {"oogsten", "Oogsten"};
    }
    return {"", ""};
}

// What names the programme durably: its name as stored (in any case, as the store finds it).
QByteArray programmeKey(const Programme &programme)
{
    // The name is trimmed and lower-cased before hashing, so names that differ only in case or
    // outer blanks give one key; the first 16 hex digits of the SHA-1 are kept.
    return QCryptographicHash::hash(programme.name.trimmed().toLower().toUtf8(), QCryptographicHash::Sha1)
        .toHex()
        .left(16);
}

QString weeks(const QDate &first, const QDate &last)
{
    const QString from = ProgrammeWording::week(first);
    // A single week gives its wording alone; a span adds a dash and the last week's number, so
    // weeks 5 to 7 end in "–7".
    if (IsoWeek::of(first) == IsoWeek::of(last))
        return from;
    return from + QStringLiteral("–%1").arg(IsoWeek::of(last).week);
}

QString description(const Programme &programme, const ProgrammeResult &result, const BatchResult &b)
{
    QStringList lines;
    lines << QStringLiteral("Broeiprogramma %1, seizoen %2")
                 .arg(programme.name.isEmpty() ? QStringLiteral("(zonder naam)") : programme.name,
                      ProgrammeWording::season(result.season));
    lines << QStringLiteral("Partij regel %1: %2, herkomst %3, zift %4, %5")
                 .arg(b.line)
                 .arg(b.cultivar, b.origin, b.size, ProgrammeWording::method(b.method));
    QString counts = QStringLiteral("%1 bollen").arg(ProgrammeWording::count(b.bulbs));
    if (b.boxes)
        counts += QStringLiteral(", %1 kisten").arg(ProgrammeWording::count(*b.boxes));
    if (b.trays)
        counts += QStringLiteral(", %1 trays").arg(ProgrammeWording::count(*b.trays));
    lines << counts;
    const auto dated = [](const char *what, const QDate &day) {
        return QStringLiteral("%1: %2 (%3)")
            .arg(QString::fromUtf8(what), ProgrammeWording::date(day), ProgrammeWording::week(day));
    };
    lines << dated("G-stadium", b.gStage) << dated("Koelen", b.coolingStart) << dated("Inhalen", b.housing)
          << QStringLiteral("Oogst: %1 t/m %2")
                 .arg(ProgrammeWording::date(b.harvestStart), ProgrammeWording::date(b.harvestEnd))
          << dated("Marktdatum", b.marketDate);
    // A harvest that ends on time or early gets no line.
    if (b.lateDays > 0)
        lines << QStringLiteral("Te laat: de oogst eindigt %1 dagen na de marktdatum").arg(b.lateDays);
    return lines.join(u'\n');
}

QString dateValue(const QDate &day)
{
    // An iCalendar DATE value is eight digits without separators.
    return day.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

QList<ProgrammeCalendar::Event> ProgrammeCalendar::events(const Programme &programme,
                                                          const ProgrammeResult &result)
{
    QList<Event> events;
    const QByteArray key = programmeKey(programme);
    for (const BatchResult &b : result.batches) {
        if (!b.counted())
            continue;
        // Built once per batch and shared by every event of that batch.
        const QString text = description(programme, result, b);
        const auto add = [&](Kind kind, const QDate &first, const QDate &last) {
            const KindWords words = wordsOf(kind);
            Event event;
            event.kind = kind;
            event.uid = QStringLiteral("%1-%2-%3@kelvadorn")
                            .arg(QString::fromLatin1(key))
                            .arg(b.line)
                            .arg(QLatin1String(words.uid));
            event.first = first;
            event.last = last;
            event.summary = QStringLiteral("%1 %2 %3 (%4), %5 bollen, %6")
                                .arg(QString::fromUtf8(words.verb), b.cultivar, b.size,
                                     ProgrammeWording::method(b.method), ProgrammeWording::count(b.bulbs),
                                     weeks(first, last));
            event.description = text;
            events.append(event);
        };
        // The intermediate event appears only when there is an intermediate period. The harvest
        // event starts on the harvest end when no valid harvest start is set.
        if (b.gDays >= 1)
            add(Kind::Intermediate, b.gStage, b.gStage);
        add(Kind::Cooling, b.coolingStart, b.coolingStart);
        add(Kind::Housing, b.housing, b.housing);
        add(Kind::Harvest, b.harvestStart.isValid() ? b.harvestStart : b.harvestEnd, b.harvestEnd);
    }
    return events;
}

QString ProgrammeCalendar::escapedText(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash, semicolon or comma gets a backslash before it, and CR LF, a lone CR or a
        // lone LF each become backslash n. The CR of a CR LF pair is skipped, so the pair yields
        // one line break.
        if (c == u'\\' || c == u';' || c == u',')
            escaped += u'\\' + QString(c);
        else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue;
        else if (c == u'\n' || c == u'\r')
            escaped += QStringLiteral("\\n");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            escaped += u' '; // no other control character may stand in a TEXT value
        else
            escaped += c;
    }
    return escaped;
}

QByteArray ProgrammeCalendar::folded(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    QByteArray out;
    qsizetype at = 0;
    int room = 75; // the first line: 75 octets; each next: a blank and 74
    // A line of more than 75 octets is cut and goes on after CR LF and a blank; the blank counts
    // against the 74 octets of each further line.
    while (bytes.size() - at > room) {
        // If the cut lands on a continuation byte (10xxxxxx), it moves back to that character's
        // first byte. For a two-byte character at indexes 74 and 75, the cut moves to 74, and the
        // first line keeps 74 octets.
        qsizetype cut = at + room;
        // Back to the first byte of a UTF-8 character.
        while (cut > at && (uchar(bytes.at(cut)) & 0xC0) == 0x80)
            --cut;
        out += bytes.mid(at, cut - at) + "\r\n ";
        at = cut;
        room = 74;
    }
    return out + bytes.mid(at) + "\r\n";
}

QByteArray ProgrammeCalendar::write(const Programme &programme, const ProgrammeResult &result,
                                    const QDateTime &exported)
{
    // DTSTAMP is the export time in UTC, marked by the Z.
    const QDateTime utc = exported.toUTC();
    const QString stamp = utc.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QDateTime epoch(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    // SEQUENCE counts the seconds from the fixed epoch to the export, held between 0 and the
    // largest qint32, so a later export of the same UIDs carries a higher number.
    const qint64 sequence = std::clamp<qint64>(epoch.secsTo(utc), 0, std::numeric_limits<qint32>::max());

    QByteArray out;
    const auto line = [&out](const QString &text) { out += folded(text); };
    line(QStringLiteral("BEGIN:VCALENDAR"));
    line(QStringLiteral("VERSION:2.0"));
    line(QStringLiteral("PRODID:-//Kelvadorn//Broeiprogramma//NL"));
    line(QStringLiteral("CALSCALE:GREGORIAN"));
    // simplified() removes the double blank that an empty programme name leaves.
    line(QStringLiteral("X-WR-CALNAME:") +
         escapedText(QStringLiteral("Broeiprogramma %1 %2")
                         .arg(programme.name, ProgrammeWording::season(result.season))
                         .simplified()));
    for (const Event &event : events(programme, result)) {
        line(QStringLiteral("BEGIN:VEVENT"));
        // Not escaped: the UID holds only hex digits, a number, an ASCII word, hyphens and an @.
        line(QStringLiteral("UID:") + event.uid);
        line(QStringLiteral("DTSTAMP:") + stamp);
        line(QStringLiteral("SEQUENCE:%1").arg(sequence));
        line(QStringLiteral("DTSTART;VALUE=DATE:") + dateValue(event.first));
        // The end of an all-day event is the day after its last.
        line(QStringLiteral("DTEND;VALUE=DATE:") + dateValue(event.last.addDays(1)));
        line(QStringLiteral("SUMMARY:") + escapedText(event.summary));
        line(QStringLiteral("DESCRIPTION:") + escapedText(event.description));
        line(QStringLiteral("CATEGORIES:Broeiprogramma"));
        // A day's work in the nursery, not an appointment that makes the grower busy.
        line(QStringLiteral("TRANSP:TRANSPARENT"));
        line(QStringLiteral("END:VEVENT"));
    }
    line(QStringLiteral("END:VCALENDAR"));
    return out;
}

} // namespace kv
