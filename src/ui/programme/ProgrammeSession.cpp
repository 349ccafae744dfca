/*
 * Keeps one programme open against the database. open loads it through ProgrammeStore and looks up
 * each batch's size record. Each change is written to the database first, and only then are
 * programme_ and result_ updated and changed emitted. Whole programmes (create, rename, copy) are
 * saved through ProgrammeStore and read back by reopen, while single batches and capacities are
 * edited in the batches_ and programmes_ datasets, located by key. The database is acquired on
 * first use by database(), which also creates missing tables.
 */
#include "ui/programme/ProgrammeSession.h"

#include "domain/programme/ProgrammePlan.h"
#include "domain/programme/ProgrammeStore.h"
#include "domain/schedule/SizeRecordLookup.h"
#include "domain/season/SeasonModel.h"
#include "engine/database/TDatabase.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"

#include <QLocale>
#include <algorithm>

namespace kv {

namespace {

// Short form for messages, without leading zeros: 5-3-2027.
QString shortDate(const QDate &date)
{
    return QLocale().toString(date, QStringLiteral("d-M-yyyy"));
}

// A missing count becomes a null QVariant for the field.
QVariant countValue(const std::optional<qint64> &count)
{
    return count ? QVariant(*count) : QVariant();
}

} // namespace

ProgrammeSession::ProgrammeSession(const QString &databaseName, QObject *parent)
    : QObject(parent), databaseName_(databaseName), calculation_(QLocale())
{
    for (TTable *table : {&batches_, &programmes_})
        table->SetDatabaseName(databaseName_);
    batches_.SetName(QStringLiteral("tbPartijen"));
    batches_.SetTableName(ProgrammeStore::BatchTable);
    // This index matches the key that locateBatch searches on.
    batches_.SetIndexFieldNames(QStringLiteral("Programma;Regel"));
    programmes_.SetName(QStringLiteral("tbProgrammas"));
    programmes_.SetTableName(ProgrammeStore::ProgrammeTable);
    programmes_.SetIndexFieldNames(QStringLiteral("Naam"));
}

ProgrammeSession::~ProgrammeSession() = default;

TDatabase &ProgrammeSession::database()
{
    // database_ is set only after the missing tables are created, so a failure leaves it empty and
    // the next call tries again.
    if (!database_) {
        auto database = TDatabase::acquire(databaseName_);
        ProgrammeStore::CreateMissingTables(*database);
        database_ = std::move(database);
    }
    return *database_;
}

TTable &ProgrammeSession::opened(TTable &table)
{
    // Makes sure the database exists and its tables are created before a dataset opens.
    database();
    if (!table.Active())
        table.Open();
    return table;
}

QStringList ProgrammeSession::names()
{
    return ProgrammeStore::Names(database().connection());
}

bool ProgrammeSession::open(const QString &name)
{
    const auto stored = ProgrammeStore::Load(database().connection(), name);
    // An unknown name returns false and leaves the open programme as it was.
    if (!stored)
        return false;
    Programme programme;
    programme.name = stored->name;
    programme.season = stored->season;
    programme.coldRoomBoxes = stored->coldRoomBoxes;
    programme.greenhouseTrays = stored->greenhouseTrays;
    SizeRecordLookup lookup(database().connection());
    for (const PlanLine &line : stored->lines) {
        ProgrammeBatch batch = ProgrammePlan::batchOf(line);
        // A batch whose record has gone stays in the programme: it cannot be planned.
        batch.record = lookup.find(line.cultivar, line.origin, line.size);
        programme.batches.append(batch);
    }
    programme_ = std::move(programme);
    // The session counts as open only once the programme is complete; recompute then plans every
    // batch and emits changed.
    open_ = true;
    recompute();
    return true;
}

void ProgrammeSession::close()
{
    open_ = false;
    programme_ = Programme();
    result_ = ProgrammeResult();
    // Views empty themselves on this signal.
    emit changed();
}

void ProgrammeSession::reopen(const QString &name)
{
    // Whole programmes are written past the datasets: they read them again.
    batches_.Close();
    programmes_.Close();
    // If the programme cannot be read back, the session closes rather than keep stale values.
    if (!open(name))
        close();
}

void ProgrammeSession::checkNewName(const QString &name, const QString &ownName)
{
    const QString trimmed = name.trimmed();
    // The name must have 1 to NameLength characters after trimming.
    if (trimmed.isEmpty() || trimmed.size() > ProgrammeStore::NameLength)
        throw EDatabaseError(
            QStringLiteral("Een programmanaam heeft 1 tot %1 tekens.").arg(ProgrammeStore::NameLength));
    const QStringList existing = names();
    // Names are compared without regard to case, and ownName is exempt, so renaming "Tulp" to
    // "TULP" passes.
    for (const QString &other : existing)
        if (other.compare(trimmed, Qt::CaseInsensitive) == 0 &&
            other.compare(ownName, Qt::CaseInsensitive) != 0)
            throw EDatabaseError(QStringLiteral("Er is al een programma met de naam '%1'.").arg(other));
}

void ProgrammeSession::checkMarketDate(const QDate &date) const
{
    const auto [first, last] = ProgrammePlan::seasonDays(programme_.season);
    // The date must be valid and lie within the season's days, both ends included.
    if (!date.isValid() || date < first || date > last)
        throw EDatabaseError(QStringLiteral("De marktdatum %1 ligt buiten seizoen %2 (%3 tot en met %4).")
                                 .arg(shortDate(date), SeasonModel::SeasonCaption(programme_.season),
                                      shortDate(first), shortDate(last)));
}

// Same ISO week and weekday, years later: Friday 13-02-2026 moved by 1 year becomes Friday
// 19-02-2027. Week 53 becomes week 52 in a year without a week 53.
QDate ProgrammeSession::sameWeekDayIn(const QDate &date, int years)
{
    const IsoWeek week = IsoWeek::of(date);
    const int year = week.year + years;
    const IsoWeek target{year, std::min(week.week, IsoWeek::weeksInYear(year))};
    return target.monday().addDays(date.dayOfWeek() - 1);
}

void ProgrammeSession::create(const QString &name, int season)
{
    checkNewName(name);
    Programme programme;
    programme.name = name.trimmed();
    programme.season = season;
    // The new programme is stored empty and then read back as it was stored.
    ProgrammeStore::Save(database(), programme);
    reopen(programme.name);
}

void ProgrammeSession::rename(const QString &newName)
{
    const QString oldName = programme_.name;
    checkNewName(newName, oldName);
    Programme renamed = programme_;
    renamed.name = newName.trimmed();
    // The new one is complete before the old one goes: a failure keeps the programme.
    ProgrammeStore::Save(database(), renamed);
    // The old name is removed only when it differs from the new one beyond case, so a rename that
    // only changes case keeps the saved programme.
    if (oldName.compare(renamed.name, Qt::CaseInsensitive) != 0)
        ProgrammeStore::Remove(database(), oldName);
    reopen(renamed.name);
}

void ProgrammeSession::remove()
{
    ProgrammeStore::Remove(database(), programme_.name);
    // The datasets close so that they do not keep the deleted rows.
    batches_.Close();
    programmes_.Close();
    close();
}

void ProgrammeSession::copyTo(const QString &newName, int season)
{
    checkNewName(newName);
    Programme copy = programme_;
    copy.name = newName.trimmed();
    copy.season = season;
    for (ProgrammeBatch &batch : copy.batches)
        batch.marketDate = sameWeekDayIn(batch.marketDate, season - programme_.season);
    ProgrammeStore::Save(database(), copy);
    reopen(copy.name);
}

void ProgrammeSession::setCapacities(std::optional<qint64> coldRoomBoxes,
                                     std::optional<qint64> greenhouseTrays)
{
    TTable &table = opened(programmes_);
    if (!table.Locate(QStringLiteral("Naam"), programme_.name))
        throw EDatabaseError(
            QStringLiteral("Het programma '%1' is niet meer in de database.").arg(programme_.name));
    // The record is put into edit mode, and any failure while setting or posting cancels it before
    // the error goes on; memory changes only after a successful Post.
    table.Edit();
    try {
        table.FieldByName(QStringLiteral("Koelcapaciteit"))->SetValue(countValue(coldRoomBoxes));
        table.FieldByName(QStringLiteral("Kascapaciteit"))->SetValue(countValue(greenhouseTrays));
        table.Post();
    } catch (...) {
        table.Cancel();
        throw;
    }
    programme_.coldRoomBoxes = coldRoomBoxes;
    programme_.greenhouseTrays = greenhouseTrays;
    // Capacities only affect the totals: the batch results are reused and only aggregated again.
    reaggregate(std::move(result_.batches));
}

std::shared_ptr<const SizeRecordValues>
ProgrammeSession::sizeRecord(const QString &cultivar, const QString &origin, const QString &size)
{
    SizeRecordLookup lookup(database().connection());
    auto record = lookup.find(cultivar, origin, size);
    if (!record)
        throw EDatabaseError(
            QStringLiteral("Er is geen zift %1 van %2 (%3) in de database.").arg(size, cultivar, origin));
    return record;
}

void ProgrammeSession::locateBatch(int line)
{
    // The batch is found by programme name and line, the same key as the index.
    if (!opened(batches_).Locate(QStringLiteral("Programma;Regel"), {programme_.name, line}))
        throw EDatabaseError(QStringLiteral("Deze partij is niet meer in de database."));
}

void ProgrammeSession::writeBatch(const ProgrammeBatch &batch)
{
    // The caller has already put the table into Append or Edit mode; this posts the record, or
    // cancels it on any failure.
    TTable &table = batches_;
    try {
        table.FieldByName(QStringLiteral("Cultivar"))->SetAsString(batch.cultivar);
        table.FieldByName(QStringLiteral("Source"))->SetAsString(batch.origin);
        table.FieldByName(QStringLiteral("Size"))->SetAsString(batch.size);
        table.FieldByName(QStringLiteral("Methode"))->SetAsInteger(batch.method);
        table.FieldByName(QStringLiteral("Oogsteind"))->SetAsDateTime(toDateTime(batch.marketDate));
        table.FieldByName(QStringLiteral("Bollen"))->SetValue(batch.bulbs);
        table.Post();
    } catch (...) {
        table.Cancel();
        throw;
    }
}

int ProgrammeSession::addBatch(ProgrammeBatch batch)
{
    checkMarketDate(batch.marketDate);
    int line = 1;
    for (const ProgrammeBatch &other : std::as_const(programme_.batches))
        line = std::max(line, other.line + 1);
    batch.line = line;
    TTable &table = opened(batches_);
    table.Append();
    table.FieldByName(QStringLiteral("Programma"))->SetAsString(programme_.name);
    table.FieldByName(QStringLiteral("Regel"))->SetAsInteger(line);
    writeBatch(batch);
    // The batch enters memory only after Post succeeded.
    programme_.batches.append(batch);
    // The result list is one entry short here, so recomputeBatch appends the new result.
    recomputeBatch(int(programme_.batches.size()) - 1);
    return int(programme_.batches.size()) - 1;
}

void ProgrammeSession::removeBatch(int row)
{
    locateBatch(programme_.batches.at(row).line);
    // The row is deleted in the database first; memory and results follow only when that succeeds.
    batches_.Delete();
    programme_.batches.removeAt(row);
    // Only the removed batch's result is dropped; the others are kept and only the totals are
    // redone.
    QList<BatchResult> batches = std::move(result_.batches);
    batches.removeAt(row);
    reaggregate(std::move(batches));
}

void ProgrammeSession::changeBatch(int row, const ProgrammeBatch &batch)
{
    checkMarketDate(batch.marketDate);
    ProgrammeBatch changed = batch;
    // The stored line is kept, and the line in the argument is ignored.
    changed.line = programme_.batches.at(row).line;
    locateBatch(changed.line);
    batches_.Edit();
    writeBatch(changed);
    programme_.batches[row] = changed;
    recomputeBatch(row);
}

void ProgrammeSession::recompute()
{
    // A closed session gives an empty result.
    result_ = open_ ? calculation_.compute(programme_) : ProgrammeResult();
    emit changed();
}

void ProgrammeSession::recomputeBatch(int row)
{
    // The results are moved out, and reaggregate builds result_ again from them.
    QList<BatchResult> batches = std::move(result_.batches);
    const BatchResult planned = calculation_.planBatch(programme_.season, programme_.batches.at(row));
    // A row equal to the list's size is a new batch, and its result is appended.
    if (row < batches.size())
        batches[row] = planned;
    else
        batches.insert(row, planned);
    reaggregate(std::move(batches));
}

void ProgrammeSession::reaggregate(QList<BatchResult> batches)
{
    // Combines the per-batch results with the programme into a fresh result_.
    result_ = calculation_.aggregate(programme_, std::move(batches));
    emit changed();
}

} // namespace kv
