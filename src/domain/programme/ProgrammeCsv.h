#pragma once

#include "domain/programme/Programme.h"
#include "domain/programme/ProgrammeResult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kv {

// A computed programme's weeks and orders as CSV for a Dutch spreadsheet: UTF-8 with a
// byte order mark (without it a spreadsheet takes the text for the Windows code page),
// semicolons between fields, CR LF between records, RFC 4180 quotes, headings in Dutch.
// Counts are plain digits, dates ISO ("2026-08-31"), percentages with the decimal comma
// ("101,5"). A text that a spreadsheet would take for a formula (starting with = + - @,
// a tab or a carriage return) gets an apostrophe in front, so that opening the file
// never runs what a cultivar or origin name holds.
//
//   ExportFile::write(path, ProgrammeCsv::weeks(programme, result));
class ProgrammeCsv {
public:
    // One record per ISO week: the fullest day of each place, the capacities and how full
    // they are, the harvest and the place that overflows.
    static QByteArray weeks(const Programme &programme, const ProgrammeResult &result);
    // One record per size record: the bulbs, the unbooked stock, the shortfall and the
    // first G-stage date and cooling start.
    static QByteArray orders(const ProgrammeResult &result);

    // One field as written: quoted where it holds a semicolon, a quote or a line break;
    // a text (not a number) that starts like a formula is made harmless first.
    static QString textField(const QString &text);
    // A share in percent with one decimal and the decimal comma: 812 of 800 is "101,5".
    static QString percent(qint64 part, qint64 whole);
};

} // namespace kv
