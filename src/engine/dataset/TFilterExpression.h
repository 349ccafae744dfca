#pragma once

#include "engine/schema/TFieldDef.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace kv {

// A filter expression compiled to an SQL condition whose values are bound parameters.
// Understood: comparisons (=, <>, !=, <, >, <=, >=) between a field and a value or
// another field, "field IS [NOT] NULL", AND, OR, NOT and brackets. Values are
// 'quoted text' (a doubled apostrophe stands for one apostrophe), numbers, TRUE,
// FALSE and NULL; a quoted value is read as the field's type, so "Hoofdgroep = '3'"
// compares numbers. Field names may stand in [brackets] or "double quotes".
// An empty text value equals an empty field.
struct TFilterExpression {
    using FieldResolver = std::function<const TFieldDef *(const QString &name)>;

    QString sql;         // empty for an empty expression
    QVariantList params; // in the order of the '?' in sql
    QStringList fields;  // fields the expression reads

    // Throws EDatabaseError for an expression that cannot be read or names an unknown field.
    static TFilterExpression compile(const QString &expression, const FieldResolver &resolveField);
};

} // namespace kv
