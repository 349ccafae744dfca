#include "import/DecodedTextCheck.h"

namespace kv::paradox {

namespace {

bool IsLatinLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

// Signs that never stand inside a word of a grower's text: line drawing and blocks,
// mathematical and Greek signs of the DOS code pages, and the typographic signs of the
// Windows code page that DOS letters turn into.
bool IsForeignInWord(char16_t c)
{
    if (c >= 0x370 && c <= 0x4FF) // Greek and Cyrillic
        return true;
    if (c >= 0x2200 && c <= 0x25FF) // mathematical signs, line drawing, blocks, shapes
        return true;
    switch (c) {
    case 0x192:  // ƒ
    case 0x2C6:  // ˆ
    case 0x2DC:  // ˜
    case 0x201A: // ‚
    case 0x201E: // „
    case 0x2020: // †
    case 0x2021: // ‡
    case 0x2030: // ‰
    case 0x2039: // ‹
    case 0x203A: // ›
    case 0x2022: // •
    case 0x2122: // ™
    case 0xA4:   // ¤
    case 0xA6:   // ¦
    case 0xAC:   // ¬
        return true;
    default:
        return false;
    }
}

} // namespace

bool LooksWronglyDecoded(const QString &text)
{
    bool latinInWord = false;
    bool foreignInWord = false;
    // A run of letters: a capital with an accent inside a word that also has small
    // letters ("TÛte") is what Windows letters read as DOS text give.
    int runLength = 0;
    bool runHasSmall = false;
    bool runHasInnerAccentedCapital = false;
    const auto endRun = [&]() {
        const bool odd = runHasSmall && runHasInnerAccentedCapital;
        runLength = 0;
        runHasSmall = runHasInnerAccentedCapital = false;
        return odd;
    };
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == 0xFFFD || (c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') || (c >= 0x7F && c < 0xA0) ||
            (c >= 0x2500 && c <= 0x259F))
            return true;
        if (ch.isLetter()) {
            runHasSmall = runHasSmall || ch.isLower();
            runHasInnerAccentedCapital =
                runHasInnerAccentedCapital || (runLength > 0 && ch.isUpper() && c >= 0xC0);
            ++runLength;
        } else if (endRun()) {
            return true;
        }
        if (ch.isSpace()) {
            latinInWord = foreignInWord = false;
            continue;
        }
        latinInWord = latinInWord || IsLatinLetter(c);
        foreignInWord = foreignInWord || IsForeignInWord(c);
        if (latinInWord && foreignInWord)
            return true;
    }
    return endRun();
}

} // namespace kv::paradox
