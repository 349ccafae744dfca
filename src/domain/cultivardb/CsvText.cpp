/*
 * Splits comma-separated text into lines of fields in a single pass. The pass tracks whether it is
 * inside quotes and whether the current field has begun. readFile decodes a whole file as UTF-8
 * and hands it to parse.
 */
#include "domain/cultivardb/CsvText.h"

#include "platform/core/Exceptions.h"

#include <QFile>

namespace kv {

QList<QStringList> CsvText::parse(const QString &text)
{
    QList<QStringList> lines;
    QStringList fields;
    QString field;
    bool quoted = false;
    // An opening quote sets this, so that a line holding only "" yields one empty field instead of
    // counting as blank.
    bool fieldStarted = false;
    const auto endField = [&] {
        fields << field;
        field.clear();
        fieldStarted = false;
    };
    const auto endLine = [&] {
        if (fields.isEmpty() && field.isEmpty() && !fieldStarted)
            return; // blank line
        endField();
        lines << fields;
        fields.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            fieldStarted = true;
        } else if (c == QLatin1Char(',')) {
            endField();
            fieldStarted = true; // a line "a," has two fields
        } else if (c == QLatin1Char('\n')) {
            endLine();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    if (quoted)
        throw EDatabaseError(QStringLiteral("Unterminated quoted field in comma-separated text"));
    // Closes the last line when the text does not end with a line break.
    endLine();
    return lines;
}

QList<QStringList> CsvText::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return parse(QString::fromUtf8(file.readAll()));
}

} // namespace kv
