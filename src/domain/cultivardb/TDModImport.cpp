// The one-time take-over of the previous program version's cultivar data: its single
// table Kbroei14.DB (one record per cultivar, origin and size) is spread over the cultivar
// and size tables, by field name, and then removed so the offer is never made again.
#include "domain/cultivardb/CultivarFields.h"
#include "domain/cultivardb/TDMod.h"
#include "domain/dbmaint/TDBaseTableUpgrade.h"
#include "domain/global/TProgressBox.h"
#include "platform/messages/ResourceStrings.h"
#include "platform/ui/Ui.h"

#include <QSet>
#include <cmath>
#include <memory>

namespace kv {

namespace {

const QString CultivarKey = QStringLiteral("Cultivar;Source");
const QString SizeKey = QStringLiteral("Cultivar;Source;Size");

// The fields the upgrade gave the old table, empty: the previous version never had them,
// so they carry nothing to take over.
QSet<QString> FieldsTheOldVersionLacked()
{
    QSet<QString> names;
    for (const QString &name : dbmaint::TDBaseTableUpgrade::FieldsAddedToOldCultivarTable())
        names.insert(name.toLower());
    return names;
}

// Copies the old record's fields into the stored fields of the same name. A field the
// upgrade added is copied only where it holds a value, so that it never blanks the
// periods, prices or counts a matching record already has.
void CopyByName(const TDataSet &from, TDataSet &to, const QSet<QString> &addedByUpgrade)
{
    for (int i = 0; i < from.FieldCount(); ++i) {
        const TField *source = from.Fields(i);
        if (source->IsNull() && addedByUpgrade.contains(source->FieldName().toLower()))
            continue;
        TField *target = to.FindField(source->FieldName());
        if (target && target->FieldKind() == TFieldKind::fkData)
            target->SetValue(source->Value());
    }
}

// The progress position as the old program computed it: rounded half to even.
double ProgressPosition(int counter, int total)
{
    return std::nearbyint(double(counter) * 100.0 / double(total));
}

} // namespace

void TDMod::ImportPreviousCultivarData()
{
    previousImportError_.clear();
    try {
        OldCdata.Open();
    } catch (const Exception &) {
        return; // no previous version's table here
    }
    const QString question = ResFmt(QStringLiteral("SConfirmImportOld"), {context_.ApplicationTitle});
    const ModalResult answer =
        Ui::instance().messageDlg(question, MsgDlgType::Confirmation, MsgDlgBtn::Yes | MsgDlgBtn::No);
    ImportPreviousCultivarData(answer == ModalResult::Yes ? PreviousDataChoice::TakeOver
                                                          : PreviousDataChoice::Discard);
}

void TDMod::ImportPreviousCultivarData(PreviousDataChoice choice)
{
    previousImportError_.clear();
    try {
        OldCdata.Open();
    } catch (const Exception &) {
        return; // no previous version's table here
    }
    if (choice == PreviousDataChoice::TakeOver) {
        std::unique_ptr<TProgressBox> ownBox;
        TProgressBox *box = context_.ProgressBox;
        if (!box) {
            ownBox = std::make_unique<TProgressBox>();
            box = ownBox.get();
        }
        try {
            ImportOldRecords(*box);
        } catch (const Exception &error) {
            // Silent, as every failure of this import; the old table stays for a later try.
            previousImportError_ = error.message();
            return;
        }
    }
    try {
        OldCdata.Close();
        OldCdata.DeleteTable();
    } catch (const Exception &error) {
        previousImportError_ = error.message();
    }
}

void TDMod::ImportOldRecords(TProgressBox &progress)
{
    tbCdata.SetFiltered(false);
    CopyInProgress = true;
    std::shared_ptr<void> cursor = Ui::instance().busyCursor();
    progress.setCaption(LoadResString(QStringLiteral("SUpdatingCultivarDb")));
    progress.setPosition(0);
    progress.setCancelVisible(false);
    progress.Show();

    // The clean-up runs on every way out, also after an error.
    struct CleanUp {
        TDMod &module;
        TProgressBox &progress;
        std::shared_ptr<void> &cursor;
        ~CleanUp()
        {
            module.CopyInProgress = false;
            try {
                module.ClearCultivarFilters();
            } catch (const Exception &) {
            }
            progress.Hide();
            cursor.reset();
            try {
                module.OldCdata.Close();
            } catch (const Exception &) {
            }
        }
    } cleanUp{*this, progress, cursor};

    const QSet<QString> addedByUpgrade = FieldsTheOldVersionLacked();
    const int total = OldCdata.RecordCount();
    int counter = 0;
    OldCdata.First();
    while (!OldCdata.Eof()) {
        const QVariant cultivar = OldCdata.FieldValues(CultivarField::Cultivar);
        const QVariant source = OldCdata.FieldValues(CultivarField::Source);
        const QVariant size = OldCdata.FieldValues(CultivarField::Size);

        tbCsizes.CheckBrowseMode();
        if (tbCdata.Locate(CultivarKey, {cultivar, source}))
            tbCdata.Edit();
        else
            tbCdata.Append();
        CopyByName(OldCdata, tbCdata, addedByUpgrade);

        if (tbCsizes.Locate(SizeKey, {cultivar, source, size}))
            tbCsizes.Edit();
        else
            tbCsizes.Append(); // posts the pending cultivar record first
        CopyByName(OldCdata, tbCsizes, addedByUpgrade);

        ++counter;
        progress.SetProgress(ProgressPosition(counter, total));
        OldCdata.Next();
    }
    for (TTable *table : {&tbCsizes, &tbCdata})
        if (table->State() == TDataSetState::dsEdit || table->State() == TDataSetState::dsInsert)
            table->Post();
    tbCdata.First();
    tbCsizes.First();
}

} // namespace kv
