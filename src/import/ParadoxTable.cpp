#include "import/ParadoxTable.h"

#include "platform/core/Exceptions.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
// pxlib is a C library whose header declares no C linkage itself.
extern "C" {
#include <paradox.h>
}

namespace kv::paradox {

namespace {

// Paradox keeps dates as days since 1 January of the year 1 (day 1); the Julian day
// number of that day minus one.
constexpr qint64 ParadoxDateOffset = 1721425;
// A memo field ends in a pointer to the .MB file: block offset and index (4 bytes),
// length (4 bytes), modification number (2 bytes).
constexpr int MemoPointerSize = 10;
// Blocks of a memo file.
constexpr int MemoBlockSize = 4096;

EDatabaseError fileError(const QString &file, const QString &reason)
{
    return EDatabaseError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), reason));
}

quint32 littleEndian32(const char *data)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
}

quint16 littleEndian16(const char *data)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    return quint16(bytes[0] | bytes[1] << 8);
}

// One pxlib document; errors it reports are kept for the message of the caller.
class PxDocument {
public:
    PxDocument() : doc_(PX_new3(&PxDocument::onError, nullptr, nullptr, nullptr, this))
    {
        if (!doc_)
            throw EDatabaseError(QStringLiteral("The Paradox library could not start"));
    }
    ~PxDocument()
    {
        if (open_)
            PX_close(doc_);
        PX_delete(doc_);
    }
    PxDocument(const PxDocument &) = delete;
    PxDocument &operator=(const PxDocument &) = delete;

    pxdoc_t *get() const { return doc_; }
    void setOpen() { open_ = true; }
    QString lastError() const { return lastError_; }

private:
    static void onError(pxdoc_t *, int level, const char *message, void *self)
    {
        if (level != PX_Warning)
            static_cast<PxDocument *>(self)->lastError_ = QString::fromLocal8Bit(message);
    }

    pxdoc_t *doc_;
    bool open_ = false;
    QString lastError_;
};

// Texts of the table's code page to and from Unicode (the tables of the earlier program
// use the Western European Windows code page 1252).
class CodePageText {
public:
    explicit CodePageText(int codePage) : codePage_(codePage)
    {
        const QByteArray name = "CP" + QByteArray::number(codePage);
        toUtf8_ = iconv_open("UTF-8", name.constData());
        fromUtf8_ = iconv_open((name + "//TRANSLIT").constData(), "UTF-8");
        if (toUtf8_ == iconv_t(-1) || fromUtf8_ == iconv_t(-1)) {
            close();
            throw EDatabaseError(QStringLiteral("code page %1 is not known on this computer").arg(codePage));
        }
    }
    ~CodePageText() { close(); }
    CodePageText(const CodePageText &) = delete;
    CodePageText &operator=(const CodePageText &) = delete;

    QString decode(const char *data, int length) const
    {
        const QByteArray utf8 = convert(toUtf8_, QByteArray(data, length));
        return QString::fromUtf8(utf8);
    }
    QByteArray encode(const QString &text) const { return convert(fromUtf8_, text.toUtf8()); }

private:
    QByteArray convert(iconv_t converter, QByteArray input) const
    {
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        QByteArray output(input.size() * 4 + 4, Qt::Uninitialized);
        char *in = input.data();
        size_t inLeft = size_t(input.size());
        char *out = output.data();
        size_t outLeft = size_t(output.size());
        while (inLeft > 0) {
            if (iconv(converter, &in, &inLeft, &out, &outLeft) != size_t(-1))
                break;
            if (errno != EILSEQ && errno != EINVAL)
                break;
            // A byte the code page does not define: keep a replacement and go on.
            ++in;
            --inLeft;
            if (outLeft > 0) {
                *out++ = '?';
                --outLeft;
            }
        }
        output.truncate(int(out - output.data()));
        return output;
    }
    void close()
    {
        if (toUtf8_ != iconv_t(-1))
            iconv_close(toUtf8_);
        if (fromUtf8_ != iconv_t(-1))
            iconv_close(fromUtf8_);
        toUtf8_ = fromUtf8_ = iconv_t(-1);
    }

    int codePage_;
    iconv_t toUtf8_ = iconv_t(-1);
    iconv_t fromUtf8_ = iconv_t(-1);
};

// The .MB file of a table, read whole. The texts are found through the pointer at the
// end of each memo field: a block of one text (type 2), or a block shared by several
// small texts (type 3) with a table of entries after its header.
class MemoFile {
public:
    MemoFile(const QString &path) : path_(path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw fileError(path, QStringLiteral("the memo file cannot be read"));
        data_ = file.readAll();
        if (data_.size() < MemoBlockSize || data_.at(0) != 0)
            throw fileError(path, QStringLiteral("not a Paradox memo file"));
    }

    // The bytes of the memo whose pointer ends the field; empty when it has none.
    QByteArray text(const char *field, int fieldLength, int recordNumber) const
    {
        const int inRecord = fieldLength - MemoPointerSize;
        const char *pointer = field + inRecord;
        const quint32 offsetAndIndex = littleEndian32(pointer);
        const quint32 length = littleEndian32(pointer + 4);
        if (length == 0)
            return {};
        if (length <= quint32(inRecord))
            return QByteArray(field, int(length));
        const qint64 block = offsetAndIndex & 0xffffff00u;
        const int index = int(offsetAndIndex & 0xffu);
        if (block <= 0 || block + MemoBlockSize > data_.size())
            throw damaged(recordNumber);
        const char *head = data_.constData() + block;
        if (head[0] == 2) { // one text in its own blocks: type, blocks, length, modification
            if (index != 0xff || littleEndian32(head + 3) != length ||
                block + 9 + qint64(length) > qint64(data_.size()))
                throw damaged(recordNumber);
            return QByteArray(head + 9, int(length));
        }
        if (head[0] == 3 && index < 64) { // shared block: 12-byte header, 5-byte entries
            const auto *entry = reinterpret_cast<const unsigned char *>(head + 12 + index * 5);
            const qint64 start = qint64(entry[0]) * 16;
            const quint32 stored = (quint32(entry[1]) - 1) * 16 + entry[4];
            if (entry[1] == 0 || stored != length || start + length > MemoBlockSize)
                throw damaged(recordNumber);
            return QByteArray(head + start, int(length));
        }
        throw damaged(recordNumber);
    }

private:
    EDatabaseError damaged(int recordNumber) const
    {
        return fileError(
            path_,
            QStringLiteral("the memo of record %1 cannot be found; the file is damaged").arg(recordNumber));
    }

    QString path_;
    QByteArray data_;
};

struct TypeInfo {
    char pxType;
    ParadoxFieldType type;
    const char *name;
};

const TypeInfo Types[] = {
    {pxfAlpha, ParadoxFieldType::Alpha, "alpha"},
    {pxfShort, ParadoxFieldType::Short, "short"},
    {pxfLong, ParadoxFieldType::Long, "long integer"},
    {pxfAutoInc, ParadoxFieldType::AutoInc, "autoincrement"},
    {pxfNumber, ParadoxFieldType::Number, "number"},
    {pxfCurrency, ParadoxFieldType::Money, "money"},
    {pxfDate, ParadoxFieldType::Date, "date"},
    {pxfLogical, ParadoxFieldType::Logical, "logical"},
    {pxfMemoBLOb, ParadoxFieldType::Memo, "memo"},
    {pxfFmtMemoBLOb, ParadoxFieldType::Memo, "memo"},
    {pxfBLOb, ParadoxFieldType::Memo, "binary"},
};

const char *ForeignTypeName(int pxType)
{
    switch (pxType) {
    case pxfTime:
        return "time";
    case pxfTimestamp:
        return "timestamp";
    case pxfBCD:
        return "BCD";
    case pxfBytes:
        return "bytes";
    case pxfGraphic:
        return "graphic";
    case pxfOLE:
        return "OLE";
    default:
        return "unknown";
    }
}

char PxType(ParadoxFieldType type)
{
    for (const TypeInfo &info : Types)
        if (info.type == type)
            return info.pxType;
    return pxfAlpha;
}

// The table's own header, checked before pxlib reads it, so that a file that is no
// table or lost its end is named instead of being read past its end.
void CheckHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw fileError(path, QStringLiteral("the table cannot be read"));
    const qint64 size = file.size();
    const QByteArray head = file.read(0x78);
    if (head.size() < 0x78)
        throw fileError(path, QStringLiteral("the table is truncated or not a Paradox table"));
    const int recordSize = littleEndian16(head.constData());
    const int headerSize = littleEndian16(head.constData() + 2);
    const int fileType = static_cast<unsigned char>(head.at(4));
    const int blockKb = static_cast<unsigned char>(head.at(5));
    const int fileBlocks = littleEndian16(head.constData() + 0x0c);
    const bool knownBlockSize = blockKb == 1 || blockKb == 2 || blockKb == 3 || blockKb == 4 ||
                                blockKb == 8 || blockKb == 16 || blockKb == 32;
    if ((fileType != pxfFileTypIndexDB && fileType != pxfFileTypNonIndexDB) || recordSize <= 0 ||
        headerSize < 0x78 || !knownBlockSize)
        throw fileError(path, QStringLiteral("not a Paradox table, or its header is damaged"));
    if (size < qint64(headerSize) + qint64(fileBlocks) * blockKb * 1024)
        throw fileError(path, QStringLiteral("the table is truncated: %1 bytes where its header counts %2")
                                  .arg(size)
                                  .arg(qint64(headerSize) + qint64(fileBlocks) * blockKb * 1024));
}

bool IsZero(const char *data, int length)
{
    return std::all_of(data, data + length, [](char byte) { return byte == 0; });
}

// The .MB file beside a table, whatever the case of its name.
QString MemoFilePath(const QString &dbFile)
{
    const QFileInfo info(dbFile);
    const QString wanted = info.completeBaseName() + QStringLiteral(".mb");
    const QStringList entries = info.dir().entryList(QDir::Files);
    for (const QString &entry : entries)
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return info.dir().filePath(entry);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".MB"));
}

} // namespace

int ParadoxTable::fieldPosition(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString FieldTypeName(ParadoxFieldType type)
{
    for (const TypeInfo &info : Types)
        if (info.type == type)
            return QString::fromLatin1(info.name);
    return QString();
}

ParadoxTable ReadParadoxTable(const QString &dbFile)
{
    if (!QFileInfo(dbFile).isFile())
        throw fileError(dbFile, QStringLiteral("the table does not exist"));
    CheckHeader(dbFile);

    PxDocument doc;
    if (PX_open_file(doc.get(), QFile::encodeName(dbFile).constData()) < 0)
        throw fileError(dbFile, QStringLiteral("the table cannot be read (%1)").arg(doc.lastError()));
    doc.setOpen();
    const pxhead_t *head = doc.get()->px_head;

    ParadoxTable table;
    table.fileName = dbFile;
    table.keyFieldCount = head->px_primarykeyfields;
    table.codePage = head->px_doscodepage > 0 ? head->px_doscodepage : 1252;
    const CodePageText text(table.codePage);

    bool hasMemo = false;
    const int fieldCount = PX_get_num_fields(doc.get());
    int recordSize = 0;
    for (int i = 0; i < fieldCount; ++i) {
        const pxfield_t *field = PX_get_field(doc.get(), i);
        ParadoxField out;
        out.name = text.decode(field->px_fname, int(std::strlen(field->px_fname)));
        out.length = field->px_flen;
        const auto found = std::find_if(std::begin(Types), std::end(Types),
                                        [&](const TypeInfo &info) { return info.pxType == field->px_ftype; });
        if (found == std::end(Types))
            throw fileError(dbFile,
                            QStringLiteral("field %1 is of type %2, which a cultivar table never holds")
                                .arg(out.name, QString::fromLatin1(ForeignTypeName(field->px_ftype))));
        out.type = found->type;
        if (out.type == ParadoxFieldType::Memo) {
            hasMemo = true;
            if (out.length <= MemoPointerSize)
                throw fileError(dbFile, QStringLiteral("memo field %1 is damaged").arg(out.name));
        }
        recordSize += out.length;
        table.fields.append(out);
    }
    if (recordSize != PX_get_recordsize(doc.get()))
        throw fileError(
            dbFile, QStringLiteral("the field list does not match the record size; the header is damaged"));

    std::unique_ptr<MemoFile> memo;
    if (hasMemo) {
        const QString memoPath = MemoFilePath(dbFile);
        if (!QFileInfo(memoPath).isFile())
            throw fileError(
                memoPath, QStringLiteral("the memo file of %1 is missing").arg(QFileInfo(dbFile).fileName()));
        memo = std::make_unique<MemoFile>(memoPath);
    }

    const int recordCount = PX_get_num_records(doc.get());
    QByteArray buffer(recordSize, '\0');
    table.records.reserve(recordCount);
    for (int r = 0; r < recordCount; ++r) {
        if (!PX_get_record(doc.get(), r, buffer.data()))
            throw fileError(dbFile,
                            QStringLiteral("record %1 cannot be read; the table is damaged").arg(r + 1));
        QVector<QVariant> values(fieldCount);
        char *data = buffer.data();
        for (int i = 0; i < fieldCount; ++i) {
            const ParadoxField &field = table.fields.at(i);
            QVariant &value = values[i];
            // An empty value is stored as zero bytes; pxlib does not say so for every type.
            if (field.type != ParadoxFieldType::Memo && IsZero(data, field.length)) {
                data += field.length;
                continue;
            }
            switch (field.type) {
            case ParadoxFieldType::Alpha: {
                char *chars = nullptr;
                if (PX_get_data_alpha(doc.get(), data, field.length, &chars) > 0 && chars) {
                    value = text.decode(chars, int(std::strlen(chars)));
                    doc.get()->free(doc.get(), chars);
                }
                break;
            }
            case ParadoxFieldType::Short: {
                short number = 0;
                if (PX_get_data_short(doc.get(), data, field.length, &number) > 0)
                    value = qint64(number);
                break;
            }
            case ParadoxFieldType::Long:
            case ParadoxFieldType::AutoInc: {
                long number = 0;
                if (PX_get_data_long(doc.get(), data, field.length, &number) > 0)
                    value = qint64(number);
                break;
            }
            case ParadoxFieldType::Date: {
                long days = 0;
                if (PX_get_data_long(doc.get(), data, field.length, &days) > 0)
                    value = QDate::fromJulianDay(qint64(days) + ParadoxDateOffset);
                break;
            }
            case ParadoxFieldType::Number:
            case ParadoxFieldType::Money: {
                double number = 0;
                if (PX_get_data_double(doc.get(), data, field.length, &number) > 0)
                    value = number;
                break;
            }
            case ParadoxFieldType::Logical: {
                char flag = 0;
                if (PX_get_data_byte(doc.get(), data, field.length, &flag) > 0)
                    value = flag != 0;
                break;
            }
            case ParadoxFieldType::Memo: {
                const QByteArray bytes = memo->text(data, field.length, r + 1);
                if (!bytes.isEmpty())
                    value = text.decode(bytes.constData(), int(bytes.size()));
                break;
            }
            }
            data += field.length;
        }
        table.records.append(std::move(values));
    }
    return table;
}

void WriteParadoxTable(const QString &dbFile, const ParadoxTable &table, int codePage)
{
    const CodePageText text(codePage);
    PxDocument doc;
    // pxlib owns the field list from here and frees it with the document.
    const int fieldCount = int(table.fields.size());
    auto *fields = static_cast<pxfield_t *>(std::calloc(size_t(fieldCount), sizeof(pxfield_t)));
    bool hasMemo = false;
    for (int i = 0; i < fieldCount; ++i) {
        const ParadoxField &field = table.fields.at(i);
        fields[i].px_fname = strdup(text.encode(field.name).constData());
        fields[i].px_ftype = PxType(field.type);
        fields[i].px_flen = field.length;
        fields[i].px_fdc = 0;
        hasMemo = hasMemo || field.type == ParadoxFieldType::Memo;
    }
    QFile::remove(dbFile);
    if (PX_create_file(doc.get(), fields, fieldCount, QFile::encodeName(dbFile).constData(),
                       pxfFileTypIndexDB) < 0)
        throw fileError(dbFile, QStringLiteral("the table cannot be written (%1)").arg(doc.lastError()));
    doc.setOpen();
    PX_set_value(doc.get(), "codepage", float(codePage));
    if (table.keyFieldCount > 0)
        PX_set_value(doc.get(), "numprimkeys", float(table.keyFieldCount));
    if (hasMemo) {
        const QFileInfo info(dbFile);
        const QString memoPath = info.dir().filePath(info.completeBaseName() + QStringLiteral(".MB"));
        QFile::remove(memoPath);
        if (PX_set_blob_file(doc.get(), QFile::encodeName(memoPath).constData()) < 0)
            throw fileError(memoPath,
                            QStringLiteral("the memo file cannot be written (%1)").arg(doc.lastError()));
    }

    std::vector<pxval_t> values(static_cast<size_t>(fieldCount));
    std::vector<pxval_t *> pointers(static_cast<size_t>(fieldCount));
    std::vector<QByteArray> texts(static_cast<size_t>(fieldCount));
    for (const QVector<QVariant> &record : table.records) {
        for (int i = 0; i < fieldCount; ++i) {
            const ParadoxField &field = table.fields.at(i);
            pxval_t &value = values[size_t(i)];
            std::memset(&value, 0, sizeof value);
            value.type = PxType(field.type);
            pointers[size_t(i)] = &value;
            const QVariant &in = i < record.size() ? record.at(i) : QVariant();
            value.isnull = in.isNull() ? 1 : 0;
            if (in.isNull())
                continue;
            switch (field.type) {
            case ParadoxFieldType::Alpha:
            case ParadoxFieldType::Memo:
                texts[size_t(i)] = text.encode(in.toString());
                value.value.str.val = texts[size_t(i)].data();
                value.value.str.len = int(texts[size_t(i)].size());
                break;
            case ParadoxFieldType::Date:
                value.value.lval = long(in.toDate().toJulianDay() - ParadoxDateOffset);
                break;
            case ParadoxFieldType::Logical:
                value.value.lval = in.toBool() ? 1 : 0;
                break;
            case ParadoxFieldType::Number:
            case ParadoxFieldType::Money:
                value.value.dval = in.toDouble();
                break;
            default:
                value.value.lval = long(in.toLongLong());
            }
        }
        if (PX_insert_record(doc.get(), pointers.data()) < 0)
            throw fileError(dbFile, QStringLiteral("a record cannot be written (%1)").arg(doc.lastError()));
    }
}

} // namespace kv::paradox
