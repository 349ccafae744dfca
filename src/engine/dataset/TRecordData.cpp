/*
 * Fills and reads a compact row of cells. Numbers sit in the cell itself, and text is appended to
 * one shared UTF-8 buffer, with each text cell keeping its offset and length. at() turns a cell
 * into a QVariant on its first read and records the slot, so later reads return that same object.
 * replace writes through the slot when one exists. reset must run before a row is filled, since it
 * sizes the cells.
 */
#include "engine/dataset/TRecordData.h"

namespace kv {

void TRecordData::reset(int columns, bool unread)
{
    // Every cell starts out Null, or Unread for a partial read.
    Cell empty;
    empty.type = unread ? Unread : Null;
    cells_.assign(std::size_t(columns), empty);
    unread_ = unread;
    text_.resize(0); // keeps the allocated space for the next record
    // Old decoded values and text offsets refer to the previous record, so they are dropped along
    // with the found flag.
    decoded_.clear();
    found_ = false;
}

void TRecordData::setInteger(int column, qint64 value)
{
    Cell &cell = cells_[std::size_t(column)];
    cell.type = Integer;
    cell.integer = value;
}

void TRecordData::setReal(int column, double value)
{
    Cell &cell = cells_[std::size_t(column)];
    cell.type = Real;
    cell.real = value;
}

void TRecordData::setText(int column, const char *utf8, int bytes)
{
    Cell &cell = cells_[std::size_t(column)];
    // Zero-length text is stored as Null, so an empty string is not kept apart from a missing
    // value.
    if (bytes <= 0) {
        cell.type = Null; // empty text is an empty field
        return;
    }
    cell.type = Text;
    cell.offset = qint32(text_.size());
    cell.length = bytes;
    text_.append(utf8, bytes);
}

void TRecordData::fillUnread(const TRecordData &whole)
{
    if (!unread_)
        return;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        Cell &cell = cells_[i];
        if (cell.type != Unread)
            continue;
        // A cell becomes Null when the whole read is empty (the record has gone), lacks the
        // column, or left it unread too.
        const Cell *from = !whole.isEmpty() && i < whole.cells_.size() ? &whole.cells_[i] : nullptr;
        cell.type = from && from->type != Unread ? from->type : Null;
        if (cell.type == Text) {
            // Text is copied into this row's own buffer after the existing text, so the offsets of
            // cells filled before stay correct.
            cell.offset = qint32(text_.size());
            cell.length = from->length;
            text_.append(whole.text_.constData() + from->offset, from->length);
        } else if (cell.type == Integer) {
            cell.integer = from->integer;
        } else if (cell.type == Real) {
            cell.real = from->real;
        }
    }
    unread_ = false;
}

const QVariant &TRecordData::at(int column) const
{
    static const QVariant null;
    const Cell &cell = cells_[std::size_t(column)];
    // A cell read before returns its existing QVariant, keeping references handed out earlier
    // stable.
    if (cell.slot >= 0)
        return decoded_[std::size_t(cell.slot)];
    if (decoded_.capacity() < cells_.size())
        decoded_.reserve(cells_.size()); // never moves afterwards: handed-out references stay valid
    switch (cell.type) {
    case Null:
    case Unread:
        // Null and Unread cells share one static null value and get no slot.
        return null;
    case Integer:
        decoded_.emplace_back(cell.integer);
        break;
    case Real:
        decoded_.emplace_back(cell.real);
        break;
    case Text:
        decoded_.emplace_back(QString::fromUtf8(text_.constData() + cell.offset, cell.length));
        break;
    }
    cell.slot = qint32(decoded_.size()) - 1;
    return decoded_.back();
}

void TRecordData::replace(int column, const QVariant &value)
{
    Cell &cell = cells_[std::size_t(column)];
    if (cell.slot >= 0) {
        // Its decoded value was handed out: it changes in its place.
        decoded_[std::size_t(cell.slot)] = value;
        return;
    }
    // A null QVariant becomes Null, bool and integer types become Integer, float types become
    // Real, and anything else is stored as its text in UTF-8.
    switch (value.isNull() ? QMetaType::UnknownType : QMetaType::Type(value.typeId())) {
    case QMetaType::UnknownType:
        setNull(column);
        break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        setInteger(column, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        setReal(column, value.toDouble());
        break;
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        setText(column, utf8.constData(), int(utf8.size()));
    }
    }
}

} // namespace kv
