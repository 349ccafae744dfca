/*
 * Builds filter texts for the cultivar list: a value with apostrophes doubled (it's becomes it''s)
 * and the main-group condition.
 */
#include "domain/cultivardb/CultivarFilter.h"

namespace kv {

QString QuoteFilterValue(const QString &text)
{
    QString quoted = text;
    return quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString HoofdgroepFilterExpression(int group)
{
    if (group <= 0)
        return QString();
    return QStringLiteral("(Hoofdgroep = '%1')").arg(group);
}

} // namespace kv
