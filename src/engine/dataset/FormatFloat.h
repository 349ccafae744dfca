#pragma once

#include <QLocale>
#include <QString>

namespace kv {

// Formats a number with a display pattern such as "#0", "#0.###", "#.#" or
// "#,##0.00": '0' always shows a digit, '#' only a significant one, '.' is the
// locale's decimal separator, ',' asks for thousands separators; up to three sections
// separated by ';' for positive, negative and zero values; text in quotes is literal.
QString formatFloat(const QString &pattern, double value, const QLocale &locale = QLocale());

} // namespace kv
