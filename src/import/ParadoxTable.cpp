/*
 * Reads Paradox .DB tables, with their .MB memo files, into ParadoxTable values, and writes such
 * values out as new Paradox files through pxlib. Reading loads the whole table file into memory
 * and hands it to ParseParadoxTable together with a callback that finds and reads the memo file
 * when called. Writing builds a pxlib field list, creates a keyed table file, sets its code page
 * and key field count, adds a memo file when a field needs one, and then inserts the records one
 * by one, converting each QVariant by its field's type. Failures of the file system or pxlib
 * become an EDatabaseError naming the file.
 */
#include "import/ParadoxTable.h"

#include "import/CodePageText.h"
#include "import/ParadoxTableFile.h"
#include "platform/core/Exceptions.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
// pxlib is a C library whose header declares no C linkage itself.
extern "C" {
#include <paradox.h>
}

namespace kv::paradox {

namespace {

// Paradox keeps dates as days since 1 January of the year 1 (day 1); the Julian day
// number of that day minus one.
constexpr qint64 ParadoxDateOffset = 1721425;

EDatabaseError fileError(const QString &file, const QString &reason)
{
    // The message reads "path: reason" with the platform's separators, e.g. "db\Cdata.DB: the
    // table does not exist" on Windows.
    return EDatabaseError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), reason));
}

// One pxlib document for writing; errors it reports are kept for the message of the caller.
class PxDocument {
public:
    // pxlib gets onError and this object as the pointer handed back to onError, which is why
    // copying is deleted; a null document throws, so a constructed object always has one.
    PxDocument() : doc_(PX_new3(&PxDocument::onError, nullptr, nullptr, nullptr, this))
    {
        if (!doc_)
            throw EDatabaseError(QStringLiteral("The Paradox library could not start"));
    }
    ~PxDocument()
    {
        // PX_close is called only after setOpen, that is after PX_create_file succeeded; PX_delete
        // is always called.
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
        // Warnings are ignored; each later error overwrites the earlier one, so lastError holds
        // the most recent, or "" when none came.
        if (level != PX_Warning)
            static_cast<PxDocument *>(self)->lastError_ = QString::fromLocal8Bit(message);
    }

    pxdoc_t *doc_;
    bool open_ = false;
    QString lastError_;
};

char PxType(ParadoxFieldType type)
{
    switch (type) {
    case ParadoxFieldType::Alpha:
        return pxfAlpha;
    case ParadoxFieldType::Short:
        return pxfShort;
    case ParadoxFieldType::Long:
        return pxfLong;
    case ParadoxFieldType::AutoInc:
        return pxfAutoInc;
    case ParadoxFieldType::Number:
        return pxfNumber;
    case ParadoxFieldType::Money:
        return pxfCurrency;
    case ParadoxFieldType::Date:
        return pxfDate;
    case ParadoxFieldType::Logical:
        return pxfLogical;
    case ParadoxFieldType::Memo:
        return pxfMemoBLOb;
    }
    // An enum value outside the cases falls back to the alpha type.
    return pxfAlpha;
}

// The .MB file beside a table, whatever the case of its name.
QString MemoFilePath(const QString &dbFile)
{
    // For "CDATA.db" an entry "cdata.MB" is found; when no entry matches, the ".MB" path is still
    // returned so the caller's existence check names it as missing.
    const QFileInfo info(dbFile);
    const QString wanted = info.completeBaseName() + QStringLiteral(".mb");
    const QStringList entries = info.dir().entryList(QDir::Files);
    for (const QString &entry : entries)
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return info.dir().filePath(entry);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".MB"));
}

// The whole file, opened for reading only.
QByteArray ReadWhole(const QString &path, const QString &what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw fileError(path, QStringLiteral("%1 cannot be read (%2)").arg(what, file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll can return partial data on an error, so the device's error state is checked as well.
    if (file.error() != QFileDevice::NoError)
        throw fileError(path, QStringLiteral("%1 cannot be read (%2)").arg(what, file.errorString()));
    return bytes;
}

} // namespace

int ParadoxTable::fieldPosition(const QString &name) const
{
    // Names compare without regard to case and the first match wins; -1 means no such field.
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString FieldTypeName(ParadoxFieldType type)
{
    switch (type) {
    case ParadoxFieldType::Alpha:
        return QStringLiteral("alpha");
    case ParadoxFieldType::Short:
        return QStringLiteral("short");
    case ParadoxFieldType::Long:
        return QStringLiteral("long integer");
    case ParadoxFieldType::AutoInc:
        return QStringLiteral("autoincrement");
    case ParadoxFieldType::Number:
        return QStringLiteral("number");
    case ParadoxFieldType::Money:
        return QStringLiteral("money");
    case ParadoxFieldType::Date:
        return QStringLiteral("date");
    case ParadoxFieldType::Logical:
        return QStringLiteral("logical");
    case ParadoxFieldType::Memo:
        return QStringLiteral("memo");
    }
    // An enum value outside the cases gives "".
    return QString();
}

ParadoxTable ReadParadoxTable(const QString &dbFile)
{
    // Checked first, so a missing table gives this message rather than an open failure.
    if (!QFileInfo(dbFile).isFile())
        throw fileError(dbFile, QStringLiteral("the table does not exist"));
    const QByteArray bytes = ReadWhole(dbFile, QStringLiteral("the table"));
    // The memo file is looked up and read only when the parser calls this, so a missing memo file
    // fails only then.
    return ParseParadoxTable(bytes, dbFile, [&dbFile]() {
        const QString memoPath = MemoFilePath(dbFile);
        if (!QFileInfo(memoPath).isFile())
            throw fileError(
                memoPath, QStringLiteral("the memo file of %1 is missing").arg(QFileInfo(dbFile).fileName()));
        return MemoFileBytes{memoPath, ReadWhole(memoPath, QStringLiteral("the memo file"))};
    });
}

void WriteParadoxTable(const QString &dbFile, const ParadoxTable &table, int codePage)
{
    const CodePageText text(codePage);
    PxDocument doc;
    // pxlib owns the field list from here and frees it with the document.
    const int fieldCount = int(table.fields.size());
    // calloc zero-fills each field, so members not set below start at zero.
    auto *fields = static_cast<pxfield_t *>(std::calloc(size_t(fieldCount), sizeof(pxfield_t)));
    bool hasMemo = false;
    for (int i = 0; i < fieldCount; ++i) {
        const ParadoxField &field = table.fields.at(i);
        fields[i].px_fname = strdup(text.encode(field.name).constData());
        fields[i].px_ftype = PxType(field.type);
        fields[i].px_flen = field.length;
        // No decimal count is written for any field.
        fields[i].px_fdc = 0;
        hasMemo = hasMemo || field.type == ParadoxFieldType::Memo;
    }
    // An existing file is removed so the table is created anew.
    QFile::remove(dbFile);
    if (PX_create_file(doc.get(), fields, fieldCount, QFile::encodeName(dbFile).constData(),
                       pxfFileTypIndexDB) < 0)
        throw fileError(dbFile, QStringLiteral("the table cannot be written (%1)").arg(doc.lastError()));
    doc.setOpen();
    // The code page is always stored; the key count is set only when the table has key fields.
    PX_set_value(doc.get(), "codepage", float(codePage));
    if (table.keyFieldCount > 0)
        PX_set_value(doc.get(), "numprimkeys", float(table.keyFieldCount));
    if (hasMemo) {
        const QFileInfo info(dbFile);
        // The memo file always gets an upper-case ".MB" name beside the table, and an old one is
        // removed first.
        const QString memoPath = info.dir().filePath(info.completeBaseName() + QStringLiteral(".MB"));
        QFile::remove(memoPath);
        if (PX_set_blob_file(doc.get(), QFile::encodeName(memoPath).constData()) < 0)
            throw fileError(memoPath,
                            QStringLiteral("the memo file cannot be written (%1)").arg(doc.lastError()));
    }

    // The three vectors are reused for every record; texts keeps the encoded bytes alive until
    // PX_insert_record, because the values only point into them.
    std::vector<pxval_t> values(static_cast<size_t>(fieldCount));
    std::vector<pxval_t *> pointers(static_cast<size_t>(fieldCount));
    std::vector<QByteArray> texts(static_cast<size_t>(fieldCount));
    for (const QVector<QVariant> &record : table.records) {
        for (int i = 0; i < fieldCount; ++i) {
            const ParadoxField &field = table.fields.at(i);
            pxval_t &value = values[size_t(i)];
            // Clears what the previous record left in this value.
            std::memset(&value, 0, sizeof value);
            value.type = PxType(field.type);
            pointers[size_t(i)] = &value;
            // A record shorter than the field list writes nulls for the missing trailing fields;
            // extra values are ignored.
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
                // QDate(1, 1, 1) has Julian day 1721426, which gives 1, the first Paradox day.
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
                // Short, Long and AutoInc fields take the integer as long.
                value.value.lval = long(in.toLongLong());
            }
        }
        // The first record pxlib refuses throws with its last error, and the destructor then
        // closes the document.
        if (PX_insert_record(doc.get(), pointers.data()) < 0)
            throw fileError(dbFile, QStringLiteral("a record cannot be written (%1)").arg(doc.lastError()));
    }
}

} // namespace kv::paradox
