#include "ui/app/KelvadornStartup.h"

#include "domain/cultivardb/TDMod.h"
#include "domain/global/TKDglobalDmod.h"
#include "platform/settings/THMRegistry.h"
#include "platform/ui/Ui.h"
#include "ui/schedule/TGMmainform.h"

namespace kv {

KelvadornStartup::KelvadornStartup() = default;

KelvadornStartup::~KelvadornStartup()
{
    mainForm_.reset();
    cultivarDmod_.reset();
    globalDmod_.reset();
}

void KelvadornStartup::CreateForms()
{
    mainForm_ = std::make_unique<TGMmainform>();
    CreateSettingsStore();
    globalDmod_ = std::make_unique<TKDglobalDmod>();
    runGuarded([this] { globalDmod_->KDglobalDmodCreate(); });
    // The selection dialog and the print preview come here.
    cultivarDmod_ = std::make_unique<TDMod>(TDMod::GlobalContext());
    runGuarded([this] { cultivarDmod_->DataModuleCreate(); });
    // The cultivar data window and the two settings dialogs follow here, in that order.
}

} // namespace kv
