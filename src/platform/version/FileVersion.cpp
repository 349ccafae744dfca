/*
 * Finds one version text in a file's raw bytes. findInBytes scans for the start mark and hands
 * each hit to parseBlock, which reads a block of NUL-terminated texts: an empty text, a language
 * text, name/value pairs up to an empty name, then the end mark. The first well-formed block
 * answers, and the file is memory-mapped when possible and read whole otherwise.
 */
#include "platform/version/FileVersion.h"

#include "platform/version/VersionBlock.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>

namespace kv {

namespace {
// The order gives each index its meaning in VersionKeyName and FileVersionText: index 2 is
// "FileVersion".
const std::array<const char *, VersionKeyCount> keyNames = {
    "CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTradeMarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments"};

// A block is read only within 16 KiB of its mark, so a text with no NUL before that limit makes
// the block malformed.
constexpr qsizetype MaxBlockSize = 16 * 1024;

QByteArray reversed(const char *text)
{
    QByteArray mark(text);
    std::reverse(mark.begin(), mark.end());
    return mark;
}

// Reads NUL-terminated texts from a block of bytes.
class TextReader {
public:
    TextReader(const char *begin, const char *end) : pos_(begin), end_(end) {}
    std::optional<QByteArray> next()
    {
        const char *nul = std::find(pos_, end_, '\0');
        // A text without a terminating NUL before the end is not returned.
        if (nul == end_)
            return std::nullopt;
        QByteArray text(pos_, nul - pos_);
        pos_ = nul + 1;
        return text;
    }

private:
    const char *pos_;
    const char *end_;
};

bool isKeyName(const QByteArray &key)
{
    return !key.isEmpty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

// Parses a block that starts right after the start mark; answers the value of `key`
// (empty when the block lacks it) or nothing when the block is not well formed.
std::optional<QByteArray> parseBlock(const char *begin, const char *end, const QByteArray &key)
{
    TextReader reader(begin, std::min(end, begin + MaxBlockSize));
    if (reader.next() != QByteArray())
        return std::nullopt; // the NUL that ends the start mark
    const auto language = reader.next();
    if (!language || !language->startsWith(VersionBlock::LanguagePrefix))
        return std::nullopt;
    const bool ourLanguage = language->mid(qstrlen(VersionBlock::LanguagePrefix)) == VersionBlock::Language;
    QByteArray found;
    for (;;) {
        const auto name = reader.next();
        if (!name)
            return std::nullopt;
        if (name->isEmpty())
            break;
        const auto value = reader.next();
        if (!isKeyName(*name) || !value)
            return std::nullopt;
        // Names compare without regard to case, and a later pair with the same name replaces the
        // earlier value.
        if (ourLanguage && qstricmp(name->constData(), key.constData()) == 0)
            found = *value;
    }
    if (reader.next() != reversed(VersionBlock::EndMarkReversed))
        return std::nullopt;
    // A well-formed block without the key answers an empty value, which findInBytes returns as
    // empty text without searching further.
    return found;
}

QString findInBytes(const char *data, qsizetype size, const QByteArray &key)
{
    const QByteArray mark = reversed(VersionBlock::StartMarkReversed);
    const std::boyer_moore_horspool_searcher searcher(mark.begin(), mark.end());
    const char *end = data + size;
    for (const char *at = std::search(data, end, searcher); at != end;
         at = std::search(at + 1, end, searcher)) {
        if (const auto value = parseBlock(at + mark.size(), end, key))
            return QString::fromUtf8(*value);
    }
    return QString();
}
} // namespace

QString VersionKeyName(int index)
{
    // Indexes outside 0..VersionKeyCount-1 give an empty name.
    return index >= 0 && index < VersionKeyCount ? QString::fromLatin1(keyNames[index]) : QString();
}

QString FileVersionText(const QString &fileName, int index)
{
    try {
        if (index < 0 || index >= VersionKeyCount || !QFileInfo(fileName).isFile())
            return QString();
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly) || file.size() <= 0)
            return QString();
        const QByteArray key(keyNames[index]);
        if (const uchar *mapped = file.map(0, file.size())) {
            const QString text = findInBytes(reinterpret_cast<const char *>(mapped), file.size(), key);
            // The mapping is released before the text is returned.
            file.unmap(const_cast<uchar *>(mapped));
            return text;
        }
        const QByteArray bytes = file.readAll();
        return findInBytes(bytes.constData(), bytes.size(), key);
    } catch (...) {
        return QString();
    }
}

} // namespace kv
