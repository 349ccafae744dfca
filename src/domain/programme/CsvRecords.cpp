/*
 * Reads CSV text one record at a time. The byte offset and line counter persist in the reader
 * between calls to next. Each record carries the line it started on, and either its fields decoded
 * as UTF-8 or a problem text with no fields. parse collects every record, problem records
 * included. guessDelimiter looks only at the first line outside quotes.
 */
#include "domain/programme/CsvRecords.h"

#include <QStringDecoder>

namespace kv {

namespace {

qsizetype bomLength(const QByteArray &text)
{
    // The UTF-8 byte order mark is three bytes long and is skipped by both the delimiter guess and
    // the reader.
    return text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

bool decode(const QByteArray &bytes, QString &out)
{
    // A stateless decoder checks each field on its own, so an invalid sequence is reported for the
    // field that holds it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = utf8.decode(bytes);
    return !utf8.hasError();
}

} // namespace

char CsvRecords::guessDelimiter(const QByteArray &text)
{
    int commas = 0, semicolons = 0;
    bool quoted = false;
    for (qsizetype i = bomLength(text); i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == ';')
            ++semicolons;
    }
    // A tie goes to the comma. "a;b,c;d" has 2 semicolons and 1 comma, so it gives ';'.
    return semicolons > commas ? ';' : ',';
}

CsvRecords::CsvRecords(const QByteArray &text, char delimiter)
    : text_(text), delimiter_(delimiter), at_(bomLength(text))
{
}

QList<CsvRecords::Record> CsvRecords::parse(const QByteArray &text, char delimiter)
{
    QList<Record> records;
    CsvRecords reader(text, delimiter);
    Record record;
    while (reader.next(record))
        records.append(record);
    return records;
}

bool CsvRecords::next(Record &record)
{
    const QByteArray &text = text_;
    const char delimiter = delimiter_;
    const qsizetype end = text.size();
    // These are references, so the position and line count carry over to the next call.
    qsizetype &i = at_;
    int &line = line_;
    while (i < end) {
        record = Record();
        record.line = line;
        // An empty line holds no record.
        if (text.at(i) == '\n' || (text.at(i) == '\r' && i + 1 < end && text.at(i + 1) == '\n')) {
            i += text.at(i) == '\r' ? 2 : 1;
            ++line;
            continue;
        }
        QList<QByteArray> fields;
        QByteArray field;
        bool recordDone = false;
        while (!recordDone) {
            field.clear();
            if (i < end && text.at(i) == '"') {
                // A quoted field, up to its closing quote.
                const int opened = line;
                ++i;
                bool closed = false;
                while (i < end) {
                    const char c = text.at(i);
                    if (c == '"') {
                        // A doubled quote stands for one quote: "a""b" reads as a"b.
                        if (i + 1 < end && text.at(i + 1) == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (c == '\n')
                        ++line;
                    field += c;
                    ++i;
                }
                // i now equals end, so the next call returns false.
                if (!closed) {
                    // The rest of the text lies inside the quote: nothing after it is read.
                    record.problem = QStringLiteral("a quote opened on line %1 is never closed").arg(opened);
                    return true;
                }
                // Only the first problem of a record is kept; the stray text is still read into
                // the field below.
                if (i < end && text.at(i) != delimiter && text.at(i) != '\n' && text.at(i) != '\r' &&
                    record.problem.isEmpty())
                    record.problem = QStringLiteral("text after a closing quote");
            }
            // The rest of an unquoted field (or what follows a bad closing quote).
            while (i < end && text.at(i) != delimiter && text.at(i) != '\n') {
                const char c = text.at(i);
                // A '\r' just before '\n' or at the end of the text is dropped; any other '\r'
                // stays in the field.
                if (c == '\r' && (i + 1 == end || text.at(i + 1) == '\n')) {
                    ++i;
                    continue;
                }
                if (c == '"' && record.problem.isEmpty())
                    record.problem = QStringLiteral("a quote inside a field that does not start with one");
                field += c;
                ++i;
            }
            fields.append(field);
            // A trailing delimiter yields an empty last field: "a,b," gives three fields.
            if (i < end && text.at(i) == delimiter) {
                ++i;
                continue;
            }
            recordDone = true;
            if (i < end) { // the line break
                ++i;
                ++line;
            }
        }
        // A record with a problem gets no fields, and a decoding failure clears those already
        // decoded.
        if (record.problem.isEmpty()) {
            for (const QByteArray &bytes : std::as_const(fields)) {
                QString value;
                if (!decode(bytes, value)) {
                    record.problem = QStringLiteral("not valid UTF-8 text");
                    record.fields.clear();
                    break;
                }
                record.fields.append(value);
            }
        }
        return true;
    }
    // False only when the text is used up, including after trailing empty lines.
    return false;
}

} // namespace kv
