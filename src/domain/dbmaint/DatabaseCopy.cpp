#include "domain/dbmaint/DatabaseCopy.h"

#include "engine/database/DatabaseLocation.h"
#include "engine/database/TDatabase.h"
#include "engine/database/TDatabaseIni.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/storage/SqlStatement.h"
#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"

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

// Copies the records of one table in their order, each with its record number, so that
// the copy's records are the same ones also to whoever keeps their numbers. progress
// hears the number copied so far.
qint64 copyRecords(TDatabase &source, TDatabase &target, const TTableDef &definition,
                   const std::function<void(qint64)> &progress)
{
    QStringList columns{QStringLiteral("rowid")};
    for (const QString &field : definition.fieldNames())
        columns << SqlStatement::quoteIdentifier(field);
    const QString storageName = TTableCatalog::storageName(definition.tableName);
    const qint64 count = target.connection().copyRows(source.connection(), storageName, columns, progress);
    target.connection().recordNumbersCopied(storageName);
    return count;
}

// The folders above and including folder that do not exist yet, deepest first.
QStringList missingFolders(const QString &folder)
{
    QStringList missing;
    for (QString path = QDir::cleanPath(QDir(folder).absolutePath()); !QFileInfo::exists(path);
         path = QFileInfo(path).path())
        missing << path;
    return missing;
}

// Whether target holds exactly the tables of source with the same records, value by
// value and in the same order.
bool holdsSameRecords(TDatabase &source, TDatabase &target, const QStringList &tables)
{
    const TTableCatalog sourceCatalog(source);
    const TTableCatalog targetCatalog(target);
    QStringList sorted = tables;
    QStringList targetTables = targetCatalog.tableNames();
    sorted.sort(Qt::CaseInsensitive);
    targetTables.sort(Qt::CaseInsensitive);
    if (sorted.join(u'|').compare(targetTables.join(u'|'), Qt::CaseInsensitive) != 0)
        return false;
    for (const QString &table : tables) {
        const QStringList fields = sourceCatalog.definition(table).fieldNames();
        if (targetCatalog.definition(table).fieldNames() != fields)
            return false;
        const QString select = QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                   .arg(quoted(QStringList{QStringLiteral("rowid")} + fields),
                                        SqlStatement::quoteIdentifier(TTableCatalog::storageName(table)));
        SqlStatement mine(source, select);
        SqlStatement theirs(target, select);
        for (;;) {
            const bool more = mine.step();
            if (more != theirs.step())
                return false;
            if (!more)
                break;
            for (int c = 0; c < mine.columnCount(); ++c) {
                const QVariant a = mine.value(c);
                const QVariant b = theirs.value(c);
                if (a.isNull() != b.isNull() || a.toString() != b.toString())
                    return false;
            }
        }
    }
    return true;
}

} // namespace

DatabaseCopy::DatabaseCopy(DatabaseLocation from, DatabaseLocation to)
    : from_(std::move(from)), to_(std::move(to))
{
}

void DatabaseCopy::line(const QString &text) const
{
    if (OnLine)
        OnLine(text);
}

void DatabaseCopy::Run()
{
    committed_ = false;
    // Opening a folder makes a database in it: a source must be one already.
    if (!from_.holdsDatabase())
        throw Exception(
            QStringLiteral("%1 holds no cultivar database; nothing copied").arg(from_.shownName()));
    if (from_.identity() == to_.identity())
        throw Exception(QStringLiteral("%1 and %2 are the same database; nothing copied")
                            .arg(from_.shownName(), to_.shownName()));
    const std::shared_ptr<TDatabase> source = TDatabase::acquire(from_.databaseName());
    const QStringList tables = TTableCatalog(*source).tableNames();
    if (tables.isEmpty())
        throw Exception(QStringLiteral("%1 holds no cultivar tables; nothing copied").arg(from_.shownName()));

    // A target folder that a failed copy made goes again, with what the copy put in it
    // (a server database's transaction takes its part back; an existing folder keeps its
    // empty tables).
    const QString targetFolder = to_.folder();
    QStringList madeFolders;
    QStringList madeFiles;
    if (!targetFolder.isEmpty()) {
        madeFolders = missingFolders(targetFolder);
        if (!madeFolders.isEmpty())
            for (const QString &name : {TDatabase::FileName, TDatabaseIni::FileName})
                madeFiles << QDir(targetFolder).filePath(name);
        if (!QDir().mkpath(targetFolder))
            throw Exception(QStringLiteral("the folder %1 cannot be made").arg(targetFolder));
    }
    try {
        TDatabase target;
        target.setDatabaseName(to_.databaseName());
        target.setCreateIfMissing(true);
        target.open();
        if (target.readOnly())
            throw Exception(QStringLiteral("%1 is read-only; nothing copied").arg(to_.shownName()));
        TTableCatalog targetCatalog(target);
        for (const QString &table : targetCatalog.tableNames()) {
            if (targetCatalog.recordCount(table) == 0)
                continue;
            // A run that was stopped after its commit left a complete copy: the next run
            // finds it and only makes sure of the settings.
            if (holdsSameRecords(*source, target, tables)) {
                const QString iniLine = copyIniFile();
                line(QStringLiteral("%1 already holds a complete copy of %2")
                         .arg(to_.shownName(), from_.shownName()));
                if (!iniLine.isEmpty())
                    line(iniLine);
                return;
            }
            throw Exception(
                QStringLiteral("%1 already holds records (%2); nothing copied").arg(to_.shownName(), table));
        }
        copyInto(*source, target, tables);
    } catch (...) {
        if (!committed_) {
            // The target's connection is closed by now.
            for (const QString &file : std::as_const(madeFiles))
                for (const char *suffix : {"", "-wal", "-shm", "-journal"})
                    QFile::remove(file + QLatin1String(suffix));
            for (const QString &folder : std::as_const(madeFolders))
                QDir().rmdir(folder);
        }
        throw;
    }
}

void DatabaseCopy::copyInto(TDatabase &source, TDatabase &target, const QStringList &tables)
{
    const TTableCatalog sourceCatalog(source);
    TTableCatalog targetCatalog(target);
    qint64 total = 0;
    for (const QString &table : tables)
        total += sourceCatalog.recordCount(table);
    if (OnProgress)
        OnProgress(0, total);

    SqlTransaction transaction(target);
    // Tables the target has are empty: they make way for the source's definitions.
    for (const QString &table : targetCatalog.tableNames())
        targetCatalog.deleteTable(table);
    QList<TTableDef> definitions;
    for (const QString &table : tables) {
        definitions << sourceCatalog.definition(table);
        targetCatalog.createTable(definitions.constLast());
    }
    QStringList counts;
    qint64 done = 0;
    for (const TTableDef &definition : std::as_const(definitions)) {
        qint64 copied = 0;
        try {
            copied = copyRecords(source, target, definition, [&](qint64 written) {
                if (OnProgress)
                    OnProgress(done + written, total);
            });
        } catch (const EDatabaseError &e) {
            throw EDatabaseError(QStringLiteral("%1; nothing copied").arg(e.message()));
        }
        done += copied;
        counts << QStringLiteral("%1: %2 records").arg(definition.tableName).arg(copied);
    }
    // The indexes after the records: one built over all of them costs less than one kept
    // up record by record.
    for (const QString &table : tables)
        for (const QString &index : sourceCatalog.indexNames(table))
            targetCatalog.addIndex(table, index, sourceCatalog.indexFields(table, index));
    // The settings go in before the records are committed: a copy whose commit fails or
    // is killed holds no records, so that the next run starts it again, and a committed
    // copy is complete, settings and all.
    const QString iniLine = copyIniFile();
    transaction.commit();
    committed_ = true;
    for (const QString &count : std::as_const(counts))
        line(count);
    if (!iniLine.isEmpty())
        line(iniLine);
}

QString DatabaseCopy::copyIniFile() const
{
    const QString fromFolder = from_.folder();
    const QString toFolder = to_.folder();
    if (!fromFolder.isEmpty() && !toFolder.isEmpty()) {
        // Between folders the file is copied whole, comments and all, and put in place
        // in one step.
        const QString source = QDir(fromFolder).filePath(TDatabaseIni::FileName);
        if (!QFileInfo(source).isFile())
            return QString();
        AtomicFileWrite target(OutputFile::checked(QDir(toFolder).filePath(TDatabaseIni::FileName)));
        target.copyFrom(source);
        target.commit();
        return QStringLiteral("%1: copied").arg(TDatabaseIni::FileName);
    }
    // To or from a server database: value by value; on a server inside the copy's
    // transaction (the target's open connection is the one the settings use).
    const QList<TCustomIniFile::Value> values = TDatabaseIni::open(from_.databaseName())->ReadAll();
    if (values.isEmpty())
        return QString();
    const std::unique_ptr<TCustomIniFile> target = TDatabaseIni::open(to_.databaseName());
    for (const TCustomIniFile::Value &value : values)
        target->WriteString(value.section, value.ident, value.value);
    return QStringLiteral("%1: %2 values copied").arg(TDatabaseIni::FileName).arg(values.size());
}

} // namespace kv::dbmaint
