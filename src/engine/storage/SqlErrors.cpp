/*
 * Builds the error texts that name a field after a CRLF line break; the minimum check drops that
 * line when the name is empty.
 */
#include "engine/storage/SqlErrors.h"

#include "platform/core/Exceptions.h"

namespace kv {

QString SqlErrors::minimumCheckMessage(const QString &fieldName)
{
    return fieldName.isEmpty() ? QStringLiteral("Minimum validity check failed.")
                               : QStringLiteral("Minimum validity check failed.\r\nField: %1").arg(fieldName);
}

QString SqlErrors::requiredFieldMessage(const QString &fieldName)
{
    return QStringLiteral("Field value required.\r\nField: %1").arg(fieldName);
}

} // namespace kv
