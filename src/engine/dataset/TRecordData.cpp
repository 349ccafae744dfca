#include "engine/dataset/TRecordData.h"

namespace kv {

void TRecordData::reset(int columns)
{
    cells_.assign(std::size_t(columns), Cell{});
    text_.clear();
    decoded_.clear();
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
    if (bytes <= 0) {
        cell.type = Null; // empty text is an empty field
        return;
    }
    cell.type = Text;
    cell.offset = qint32(text_.size());
    cell.length = bytes;
    text_.append(utf8, bytes);
}

const QVariant &TRecordData::at(int column) const
{
    const Cell &cell = cells_[std::size_t(column)];
    if (decoded_.empty())
        decoded_.resize(cells_.size());
    QVariant &value = decoded_[std::size_t(column)];
    if (!cell.decoded) {
        switch (cell.type) {
        case Null:
            value = QVariant();
            break;
        case Integer:
            value = QVariant(cell.integer);
            break;
        case Real:
            value = QVariant(cell.real);
            break;
        case Text:
            value = QVariant(QString::fromUtf8(text_.constData() + cell.offset, cell.length));
            break;
        }
        cell.decoded = true;
    }
    return value;
}

} // namespace kv
