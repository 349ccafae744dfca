#pragma once

// The shape of one fuzz input for the Paradox import: a byte that picks the table's
// name (low bits) and whether a table the reader takes goes on through the whole folder
// import (high bit), the bytes of the .DB file and, after a marker, those of its .MB
// file. The folder import is a thousand times slower than the reader, so only inputs
// that ask for it pay for it.
#include <QByteArray>
#include <QString>
#include <optional>

namespace kv::fuzz {

inline const char *const TableNames[] = {"Cdata.DB", "Csizes.DB",   "Cstdoogst.DB",
                                         "Sizes.DB", "Locaties.db", "Kbroei14.DB"};
inline const QByteArray MemoMarker = QByteArrayLiteral("\n--memo file--\n");

struct ParadoxFuzzInput {
    QString tableName;
    bool throughImport = false;
    QByteArray table;
    std::optional<QByteArray> memo;
};

inline ParadoxFuzzInput SplitInput(const QByteArray &input)
{
    ParadoxFuzzInput out;
    if (input.isEmpty())
        return out;
    const auto choice = static_cast<unsigned char>(input[0]);
    out.tableName = QString::fromLatin1(TableNames[(choice & 0x7f) % 6]);
    out.throughImport = (choice & 0x80) != 0;
    out.table = input.mid(1);
    const qsizetype marker = out.table.indexOf(MemoMarker);
    if (marker >= 0) {
        out.memo = out.table.mid(marker + MemoMarker.size());
        out.table.truncate(marker);
    }
    return out;
}

inline QByteArray JoinInput(int tableIndex, bool throughImport, const QByteArray &table,
                            const std::optional<QByteArray> &memo)
{
    QByteArray input(1, char(tableIndex | (throughImport ? 0x80 : 0)));
    input += table;
    if (memo)
        input += MemoMarker + *memo;
    return input;
}

} // namespace kv::fuzz
