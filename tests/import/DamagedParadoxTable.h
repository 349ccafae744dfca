#pragma once

// Damaged and unusual Paradox tables, made from a sound table written with pxlib by
// changing the bytes a damaged disk, a hostile file or an older tool would change.
#include "OldInstallation.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// pxlib's block encryption, the one a password-protected table has on disk.
extern "C" {
void px_encrypt_db_block(unsigned char *src, unsigned char *dest, unsigned long encryption,
                         unsigned long blocksize, unsigned long blockno);
void px_encrypt_mb_block(unsigned char *src, unsigned char *dest, unsigned long encryption,
                         unsigned long blocksize);
}

namespace kv::test {

// Places in a table file's header.
namespace header {
constexpr int RecordSize = 0x00;
constexpr int HeaderSize = 0x02;
constexpr int BlockKb = 0x05;
constexpr int RecordCount = 0x06;
constexpr int FileBlocks = 0x0c;
constexpr int FirstBlock = 0x0e;
constexpr int Encryption = 0x25;
constexpr int CodePage = 0x6a;
constexpr int FieldList = 0x78; // type and length of each field
} // namespace header

inline QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

inline int Get16(const QByteArray &bytes, int at)
{
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

inline void Put16(QByteArray &bytes, int at, int value)
{
    bytes[at] = char(value & 0xff);
    bytes[at + 1] = char((value >> 8) & 0xff);
}

inline void Put32(QByteArray &bytes, int at, qint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((quint32(value) >> (8 * i)) & 0xff);
}

// Where data block n (from 1) starts.
inline int BlockStart(const QByteArray &bytes, int block)
{
    return Get16(bytes, header::HeaderSize) +
           (block - 1) * static_cast<unsigned char>(bytes[header::BlockKb]) * 1024;
}

// A small cultivar table: two texts, a short, a money value and a logical; records
// enough for two data blocks when `records` is large.
inline void WriteSmallCdata(const QString &file, int records = 3, int codePage = 1252)
{
    using T = ParadoxFieldType;
    ParadoxTable table;
    table.keyFieldCount = 2;
    table.fields = {Field("Cultivar", T::Alpha, 50), Field("Source", T::Alpha, 30),
                    Field("Hoofdgroep", T::Short), Field("Prijs", T::Money), Field("PGvoorraad", T::Logical)};
    for (int i = 0; i < records; ++i)
        table.records.append({i == 0 ? QStringLiteral("Tête-à-Tête") : QStringLiteral("Cultivar %1").arg(i),
                              QStringLiteral("Lisse"), 1, 0.25 * i, i % 2 == 0});
    paradox::WriteParadoxTable(file, table, codePage);
}

// Declares field `index` (from 0) as another type and length in the field list and
// makes the record size agree, so that only the field's own declaration is wrong. A BCD
// field declares its decimals and takes 17 bytes: storedLength tells the bytes taken
// when they differ from the declared number.
inline void Redeclare(QByteArray &bytes, int index, int typeCode, int declared, int storedLength = -1)
{
    const int at = header::FieldList + 2 * index;
    const int oldLength = static_cast<unsigned char>(bytes[at + 1]);
    bytes[at] = char(typeCode);
    bytes[at + 1] = char(declared);
    const int length = storedLength < 0 ? declared : storedLength;
    const int oldSize = Get16(bytes, header::RecordSize);
    const int newSize = oldSize - oldLength + length;
    Put16(bytes, header::RecordSize, newSize);
    // Each data block keeps its number of records.
    for (int block = 1; block <= Get16(bytes, header::FileBlocks); ++block) {
        const int at = BlockStart(bytes, block) + 4;
        const int records = qint16(Get16(bytes, at)) / oldSize + 1;
        Put16(bytes, at, (records - 1) * newSize);
    }
}

// Protects a table (and its memo file) as a password does: every data block encrypted.
inline void Encrypt(const QString &file, quint32 encryption, const QString &memoFile = {})
{
    QByteArray bytes = FileBytes(file);
    const int blockSize = static_cast<unsigned char>(bytes[header::BlockKb]) * 1024;
    for (int block = 1; block <= Get16(bytes, header::FileBlocks); ++block) {
        auto *data = reinterpret_cast<unsigned char *>(bytes.data() + BlockStart(bytes, block));
        px_encrypt_db_block(data, data, encryption, static_cast<unsigned long>(blockSize),
                            static_cast<unsigned long>(block));
    }
    Put32(bytes, header::Encryption, qint32(encryption));
    WriteFileBytes(file, bytes);
    if (!memoFile.isEmpty()) {
        QByteArray memo = FileBytes(memoFile);
        auto *data = reinterpret_cast<unsigned char *>(memo.data());
        px_encrypt_mb_block(data, data, encryption, static_cast<unsigned long>(memo.size() / 256 * 256));
        WriteFileBytes(memoFile, memo);
    }
}

} // namespace kv::test
