/*
 * Reads and rewrites ini files as lists of raw byte lines, so that a write can change one line and
 * put every other line back unchanged. readLines splits the file at line feeds and leaves any
 * carriage return on its line. locate finds the first section of a name, where its last non-blank
 * line ends, and the first matching key inside it. The readers decode from that, and the writers
 * edit the list and pass it to writeLines, which replaces the file through QSaveFile. Nothing is
 * held between calls, so each call reads the file afresh.
 */
#include "platform/settings/TIniFile.h"

#include "platform/core/Exceptions.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>

namespace kv {

namespace {
// Text of the file as the platform wrote it: UTF-8, or Latin-1 for older files.
QString decode(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    // When UTF-8 decoding had to insert replacement characters, the bytes are read as Latin-1
    // instead, which turns every byte into exactly one character; a file that already holds the
    // checked byte sequence stays UTF-8.
    if (text.contains(QChar::ReplacementCharacter) && !bytes.contains("\xEF\xBF\xBD"))
        return QString::fromLatin1(bytes);
    return text;
}

QByteArray withoutLineEnd(const QByteArray &line)
{
    // Splitting at line feeds leaves the carriage return of a CRLF file on each line; this strips
    // it so that edits see only the content.
    return line.endsWith('\r') ? line.chopped(1) : line;
}

bool isSectionHeader(const QByteArray &line, QString *name)
{
    const QByteArray trimmed = line.trimmed();
    // A line is a header only when its trimmed form both begins with '[' and ends with ']'; " [
    // Main ] " gives the name "Main" because the inner text is trimmed as well.
    if (!trimmed.startsWith('[') || !trimmed.endsWith(']'))
        return false;
    *name = decode(trimmed.mid(1, trimmed.size() - 2)).trimmed();
    return true;
}

bool isKeyLine(const QByteArray &line, QString *name, QByteArray *value)
{
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(';'))
        return false;
    const qsizetype equals = trimmed.indexOf('=');
    // A line without '=' (index -1) or with '=' in first place (an empty name) is not a key; "a =
    // b" gives the name "a" and the raw value bytes "b", which callers decode.
    if (equals <= 0)
        return false;
    *name = decode(trimmed.left(equals)).trimmed();
    *value = trimmed.mid(equals + 1).trimmed();
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

QList<QByteArray> TIniFile::readLines(bool forWriting) const
{
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that exists but cannot be read is never replaced by one holding less.
        if (forWriting && file.exists())
            throw Exception(QStringLiteral("Unable to write to %1").arg(fileName_));
        // A missing file reads as empty, so a write starts from no lines and creates the file.
        return {};
    }
    QList<QByteArray> lines = file.readAll().split('\n');
    // Splitting "a\nb\n" gives "a", "b" and an empty last item; dropping that item keeps each
    // rewrite from adding one more line.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast(); // the file ended with a line break
    return lines;
}

TIniFile::Location TIniFile::locate(const QList<QByteArray> &lines, const QString &section,
                                    const QString &ident)
{
    Location where;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString name;
        QByteArray value;
        if (isSectionHeader(lines.at(i), &name)) {
            // A second header after the wanted section ends the search, so a later section of the
            // same name is never looked at; ReadAll follows the same rule.
            if (inSection)
                break;
            inSection = sameName(name, section);
            if (inSection) {
                where.sectionLine = i;
                where.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        // sectionEnd moves only past non-blank lines, so a key added to the section goes before
        // the blank lines that separate it from the next one.
        if (!lines.at(i).trimmed().isEmpty())
            where.sectionEnd = i + 1;
        // Only the first matching key is recorded; duplicates below it are ignored by reads and by
        // writes.
        if (where.keyLine < 0 && isKeyLine(lines.at(i), &name, &value) && sameName(name, ident))
            where.keyLine = i;
    }
    return where;
}

QString TIniFile::ReadString(const QString &section, const QString &ident, const QString &defaultValue) const
{
    const QList<QByteArray> lines = readLines();
    const Location where = locate(lines, section, ident);
    if (where.keyLine < 0)
        return defaultValue;
    QString name;
    QByteArray value;
    // isKeyLine already accepted this line in locate, so here it only fills name and value again.
    isKeyLine(lines.at(where.keyLine), &name, &value);
    return decode(value);
}

int TCustomIniFile::ReadInteger(const QString &section, const QString &ident, int defaultValue) const
{
    const QString text = ReadString(section, ident, QString()).trimmed();
    bool ok = false;
    int value = 0;
    // "$1F" and "0x1f" both read as 31 and "12" as 12; a missing key gives "", which fails toInt
    // and yields the default, as does any trailing text.
    if (text.startsWith(QLatin1Char('$')))
        value = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool TIniFile::ValueExists(const QString &section, const QString &ident) const
{
    return locate(readLines(), section, ident).keyLine >= 0;
}

void TIniFile::writeLines(const QList<QByteArray> &lines) const
{
    QSaveFile file(fileName_);
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + '\n';
    // QSaveFile writes a temporary file that commit moves over the target, so a failed write
    // leaves the old file whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Unable to write to %1").arg(fileName_));
}

void TIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    QList<QByteArray> lines = readLines(true);
    // Keep the file's own line ending; a new file gets plain line feeds.
    const bool crlf = !lines.isEmpty() && lines.constFirst().endsWith('\r');
    const QByteArray eol = crlf ? QByteArray("\r") : QByteArray();
    QString flat = value;
    // A line break inside the value would split it over several lines of the file, so each one
    // becomes a space.
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));

    const Location where = locate(lines, section, ident);
    if (where.keyLine >= 0) {
        const QByteArray old = withoutLineEnd(lines.at(where.keyLine));
        const QByteArray keepEol = lines.at(where.keyLine).endsWith('\r') ? QByteArray("\r") : QByteArray();
        // Everything up to and including '=' is kept byte for byte, with the key's spelling, its
        // indentation and the line's own carriage return; "  Path = old" set to "new" becomes "
        // Path =new".
        lines[where.keyLine] = old.left(old.indexOf('=') + 1) + flat.toUtf8() + keepEol;
    } else {
        const QByteArray line = ident.toUtf8() + '=' + flat.toUtf8() + eol;
        if (where.sectionLine >= 0) {
            lines.insert(where.sectionEnd, line);
        } else {
            // A blank line separates the new section from a non-blank last line; in a CRLF file
            // that blank line is a lone carriage return.
            if (!lines.isEmpty() && !withoutLineEnd(lines.constLast()).trimmed().isEmpty())
                lines.append(eol);
            lines.append('[' + section.toUtf8() + ']' + eol);
            lines.append(line);
        }
    }
    writeLines(lines);
}

void TCustomIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

void TIniFile::DeleteKey(const QString &section, const QString &ident)
{
    QList<QByteArray> lines = readLines(true);
    const Location where = locate(lines, section, ident);
    // A missing key leaves the file untouched.
    if (where.keyLine < 0)
        return;
    lines.removeAt(where.keyLine);
    writeLines(lines);
}

QList<TCustomIniFile::Value> TIniFile::ReadAll() const
{
    // As ReadString finds them: the first section of a name, the first key in it.
    QList<Value> values;
    QStringList sectionsSeen;
    QString section;
    bool counts = false;
    for (const QByteArray &line : readLines()) {
        QString name;
        QByteArray value;
        if (isSectionHeader(line, &name)) {
            // A repeated header switches collecting off until the next new section, and the
            // none_of test keeps only the first of any duplicate keys.
            counts = !sectionsSeen.contains(name, Qt::CaseInsensitive);
            sectionsSeen << name;
            section = name;
        } else if (counts && isKeyLine(line, &name, &value) &&
                   std::none_of(values.cbegin(), values.cend(), [&](const Value &seen) {
                       return sameName(seen.section, section) && sameName(seen.ident, name);
                   })) {
            values.append({section, name, decode(value)});
        }
    }
    return values;
}

} // namespace kv
