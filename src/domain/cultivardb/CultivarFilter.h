#pragma once

#include <QString>

namespace kv {

// Texts of the filter on the cultivar list, in the engine's filter syntax.

// Every apostrophe doubled, so the text can stand between apostrophes in a filter
// expression and still mean exactly itself.
QString QuoteFilterValue(const QString &text);

// The main-group condition: empty for all groups (0 or less), otherwise the expression
// that accepts the cultivars of group n.
QString HoofdgroepFilterExpression(int group);

} // namespace kv
