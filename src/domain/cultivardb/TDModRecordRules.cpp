// The record lifecycle rules of the cultivar data module: new-record defaults, record
// status and the guard of standard records, the checks before a post, what a delete takes
// with it, and the program's own reports of engine errors and record locks. They bind to
// the dataset and data-source events here; the handlers the module already has for an
// event (stock flags after a size post, saving after a post, the schedule window's
// re-application on a data change) must be kept when a rule joins them.
#include "domain/cultivardb/TDMod.h"
#include "platform/settings/THMRegistry.h"

namespace kv {

void TDMod::BindRecordRules()
{
    TRecordRules *rules = &recordRules_;
    rules->tbCdata = &tbCdata;
    rules->tbCsizes = &tbCsizes;
    rules->tbCstdOogst = &tbCstdOogst;
    rules->tbCstdOogstCopy = &tbCstdOogstCopy;
    rules->tbSizes = &tbSizes;
    rules->tbAllCsizes = &tbAllCsizes;
    rules->tbCstdOogstAll = &tbCstdOogstAll;
    rules->dsCdata = &dsCdata;
    rules->dsCdataCopy = &dsCdataCopy;
    rules->dsCsizes = &dsCsizes;
    rules->dsSizesCopy = &dsSizesCopy;

    // The cultivar data settings dialog's controls decide once it exists; before that
    // (and without windows) the stored settings do.
    rules->PermitStandardEdit = [this] {
        if (settingsDialog_.PermitStandardEdit)
            return settingsDialog_.PermitStandardEdit();
        return SettingsStore().ReadBool(QStringLiteral("CanDelEditStdRecs"), false);
    };
    rules->DefaultStdOogstType = [this]() -> std::optional<int> {
        const int stored = settingsDialog_.DefaultStdOogstType
                               ? settingsDialog_.DefaultStdOogstType()
                               : SettingsStore().ReadInteger(QStringLiteral("StdOogstType"), 0);
        return stored == 1 ? 1 : 0;
    };
    rules->InternalUpdate = [this] { return InternalUpdate; };
    rules->CopyInProgress = [this] { return CopyInProgress; };
    rules->CultivarWindowExists = [this] { return CdataWindowExists(); };
    rules->CultivarWindowVisible = [this] { return CdataWindowVisible(); };
    rules->RefreshCultivarCount = [this] { RefreshCultivarCount(); };
    // Stock flags after a size post: the module's own after-post handler does that.
    rules->Bind();
}

} // namespace kv
