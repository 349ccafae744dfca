#include "ui/app/KelvadornStartup.h"

#include "domain/global/TKDglobalDmod.h"
#include "platform/settings/THMRegistry.h"
#include "platform/ui/Ui.h"
#include "ui/schedule/TGMmainform.h"

namespace kv {

KelvadornStartup::KelvadornStartup() = default;

KelvadornStartup::~KelvadornStartup()
{
    mainForm_.reset();
    globalDmod_.reset();
}

void KelvadornStartup::CreateForms()
{
    mainForm_ = std::make_unique<TGMmainform>();
    CreateSettingsStore();
    globalDmod_ = std::make_unique<TKDglobalDmod>();
    runGuarded([this] { globalDmod_->KDglobalDmodCreate(); });
    // The selection dialog, the print preview, the cultivar data module, the cultivar data
    // window and the two settings dialogs follow here, in that order.
}

} // namespace kv
