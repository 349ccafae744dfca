#pragma once

#include <QString>

namespace kv::paradox {

// Whether a text read from a table looks decoded in the wrong code page: a cultivar
// name, origin or remark holds letters, digits and ordinary punctuation, never a
// control character, an undefined byte, a line-drawing sign, nor a Latin word with a
// Greek, Cyrillic or typographic sign wedged between its letters ("TΩte", "Tˆte",
// "Caf‚") or an accented capital inside a word of small letters ("TÛte"), which is what
// a DOS text read as Windows text (or the other way round) gives.
bool LooksWronglyDecoded(const QString &text);

} // namespace kv::paradox
