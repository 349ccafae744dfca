#include "engine/pg/PgErrors.h"

#include "engine/storage/SqlErrors.h"
#include "platform/core/Exceptions.h"

namespace kv {

QString PgErrors::translate(const Failure &failure, const QString &databaseName)
{
    const QString &state = failure.sqlState;
    if (state == QLatin1String("23505"))
        return SqlErrors::KeyViolationMessage;
    if (state == QLatin1String("23514")) {
        const QString prefix = SqlErrors::minimumCheckName(QString());
        const QString field =
            failure.constraint.startsWith(prefix) ? failure.constraint.mid(prefix.size()) : QString();
        return SqlErrors::minimumCheckMessage(field);
    }
    if (state == QLatin1String("23502"))
        return SqlErrors::requiredFieldMessage(failure.column);
    if (state == QLatin1String("23503"))
        return SqlErrors::MasterRuleMessage;
    if (state == QLatin1String("25006"))
        return SqlErrors::ReadOnlyMessage;
    if (state == QLatin1String("40001") || state == QLatin1String("40P01") || state == QLatin1String("55P03"))
        return SqlErrors::BusyMessage;
    // Class 08 (connection exceptions) and an administrator's or crash shutdown: the work
    // in hand was not saved.
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
        state == QLatin1String("57P02") || state == QLatin1String("57P03") || state.isEmpty())
        return QStringLiteral(
                   "The database server of %1 cannot be reached; the last change was not saved.\r\n%2")
            .arg(databaseName, failure.message.trimmed());
    return failure.message.trimmed();
}

void PgErrors::raise(const Failure &failure, const QString &databaseName)
{
    throw EDatabaseError(translate(failure, databaseName));
}

} // namespace kv
