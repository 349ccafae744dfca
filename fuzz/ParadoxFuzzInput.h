#pragma once

// The shape of one fuzz input for the Paradox import: a byte that picks the table's
// name, the bytes of the .DB file and, after a marker, those of its .MB file.
#include <QByteArray>
#include <QString>
#include <optional>

namespace kv::fuzz {

inline const char *const TableNames[] = {"Cdata.DB", "Csizes.DB",   "Cstdoogst.DB",
                                         "Sizes.DB", "Locaties.db", "Kbroei14.DB"};
inline const QByteArray MemoMarker = QByteArrayLiteral("\n--memo file--\n");

struct ParadoxFuzzInput {
    QString tableName;
    QByteArray table;
    std::optional<QByteArray> memo;
};

inline ParadoxFuzzInput SplitInput(const QByteArray &input)
{
    ParadoxFuzzInput out;
    if (input.isEmpty())
        return out;
    out.tableName = QString::fromLatin1(TableNames[static_cast<unsigned char>(input[0]) % 6]);
    out.table = input.mid(1);
    const qsizetype marker = out.table.indexOf(MemoMarker);
    if (marker >= 0) {
        out.memo = out.table.mid(marker + MemoMarker.size());
        out.table.truncate(marker);
    }
    return out;
}

inline QByteArray JoinInput(int tableIndex, const QByteArray &table, const std::optional<QByteArray> &memo)
{
    QByteArray input(1, char(tableIndex));
    input += table;
    if (memo)
        input += MemoMarker + *memo;
    return input;
}

} // namespace kv::fuzz
