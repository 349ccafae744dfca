/*
 * Reads, checks and rewrites a JSON settings hive file. load sorts the file into missing,
 * unreadable, damaged or valid, and hands out the root object only when the file is valid. update
 * serializes writers through a lock file next to the hive. While holding the lock it loads the
 * file again, applies the caller's change, keeps a copy of a damaged file, and writes the result
 * through QSaveFile.
 */
#include "platform/settings/HiveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QSaveFile>
#include <limits>

namespace kv {

namespace {
const QLatin1String KeysMember("keys");
const QLatin1String ValuesMember("values");

// A value must be an object with a string "type". For an integer, data must be a whole number
// within the 32-bit range: 2024 passes, while 2.5 and 3e9 fail.
bool isValidValue(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    const QJsonValue type = object.value(QLatin1String("type"));
    if (!type.isString())
        return false;
    const QJsonValue data = object.value(QLatin1String("data"));
    if (type.toString() == QLatin1String("integer")) {
        if (!data.isDouble())
            return false;
        const double number = data.toDouble();
        return number == static_cast<double>(static_cast<qint64>(number)) &&
               number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max();
    }
    if (type.toString() == QLatin1String("text"))
        return data.isString();
    // An unknown type is accepted whatever its data holds.
    return true; // another type: kept as it is, read by nobody
}
} // namespace

bool HiveFile::isValidKey(const QJsonObject &key)
{
    // Only the members "keys" and "values" are allowed. Sub-keys must have names that are not
    // empty and must be valid keys themselves, checked recursively.
    for (auto it = key.begin(); it != key.end(); ++it) {
        if (it.key() == KeysMember) {
            if (!it.value().isObject())
                return false;
            const QJsonObject keys = it.value().toObject();
            for (auto sub = keys.begin(); sub != keys.end(); ++sub)
                if (sub.key().isEmpty() || !sub.value().isObject() || !isValidKey(sub.value().toObject()))
                    return false;
        } else if (it.key() == ValuesMember) {
            if (!it.value().isObject())
                return false;
            const QJsonObject values = it.value().toObject();
            for (auto value = values.begin(); value != values.end(); ++value)
                if (!isValidValue(value.value()))
                    return false;
        } else {
            return false;
        }
    }
    return true;
}

HiveFile::Content HiveFile::load() const
{
    Content content;
    QFile file(fileName_);
    // A missing file leaves the state Missing and the root empty.
    if (!file.exists())
        return content;
    if (!file.open(QIODevice::ReadOnly)) {
        content.state = State::Unreadable;
        return content;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        content.state = State::Unreadable;
        return content;
    }
    // A file holding only whitespace counts as a valid, empty hive.
    if (bytes.trimmed().isEmpty()) {
        // An empty file holds nothing that could be lost.
        content.state = State::Valid;
        return content;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // The file is Damaged when it does not parse, when its top level is not an object, or when its
    // structure fails isValidKey. The root stays empty, so update starts from an empty hive.
    if (error.error != QJsonParseError::NoError || !document.isObject() || !isValidKey(document.object())) {
        content.state = State::Damaged;
        return content;
    }
    content.state = State::Valid;
    content.root = document.object();
    return content;
}

bool HiveFile::keepDamagedCopy() const
{
    QString backup = fileName_ + QStringLiteral(".damaged");
    // The copy goes to ".damaged" first, then to ".damaged.1", ".damaged.2" and so on. Once
    // ".damaged.999" exists, no copy is made and false is returned. QFile::copy does not
    // overwrite, so earlier copies are kept.
    for (int n = 1; QFile::exists(backup); ++n) {
        if (n > 999)
            return false;
        backup = fileName_ + QStringLiteral(".damaged.%1").arg(n);
    }
    return QFile::copy(fileName_, backup);
}

bool HiveFile::save(const QJsonObject &root) const
{
    // QSaveFile writes to a temporary file and renames it on commit, so the hive is untouched if
    // anything fails.
    QSaveFile file(fileName_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool HiveFile::update(const std::function<bool(QJsonObject &root)> &change) const
{
    const QString folder = QFileInfo(fileName_).absolutePath();
    // The folder must exist before either the lock file or the hive can be created there.
    if (!QDir().mkpath(folder))
        return false;
    QLockFile lock(fileName_ + QStringLiteral(".lock"));
    // Waits up to 5000 ms for another writer. After that it gives up without touching the file.
    if (!lock.tryLock(5000))
        return false;

    // Loading happens only after the lock is held, so the change sees whatever the last writer
    // saved.
    Content content = load();
    if (content.state == State::Unreadable)
        return false;
    // When the change declines, nothing is written and the call still reports success.
    if (!change(content.root))
        return true;
    if (content.state == State::Damaged && !keepDamagedCopy())
        return false;
    return save(content.root);
}

} // namespace kv
