#pragma once

#include "domain/programme/Programme.h"
#include "domain/programme/ProgrammeResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

// A computed programme's dates for the grower's calendar: an iCalendar file (RFC 5545)
// with all-day events per batch that can be planned: the start of the intermediate
// period (where it lasts a day or more), the cooling start, the housing date and the
// harvest (its first to its last day as one event). Summaries in Dutch:
// "Inhalen Abba 10/11 (Grond), 5.000 bollen, wk 6".
//
// Every event's UID follows from the programme's name, the batch's line (the key it is
// stored under) and the kind of event, never from its dates: importing the file again
// after the grower moved a batch updates the events in his calendar instead of adding
// them twice. SEQUENCE counts the seconds since 2020 at the moment of export, so that a
// later export always counts as the newer revision.
//
//   ExportFile::write(path, ProgrammeCalendar::write(programme, result, Clock::now()));
class ProgrammeCalendar {
public:
    enum class Kind { Intermediate, Cooling, Housing, Harvest };

    struct Event {
        Kind kind = Kind::Housing;
        QString uid;
        QDate first, last; // the event's days, last included
        QString summary;
        QString description;
    };

    // The events in batch order, each batch's in the order of its days.
    static QList<Event> events(const Programme &programme, const ProgrammeResult &result);
    // The calendar file, stamped (DTSTAMP, SEQUENCE) with the moment of export.
    static QByteArray write(const Programme &programme, const ProgrammeResult &result,
                            const QDateTime &exported);

    // TEXT value escaping: backslash, semicolon, comma and line breaks.
    static QString escapedText(const QString &text);
    // A content line cut into lines of at most 75 octets, never inside a UTF-8
    // character; each continuation starts with a blank. Every line ends with CR LF.
    static QByteArray folded(const QString &line);
};

} // namespace kv
