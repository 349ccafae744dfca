#pragma once

#include "import/ParadoxTable.h"

#include <QByteArray>
#include <functional>

namespace kv::paradox {

// Reads a Paradox table from the bytes of its .DB file, checking the header, the field
// list and the chain of data blocks against the file's size before any record is read,
// so that a damaged or hostile file is refused with a message instead of being read
// past its end, looped in or allocated for. readMemo gives the bytes of the table's .MB
// file (and its name) and is asked only when the table has memo fields; it throws when that file is
// missing. fileName names the table in messages. Throws EDatabaseError naming the file.
struct MemoFileBytes {
    QString fileName; // names the memo file in messages
    QByteArray bytes;
};
ParadoxTable ParseParadoxTable(const QByteArray &tableBytes, const QString &fileName,
                               const std::function<MemoFileBytes()> &readMemo);

} // namespace kv::paradox
