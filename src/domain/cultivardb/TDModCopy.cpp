// The copy operations of the cultivar data module. Standard cultivar records may not be
// changed in their key and soil forcing fields; the grower copies such a record and edits
// the copy: a whole cultivar under another origin, one size to another size, or the soil
// forcing data into the water and ice fields of one size or of every size in the list.
#include "domain/cultivardb/CultivarFields.h"
#include "domain/cultivardb/TDMod.h"

#include "domain/global/TProgressBox.h"
#include "domain/records/TRecordRules.h"
#include "engine/database/TDatabase.h"
#include "engine/database/TRecordLocks.h"
#include "engine/storage/SqlStatement.h"
#include "platform/messages/ResourceStrings.h"
#include "platform/ui/Ui.h"

#include <QElapsedTimer>
#include <QSet>
#include <algorithm>
#include <functional>
#include <vector>

namespace kv {

namespace {

using CultivarField::Cultivar;
using CultivarField::Size;
using CultivarField::Source;
using CultivarField::Status;

const QString SizeSelectDialog = QStringLiteral("SizeSelect");

// A copied value stays empty where the original is empty (no zero in its place).
void copyValue(const TField &from, TField &to)
{
    if (from.IsNull())
        to.Clear();
    else
        to.SetValue(from.Value());
}
const QString CopySoilAllCaption = QStringLiteral("Copie grond->water/ijs....");

// A copied size carries no stock: the grower counts the copy's bulbs anew.
const QStringList SizeExclusions = {CultivarField::Cultivar,     CultivarField::Source,
                                    CultivarField::Aantal,       QStringLiteral("PG_fusten"),
                                    CultivarField::PG_perfust,   CultivarField::PG_voorraad,
                                    CultivarField::Geboekt,      CultivarField::PG_geboekt,
                                    QStringLiteral("Resterend"), QStringLiteral("PG_resterend")};
const QStringList HarvestExclusions = {CultivarField::Cultivar, CultivarField::Source, CultivarField::Size};

// Water and ice fields and the soil field each takes its value from.
const std::pair<const char *, const char *> SoilToWaterIce[] = {
    {"Dk_p1_w", "Dk_p1"},
    {"Dk_p2_w", "Dk_p2"},
    {"Dk_p3_w", "Dk_p3"},
    {"Dk_p4_w", "Dk_p4"},
    {"Kd_p1_w", "Kd_p1"},
    {"Kd_p2_w", "Kd_p2"},
    {"Kd_p3_w", "Kd_p3"},
    {"Kd_p4_w", "Kd_p4"},
    {"Npertray_w", "Npertray"},
    {"DnaG20_w", "DnaG20"},
    {"Kostprijs_w", "Kostprijs"},
    {"Oogstdagen_w", "Oogstdagen"},
    {"Oogstverdeling_w", "Oogstverdeling"},
    // Ice tulips have one value for all housing periods: the fourth period's.
    {"Dk_p_ice", "Dk_p4"},
    {"Kd_p_ice", "Kd_p4"},
    {"Npertray_ice", "Npertray"},
    {"DnaG20_ice", "DnaG20"},
    {"Kostprijs_ice", "Kostprijs"},
    {"Oogstdagen_ice", "Oogstdagen"},
    {"Oogstverdeling_ice", "Oogstverdeling"},
};

bool isDecimalDigit(QChar ch)
{
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

bool isEditing(const TDataSet &dataSet)
{
    return dataSet.State() == TDataSetState::dsEdit || dataSet.State() == TDataSetState::dsInsert;
}

void cancelPending(TDataSet &dataSet)
{
    if (dataSet.Active() && isEditing(dataSet))
        dataSet.Cancel();
}

bool isStandardStatus(const QString &status)
{
    const QString trimmed = status.trimmed();
    return trimmed.isEmpty() || trimmed == LoadResString(QStringLiteral("SStatusDLVLBO"));
}

// Marks a copied record as the grower's own when it still carries the standard status.
void markAdded(TDataSet &dataSet)
{
    if (!isStandardStatus(dataSet.FieldByName(Status)->AsString()))
        return;
    dataSet.Edit();
    dataSet.FieldByName(Status)->SetAsString(LoadResString(QStringLiteral("SStatusToegevoegd")));
    dataSet.Post();
}

// The flags a cultivar or size copy runs under and the copy cursors it opens; all is
// reset and closed on every exit.
class CopyRun {
public:
    CopyRun(TDMod &dmod, QList<TTable *> cursors) : dmod_(dmod), cursors_(std::move(cursors))
    {
        dmod_.InternalUpdate = true;
        dmod_.CopyInProgress = true;
        for (TTable *cursor : cursors_)
            cursor->Open();
    }
    ~CopyRun()
    {
        for (TTable *cursor : cursors_) {
            try {
                cursor->SetFiltered(false);
                cursor->SetFilter(QString());
                cursor->Close();
            } catch (const Exception &) {
                // A cursor that cannot close is left; the flags are cleared regardless.
            }
        }
        dmod_.InternalUpdate = false;
        dmod_.CopyInProgress = false;
    }
    CopyRun(const CopyRun &) = delete;
    CopyRun &operator=(const CopyRun &) = delete;

private:
    TDMod &dmod_;
    QList<TTable *> cursors_;
};

// The transaction of a walk that writes many records: one commit at its end, also when
// an error or Cancel ends the walk early, so that what was written stays as if each post
// had been committed by itself (a failed post is one statement, which the database has
// already undone).
class KeptTransaction {
public:
    explicit KeptTransaction(TDatabase &database)
    {
        // Inside a transaction of the caller the caller decides when to commit.
        if (database.connected() && !database.connection().inTransaction())
            transaction_ = std::make_unique<SqlTransaction>(database);
    }
    ~KeptTransaction()
    {
        try {
            if (transaction_)
                transaction_->commit();
        } catch (const Exception &) {
            // The transaction object rolls back what it could not commit.
        }
    }
    KeptTransaction(const KeptTransaction &) = delete;
    KeptTransaction &operator=(const KeptTransaction &) = delete;

private:
    std::unique_ptr<SqlTransaction> transaction_;
};

// The water and ice fields of the size list with the soil field each takes its value
// from, looked up once for a walk over many sizes.
class SoilToWaterIceFields {
public:
    explicit SoilToWaterIceFields(const TDataSet &sizes)
    {
        for (const auto &[target, source] : SoilToWaterIce)
            pairs_.push_back({sizes.FieldByName(QString::fromLatin1(source)),
                              sizes.FieldByName(QString::fromLatin1(target))});
    }
    void copy() const
    {
        for (const auto &[from, to] : pairs_)
            copyValue(*from, *to);
    }
    // The same values as field assignments, for storing them without an edit (into a
    // list kept from size to size, so that its memory is taken once).
    void assignInto(QList<std::pair<TField *, QVariant>> &values) const
    {
        values.resize(qsizetype(pairs_.size()));
        for (std::size_t i = 0; i < pairs_.size(); ++i) {
            const auto &[from, to] = pairs_[i];
            values[qsizetype(i)] = {to, from->IsNull() ? QVariant() : from->Value()};
        }
    }
    // Whether assigning the values runs nothing beyond the fields' own checks.
    bool plain() const
    {
        return std::none_of(pairs_.begin(), pairs_.end(), [](const auto &pair) {
            return pair.second->OnValidate || pair.second->OnChange;
        });
    }

private:
    std::vector<std::pair<const TField *, TField *>> pairs_;
};

// Puts the current size record into edit mode, copies, posts: every rule of an edit runs.
void copySoilIntoWaterIce(TDataSet &sizes, const SoilToWaterIceFields &fields)
{
    sizes.Edit();
    try {
        fields.copy();
        sizes.Post();
    } catch (...) {
        // The grower typed nothing here: a copy that cannot be posted is undone.
        cancelPending(sizes);
        throw;
    }
}

// The copy of soil data into water and ice for the sizes of one cultivar after another,
// written as a set: the records with an entry in the lock table are asked for once, each
// size's values are checked by the fields' own rules and stored without an edit, and the
// stock flags are worked out once per cultivar. A size or cultivar with anything out of
// the ordinary goes through its own edit and post instead, which reports it with the
// program's messages; an error there ends the walk as it would one by one.
class SoilCopyAsSet {
public:
    SoilCopyAsSet(TDMod &dmod, const SoilToWaterIceFields &fields, bool &stockFlagsCurrent)
        : dmod_(dmod), fields_(fields), stockFlagsCurrent_(stockFlagsCurrent),
          size_(dmod.tbCsizes.FieldByName(Size)),
          pgVoorraad_(dmod.tbCdata.FieldByName(CultivarField::PGvoorraad)),
          broeivoorraad_(dmod.tbCdata.FieldByName(CultivarField::Broeivoorraad))
    {
        // Inside the walk's transaction no program takes a lock until it ends.
        lockedSizes_ = lockedRecords(dmod.tbCsizes);
        lockedCultivars_ = lockedRecords(dmod.tbCdata);
    }

    // Copies the current size of the current cultivar.
    void copySize()
    {
        TTable &sizes = dmod_.tbCsizes;
        fields_.assignInto(values_);
        if (!store(sizes, lockedSizes_, values_, [&] { return !size_->AsString().trimmed().isEmpty(); })) {
            // Its post runs the after-post rules, the stock flags included.
            copySoilIntoWaterIce(sizes, fields_);
            return;
        }
        if (stockFlagsCurrent_)
            return;
        const CultivarStockFlags flags = dmod_.StockFlagsOfSizes();
        if (!store(dmod_.tbCdata, lockedCultivars_,
                   {{pgVoorraad_, flags.pgVoorraad}, {broeivoorraad_, flags.broeivoorraad}},
                   [] { return true; }))
            dmod_.UpdateStockFlags();
        stockFlagsCurrent_ = true;
    }

private:
    static QSet<qint64> lockedRecords(TTable &table)
    {
        return TRecordLocks(table.Database()).lockedRecords(table.Definition().tableName);
    }
    // Stores the values into the table's current record when nothing stands in the way;
    // false when the record must go through its own edit and post.
    static bool store(TTable &table, const QSet<qint64> &locked,
                      const QList<std::pair<TField *, QVariant>> &values,
                      const std::function<bool()> &postable)
    {
        if (locked.contains(table.GetBookmark().recordId) || !postable())
            return false;
        try {
            table.StoreFields(values);
        } catch (const EDatabaseError &) {
            return false; // nothing was written
        }
        return true;
    }

    TDMod &dmod_;
    const SoilToWaterIceFields &fields_;
    bool &stockFlagsCurrent_;
    const TField *size_;
    TField *pgVoorraad_;
    TField *broeivoorraad_;
    QSet<qint64> lockedSizes_;
    QSet<qint64> lockedCultivars_;
    QList<std::pair<TField *, QVariant>> values_;
};

// While a walk copies soil data, the stock flags of a cultivar are recomputed after its
// first size only: the copy changes none of the figures they come from, so every later
// size would give the same flags.
class StockFlagsOncePerCultivar {
public:
    StockFlagsOncePerCultivar(bool &once, bool &current) : once_(once), current_(current)
    {
        once_ = true;
        current_ = false;
    }
    ~StockFlagsOncePerCultivar()
    {
        once_ = false;
        current_ = false;
    }
    StockFlagsOncePerCultivar(const StockFlagsOncePerCultivar &) = delete;
    StockFlagsOncePerCultivar &operator=(const StockFlagsOncePerCultivar &) = delete;
    void nextCultivar() { current_ = false; }

private:
    bool &once_;
    bool &current_;
};

// Moves a walk over the cultivar list on from the cultivar just done. Its new stock flags
// may have taken it out of a stock-only list, which then already stands on the cultivar
// that followed it: a plain step would pass that one by.
void moveToNextCultivar(TDataSet &cultivars, const TBookmark &done, int position)
{
    if (cultivars.BookmarkValid(done)) {
        cultivars.Next();
        return;
    }
    if (cultivars.IsEmpty())
        return;
    if (position > cultivars.RecordCount()) {
        // It was the last one: the walk is over.
        cultivars.Last();
        cultivars.Next();
        return;
    }
    cultivars.SetRecNo(position);
}

// Brings a progress box up to date a few times a second instead of after every step:
// each update lets the window's messages run.
class ProgressPacer {
public:
    ProgressPacer(TProgressBox &box, std::chrono::milliseconds interval) : box_(box), interval_(interval)
    {
        sinceUpdate_.start();
    }
    // Adds a step; answers whether the user cancelled.
    bool step(double amount)
    {
        pending_ += amount;
        if (sinceUpdate_.elapsed() < interval_.count())
            return false;
        return update();
    }
    // Shows the steps not shown yet (the whole bar at the end of the work).
    void finish() { update(); }

private:
    bool update()
    {
        const double amount = pending_;
        pending_ = 0;
        sinceUpdate_.start();
        return box_.StepProgress(amount);
    }

    TProgressBox &box_;
    std::chrono::milliseconds interval_;
    QElapsedTimer sinceUpdate_;
    double pending_ = 0;
};

} // namespace

// ---------------------------------------------------------------------------------------
// Record copy and unique values

void TDMod::IncrementTrailingNumber(QString &text, const QString &suffix, int maxLength)
{
    qsizetype digitsAt = text.size();
    while (digitsAt > 0 && isDecimalDigit(text.at(digitsAt - 1)))
        --digitsAt;
    const bool hadDigits = digitsAt < text.size();
    QString rest = text.left(digitsAt);

    // The number is incremented as decimal text, so any length of digits counts on.
    QString number = text.mid(digitsAt);
    while (number.size() > 1 && number.front() == QLatin1Char('0'))
        number.remove(0, 1);
    if (number.isEmpty())
        number = QStringLiteral("0");
    qsizetype at = number.size() - 1;
    while (at >= 0 && number.at(at) == QLatin1Char('9'))
        number[at--] = QLatin1Char('0');
    if (at >= 0)
        number[at] = QChar(number.at(at).unicode() + 1);
    else
        number.prepend(QLatin1Char('1'));

    if (number.size() > maxLength) {
        // The field cannot hold a longer number: count on from 1 without the old text.
        text = QStringLiteral("1").left(std::max(maxLength, 0));
        return;
    }
    if (hadDigits || rest.isEmpty()) {
        rest.truncate(std::max<qsizetype>(maxLength - number.size(), 0));
    } else {
        rest.truncate(std::max<qsizetype>(maxLength - number.size() - suffix.size(), 0));
        rest += suffix.left(std::max<qsizetype>(maxLength - number.size() - rest.size(), 0));
    }
    while (!rest.isEmpty() && isDecimalDigit(rest.back()))
        rest.chop(1);
    text = rest + number;
}

QString TDMod::UniqueFieldValue(const QString &fieldName, const QString &value, const QString &suffix,
                                TDataSet &dataSet)
{
    const int maxLength = dataSet.FieldByName(fieldName)->Size();
    QString candidate = value;
    dataSet.DisableControls();
    try {
        do {
            IncrementTrailingNumber(candidate, suffix, maxLength);
        } while (!dataSet.Lookup(fieldName, {candidate}, fieldName).isNull());
    } catch (...) {
        dataSet.EnableControls();
        throw;
    }
    dataSet.EnableControls();
    return candidate;
}

bool TDMod::CopyCurrentRecord(TDataSet &destination, TDataSet &source, const QString &keyField,
                              const QStringList &excludedFields, const QString &suffix)
{
    if (source.IsEmpty())
        return false;
    if (!keyField.isEmpty()) {
        source.CheckBrowseMode();
        const TBookmark destinationRecord = destination.GetBookmark();
        // Not in the source's view: there is no record to copy from.
        if (!destinationRecord.assigned || !source.BookmarkValid(destinationRecord))
            return false;
        source.GotoBookmark(destinationRecord);
    }
    const auto excluded = [&excludedFields](const QString &name) {
        return excludedFields.contains(name, Qt::CaseInsensitive);
    };
    destination.Insert();
    if (destination.State() != TDataSetState::dsInsert)
        return false;
    try {
        for (int i = 0; i < source.FieldCount(); ++i) {
            const TField *from = source.Fields(i);
            if (from->FieldKind() != TFieldKind::fkData)
                continue;
            TField *to = destination.FindField(from->FieldName());
            if (!to || to->FieldKind() != TFieldKind::fkData)
                continue;
            // Memo text goes along whole, whatever the exclusions say.
            if (from->DataType() == TFieldType::ftMemo || !excluded(from->FieldName()))
                copyValue(*from, *to);
        }
        if (!keyField.isEmpty() && !excluded(keyField)) {
            TField *key = destination.FieldByName(keyField);
            key->SetAsString(UniqueFieldValue(keyField, key->AsString(), suffix, source));
        }
        destination.Post();
    } catch (...) {
        cancelPending(destination);
        throw;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Cultivar copy

void TDMod::CopyCultivar()
{
    // A pending change of the current cultivar is what the grower sees: copy that.
    tbCdata.CheckBrowseMode();
    if (tbCdata.IsEmpty())
        return;
    CopyRun run(*this, {&tbCdatacopy, &tbCsizescopy, &tbCstdOogstCopy});
    const QString cultivar = tbCdata.FieldByName(Cultivar)->AsString();
    const QString origin = tbCdata.FieldByName(Source)->AsString();
    tbCdatacopy.SetFilter(QStringLiteral("(Cultivar = '") + QuoteFilterValue(cultivar) +
                          QStringLiteral("')"));
    tbCdatacopy.SetFiltered(true);

    if (!CopyCurrentRecord(tbCdata, tbCdatacopy, Source, {}, QString()))
        return;
    if (Ui::instance().runDialog(TRecordRules::NewCultivarDialog) != ModalResult::OK) {
        cancelPending(tbCdata);
        tbCdata.Delete(); // no question and no cascade while the copy runs
        tbCdata.Locate(QStringLiteral("Cultivar;Source"), {cultivar, origin});
        return;
    }
    tbCdata.CheckBrowseMode();

    // Sizes and harvest records go in together or not at all: a half copy would look
    // complete to the grower. Should they fail, the copied cultivar goes too.
    try {
        SqlTransaction transaction(tbCdata.Database());
        markAdded(tbCdata);
        if (tbCdatacopy.Locate(Source, QVariant(origin))) {
            for (tbCsizescopy.First(); !tbCsizescopy.Eof(); tbCsizescopy.Next()) {
                CopyCurrentRecord(tbCsizes, tbCsizescopy, QString(), SizeExclusions, QString());
                markAdded(tbCsizes);
                for (tbCstdOogstCopy.First(); !tbCstdOogstCopy.Eof(); tbCstdOogstCopy.Next())
                    CopyCurrentRecord(tbCstdOogst, tbCstdOogstCopy, QString(), HarvestExclusions, QString());
            }
        }
        transaction.commit();
    } catch (...) {
        // The transaction has been rolled back: read the lists again and remove the copy.
        try {
            for (TTable *table : {&tbCstdOogst, &tbCsizes, &tbCdata})
                cancelPending(*table);
            tbCdata.Refresh();
            tbCsizes.Refresh();
            tbCstdOogst.Refresh();
            tbCdata.Delete();
            tbCdata.Locate(QStringLiteral("Cultivar;Source"), {cultivar, origin});
        } catch (const Exception &) {
            // The first error is the one to report.
        }
        throw;
    }
}

// ---------------------------------------------------------------------------------------
// Size copy

void TDMod::CopySizeRecord()
{
    tbCsizes.CheckBrowseMode();
    if (tbCdata.IsEmpty() || tbCsizes.IsEmpty())
        return; // no size record to copy from

    // The copy cursor looks at all sizes of all cultivars for this copy.
    TDataSource *master = tbCsizescopy.MasterSource();
    tbCsizescopy.SetMasterSource(nullptr);
    struct RestoreMaster {
        TTable &cursor;
        TDataSource *master;
        ~RestoreMaster() { cursor.SetMasterSource(master); }
    } restoreMaster{tbCsizescopy, master};

    CopyRun run(*this, {&tbCsizescopy, &tbCstdOogstCopy});
    try {
        tbCsizescopy.GotoBookmark(tbCsizes.GetBookmark());
        tbCsizes.Append();
        tbSizes.First();
        if (Ui::instance().runDialog(SizeSelectDialog) != ModalResult::OK) {
            cancelPending(tbCsizes);
            return;
        }
        tbCsizes.FieldByName(Size)->SetAsString(tbSizes.FieldByName(Size)->AsString());
        for (int i = 0; i < tbCsizescopy.FieldCount(); ++i) {
            const TField *from = tbCsizescopy.Fields(i);
            if (from->FieldKind() != TFieldKind::fkData ||
                from->FieldName().compare(Size, Qt::CaseInsensitive) == 0)
                continue;
            TField *to = tbCsizes.FindField(from->FieldName());
            if (!to || to->FieldKind() != TFieldKind::fkData)
                continue;
            if (from->FieldName().compare(Status, Qt::CaseInsensitive) == 0)
                to->SetAsString(LoadResString(QStringLiteral("SStatusToegevoegd")));
            else
                copyValue(*from, *to);
        }
        tbCsizes.Post();
    } catch (...) {
        cancelPending(tbCsizes);
        throw;
    }
}

// ---------------------------------------------------------------------------------------
// Soil forcing data into water and ice

void TDMod::CopySoilToWaterIce()
{
    if (!tbCsizes.Active() || tbCsizes.IsEmpty())
        return;
    copySoilIntoWaterIce(tbCsizes, SoilToWaterIceFields(tbCsizes));
}

void TDMod::CopySoilToWaterIceAll()
{
    tbCdata.CheckBrowseMode();
    tbCsizes.CheckBrowseMode();
    if (tbCdata.IsEmpty())
        return;
    const std::shared_ptr<void> busy = Ui::instance().busyCursor();
    TBookmark current = tbCdata.GetBookmark();
    tbCdata.DisableControls();
    tbCsizes.DisableControls();
    bool listStale = false;
    const auto restore = [&] {
        try {
            cancelPending(tbCsizes);
            // Stock flags stored without a post may have taken cultivars out of the list.
            if (listStale)
                tbCdata.Refresh();
            if (tbCdata.BookmarkValid(current))
                tbCdata.GotoBookmark(current);
            tbCsizes.Refresh();
        } catch (const Exception &) {
            // The cultivar left the list meanwhile: the list stays where it is.
        }
        tbCdata.FreeBookmark(current);
        tbCsizes.EnableControls();
        tbCdata.EnableControls();
    };

    TProgressBox box;
    box.setCaption(CopySoilAllCaption);
    box.setPosition(0);
    box.Show();
    try {
        KeptTransaction transaction(tbCdata.Database());
        StockFlagsOncePerCultivar stockFlags(stockFlagsOncePerCultivar_, stockFlagsCurrent_);
        ProgressPacer progress(box, CopyAllProgressInterval);
        const SoilToWaterIceFields fields(tbCsizes);
        const double step = 100.0 / tbCdata.RecordCount();
        bool cancelled = false;
        if (CopySoilToWaterIceAllWay == CopyAllWay::SetBased && fields.plain()) {
            SoilCopyAsSet asSet(*this, fields, stockFlagsCurrent_);
            listStale = true;
            // The list as it is now: stock flags stored on the way may take a cultivar out
            // of it (the list is read again at the end), every one in it gets its turn.
            std::vector<TBookmark> cultivars;
            cultivars.reserve(std::size_t(tbCdata.RecordCount()));
            for (tbCdata.First(); !tbCdata.Eof(); tbCdata.Next())
                cultivars.push_back(tbCdata.GetBookmark());
            for (const TBookmark &cultivar : cultivars) {
                if (!tbCdata.BookmarkValid(cultivar))
                    continue; // gone from the list before its turn
                tbCdata.GotoBookmark(cultivar);
                tbCsizes.FollowMaster();
                stockFlags.nextCultivar();
                for (tbCsizes.First(); !tbCsizes.Eof(); tbCsizes.Next())
                    asSet.copySize();
                if (progress.step(step)) {
                    cancelled = true;
                    break; // what was copied so far stays
                }
            }
        } else {
            for (tbCdata.First(); !tbCdata.Eof();) {
                const TBookmark cultivar = tbCdata.GetBookmark();
                const int position = tbCdata.RecNo();
                // With the list's controls off the sizes do not follow by themselves.
                tbCsizes.Refresh();
                stockFlags.nextCultivar();
                for (tbCsizes.First(); !tbCsizes.Eof(); tbCsizes.Next())
                    copySoilIntoWaterIce(tbCsizes, fields);
                if (progress.step(step)) {
                    cancelled = true;
                    break; // what was copied so far stays
                }
                moveToNextCultivar(tbCdata, cultivar, position);
            }
        }
        if (!cancelled)
            progress.finish();
    } catch (...) {
        box.Hide();
        restore();
        throw;
    }
    box.Hide();
    restore();
}

} // namespace kv
