#pragma once

#include "engine/storage/TFieldType.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace kv {

// One stored field of a table definition.
struct TFieldDef {
    QString name;
    TFieldType type = TFieldType::ftString;
    int size = 0;                   // characters of a text(n) field; 0 for the other types
    bool required = false;          // a post with the field empty is refused
    std::optional<double> minValue; // minimum validity check ("Minimum value ... failed")
    QVariant defaultValue;          // value a new record starts with (null: none)

    static TFieldDef text(const QString &name, int size, bool required = false)
    {
        return TFieldDef{name, TFieldType::ftString, size, required, {}, {}};
    }
    static TFieldDef of(const QString &name, TFieldType type)
    {
        return TFieldDef{name, type, 0, false, {}, {}};
    }
    TFieldDef &withMinimum(double minimum)
    {
        minValue = minimum;
        return *this;
    }
    TFieldDef &withDefault(const QVariant &value)
    {
        defaultValue = value;
        return *this;
    }
    TFieldDef &asRequired()
    {
        required = true;
        return *this;
    }
    bool operator==(const TFieldDef &) const = default;
};

} // namespace kv
