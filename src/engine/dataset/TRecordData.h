#pragma once

#include <QByteArray>
#include <QVariant>
#include <vector>

namespace kv {

// The stored values of one record as read from the database, kept compact: numbers as
// they are and text as UTF-8. A value becomes a QVariant only when a field reads it,
// so walking many records costs only the fields that are used.
class TRecordData {
public:
    void reset(int columns);
    bool isEmpty() const { return cells_.empty(); }
    int size() const { return int(cells_.size()); }

    void setNull(int column) { cells_[std::size_t(column)].type = Null; }
    void setInteger(int column, qint64 value);
    void setReal(int column, double value);
    void setText(int column, const char *utf8, int bytes);

    // The value of a column (empty text reads as null).
    const QVariant &at(int column) const;

private:
    enum Type : quint8 { Null, Integer, Real, Text };
    struct Cell {
        Type type = Null;
        mutable bool decoded = false;
        qint32 offset = 0;
        qint32 length = 0;
        union {
            qint64 integer = 0;
            double real;
        };
    };
    std::vector<Cell> cells_;
    QByteArray text_;
    mutable std::vector<QVariant> decoded_;
};

} // namespace kv
