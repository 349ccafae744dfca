#include "import/ParadoxFolderImport.h"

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
#include "engine/sql/SqlStatement.h"
#include "import/ParadoxTable.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Ui.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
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
    return {CultivarSchema::CdataTable, CultivarSchema::CsizesTable,   CultivarSchema::CstdoogstTable,
            CultivarSchema::SizesTable, CultivarSchema::LocatiesTable, OldTable};
}

TTableDef CurrentDefinition(const QString &tableName)
{
    for (const TTableDef &def : CultivarSchema::CultivarTables())
        if (def.tableName == tableName)
            return def;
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
    return TFieldType::ftString;
}

// Fields whose value the database upgrade derives when a table lacks them: every
// cultivar gets StdOogstType 0, and Qtypermetermin takes the values of the older
// Qtypermeter. An old table is taken over without them, so the upgrade treats it as any
// old database. Other missing fields are made empty at once, as the upgrade would.
QStringList LeftToUpgrade(const QString &tableName, const ParadoxTable &source)
{
    if (tableName == CultivarSchema::CdataTable && source.fieldPosition(QStringLiteral("StdOogstType")) < 0)
        return {QStringLiteral("StdOogstType")};
    if (tableName == CultivarSchema::CsizesTable &&
        source.fieldPosition(QStringLiteral("Qtypermeter")) >= 0 &&
        source.fieldPosition(QStringLiteral("Qtypermetermin")) < 0)
        return {QStringLiteral("Qtypermetermin")};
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
        def.fields = def.fields.mid(0, def.primaryKeyCount);
        QList<TFieldDef> known = CultivarSchema::Cdata().fields + CultivarSchema::Csizes().fields;
        for (const ParadoxField &field : source.fields) {
            if (def.fieldPosition(field.name) >= 0)
                continue;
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
    if (value.isNull())
        return QVariant();
    switch (field.type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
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

// Answers the program's own questions during the import with Yes; everything else
// (progress box, cursor) goes to the Ui that was installed.
class AnswerYesUi : public Ui {
public:
    AnswerYesUi() : previous_(&Ui::instance()) { Ui::setInstance(this); }
    ~AnswerYesUi() override { Ui::setInstance(previous_); }
    AnswerYesUi(const AnswerYesUi &) = delete;
    AnswerYesUi &operator=(const AnswerYesUi &) = delete;

    ModalResult messageDlg(const QString &text, MsgDlgType type, MsgDlgButtons buttons) override
    {
        if (type == MsgDlgType::Confirmation && (buttons & MsgDlgBtn::Yes))
            return ModalResult::Yes;
        return previous_->messageDlg(text, type, buttons);
    }
    void beep(int frequencyHz, int durationMs) override { previous_->beep(frequencyHz, durationMs); }
    std::shared_ptr<void> busyCursor() override { return previous_->busyCursor(); }
    std::unique_ptr<ProgressView> createProgressView() override { return previous_->createProgressView(); }

private:
    Ui *previous_;
};

QString RecordName(const ParadoxTable &table, const QVector<QVariant> &record, int number)
{
    QStringList key;
    for (int i = 0; i < table.keyFieldCount && i < record.size(); ++i)
        key << record.at(i).toString();
    const QString file = QFileInfo(table.fileName).fileName();
    return key.isEmpty()
               ? QStringLiteral("%1 record %2").arg(file).arg(number)
               : QStringLiteral("%1 record %2 (%3)").arg(file).arg(number).arg(key.join(QLatin1String(", ")));
}

} // namespace

ParadoxFolderImport::ParadoxFolderImport(const QString &fromFolder, const QString &databaseFolder)
    : from_(QDir(fromFolder).absolutePath()), database_(QDir(databaseFolder).absolutePath())
{
}

QMap<QString, QString> ParadoxFolderImport::FindTables(const QString &folder)
{
    QMap<QString, QString> found;
    const QDir dir(folder);
    const QStringList files = dir.entryList(QDir::Files);
    for (const QString &table : TableOrder())
        for (const QString &file : files)
            if (file.compare(table, Qt::CaseInsensitive) == 0)
                found.insert(table, dir.filePath(file));
    return found;
}

bool ParadoxFolderImport::HoldsRecords(const QString &databaseFolder)
{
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
    if (Progress)
        Progress->SetProgress(position);
}

void ParadoxFolderImport::backUp()
{
    const QDir backups(QDir(database_).filePath(QStringLiteral("backups")));
    if (!QDir().mkpath(backups.path()))
        throw EDatabaseError(QStringLiteral("%1: the backup folder cannot be made").arg(backups.path()));
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString file = backups.filePath(QStringLiteral("kelvadorn-%1.sqlite").arg(stamp));
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = backups.filePath(QStringLiteral("kelvadorn-%1-%2.sqlite").arg(stamp).arg(n));
    TDatabase database;
    database.setDatabaseName(database_);
    database.open();
    // A consistent copy of the whole database, also of changes still in its journal.
    DatabaseFileCopy::copy(database, file);
    backupFile_ = file;
    line(QStringLiteral("backup: %1").arg(QDir::toNativeSeparators(file)));
}

void ParadoxFolderImport::Run()
{
    refused_.clear();
    backupFile_.clear();
    const QMap<QString, QString> files = FindTables(from_);
    if (files.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: no Paradox cultivar tables in this folder")
                                 .arg(QDir::toNativeSeparators(from_)));

    // Every file is read whole first: a damaged one stops the import before any write.
    QMap<QString, ParadoxTable> tables;
    int done = 0;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        ParadoxTable table = ReadParadoxTable(it.value());
        for (const QString &note : std::as_const(table.notes))
            line(note);
        tables.insert(it.key(), std::move(table));
        progress(40.0 * ++done / files.size());
    }

    // A folder is made when missing; a database on a server is there already.
    if (!DatabaseLocation::onServer(database_) && !QDir().mkpath(database_))
        throw EDatabaseError(QStringLiteral("%1: the database folder cannot be made").arg(database_));
    if (HoldsRecords(database_)) {
        if (!Replace)
            throw EDatabaseError(QStringLiteral("%1 already holds cultivar records; nothing imported "
                                                "(--replace replaces them after a backup copy)")
                                     .arg(QDir::toNativeSeparators(database_)));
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
        if (const QString user = dbmaint::TableInUseBy(database, table); !user.isEmpty())
            throw EDatabaseError(QStringLiteral("%1 is in use by %2; nothing imported").arg(table, user));
        catalog.deleteTable(table);
    }

    for (const QString &tableName : TableOrder()) {
        if (!tables.contains(tableName))
            continue;
        const ParadoxTable &source = tables[tableName];
        const TTableDef def = DestinationDefinition(tableName, source);
        catalog.createTable(def);
        QStringList ignored;
        QVector<int> sourceOf(def.fields.size(), -1);
        for (int i = 0; i < def.fields.size(); ++i)
            sourceOf[i] = source.fieldPosition(def.fields.at(i).name);
        for (const ParadoxField &field : source.fields)
            if (def.fieldPosition(field.name) < 0)
                ignored << field.name;

        TableRecordWriter writer(database, def);
        int written = 0;
        for (int r = 0; r < source.records.size(); ++r) {
            const QVector<QVariant> &record = source.records.at(r);
            QString reason;
            try {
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
                }
            } catch (const EDatabaseError &error) {
                reason = error.message();
            }
            if (!reason.isEmpty()) {
                refused_ << QStringLiteral("%1: %2").arg(
                    RecordName(source, record, r + 1),
                    QString(reason).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
                line(QStringLiteral("refused: ") + refused_.constLast());
            }
        }
        line(
            QStringLiteral("%1: %2 read, %3 written").arg(tableName).arg(source.records.size()).arg(written));
        if (!ignored.isEmpty())
            line(QStringLiteral("%1: fields not taken over: %2")
                     .arg(tableName, ignored.join(QLatin1String(", "))));
        QStringList missing;
        for (const TFieldDef &field : def.fields)
            if (source.fieldPosition(field.name) < 0)
                missing << field.name;
        if (!missing.isEmpty() && tableName != OldTable)
            line(QStringLiteral("%1: fields left empty: %2")
                     .arg(tableName, missing.join(QLatin1String(", "))));
    }
    progress(85);
    if (!refused_.isEmpty())
        throw EDatabaseError(QStringLiteral("%1 record(s) refused; nothing imported").arg(refused_.size()));

    // Tables the old folder did not have are made empty, as for a new database.
    for (const TTableDef &def : CultivarSchema::CultivarTables())
        if (!catalog.tableExists(def.tableName))
            catalog.createTable(def);
    dbmaint::TDBaseTableUpgrade upgrade(database_);
    upgrade.Run();
    progress(90);

    if (tables.contains(OldTable)) {
        const AnswerYesUi yes;
        TDModContext context;
        context.DBaseAlias = database_;
        context.ProgressBox = Progress;
        TDMod module(context);
        module.OpenCultivarTables();
        module.ImportPreviousCultivarData();
        if (!module.PreviousImportError().isEmpty()) {
            refused_ << QStringLiteral("%1: %2").arg(OldTable, module.PreviousImportError());
            line(QStringLiteral("refused: ") + refused_.constLast());
            throw EDatabaseError(
                QStringLiteral("%1 could not be taken over; nothing imported").arg(OldTable));
        }
        line(QStringLiteral("%1: %2 read, taken over into %3 and %4")
                 .arg(OldTable)
                 .arg(tables[OldTable].records.size())
                 .arg(CultivarSchema::CdataTable, CultivarSchema::CsizesTable));
    }
    transaction.commit();

    if (!VersionMark.isEmpty())
        TDatabaseIni::open(database_)->WriteString(QStringLiteral("DBase"), QStringLiteral("Version"),
                                                   VersionMark);
    progress(100);
}

} // namespace kv::paradox
