#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

// Records of a CSV text as RFC 4180 writes them: fields separated by one delimiter,
// records by CR LF or LF, a field in double quotes may hold delimiters, line breaks and
// doubled quotes. Strict: a quote inside an unquoted field, text after a closing quote
// or a quote left open makes the record bad, with what is wrong; reading goes on at the
// next line, so that every bad line is found in one pass. Empty lines are skipped.
class CsvRecords {
public:
    struct Record {
        int line = 0;       // where the record starts, the first line being 1
        QStringList fields; // empty when the record is bad
        QString problem;    // what is wrong with it, empty when it is good
    };

    // A UTF-8 text (a byte order mark is skipped); a record that is not valid UTF-8 is bad.
    // The text must outlive the reader.
    CsvRecords(const QByteArray &text, char delimiter);
    // The next record; false at the end of the text.
    bool next(Record &record);
    // Every record at once.
    static QList<Record> parse(const QByteArray &text, char delimiter);
    // The delimiter of a text: ';' when its first line has more semicolons than commas
    // outside quotes, ',' otherwise.
    static char guessDelimiter(const QByteArray &text);

private:
    const QByteArray &text_;
    char delimiter_;
    qsizetype at_;
    int line_ = 1;
};

} // namespace kv
