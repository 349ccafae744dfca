#include "domain/dbmaint/DatabaseCopy.h"

#include "engine/database/DatabaseLocation.h"
#include "engine/database/TDatabase.h"
#include "engine/database/TDatabaseIni.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/sql/SqlStatement.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace kv::dbmaint {

namespace {

QString quoted(const QStringList &names)
{
    QStringList parts;
    for (const QString &name : names)
        parts << SqlStatement::quoteIdentifier(name);
    return parts.join(QLatin1String(", "));
}

// One spelling of a name's database for every way of writing it, to tell when source
// and target are the same.
QString identity(const QString &name)
{
    const QString folder = DatabaseLocation::folder(name);
    if (folder.isEmpty())
        return TDatabase::resolveFolder(name);
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
}

// Copies the records of one table in their order, each with its record number, so that
// the copy's records are the same ones also to whoever keeps their numbers.
qint64 copyRecords(TDatabase &source, TDatabase &target, const TTableDef &definition)
{
    const QString fields = quoted(QStringList{QStringLiteral("rowid")} + definition.fieldNames());
    const QString storageName = TTableCatalog::storageName(definition.tableName);
    const QString storage = SqlStatement::quoteIdentifier(storageName);
    SqlStatement read(source, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(fields, storage));
    QStringList marks;
    for (qsizetype i = 0; i <= definition.fields.size(); ++i)
        marks << QStringLiteral("?");
    SqlStatement write(target, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(storage, fields, marks.join(QLatin1String(", "))));
    qint64 count = 0;
    while (read.step()) {
        for (int c = 0; c < read.columnCount(); ++c)
            write.bind(c + 1, read.value(c));
        write.exec();
        write.reset();
        ++count;
    }
    target.connection().recordNumbersCopied(storageName);
    return count;
}

} // namespace

DatabaseCopy::DatabaseCopy(QString from, QString to) : from_(std::move(from)), to_(std::move(to)) {}

void DatabaseCopy::line(const QString &text) const
{
    if (OnLine)
        OnLine(text);
}

void DatabaseCopy::Run()
{
    // Opening a folder makes a database in it: a source must be one already.
    if (!DatabaseLocation::holdsDatabase(from_))
        throw Exception(QStringLiteral("%1 holds no cultivar database; nothing copied").arg(from_));
    if (identity(from_) == identity(to_))
        throw Exception(QStringLiteral("%1 and %2 are the same database; nothing copied").arg(from_, to_));
    const std::shared_ptr<TDatabase> source = TDatabase::acquire(from_);
    const TTableCatalog sourceCatalog(*source);
    const QStringList tables = sourceCatalog.tableNames();
    if (tables.isEmpty())
        throw Exception(QStringLiteral("%1 holds no cultivar tables; nothing copied").arg(from_));

    const QString targetFolder = DatabaseLocation::folder(to_);
    if (!targetFolder.isEmpty() && !QDir().mkpath(targetFolder))
        throw Exception(QStringLiteral("the folder %1 cannot be made").arg(targetFolder));
    TDatabase target;
    target.setDatabaseName(to_);
    target.setCreateIfMissing(true);
    target.open();
    if (target.readOnly())
        throw Exception(QStringLiteral("%1 is read-only; nothing copied").arg(to_));
    TTableCatalog targetCatalog(target);
    for (const QString &table : targetCatalog.tableNames())
        if (targetCatalog.recordCount(table) > 0)
            throw Exception(QStringLiteral("%1 already holds records (%2); nothing copied").arg(to_, table));

    SqlTransaction transaction(target);
    // Tables the target has are empty: they make way for the source's definitions.
    for (const QString &table : targetCatalog.tableNames())
        targetCatalog.deleteTable(table);
    QList<TTableDef> definitions;
    for (const QString &table : tables) {
        definitions << sourceCatalog.definition(table);
        targetCatalog.createTable(definitions.constLast());
        for (const QString &index : sourceCatalog.indexNames(table))
            targetCatalog.addIndex(table, index, sourceCatalog.indexFields(table, index));
    }
    QStringList counts;
    for (const TTableDef &definition : std::as_const(definitions))
        counts << QStringLiteral("%1: %2 records")
                      .arg(definition.tableName)
                      .arg(copyRecords(*source, target, definition));
    transaction.commit();
    for (const QString &count : std::as_const(counts))
        line(count);
    copyIniFile();
}

void DatabaseCopy::copyIniFile() const
{
    const QString fromFolder = DatabaseLocation::folder(from_);
    const QString toFolder = DatabaseLocation::folder(to_);
    if (!fromFolder.isEmpty() && !toFolder.isEmpty()) {
        // Between folders the file is copied whole, comments and all.
        const QString source = QDir(fromFolder).filePath(TDatabaseIni::FileName);
        if (!QFileInfo(source).isFile())
            return;
        const QString target = QDir(toFolder).filePath(TDatabaseIni::FileName);
        const QString partial = target + QStringLiteral(".copying");
        QFile::remove(partial);
        if (!QFile::copy(source, partial) || !(QFile::remove(target) || !QFile::exists(target)) ||
            !QFile::rename(partial, target)) {
            QFile::remove(partial);
            throw Exception(QStringLiteral("the tables are copied, but %1 cannot be written").arg(target));
        }
        line(QStringLiteral("%1: copied").arg(TDatabaseIni::FileName));
        return;
    }
    // To or from a server database: value by value.
    const QList<TCustomIniFile::Value> values = TDatabaseIni::open(from_)->ReadAll();
    if (values.isEmpty())
        return;
    const std::unique_ptr<TCustomIniFile> target = TDatabaseIni::open(to_);
    for (const TCustomIniFile::Value &value : values)
        target->WriteString(value.section, value.ident, value.value);
    line(QStringLiteral("%1: %2 values copied").arg(TDatabaseIni::FileName).arg(values.size()));
}

} // namespace kv::dbmaint
