/*
 * Stores programmes in two tables: one record per programme (name, season, capacities) and one
 * record per batch, tied to the programme by its name. Save replaces every record of a name inside
 * a transaction after locking them as an edit would. Load reads them back as plan lines, Remove
 * deletes them, Names lists the programmes, and ProgrammeUsing finds a programme whose batches use
 * a given size record. Save creates the tables if they are missing, while the readers return
 * nothing when the tables are not there.
 */
#include "domain/programme/ProgrammeStore.h"

#include "domain/cultivardb/CultivarSchema.h"
#include "domain/cultivardb/TableRecordWriter.h"
#include "domain/programme/Programme.h"
#include "engine/database/TDatabase.h"
#include "engine/database/TRecordLocks.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/storage/SqlStatement.h"
#include "platform/core/Exceptions.h"

namespace kv {

namespace {

// The storage name, quoted, ready to paste into SQL text.
QString table(const QString &name)
{
    return SqlStatement::quoteIdentifier(TTableCatalog::storageName(name));
}

// A stored date may come back as a date, as an ISO text (only its first ten characters are read,
// so "2026-08-31T00:00:00" also works), or as a day number handed to toQDate. Anything else, or a
// number of 3.0e6 days or more either way, gives an invalid date.
QDate storedDate(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QString) {
        const QDate iso = QDate::fromString(value.toString().left(10), Qt::ISODate);
        if (iso.isValid())
            return iso;
    }
    bool ok = false;
    const double days = value.toDouble(&ok);
    return ok && std::abs(days) < 3.0e6 ? toQDate(days) : QDate();
}

// A NULL column means no capacity was set, which is kept apart from zero.
std::optional<qint64> storedCount(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

QVariant countValue(const std::optional<qint64> &count)
{
    return count ? QVariant(*count) : QVariant();
}

// The records of one programme, locked as an edit locks them; released when this goes.
class ProgrammeLocks {
public:
    explicit ProgrammeLocks(TDatabase &database) : database_(database), locks_(database) {}
    // Every lock that was taken is released, even when lockAll threw halfway. A failure to release
    // one lock does not stop the others or let an exception leave the destructor.
    ~ProgrammeLocks()
    {
        for (const auto &[tableName, id] : std::as_const(held_)) {
            try {
                locks_.unlock(tableName, id);
            } catch (const EDatabaseError &) {
                // A lock that cannot be released goes with this program's session.
            }
        }
    }
    ProgrammeLocks(const ProgrammeLocks &) = delete;
    ProgrammeLocks &operator=(const ProgrammeLocks &) = delete;

    // Throws EDatabaseError naming the user when someone else edits one of them.
    void lockAll(const QString &name)
    {
        const std::pair<QString, const char *> records[] = {{ProgrammeStore::ProgrammeTable, "Naam"},
                                                            {ProgrammeStore::BatchTable, "Programma"}};
        for (const auto &[tableName, nameField] : records) {
            // Names match without regard to case, as in deleteRecords, so every record that a save
            // or removal deletes is locked first.
            SqlStatement ids(database_, QStringLiteral("SELECT rowid FROM %1 WHERE lower(%2) = lower(?)")
                                            .arg(table(tableName),
                                                 SqlStatement::quoteIdentifier(QLatin1String(nameField))));
            ids.bind(1, name);
            QList<qint64> found;
            while (ids.step())
                found << ids.int64(0);
            for (const qint64 id : std::as_const(found)) {
                locks_.lock(tableName, id);
                // A lock is recorded only after it succeeded, so the destructor releases exactly
                // what is held.
                held_.append({tableName, id});
            }
        }
    }

private:
    TDatabase &database_;
    TRecordLocks locks_;
    QList<std::pair<QString, qint64>> held_;
};

// The batches first: the programme record is their master.
void deleteRecords(TDatabase &database, const QString &name)
{
    // Both deletions match the name without regard to case, so saving "Voorjaar" replaces a stored
    // "voorjaar".
    SqlStatement::execute(database,
                          QStringLiteral("DELETE FROM %1 WHERE lower(\"Programma\") = lower(?)")
                              .arg(table(ProgrammeStore::BatchTable)),
                          {name});
    SqlStatement::execute(database,
                          QStringLiteral("DELETE FROM %1 WHERE lower(\"Naam\") = lower(?)")
                              .arg(table(ProgrammeStore::ProgrammeTable)),
                          {name});
}

} // namespace

TTableDef ProgrammeStore::Programmes()
{
    using FT = TFieldType;
    return CultivarSchema::TableDefinition(
        ProgrammeTable,
        {TFieldDef::text(QStringLiteral("Naam"), NameLength, true),
         TFieldDef::of(QStringLiteral("Seizoen"), FT::ftSmallint).withMinimum(0),
         TFieldDef::of(QStringLiteral("Koelcapaciteit"), FT::ftInteger).withMinimum(0),
         TFieldDef::of(QStringLiteral("Kascapaciteit"), FT::ftInteger).withMinimum(0)},
        1);
}

// Each batch record refers to its programme by name in Programma, holds the plan line's number in
// Regel, and needs at least one bulb.
TTableDef ProgrammeStore::Batches()
{
    using FT = TFieldType;
    return CultivarSchema::TableDefinition(
        BatchTable,
        {TFieldDef::text(QStringLiteral("Programma"), NameLength, true),
         TFieldDef::of(QStringLiteral("Regel"), FT::ftInteger).withMinimum(0),
         TFieldDef::text(QStringLiteral("Cultivar"), 50), TFieldDef::text(QStringLiteral("Source"), 30),
         TFieldDef::text(QStringLiteral("Size"), 10),
         TFieldDef::of(QStringLiteral("Methode"), FT::ftSmallint).withMinimum(0),
         TFieldDef::of(QStringLiteral("Oogsteind"), FT::ftDate),
         TFieldDef::of(QStringLiteral("Bollen"), FT::ftInteger).withMinimum(1)},
        2);
}

void ProgrammeStore::CreateMissingTables(TDatabase &database)
{
    TTableCatalog catalog(database);
    TTableDef programmes = Programmes();
    // The master rule ties a programme's Naam to the Programma of its batches. It only takes
    // effect when the programme table is created here; an existing table is left as it is.
    programmes.masterRules << TMasterRule{
        BatchTable, {QStringLiteral("Naam")}, {QStringLiteral("Programma")}};
    for (const TTableDef &def : {programmes, Batches()})
        if (!catalog.tableExists(def.tableName))
            catalog.createTable(def);
}

void ProgrammeStore::Save(TDatabase &database, const Programme &programme)
{
    // The name is trimmed before the length check, so " A " is stored as "A". An empty name or one
    // longer than NameLength throws before anything is created.
    const QString name = programme.name.trimmed();
    if (name.isEmpty() || name.size() > NameLength)
        throw EDatabaseError(
            QStringLiteral("A programme needs a name of 1 to %1 characters").arg(NameLength));
    CreateMissingTables(database);
    TTableCatalog catalog(database);
    // The records replaced are locked as an edit locks them, so that a programme someone
    // is editing is not replaced under their hands; released once the transaction ended.
    ProgrammeLocks taken(database);
    // taken is declared before the transaction, so it is destroyed after it and the locks outlive
    // the transaction object.
    SqlTransaction transaction(database);
    // Locking inside the transaction throws EDatabaseError, naming the user, when another user
    // edits one of these records, before anything is deleted.
    taken.lockAll(name);
    // The batches first: the programme record is their master.
    deleteRecords(database, name);
    {
        // The programme writer lives in its own block, so it is gone before the batch writer opens
        // on the other table.
        TableRecordWriter record(database, catalog.definition(ProgrammeTable));
        record.set(QStringLiteral("Naam"), name);
        record.set(QStringLiteral("Seizoen"), programme.season);
        record.set(QStringLiteral("Koelcapaciteit"), countValue(programme.coldRoomBoxes));
        record.set(QStringLiteral("Kascapaciteit"), countValue(programme.greenhouseTrays));
        record.append();
    }
    TableRecordWriter batch(database, catalog.definition(BatchTable));
    // One writer serves every batch: each pass sets all eight fields and appends a record.
    for (const ProgrammeBatch &b : programme.batches) {
        batch.set(QStringLiteral("Programma"), name);
        batch.set(QStringLiteral("Regel"), b.line);
        batch.set(QStringLiteral("Cultivar"), b.cultivar);
        batch.set(QStringLiteral("Source"), b.origin);
        batch.set(QStringLiteral("Size"), b.size);
        batch.set(QStringLiteral("Methode"), b.method);
        batch.set(QStringLiteral("Oogsteind"), b.marketDate);
        batch.set(QStringLiteral("Bollen"), b.bulbs);
        batch.append();
    }
    // Nothing is committed until this line; an exception thrown earlier leaves the transaction
    // uncommitted.
    transaction.commit();
}

std::optional<ProgrammeStore::Stored> ProgrammeStore::Load(SqlConnection &connection, const QString &name)
{
    std::optional<Stored> stored;
    // A database without the programme table reads as having no programme rather than as an error.
    if (!TTableCatalog::catalogued(connection, ProgrammeTable))
        return stored;
    SqlStatement header(connection,
                        QStringLiteral("SELECT \"Naam\", \"Seizoen\", \"Koelcapaciteit\", "
                                       "\"Kascapaciteit\" FROM %1 WHERE lower(\"Naam\") = lower(?)")
                            .arg(table(ProgrammeTable)));
    // The programme record is found without regard to case. Its batches are then read by the name
    // exactly as that record stores it, ordered by line number.
    header.bind(1, name.trimmed());
    if (!header.step())
        return stored;
    stored.emplace();
    stored->name = header.text(0);
    stored->season = int(header.int64(1));
    stored->coldRoomBoxes = storedCount(header.value(2));
    stored->greenhouseTrays = storedCount(header.value(3));
    SqlStatement lines(
        connection,
        QStringLiteral("SELECT \"Regel\", \"Cultivar\", \"Source\", \"Size\", \"Methode\", "
                       "\"Oogsteind\", \"Bollen\" FROM %1 WHERE \"Programma\" = ? ORDER BY \"Regel\"")
            .arg(table(BatchTable)));
    lines.bind(1, stored->name);
    while (lines.step()) {
        PlanLine line;
        line.line = int(lines.int64(0));
        line.cultivar = lines.text(1);
        line.origin = lines.text(2);
        line.size = lines.text(3);
        line.method = int(lines.int64(4));
        line.marketDate = storedDate(lines.value(5));
        line.bulbs = lines.int64(6);
        stored->lines.append(line);
    }
    return stored;
}

void ProgrammeStore::Remove(TDatabase &database, const QString &name)
{
    // Without the programme table there is nothing to remove, and no locks are taken.
    if (!TTableCatalog(database).tableExists(ProgrammeTable))
        return;
    ProgrammeLocks taken(database);
    SqlTransaction transaction(database);
    // The same lock-then-delete order as in Save, under the name trimmed the way Save stored it.
    taken.lockAll(name.trimmed());
    deleteRecords(database, name.trimmed());
    transaction.commit();
}

QStringList ProgrammeStore::Names(SqlConnection &connection)
{
    QStringList names;
    if (!TTableCatalog::catalogued(connection, ProgrammeTable))
        return names;
    SqlStatement all(connection,
                     QStringLiteral("SELECT \"Naam\" FROM %1 ORDER BY \"Naam\"").arg(table(ProgrammeTable)));
    while (all.step())
        names << all.text(0);
    return names;
}

QString ProgrammeStore::ProgrammeUsing(TDatabase &database, const QString &cultivar, const QString &source,
                                       const std::optional<QString> &size)
{
    if (!TTableCatalog(database).tableExists(BatchTable))
        return QString();
    // A NULL Source matches an empty one and the reverse, since both sides fall back to ''.
    QString sql = QStringLiteral("SELECT \"Programma\" FROM %1 WHERE \"Cultivar\" = ? AND "
                                 "coalesce(\"Source\", '') = coalesce(?, '')")
                      .arg(table(BatchTable));
    QVariantList params{cultivar, source};
    // Without a size, the check covers every size of that cultivar and source.
    if (size) {
        sql += QStringLiteral(" AND coalesce(\"Size\", '') = coalesce(?, '')");
        params << *size;
    }
    SqlStatement use(database, sql + QStringLiteral(" ORDER BY \"Programma\""));
    use.bindAll(params);
    // Only the first programme by name is returned, and no match gives an empty string.
    return use.step() ? use.text(0) : QString();
}

} // namespace kv
