#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>

namespace kv {

// One settings hive kept in a file: a tree of keys, each with sub-keys and typed values,
// stored as JSON:
//   { "keys": { "Software": { "keys": { ... }, "values": { "Season": { "type": "integer", "data": 2024 } } }
//   } }
// Value types are "integer" (32-bit) and "text"; values of other types are kept untouched.
// Nothing is cached: every load reads the file, every update reads, changes and replaces
// it atomically while holding a lock file, so two programs never lose each other's writes.
class HiveFile {
public:
    enum class State { Missing, Valid, Damaged, Unreadable };
    struct Content {
        State state = State::Missing;
        QJsonObject root; // empty unless the file is valid
    };

    explicit HiveFile(QString fileName) : fileName_(std::move(fileName)) {}
    const QString &fileName() const { return fileName_; }

    // A damaged file (not a hive) reads as an empty hive.
    Content load() const;

    // Reads the hive, lets `change` alter the root key and writes the result when `change`
    // answers true. A damaged file is first copied to "<file>.damaged" (or ".damaged.N"),
    // so the data it held is never lost; an unreadable file is never replaced.
    // Answers false when the file could not be written.
    bool update(const std::function<bool(QJsonObject &root)> &change) const;

    // Whether a JSON object is a well-formed key (recursively).
    static bool isValidKey(const QJsonObject &key);

private:
    bool keepDamagedCopy() const;
    bool save(const QJsonObject &root) const;

    QString fileName_;
};

} // namespace kv
