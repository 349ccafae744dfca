/*
 * Writes an export by filling the temporary file of an AtomicFileWrite and calling commit only
 * after every byte was written, flushed and closed; any failure before that throws instead.
 */
#include "domain/programme/ExportFile.h"

#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"

#include <QFile>

namespace kv {

void ExportFile::write(const QString &path, const QByteArray &bytes, const QStringList &protectedFiles)
{
    AtomicFileWrite file(OutputFile::checked(path, protectedFiles));
    QFile content(file.temporaryPath());
    if (!content.open(QIODevice::WriteOnly | QIODevice::Truncate) || content.write(bytes) != bytes.size() ||
        !content.flush())
        throw Exception(QStringLiteral("cannot write %1: %2").arg(file.target(), content.errorString()));
    content.close();
    file.commit();
}

} // namespace kv
