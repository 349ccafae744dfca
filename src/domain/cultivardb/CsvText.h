#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

// Comma-separated text as spreadsheets write it: fields may be quoted, a quote inside a
// quoted field is doubled, and quoted fields may hold commas and line breaks.
class CsvText {
public:
    // The lines of the text, each split into its fields. Blank lines are skipped.
    // Throws EDatabaseError for a quoted field that is never closed.
    static QList<QStringList> parse(const QString &text);
    // Reads a UTF-8 file; throws EDatabaseError when it cannot be read.
    static QList<QStringList> readFile(const QString &path);
};

} // namespace kv
