#pragma once

#include <QString>

namespace kv {

// The keys of a program's version information, by index:
// 0 CompanyName, 1 FileDescription, 2 FileVersion, 3 InternalName, 4 LegalCopyright,
// 5 LegalTradeMarks, 6 OriginalFilename, 7 ProductName, 8 ProductVersion, 9 Comments.
constexpr int VersionKeyCount = 10;
QString VersionKeyName(int index);

// The text of a key in the version information embedded in a file (the programs carry
// theirs as a recognisable block, see VersionBlock.h); "" for an unknown index, a file
// without version information or with another language block than 040904E4, or a file
// that cannot be read. Never throws.
QString FileVersionText(const QString &fileName, int index);

} // namespace kv
