#pragma once

#include <QByteArray>
#include <QVariant>
#include <vector>

namespace kv {

// The stored values of one record as read from the database, kept compact: numbers as
// they are and text as UTF-8. A value becomes a QVariant only when a field reads it,
// so walking many records costs only the fields that are used. Rows are reused from
// page to page, so their memory is allocated once.
class TRecordData {
public:
    // Empties the row for a record of the given number of columns, not found yet. A row
    // that will be read with only some of its columns starts with every column unread.
    void reset(int columns, bool unread = false);
    // True while the record was not found in the database (e.g. removed by another program).
    bool isEmpty() const { return !found_; }
    void setFound() { found_ = true; }
    int size() const { return int(cells_.size()); }

    void setNull(int column) { cells_[std::size_t(column)].type = Null; }
    // Whether the column was left out of the read; it reads as null until it is filled in.
    bool isUnread(int column) const { return cells_[std::size_t(column)].type == Unread; }
    bool hasUnread() const { return unread_; }
    // Whether the column was read and holds no value at all (an empty text is a value).
    bool isStoredNull(int column) const { return cells_[std::size_t(column)].type == Null; }
    // Fills the unread columns from a whole read of the same record (empty when the record
    // has gone meanwhile); values read from this row before stay valid.
    void fillUnread(const TRecordData &whole);
    void setInteger(int column, qint64 value);
    void setReal(int column, double value);
    void setText(int column, const char *utf8, int bytes);
    // Puts a field's stored value (null, a number or text) into a column of a row read
    // before, for a record written since; values read from the row before keep their
    // place and show the new value.
    void replace(int column, const QVariant &value);

    // The value of a column (empty text reads as null); the reference stays valid
    // until the row is reset.
    const QVariant &at(int column) const;

private:
    enum Type : quint8 { Null, Integer, Real, Text, Unread };
    struct Cell {
        Type type = Null;
        mutable qint32 slot = -1; // place of the decoded value, -1 until a field reads it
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
    bool found_ = false;
    bool unread_ = false;
};

} // namespace kv
