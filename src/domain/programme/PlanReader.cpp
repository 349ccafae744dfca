/*
 * Reads a grower's CSV plan into plan lines and problems. It guesses the delimiter, takes the
 * first record as the header, and finds each required column by its trimmed name in any case.
 * Every later record is checked value by value, and all faults of one line are joined into one
 * problem. A fault in the header ends reading at once. Faults in lines are listed up to a cap and
 * the rest counted in one closing problem, and a good line past the batch limit stops reading.
 */
#include "domain/programme/PlanReader.h"

#include "domain/programme/CsvRecords.h"
#include "domain/programme/IsoWeek.h"
#include "domain/schedule/ScheduleScenario.h"

#include <QHash>
#include <QRegularExpression>
#include <array>
#include <limits>

namespace kv {

namespace {

enum Column { Cultivar, Origin, Size, Method, HarvestEnd, Bulbs, ColumnCount };
const std::array<const char *, ColumnCount> columnNames = {"cultivar", "origin",      "size",
                                                           "method",   "harvest_end", "bulbs"};

// A text shaped like yyyy-mm-dd must be a real date, so 2027-02-30 is refused and never tried as a
// week; any other text is tried as a year-week.
std::optional<QDate> parseMarketDate(const QString &text)
{
    static const QRegularExpression isoDate(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (isoDate.match(text).hasMatch()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    }
    return IsoWeek::parseFriday(text);
}

std::optional<qint64> parseBulbs(const QString &text)
{
    // At most ten digits, so toLongLong cannot overflow, and no sign, blank or decimal point gets
    // through. The range check then refuses 0 and any value above the largest qint32, such as
    // 9999999999.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const qint64 bulbs = text.toLongLong();
    if (bulbs < 1 || bulbs > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return bulbs;
}

} // namespace

QString PlanReader::quoted(const QString &value)
{
    // A value longer than 40 characters is cut to 40 and ended with three dots, so a long garbage
    // field keeps its message short.
    const QString shown = value.size() > 40 ? value.left(40) + QStringLiteral("...") : value;
    return u'\'' + shown + u'\'';
}

PlanReader::Plan PlanReader::read(const QByteArray &text)
{
    Plan plan;
    // Appends whatever the count, unlike problem below, which stops listing at MaxProblemsListed.
    const auto headerProblem = [&](int line, const QString &what) { plan.problems.append({line, what}); };
    // Checked before any parsing, so an oversized text is never scanned.
    if (text.size() > MaxBytes) {
        headerProblem(1, QStringLiteral("the plan is larger than %1 MB").arg(MaxBytes / (1024 * 1024)));
        return plan;
    }
    CsvRecords records(text, CsvRecords::guessDelimiter(text));
    CsvRecords::Record header;
    if (!records.next(header)) {
        headerProblem(1, QStringLiteral("the plan is empty: it needs a header line"));
        return plan;
    }
    if (!header.problem.isEmpty()) {
        headerProblem(header.line, header.problem);
        return plan;
    }
    std::array<int, ColumnCount> position;
    position.fill(-1);
    QStringList missing;
    // Each name is compared with every header field, so a name that occurs twice is found wherever
    // its copies stand, and reading ends there.
    for (int c = 0; c < ColumnCount; ++c) {
        for (int f = 0; f < header.fields.size(); ++f) {
            if (header.fields.at(f).trimmed().compare(QLatin1String(columnNames[c]), Qt::CaseInsensitive) !=
                0)
                continue;
            if (position[c] >= 0) {
                headerProblem(header.line,
                              QStringLiteral("column %1 appears twice").arg(QLatin1String(columnNames[c])));
                return plan;
            }
            position[c] = f;
        }
        if (position[c] < 0)
            missing << QLatin1String(columnNames[c]);
    }
    if (!missing.isEmpty()) {
        headerProblem(header.line, QStringLiteral("missing column%1 %2")
                                       .arg(missing.size() > 1 ? QStringLiteral("s") : QString(),
                                            missing.join(QLatin1String(", "))));
        return plan;
    }

    // A damaged file of millions of bad lines is not listed line by line.
    int unlisted = 0, firstUnlisted = 0;
    // Once MaxProblemsListed problems are listed, later ones are only counted, and the line of the
    // first of them is kept for the summary.
    const auto problem = [&](int line, const QString &what) {
        if (plan.problems.size() < MaxProblemsListed) {
            plan.problems.append({line, what});
        } else if (unlisted++ == 0) {
            firstUnlisted = line;
        }
    };
    CsvRecords::Record record;
    while (records.next(record)) {
        if (!record.problem.isEmpty()) {
            problem(record.line, record.problem);
            continue;
        }
        // A record needs exactly as many fields as the header, ignored columns included; with any
        // other count, the positions found in the header would not fit its fields.
        if (record.fields.size() != header.fields.size()) {
            problem(record.line, QStringLiteral("%1 fields where the header has %2")
                                     .arg(record.fields.size())
                                     .arg(header.fields.size()));
            continue;
        }
        // Every value is trimmed before it is checked or stored.
        const auto value = [&](Column c) { return record.fields.at(position[c]).trimmed(); };
        QStringList wrong;
        PlanLine line;
        line.line = record.line;
        line.cultivar = value(Cultivar);
        line.origin = value(Origin);
        line.size = value(Size);
        if (line.cultivar.isEmpty())
            wrong << QStringLiteral("no cultivar");
        if (line.size.isEmpty())
            wrong << QStringLiteral("no size");
        if (const auto method = ScheduleScenario::parseMethod(value(Method)))
            line.method = *method;
        else
            wrong << QStringLiteral("bad method %1: expected grond, water or ijstulpen")
                         .arg(quoted(value(Method)));
        if (const auto date = parseMarketDate(value(HarvestEnd)))
            line.marketDate = *date;
        else
            wrong << QStringLiteral("bad harvest_end %1: expected a date as 2027-02-10 or a week as 2027-W07")
                         .arg(quoted(value(HarvestEnd)));
        if (const auto bulbs = parseBulbs(value(Bulbs)))
            line.bulbs = *bulbs;
        else
            wrong << QStringLiteral("bad bulbs %1: expected a whole number from 1 to %2")
                         .arg(quoted(value(Bulbs)))
                         .arg(std::numeric_limits<qint32>::max());
        // A line with any fault is only reported. The first good line after MaxBatches good ones
        // adds a problem that the listing cap does not hold back, and reading stops, so later
        // lines go unchecked.
        if (!wrong.isEmpty()) {
            problem(record.line, wrong.join(QLatin1String("; ")));
        } else if (plan.lines.size() == MaxBatches) {
            plan.problems.append(
                {record.line, QStringLiteral("more than %1 batches: a programme of this size is refused")
                                  .arg(MaxBatches)});
            break;
        } else {
            plan.lines.append(line);
        }
    }
    // With 1005 bad lines and a cap of 1000, unlisted is 5, and the summary names the 1001st bad
    // line and "4 more".
    if (unlisted > 0)
        plan.problems.append(
            {firstUnlisted, QStringLiteral("this and %1 more bad line(s) are not listed").arg(unlisted - 1)});
    return plan;
}

} // namespace kv
