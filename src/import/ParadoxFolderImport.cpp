/*
 * Imports a folder of Paradox cultivar tables into a database folder, as one transaction that is
 * committed only when nothing has been refused. Run resets the per-run state (refused_, leftOut_,
 * backupFile_, committed_, lastProgress_), calls importTables and, on failure, removes a database
 * file and folders that the run created. importTables reads every table first and stops before
 * writing when the target already holds cultivar records, unless Replace is set, in which case
 * backUp runs first. It then recreates the tables, converts each record with Converted, leaves out
 * records whose linked cultivar or size is absent, and runs the table upgrade and the
 * previous-data module. The progress bar goes up to 40 while reading, from 40 to 85 while writing,
 * and to 100 after the upgrade, the commit and the version mark.
 */
#include "import/ParadoxFolderImport.h"

#include "domain/cultivardb/CultivarFields.h"
#include "domain/cultivardb/CultivarSchema.h"
#include "domain/cultivardb/TDMod.h"
#include "domain/cultivardb/TableRecordWriter.h"
#include "domain/dbmaint/TDBaseTableUpgrade.h"
#include "domain/dbmaint/TableUse.h"
#include "domain/global/TProgressBox.h"
#include "engine/database/DatabaseFileCopy.h"
#include "engine/database/DatabaseLocation.h"
#include "engine/database/TDatabase.h"
#include "engine/database/TDatabaseIni.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/storage/SqlStatement.h"
#include "import/ParadoxTable.h"
#include "platform/core/Exceptions.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cmath>
#include <limits>
#include <optional>

namespace kv::paradox {

namespace {

const QString OldTable = CultivarSchema::Kbroei14Table;

// The cultivar tables in the order they are taken over; the previous version's table
// comes last, because it is spread over the cultivar and size tables.
QStringList TableOrder()
{
    // The order matters: the set of known sizes grows while CsizesTable is written, so it must
    // come before CstdoogstTable, whose records are checked against it.
    return {CultivarSchema::CdataTable, CultivarSchema::CsizesTable,   CultivarSchema::CstdoogstTable,
            CultivarSchema::SizesTable, CultivarSchema::LocatiesTable, OldTable};
}

TTableDef CurrentDefinition(const QString &tableName)
{
    for (const TTableDef &def : CultivarSchema::CultivarTables())
        if (def.tableName == tableName)
            return def;
    // A name that is not among the cultivar tables gets the previous version's table definition.
    return CultivarSchema::Kbroei14();
}

TFieldType StorageType(ParadoxFieldType type)
{
    switch (type) {
    case ParadoxFieldType::Alpha:
        return TFieldType::ftString;
    case ParadoxFieldType::Short:
        return TFieldType::ftSmallint;
    case ParadoxFieldType::Long:
    case ParadoxFieldType::AutoInc:
        return TFieldType::ftInteger;
    case ParadoxFieldType::Number:
        return TFieldType::ftFloat;
    case ParadoxFieldType::Money:
        return TFieldType::ftCurrency;
    case ParadoxFieldType::Date:
        return TFieldType::ftDate;
    case ParadoxFieldType::Logical:
        return TFieldType::ftBoolean;
    case ParadoxFieldType::Memo:
        return TFieldType::ftMemo;
    }
    // A type the switch does not name is stored as text.
    return TFieldType::ftString;
}

// Fields whose value the database upgrade derives when a table lacks them: every
// cultivar gets StdOogstType 0, and Qtypermetermin takes the values of the older
// Qtypermeter. An old table is taken over without them, so the upgrade treats it as any
// old database. Other missing fields are made empty at once, as the upgrade would.
QStringList LeftToUpgrade(const QString &tableName, const ParadoxTable &source)
{
    // Only a CdataTable without StdOogstType lacks it; if the source has the field, it is copied
    // like any other.
    if (tableName == CultivarSchema::CdataTable && source.fieldPosition(CultivarField::StdOogstType) < 0)
        return {CultivarField::StdOogstType};
    // When the source has neither Qtypermeter nor Qtypermetermin, the field stays in the
    // definition and is left empty.
    if (tableName == CultivarSchema::CsizesTable &&
        source.fieldPosition(QStringLiteral("Qtypermeter")) >= 0 &&
        source.fieldPosition(CultivarField::Qtypermetermin) < 0)
        return {CultivarField::Qtypermetermin};
    return {};
}

// Fields of older versions that the upgrade renames or removes.
QStringList ChangedByUpgrade(const QString &tableName)
{
    if (tableName == CultivarSchema::CdataTable)
        return {QStringLiteral("CurrencyUnit")};
    if (tableName == CultivarSchema::CsizesTable)
        return {QStringLiteral("Qtypermeter")};
    return {};
}

// The stored table a Paradox table becomes: this program's fields, except the ones whose
// values the upgrade derives, plus the older fields the upgrade knows. For the previous version's
// table: its key and every field named as a field of the cultivar or size table.
TTableDef DestinationDefinition(const QString &tableName, const ParadoxTable &source)
{
    TTableDef def = CurrentDefinition(tableName);
    if (tableName == OldTable) {
        // Keeps only the key fields, which come first in the definition.
        def.fields = def.fields.mid(0, def.primaryKeyCount);
        QList<TFieldDef> known = CultivarSchema::Cdata().fields + CultivarSchema::Csizes().fields;
        for (const ParadoxField &field : source.fields) {
            if (def.fieldPosition(field.name) >= 0)
                continue;
            // The first field of CdataTable, then of CsizesTable, whose name matches
            // case-insensitively wins. Its stored name, type and size come from the current
            // definition, not from the Paradox field.
            for (const TFieldDef &candidate : known)
                if (candidate.name.compare(field.name, Qt::CaseInsensitive) == 0) {
                    TFieldDef copy = TFieldDef::of(candidate.name, candidate.type);
                    copy.size = candidate.size;
                    def.fields.append(copy);
                    break;
                }
        }
        return def;
    }
    for (const QString &name : LeftToUpgrade(tableName, source))
        def.fields.removeAt(def.fieldPosition(name));
    for (const QString &name : ChangedByUpgrade(tableName)) {
        const int position = source.fieldPosition(name);
        if (position >= 0)
            def.fields.append(TFieldDef::of(name, StorageType(source.fields.at(position).type)));
    }
    return def;
}

// A value of the Paradox table as the stored field takes it, or the reason it cannot.
std::optional<QVariant> Converted(const QVariant &value, const TFieldDef &field, QString &reason)
{
    // A null value stays null, whatever the field's type.
    if (value.isNull())
        return QVariant();
    switch (field.type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        // A date going into a text field is written as an ISO date such as "2001-03-04".
        return value.typeId() == QMetaType::QDate ? QVariant(value.toDate().toString(Qt::ISODate))
                                                  : QVariant(value.toString());
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger: {
        bool ok = false;
        const double number =
            value.typeId() == QMetaType::Bool ? (value.toBool() ? 1 : 0) : value.toDouble(&ok);
        const bool whole = value.typeId() == QMetaType::Bool || (ok && number == std::floor(number));
        const double limit = field.type == TFieldType::ftSmallint ? std::numeric_limits<qint16>::max()
                                                                  : std::numeric_limits<qint32>::max();
        if (!whole || number > limit || number < -limit - 1) {
            reason = QStringLiteral("%1 \"%2\" is not a whole number that fits the field")
                         .arg(field.name, value.toString());
            return std::nullopt;
        }
        return QVariant(qint64(number));
    }
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok) {
            reason = QStringLiteral("%1 \"%2\" is not a number").arg(field.name, value.toString());
            return std::nullopt;
        }
        return QVariant(number);
    }
    case TFieldType::ftDate:
        // Only a value that is already a date is accepted; a text is not parsed as one.
        if (value.typeId() != QMetaType::QDate) {
            reason = QStringLiteral("%1 \"%2\" is not a date").arg(field.name, value.toString());
            return std::nullopt;
        }
        return value;
    case TFieldType::ftBoolean:
        return QVariant(value.toBool());
    }
    return value;
}

// The key of a cultivar (Cultivar, Source) or of a size (and Size) as the tables link
// them: an empty text and no text are the same.
QString LinkKey(const QVector<QVariant> &record, const QVector<int> &fields)
{
    QStringList parts;
    for (int field : fields)
        parts << (field >= 0 && field < record.size() ? record.at(field).toString() : QString());
    // Parts are joined with a NUL character, so "ab" and "c" give a different key from "a" and
    // "bc".
    return parts.join(QChar(0));
}

QVector<int> FieldPositions(const ParadoxTable &table, const QStringList &names)
{
    QVector<int> positions;
    for (const QString &name : names)
        positions << table.fieldPosition(name);
    return positions;
}

const QStringList CultivarLink = {CultivarField::Cultivar, CultivarField::Source};
const QStringList SizeLink = {CultivarField::Cultivar, CultivarField::Source, CultivarField::Size};

// The folders of a path that do not exist yet, deepest first.
QStringList MissingFolders(const QString &path)
{
    QStringList missing;
    // The loop walks up through the parents until a folder exists or the root is reached. For
    // "/d/a/b" where only "/d" exists, it gives "/d/a/b" then "/d/a", an order in which rmdir
    // removes children before their parents.
    for (QDir dir(path); !dir.exists() && !dir.isRoot(); dir.setPath(QFileInfo(dir.path()).path()))
        missing << dir.path();
    return missing;
}

QString RecordName(const ParadoxTable &table, const QVector<QVariant> &record, int number)
{
    QStringList key;
    // The first keyFieldCount values name the record. The number is counted from 1, for example
    // "T.DB record 3 (A, B)".
    for (int i = 0; i < table.keyFieldCount && i < record.size(); ++i)
        key << record.at(i).toString();
    const QString file = QFileInfo(table.fileName).fileName();
    return key.isEmpty()
               ? QStringLiteral("%1 record %2").arg(file).arg(number)
               : QStringLiteral("%1 record %2 (%3)").arg(file).arg(number).arg(key.join(QLatin1String(", ")));
}

} // namespace

ParadoxFolderImport::ParadoxFolderImport(const QString &fromFolder, const DatabaseLocation &database)
    : from_(QDir(fromFolder).absolutePath()), target_(database), database_(database.folder())
{
}

QMap<QString, QString> ParadoxFolderImport::FindTables(const QString &folder)
{
    QMap<QString, QString> found;
    const QDir dir(folder);
    // The result is keyed by schema table name, and a file whose name matches case-insensitively
    // is stored under it; when several files match, the last one wins.
    const QStringList files = dir.entryList(QDir::Files);
    for (const QString &table : TableOrder())
        for (const QString &file : files)
            if (file.compare(table, Qt::CaseInsensitive) == 0)
                found.insert(table, dir.filePath(file));
    return found;
}

bool ParadoxFolderImport::HoldsRecords(const QString &databaseFolder)
{
    // Without a database file the answer is false, and no database is opened.
    if (!QFileInfo::exists(QDir(databaseFolder).filePath(TDatabase::FileName)))
        return false;
    TDatabase database;
    database.setDatabaseName(QDir(databaseFolder).absolutePath());
    database.open();
    TTableCatalog catalog(database);
    for (const QString &table : TableOrder())
        if (catalog.tableExists(table) && catalog.recordCount(table) > 0)
            return true;
    return false;
}

void ParadoxFolderImport::line(const QString &text)
{
    if (OnLine)
        OnLine(text);
}

void ParadoxFolderImport::progress(double position)
{
    // Once per step of the bar, not once per record.
    const int step = int(std::lround(position));
    if (Progress && step != lastProgress_) {
        lastProgress_ = step;
        Progress->SetProgress(position);
    }
}

void ParadoxFolderImport::backUp()
{
    const QDir backups(QDir(database_).filePath(QStringLiteral("backups")));
    if (!QDir().mkpath(backups.path()))
        throw EDatabaseError(QStringLiteral("%1: the backup folder cannot be made").arg(backups.path()));
    // The name carries the time to the second; when such a file exists already, "-2", "-3" and so
    // on are added until the name is free.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString file = backups.filePath(QStringLiteral("kelvadorn-%1.sqlite").arg(stamp));
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = backups.filePath(QStringLiteral("kelvadorn-%1-%2.sqlite").arg(stamp).arg(n));
    TDatabase database;
    database.setDatabaseName(database_);
    database.open();
    // A consistent copy of the whole database, also of changes still in its journal.
    DatabaseFileCopy::copy(database, file);
    // Kept so that the caller can name the backup.
    backupFile_ = file;
    line(QStringLiteral("backup: %1").arg(QDir::toNativeSeparators(file)));
}

void ParadoxFolderImport::Run()
{
    // Clears the state of an earlier Run.
    refused_.clear();
    leftOut_.clear();
    backupFile_.clear();
    committed_ = false;
    lastProgress_ = -1;
    // The tables go into a folder's database: a server's address is no folder, and a
    // folder named after it would only look like the database.
    if (target_.onServer())
        throw EDatabaseError(
            QStringLiteral("%1 is a database on a server, not a database folder: import into a "
                           "folder, then move it to the server with copy-db --from FOLDER "
                           "--to ADDRESS")
                .arg(target_.shownName()));
    // These are taken before anything is written, so the clean-up only touches what this run made.
    const QStringList missingFolders = MissingFolders(database_);
    const QString databaseFile = QDir(database_).filePath(TDatabase::FileName);
    const bool databaseExisted = QFileInfo::exists(databaseFile);
    try {
        importTables();
    } catch (...) {
        // A refused import leaves the target as it was: no empty database, no new folder.
        if (!committed_ && !databaseExisted) {
            // The database's side files are removed together with the database file.
            for (const char *suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(databaseFile + QLatin1String(suffix));
            for (const QString &folder : missingFolders)
                QDir().rmdir(folder);
        }
        throw;
    }
}

void ParadoxFolderImport::importTables()
{
    const QMap<QString, QString> files = FindTables(from_);
    if (files.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: no Paradox cultivar tables in this folder")
                                 .arg(QDir::toNativeSeparators(from_)));

    // Every file is read whole first: a damaged one stops the import before any write.
    QMap<QString, ParadoxTable> tables;
    int done = 0;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // ReadParadoxTable may throw; at this point nothing has been written.
        ParadoxTable table = ReadParadoxTable(it.value());
        for (const QString &note : std::as_const(table.notes))
            line(note);
        tables.insert(it.key(), std::move(table));
        // Reading fills the bar from 0 to 40, file by file.
        progress(40.0 * ++done / files.size());
    }

    // A folder is made when missing.
    if (!QDir().mkpath(database_))
        throw EDatabaseError(QStringLiteral("%1: the database folder cannot be made").arg(database_));
    if (HoldsRecords(database_)) {
        if (!Replace)
            throw EDatabaseError(QStringLiteral("%1 already holds cultivar records; nothing imported "
                                                "(--replace replaces them after a backup copy)")
                                     .arg(QDir::toNativeSeparators(database_)));
        // The copy is made before any cultivar table is deleted.
        backUp();
    }

    TDatabase database;
    database.setDatabaseName(database_);
    database.open();
    TTableCatalog catalog(database);
    SqlTransaction transaction(database);
    for (const QString &table : TableOrder()) {
        if (!catalog.tableExists(table))
            continue;
        // A table that someone is using stops the import before it is deleted.
        if (const QString user = dbmaint::TableInUseBy(database, table); !user.isEmpty())
            throw EDatabaseError(QStringLiteral("%1 is in use by %2; nothing imported").arg(table, user));
        // Every existing cultivar table is deleted, including tables the folder lacks; those are
        // made again, empty, further on.
        catalog.deleteTable(table);
    }

    // A size needs its cultivar and a standard harvest record its size; the previous
    // version's table, when taken over, brings its own cultivars and sizes.
    const bool takeOverOldTable =
        tables.contains(OldTable) && PreviousData == TDMod::PreviousDataChoice::TakeOver;
    QSet<QString> cultivars;
    QSet<QString> sizes;
    // The cultivars come from CdataTable and, when the previous version's table is taken over,
    // from that table too, which also supplies sizes. Further sizes are added as CsizesTable
    // records are written.
    for (const QString &tableName : {CultivarSchema::CdataTable, OldTable}) {
        if (!tables.contains(tableName) || (tableName == OldTable && !takeOverOldTable))
            continue;
        const ParadoxTable &table = tables[tableName];
        const QVector<int> cultivarLink = FieldPositions(table, CultivarLink);
        const QVector<int> sizeLink = FieldPositions(table, SizeLink);
        for (const QVector<QVariant> &record : table.records) {
            cultivars.insert(LinkKey(record, cultivarLink));
            if (tableName == OldTable)
                sizes.insert(LinkKey(record, sizeLink));
        }
    }

    qsizetype recordTotal = 0;
    for (const ParadoxTable &table : tables)
        recordTotal += table.records.size();
    qsizetype recordsDone = 0;

    for (const QString &tableName : TableOrder()) {
        if (!tables.contains(tableName))
            continue;
        const ParadoxTable &source = tables[tableName];
        const TTableDef def = DestinationDefinition(tableName, source);
        catalog.createTable(def);
        QStringList ignored;
        // sourceOf gives, for each destination field, its position in the Paradox table, or -1
        // when the field is missing and stays null.
        QVector<int> sourceOf(def.fields.size(), -1);
        for (int i = 0; i < def.fields.size(); ++i)
            sourceOf[i] = source.fieldPosition(def.fields.at(i).name);
        for (const ParadoxField &field : source.fields)
            if (def.fieldPosition(field.name) < 0)
                ignored << field.name;

        const bool isSizes = tableName == CultivarSchema::CsizesTable;
        const bool isHarvest = tableName == CultivarSchema::CstdoogstTable;
        const QVector<int> cultivarLink = FieldPositions(source, CultivarLink);
        const QVector<int> sizeLink = FieldPositions(source, SizeLink);
        TableRecordWriter writer(database, def);
        int written = 0;
        int left = 0;
        for (int r = 0; r < source.records.size(); ++r) {
            const QVector<QVariant> &record = source.records.at(r);
            // Writing fills the bar from 40 to 85, record by record over all tables.
            progress(40.0 + 45.0 * double(++recordsDone) / double(recordTotal));
            const QString cultivar = LinkKey(record, cultivarLink);
            // A size without its cultivar, or a standard harvest record without its size, is left
            // out and noted. Unlike a refusal, this does not stop the import.
            if ((isSizes && !cultivars.contains(cultivar)) ||
                (isHarvest && !sizes.contains(LinkKey(record, sizeLink)))) {
                ++left;
                leftOut_ << QStringLiteral("%1: %2").arg(
                    RecordName(source, record, r + 1),
                    isSizes ? QStringLiteral("its cultivar is not in %1").arg(CultivarSchema::CdataTable)
                            : QStringLiteral("its size is not in %1").arg(CultivarSchema::CsizesTable));
                line(QStringLiteral("left out: ") + leftOut_.constLast());
                continue;
            }
            QString reason;
            try {
                // The first value that cannot be converted ends the loop with reason set, and the
                // record is not appended.
                for (int i = 0; i < def.fields.size(); ++i) {
                    const QVariant value = sourceOf[i] >= 0 ? record.at(sourceOf[i]) : QVariant();
                    const std::optional<QVariant> converted = Converted(value, def.fields.at(i), reason);
                    if (!converted)
                        break;
                    writer.setAt(i, *converted);
                }
                if (reason.isEmpty()) {
                    writer.append();
                    ++written;
                    if (isSizes)
                        sizes.insert(LinkKey(record, sizeLink));
                }
            } catch (const EDatabaseError &error) {
                // A storage error while the record is set or appended becomes the record's
                // refusal, and the import goes on to list further refusals.
                reason = error.message();
            }
            if (!reason.isEmpty()) {
                refused_ << QStringLiteral("%1: %2").arg(
                    RecordName(source, record, r + 1),
                    QString(reason).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
                line(QStringLiteral("refused: ") + refused_.constLast());
            }
        }
        QString counts =
            QStringLiteral("%1: %2 read, %3 written").arg(tableName).arg(source.records.size()).arg(written);
        if (left > 0)
            counts += QStringLiteral(", %1 left out").arg(left);
        line(counts);
        if (!ignored.isEmpty())
            line(QStringLiteral("%1: fields not taken over: %2")
                     .arg(tableName, ignored.join(QLatin1String(", "))));
        QStringList missing;
        for (const TFieldDef &field : def.fields)
            if (source.fieldPosition(field.name) < 0)
                missing << field.name;
        // Empty fields are not reported for the previous version's table.
        if (!missing.isEmpty() && tableName != OldTable)
            line(QStringLiteral("%1: fields left empty: %2")
                     .arg(tableName, missing.join(QLatin1String(", "))));
    }
    progress(85);
    // All tables are written before this check, so the list names every refused record and not
    // only the first one.
    if (!refused_.isEmpty())
        throw EDatabaseError(QStringLiteral("%1 record(s) refused; nothing imported").arg(refused_.size()));

    // Tables the old folder did not have are made empty, as for a new database.
    for (const TTableDef &def : CultivarSchema::CultivarTables())
        if (!catalog.tableExists(def.tableName))
            catalog.createTable(def);
    // The upgrade derives the fields left out by LeftToUpgrade and handles the older fields kept
    // by ChangedByUpgrade.
    dbmaint::TDBaseTableUpgrade upgrade(database_);
    upgrade.Run();
    progress(90);

    // The previous-data module runs whenever that table was present, with the PreviousData choice
    // deciding whether its data is taken over.
    if (tables.contains(OldTable)) {
        TDModContext context;
        context.DBaseAlias = database_;
        context.ProgressBox = Progress;
        TDMod module(context);
        module.OpenCultivarTables();
        module.ImportPreviousCultivarData(PreviousData);
        // An error of the module counts as a refusal and stops the import before the commit.
        if (!module.PreviousImportError().isEmpty()) {
            refused_ << QStringLiteral("%1: %2").arg(OldTable, module.PreviousImportError());
            line(QStringLiteral("refused: ") + refused_.constLast());
            throw EDatabaseError(
                QStringLiteral("%1 could not be taken over; nothing imported").arg(OldTable));
        }
        if (takeOverOldTable)
            line(QStringLiteral("%1: %2 read, taken over into %3 and %4")
                     .arg(OldTable)
                     .arg(tables[OldTable].records.size())
                     .arg(CultivarSchema::CdataTable, CultivarSchema::CsizesTable));
        else
            line(QStringLiteral("%1: %2 read, not taken over")
                     .arg(OldTable)
                     .arg(tables[OldTable].records.size()));
    }
    transaction.commit();
    // Set only after the commit succeeds: once committed, Run no longer removes the new database
    // on failure.
    committed_ = true;

    // The version mark goes into the database's ini file after the commit.
    if (!VersionMark.isEmpty())
        TDatabaseIni::open(database_)->WriteString(QStringLiteral("DBase"), QStringLiteral("Version"),
                                                   VersionMark);
    progress(100);
}

} // namespace kv::paradox
