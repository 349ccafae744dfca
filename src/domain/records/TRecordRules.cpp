/*
 * Keeps the cultivar tables' record rules by chaining handlers onto the data module's dataset and
 * data source events, so every window editing those tables gets them. The data module fills in the
 * shared dataset pointers and questions, then calls Bind, which skips any null pointer. The rules
 * set starting values, refuse guarded edits and update the status, cascade deletes from cultivar
 * to size to standard harvest records, and turn engine errors and lock reports into the program's
 * messages. Questions about the rest of the program go through ask, which falls back to a fixed
 * answer when a question is unset.
 */
#include "domain/records/TRecordRules.h"

#include "domain/cultivardb/CultivarFields.h"
#include "domain/programme/ProgrammeStore.h"
#include "engine/dataset/TDataSource.h"
#include "engine/dataset/TTable.h"
#include "platform/core/Exceptions.h"
#include "platform/messages/ResourceStrings.h"
#include "platform/ui/Ui.h"

#include <QRegularExpression>
#include <QSet>

namespace kv {

namespace {

using CultivarField::Cultivar;
using CultivarField::Size;
using CultivarField::Source;
using CultivarField::Status;

// The lock report of a cultivar record is the program's own text, not a catalogue entry.
const QString CultivarRecordLocked =
    QStringLiteral("Cultivar gegevens record met:\r\n    Cultivar: %s\r\n    Herkomst: %s\r\nis gelocked en "
                   "wordt bewerkt door gebruiker: %s\r\nCultivar- en voorraadgegevens kunnen niet worden "
                   "aangepast.");
// Shown when the engine's lock message names nobody.
const QString UnknownUser = QStringLiteral("(onbekend)");

// A cultivar or size that a forcing programme plans with stays until its batches are
// gone: the programme would lose the dates it rests on.
void refuseWhenPlanned(TTable *table, bool withSize)
{
    // An absent, closed or empty table has no current record to check, so nothing is refused.
    if (!table || !table->Active() || table->IsEmpty())
        return;
    // For a cultivar the size is left out, so a batch of any size of that cultivar and origin
    // counts; for a size only batches with that size do.
    const std::optional<QString> size =
        withSize ? std::optional<QString>(table->FieldByName(Size)->AsString()) : std::nullopt;
    const QString programme =
        ProgrammeStore::ProgrammeUsing(table->Database(), table->FieldByName(Cultivar)->AsString(),
                                       table->FieldByName(Source)->AsString(), size);
    // The exception leaves the BeforeDelete rules that call this before any detail record is
    // deleted.
    if (!programme.isEmpty())
        throw EDatabaseError(
            QStringLiteral("%1 wordt gebruikt in broeiprogramma '%2'.\r\nVerwijder eerst de partijen ervan.")
                .arg(withSize ? QStringLiteral("Deze zift") : QStringLiteral("Deze cultivar"), programme));
}

bool isEditing(const TDataSet *dataSet)
{
    // Edit and insert are the states with unposted changes; a null dataset counts as not editing.
    return dataSet &&
           (dataSet->State() == TDataSetState::dsEdit || dataSet->State() == TDataSetState::dsInsert);
}

void postPending(TDataSet *dataSet)
{
    if (isEditing(dataSet))
        dataSet->Post();
}

// Deletes the records of a dataset one by one until none is left.
void deleteAll(TDataSet *dataSet)
{
    // Absent or closed datasets are skipped, so a missing detail table does not block the master's
    // delete.
    if (!dataSet || !dataSet->Active())
        return;
    // A pending edit or insert is dropped rather than posted, so a half-entered record is not
    // stored just to be deleted.
    if (isEditing(dataSet))
        dataSet->Cancel();
    while (!dataSet->IsEmpty()) {
        // Always deleting the first record keeps the loop from depending on where the cursor lands
        // after each Delete.
        dataSet->First();
        dataSet->Delete();
    }
}

// Whether the dataset's view holds a Size that begins with "All", ignoring case; the
// current record stays where it was.
bool hasAllSize(TDataSet *dataSet)
{
    // The bookmark is taken before Locate moves the cursor, so the current record can be restored.
    const TBookmark bookmark = dataSet->GetBookmark();
    // Bound controls are disabled during the search; the catch re-enables them before rethrowing,
    // so they are not left disabled.
    dataSet->DisableControls();
    bool found = false;
    try {
        // A partial, case-insensitive key: "All" matches "Alle", "ALL" and "allerlei" alike.
        found = dataSet->Locate(Size, QStringLiteral("All"), loCaseInsensitive | loPartialKey);
        // The bookmark is restored only after a match, and only when it was assigned and still
        // points at a record.
        if (found && bookmark.assigned && dataSet->BookmarkValid(bookmark))
            dataSet->GotoBookmark(bookmark);
    } catch (...) {
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
    return found;
}

// Wraps an event so the rule runs first and the handler assigned before runs after it; a rule that
// throws keeps the earlier handler from running. Chaining twice on one event runs both rules, the
// latest first.
template <typename Event, typename Rule> void chain(Event &event, Rule rule)
{
    // The old handler is captured by value, since the event itself is overwritten just below.
    Event previous = event;
    event = [previous, rule](auto &&...args) {
        rule(args...);
        if (previous)
            previous(args...);
    };
}

} // namespace

bool TRecordRules::ask(const std::function<bool()> &question, bool unset) const
{
    // An unset question gives the caller's default instead of calling an empty std::function,
    // which would throw bad_function_call.
    return question ? question() : unset;
}

void TRecordRules::refreshCount()
{
    // Skipped when no refresh is wired or the window is reported gone; an unset existence question
    // counts as existing.
    if (RefreshCultivarCount && ask(CultivarWindowExists, true))
        RefreshCultivarCount();
}

bool TRecordRules::IsGuardedCdataField(const QString &fieldName)
{
    static const QSet<QString> guarded{QStringLiteral("CULTIVAR"), QStringLiteral("SOURCE"),
                                       QStringLiteral("HOOFDGROEP")};
    // Names are compared upper-cased, so "Cultivar" and "cultivar" are guarded alike.
    return guarded.contains(fieldName.toUpper());
}

bool TRecordRules::IsGuardedCsizesField(const QString &fieldName)
{
    static const QSet<QString> guarded{
        QStringLiteral("CULTIVAR"), QStringLiteral("SOURCE"), QStringLiteral("SIZE"),
        QStringLiteral("DNAG20"),   QStringLiteral("DK_P1"),  QStringLiteral("DK_P2"),
        QStringLiteral("DK_P3"),    QStringLiteral("DK_P4"),  QStringLiteral("KD_P1"),
        QStringLiteral("KD_P2"),    QStringLiteral("KD_P3"),  QStringLiteral("KD_P4")};
    return guarded.contains(fieldName.toUpper());
}

bool TRecordRules::StandardRecordGuard(TDataSet *dataSet, TField *field) const
{
    if (!dataSet || !field)
        return false;
    // Records seen through the copy source's data source count as cultivar records too; every
    // other dataset is checked against the size field set.
    const bool cultivarRecord = dataSet == tbCdata || (dsCdataCopy && dataSet == dsCdataCopy->DataSet());
    const bool guarded =
        cultivarRecord ? IsGuardedCdataField(field->FieldName()) : IsGuardedCsizesField(field->FieldName());
    if (!guarded)
        return false;
    const QString status = dataSet->FieldByName(Status)->AsString().trimmed();
    // A blank status counts as standard, as does the SStatusDLVLBO text.
    const bool standard = status.isEmpty() || status == LoadResString(QStringLiteral("SStatusDLVLBO"));
    // Permission or an internal update each lift the guard; with both unset the change is refused.
    return standard && !ask(PermitStandardEdit, false) && !ask(InternalUpdate, false);
}

void TRecordRules::Bind()
{
    // Each table is optional: a null pointer leaves its events as they were.
    if (tbCdata) {
        chain(tbCdata->OnNewRecord, [this](TDataSet *d) { tbCdataNewRecord(d); });
        chain(tbCdata->AfterInsert, [this](TDataSet *d) { tbCdataAfterInsert(d); });
        chain(tbCdata->BeforeDelete, [this](TDataSet *d) { tbCdataBeforeDelete(d); });
        chain(tbCdata->AfterDelete, [this](TDataSet *d) { tbCdataAfterDelete(d); });
        chain(tbCdata->OnEditError,
              [this](TDataSet *d, EDatabaseError &e, TDataAction &a) { CultivarEditError(d, e, a); });
        chain(tbCdata->OnPostError,
              [this](TDataSet *d, EDatabaseError &e, TDataAction &a) { CultivarPostError(d, e, a); });
    }
    if (tbCsizes) {
        chain(tbCsizes->BeforeInsert, [this](TDataSet *d) { tbCsizesBeforeInsert(d); });
        chain(tbCsizes->OnNewRecord, [this](TDataSet *d) { tbCsizesNewRecord(d); });
        chain(tbCsizes->BeforePost, [this](TDataSet *d) { tbCsizesBeforePost(d); });
        chain(tbCsizes->AfterPost, [this](TDataSet *d) { tbCsizesAfterPost(d); });
        chain(tbCsizes->BeforeDelete, [this](TDataSet *d) { tbCsizesBeforeDelete(d); });
        chain(tbCsizes->OnEditError,
              [this](TDataSet *d, EDatabaseError &e, TDataAction &a) { SizeEditError(d, e, a); });
        chain(tbCsizes->OnPostError,
              [this](TDataSet *d, EDatabaseError &e, TDataAction &a) { SizePostError(d, e, a); });
    }
    if (tbCstdOogst) {
        chain(tbCstdOogst->BeforeInsert, [this](TDataSet *d) { tbCstdOogstBeforeInsert(d); });
        chain(tbCstdOogst->OnEditError,
              [this](TDataSet *d, EDatabaseError &e, TDataAction &a) { StdOogstEditError(d, e, a); });
        chain(tbCstdOogst->OnPostError,
              [this](TDataSet *d, EDatabaseError &e, TDataAction &a) { SizePostError(d, e, a); });
    }
    if (tbCstdOogstCopy) {
        chain(tbCstdOogstCopy->BeforeInsert, [this](TDataSet *d) { tbCstdOogstBeforeInsert(d); });
        chain(tbCstdOogstCopy->OnEditError,
              [this](TDataSet *d, EDatabaseError &e, TDataAction &a) { StdOogstEditError(d, e, a); });
        chain(tbCstdOogstCopy->OnPostError,
              [this](TDataSet *d, EDatabaseError &e, TDataAction &a) { CultivarPostError(d, e, a); });
    }
    if (tbSizes) {
        chain(tbSizes->BeforePost, [this](TDataSet *d) { tbSizesBeforePost(d); });
        chain(tbSizes->BeforeDelete, [this](TDataSet *d) { tbSizesBeforeDelete(d); });
        chain(tbSizes->OnPostError,
              [this](TDataSet *d, EDatabaseError &e, TDataAction &a) { SizesPostError(d, e, a); });
    }
    // The guards look at field edits only: moving through the lists does not concern them.
    for (TDataSource *source : {dsCdata, dsCdataCopy})
        if (source)
            chain(source->OnFieldChange, [this](TDataSource *s, TField *f) { CdataDataChange(s, f); });
    // Field edits in tbCsizes and in the copy's sizes are checked against the size field set.
    for (TDataSource *source : {dsCsizes, dsSizesCopy})
        if (source)
            chain(source->OnFieldChange, [this](TDataSource *s, TField *f) { CsizesDataChange(s, f); });
}

// --- cultivar records ---

void TRecordRules::tbCdataNewRecord(TDataSet *dataSet)
{
    // New cultivars start with SStatusToegevoegd, which dataChange later turns into
    // SStatusToegAangep on a guarded edit.
    dataSet->FieldByName(Status)->SetAsString(LoadResString(QStringLiteral("SStatusToegevoegd")));
    // The basis is set only when a settings source is wired and it gives a value.
    if (DefaultStdOogstType)
        if (const std::optional<int> basis = DefaultStdOogstType())
            dataSet->FieldByName(CultivarField::StdOogstType)->SetAsInteger(*basis);
}

void TRecordRules::tbCdataAfterInsert(TDataSet *dataSet)
{
    // During a cultivar copy the inserted records get neither the dialog nor the count refresh.
    if (ask(CopyInProgress, false))
        return;
    // The helper's destructor refreshes the count on the OK path, the cancel path and when a step
    // throws.
    struct CountOnExit {
        TRecordRules *rules;
        ~CountOnExit() { rules->refreshCount(); }
    } countOnExit{this};
    // The dialog posts the new record when the user presses OK.
    if (Ui::instance().runDialog(NewCultivarDialog) == ModalResult::OK) {
        // The cultivar is posted before EnsureAlleSize, so the "Alle" sizes are appended under a
        // posted master.
        postPending(dataSet);
        EnsureAlleSize();
        // The just-posted cultivar is put back into edit mode.
        dataSet->Edit();
    } else {
        // Cancel drops the unposted insert, so nothing of the new cultivar is stored.
        dataSet->Cancel();
    }
}

void TRecordRules::tbCdataBeforeDelete(TDataSet *)
{
    // A running copy deletes without the plan check or the confirmation.
    if (ask(CopyInProgress, false))
        return;
    // The plan check comes before the question, so the user is not asked about a delete that would
    // be refused.
    refuseWhenPlanned(tbCdata, false);
    const QString question =
        ResFmt(QStringLiteral("SConfirmDelete"), {LoadResString(QStringLiteral("SCultivarAllSizes"))});
    // Anything but OK throws EAbort, which stops the delete before any size is removed.
    if (Ui::instance().messageDlg(question, MsgDlgType::Confirmation, MsgDlgBtn::OK | MsgDlgBtn::Cancel) !=
        ModalResult::OK)
        throw EAbort();
    // Each size takes its standard harvest records along (tbCsizesBeforeDelete).
    deleteAll(tbCsizes);
}

void TRecordRules::tbCdataAfterDelete(TDataSet *)
{
    refreshCount();
}

// --- size records ---

void TRecordRules::tbCsizesBeforeInsert(TDataSet *)
{
    // An unposted cultivar is posted before a size is inserted under it.
    postPending(tbCdata);
}

void TRecordRules::tbCsizesNewRecord(TDataSet *dataSet)
{
    dataSet->FieldByName(Status)->SetAsString(LoadResString(QStringLiteral("SStatusToegevoegd")));
    // New sizes start with SStatusToegevoegd and DNAG20 at zero.
    dataSet->FieldByName(CultivarField::DnaG20)->SetAsInteger(0);
}

void TRecordRules::tbCsizesBeforePost(TDataSet *dataSet)
{
    // A blank or all-space size gets the error message, and EAbort then stops the post.
    if (dataSet->FieldByName(Size)->AsString().trimmed().isEmpty()) {
        Ui::instance().messageDlg(LoadResString(QStringLiteral("Error KD 8")), MsgDlgType::Error,
                                  MsgDlgBtn::OK);
        throw EAbort();
    }
}

void TRecordRules::tbCsizesAfterPost(TDataSet *)
{
    // Runs only when the data module wired it.
    if (UpdateStockFlags)
        UpdateStockFlags();
}

void TRecordRules::tbCsizesBeforeDelete(TDataSet *)
{
    // Refused while a programme plans with this size; otherwise the size's standard harvest
    // records are deleted first.
    refuseWhenPlanned(tbCsizes, true);
    deleteAll(tbCstdOogst);
}

// --- standard harvest records ---

void TRecordRules::tbCstdOogstBeforeInsert(TDataSet *)
{
    // Pending edits of the cultivar and of the size designations are posted before a standard
    // harvest record is added.
    postPending(tbCdata);
    postPending(tbSizes);
}

// --- size designations ---

void TRecordRules::tbSizesBeforePost(TDataSet *dataSet)
{
    // Size designations follow the same empty-size rule as a cultivar's sizes.
    tbCsizesBeforePost(dataSet);
}

void TRecordRules::tbSizesBeforeDelete(TDataSet *dataSet)
{
    const QString size = dataSet->FieldByName(Size)->AsString();
    const QString inUse = LoadResString(QStringLiteral("Error KDP 15"));
    // A null lookup means no size record of any cultivar uses this size; any other value refuses
    // the delete.
    if (tbAllCsizes && !tbAllCsizes->Lookup(Size, {size}, Cultivar).isNull())
        throw EDatabaseError(FormatMessage(inUse, {QStringLiteral("Cultivargegevens")}));
    if (!tbCstdOogstAll)
        return;
    // A table that was closed is opened just for this check and closed again, also when the lookup
    // throws; an open one stays open.
    const bool wasOpen = tbCstdOogstAll->Active();
    bool harvested = false;
    try {
        tbCstdOogstAll->Open();
        // Harvest records hold the size in OogstSize, so that field is searched here.
        harvested = !tbCstdOogstAll->Lookup(CultivarField::OogstSize, {size}, Cultivar).isNull();
    } catch (...) {
        if (!wasOpen)
            tbCstdOogstAll->Close();
        throw;
    }
    if (!wasOpen)
        tbCstdOogstAll->Close();
    if (harvested)
        throw EDatabaseError(FormatMessage(inUse, {QStringLiteral("Std.Oogstgegevens")}));
}

// --- status bookkeeping and the standard-record guard ---

void TRecordRules::CdataDataChange(TDataSource *source, TField *field)
{
    dataChange(source, field, &IsGuardedCdataField);
}

void TRecordRules::CsizesDataChange(TDataSource *source, TField *field)
{
    dataChange(source, field, &IsGuardedCsizesField);
}

void TRecordRules::dataChange(TDataSource *source, TField *field, bool (*guarded)(const QString &))
{
    TDataSet *dataSet = source ? source->DataSet() : nullptr;
    // Only changes made while editing count: fields filled in during an insert leave the status
    // alone.
    if (!field || !dataSet || dataSet->State() != TDataSetState::dsEdit)
        return;
    // Without the cultivar data window, or for an unguarded field, neither the guard nor the
    // status applies.
    if (!ask(CultivarWindowExists, true) || !guarded(field->FieldName()))
        return;
    // The guard comes before any status change, so a refused edit leaves the status untouched.
    if (StandardRecordGuard(dataSet, field)) {
        // The whole edit is undone, not only this field.
        dataSet->Cancel();
        throw EDatabaseError(LoadResString(QStringLiteral("Error KD 2")));
    }
    TField *statusField = dataSet->FieldByName(Status);
    const QString status = statusField->AsString().trimmed();
    const QString naamAangep = LoadResString(QStringLiteral("SStatusNaamAangep"));
    const bool standard = status.isEmpty() || status == LoadResString(QStringLiteral("SStatusDLVLBO"));
    // A standard or SStatusNaamAangep record gets SStatusNaamAangep when Cultivar changed and
    // SStatusAangepast otherwise; a SStatusToegevoegd record becomes SStatusToegAangep; any other
    // status stays.
    if (!standard && status != naamAangep) {
        if (status == LoadResString(QStringLiteral("SStatusToegevoegd")))
            statusField->SetAsString(LoadResString(QStringLiteral("SStatusToegAangep")));
        return;
    }
    statusField->SetAsString(field->FieldName().compare(Cultivar, Qt::CaseInsensitive) == 0
                                 ? naamAangep
                                 : LoadResString(QStringLiteral("SStatusAangepast")));
}

// --- EnsureAlleSize ---

void TRecordRules::EnsureAlleSize()
{
    // Only cultivars with StdOogstType 1 need the "Alle" sizes.
    if (!tbCdata || tbCdata->FieldByName(CultivarField::StdOogstType)->AsInteger() != 1)
        return;
    // hasAllSize accepts any size beginning with "all", so an existing "Alle" or "ALL" is not
    // added twice.
    if (tbSizes && !hasAllSize(tbSizes)) {
        tbSizes->Append();
        tbSizes->FieldByName(Size)->SetAsString(QStringLiteral("Alle"));
        tbSizes->FieldByName(CultivarField::QtyUnit)->SetAsInteger(0);      // Kg
        tbSizes->FieldByName(CultivarField::Gebruikstype)->SetAsInteger(1); // Plantgoed
        tbSizes->Post();
    }
    if (tbCsizes && !hasAllSize(tbCsizes)) {
        // Appended to the size detail, so it belongs to the current cultivar.
        tbCsizes->Append();
        tbCsizes->FieldByName(Size)->SetAsString(QStringLiteral("Alle"));
        tbCsizes->Post();
    }
}

// --- engine errors ---

void TRecordRules::CultivarPostError(TDataSet *, EDatabaseError &error, TDataAction &)
{
    const QString &message = error.message();
    // Engine messages are matched by their English prefix, and every path throws, so the engine's
    // own text is replaced by one program message.
    if (message.startsWith(QLatin1String("Key violation")))
        throw EDatabaseError(LoadResString(QStringLiteral("Error KD 3")));
    if (message.startsWith(QLatin1String("Minimum va")))
        throw EDatabaseError(LoadResString(QStringLiteral("Error GEN 1")));
    throw EDatabaseError(LoadResString(QStringLiteral("Error KD 4")));
}

void TRecordRules::SizePostError(TDataSet *, EDatabaseError &error, TDataAction &)
{
    const QString &message = error.message();
    // The key-violation message is used only while the cultivar window is visible; otherwise a key
    // violation falls through to Error KD 4.
    if (ask(CultivarWindowVisible, false) && message.startsWith(QLatin1String("Key violation")))
        throw EDatabaseError(LoadResString(QStringLiteral("Error KD 11")));
    if (message.startsWith(QLatin1String("Minimum va")))
        throw EDatabaseError(LoadResString(QStringLiteral("Error GEN 1")));
    // Only a message beginning "Master has det" reaches Error KD 12; anything else unmatched gives
    // Error KD 4.
    if (!message.startsWith(QLatin1String("Master has det")))
        throw EDatabaseError(LoadResString(QStringLiteral("Error KD 4")));
    throw EDatabaseError(LoadResString(QStringLiteral("Error KD 12")));
}

void TRecordRules::SizesPostError(TDataSet *, EDatabaseError &error, TDataAction &)
{
    // Other errors return without throwing and leave the action as it was.
    if (error.message().startsWith(QLatin1String("Key violation")))
        throw EDatabaseError(LoadResString(QStringLiteral("Error KD 11")));
}

QString TRecordRules::LockingUser(const QString &engineMessage)
{
    // Example: "... User: operator\r\nTable ..." gives "operator": "User:" and the single blank
    // after it are six characters skipped.
    const qsizetype at = engineMessage.indexOf(QLatin1String("User:"));
    if (at < 0)
        return UnknownUser;
    // At most 100 characters are kept, then cut at the first carriage return or line feed.
    QString user = engineMessage.mid(at + 6, 100);
    const qsizetype lineEnd = user.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (lineEnd >= 0)
        user.truncate(lineEnd);
    // A name left blank, such as a line break right after the blank, reads as UnknownUser.
    return user.isEmpty() ? UnknownUser : user;
}

namespace {

bool isLockError(const EDatabaseError &error)
{
    // Any message containing "locked", in any case, counts as a lock.
    return error.message().toUpper().contains(QLatin1String("LOCKED"));
}

void reportLock(const QString &text, TDataAction &action)
{
    Ui::instance().messageDlg(text, MsgDlgType::Error, MsgDlgBtn::OK);
    // Every lock ends with daAbort once the message has been shown.
    action = TDataAction::daAbort;
}

QString fieldText(TDataSet *dataSet, const QString &name)
{
    return dataSet->FieldByName(name)->AsString();
}

} // namespace

void TRecordRules::CultivarEditError(TDataSet *dataSet, EDatabaseError &error, TDataAction &action)
{
    // Non-lock errors return with the action untouched, leaving them to the handler chained after
    // this rule.
    if (!isLockError(error))
        return;
    // The cultivar lock text is this file's fixed string, filled with cultivar, origin and the
    // locking user in that order.
    reportLock(FormatMessage(CultivarRecordLocked, {fieldText(dataSet, Cultivar), fieldText(dataSet, Source),
                                                    LockingUser(error.message())}),
               action);
}

void TRecordRules::SizeEditError(TDataSet *dataSet, EDatabaseError &error, TDataAction &action)
{
    if (!isLockError(error))
        return;
    // The size lock text takes cultivar, size, origin and user, in that order.
    reportLock(
        ResFmt(QStringLiteral("SRecordLocked"), {fieldText(dataSet, Cultivar), fieldText(dataSet, Size),
                                                 fieldText(dataSet, Source), LockingUser(error.message())}),
        action);
}

void TRecordRules::StdOogstEditError(TDataSet *dataSet, EDatabaseError &error, TDataAction &action)
{
    if (!isLockError(error))
        return;
    // The standard harvest lock text also takes the harvest size, between the size and the origin.
    reportLock(ResFmt(QStringLiteral("SStdOogstRecordLocked"),
                      {fieldText(dataSet, Cultivar), fieldText(dataSet, Size),
                       fieldText(dataSet, CultivarField::OogstSize), fieldText(dataSet, Source),
                       LockingUser(error.message())}),
               action);
}

} // namespace kv
