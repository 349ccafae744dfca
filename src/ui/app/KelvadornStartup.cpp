#include "ui/app/KelvadornStartup.h"

#include "domain/cultivardb/TDMod.h"
#include "domain/global/KDglobal.h"
#include "domain/global/TKDglobalDmod.h"
#include "engine/database/DatabaseLocation.h"
#include "engine/session/TSession.h"
#include "import/ParadoxStartupOffer.h"
#include "platform/core/Exceptions.h"
#include "platform/settings/THMRegistry.h"
#include "platform/ui/Ui.h"
#include "ui/cultivardb/TBroeiDataOptDlg.h"
#include "ui/cultivardb/TCSelectDlg.h"
#include "ui/cultivardb/TCdataForm.h"
#include "ui/cultivardb/TNewCultivarForm.h"
#include "ui/cultivardb/TSizeSelDlg.h"
#include "ui/global/TKDInstAlgForm.h"
#include "ui/printing/ProgramPrinter.h"
#include "ui/programme/TProgrammeForm.h"
#include "ui/reports/TFormPreview.h"
#include "ui/schedule/TGMmainform.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace kv {

namespace {
// The settings root the global data module chooses when it opens the database.
void ChooseSettingsRoot()
{
    THMRegistry &settings = SettingsStore();
    settings.setAppRootKey(rhLocalMachine);
    settings.ApplyUserSetsLoc();
}
} // namespace

KelvadornStartup::KelvadornStartup() = default;

KelvadornStartup::~KelvadornStartup() = default;

TCSelectDlg *KelvadornStartup::cultivarSelectDialog() const
{
    return cselectDlg_;
}

TKDInstAlgForm *KelvadornStartup::settingsDialog() const
{
    return settingsDlg_;
}

TBroeiDataOptDlg *KelvadornStartup::cultivarSettingsDialog() const
{
    return broeiDataOptDlg_;
}

void KelvadornStartup::CreateForms()
{
    mainForm_ = std::make_unique<TGMmainform>();
    CreateSettingsStore();
    // A grower coming from the earlier installation keeps its Paradox tables in the
    // database folder: they are taken over before the database is first opened.
    bool withoutDatabase = false;
    runGuarded([&withoutDatabase] {
        const QString kelva = QStringLiteral("KELVA");
        if (!TSession::Session().isAlias(kelva))
            return;
        // Earlier tables are taken over into a folder; a server database has none. An
        // alias the program cannot read is reported once, when the database is opened.
        std::optional<DatabaseLocation> found;
        try {
            found = DatabaseLocation::fromName(kelva);
        } catch (const EDatabaseError &) {
            return;
        }
        const DatabaseLocation &database = *found;
        if (database.onServer())
            return;
        // Not now: the folder stays exactly as it was, so the offer comes again next start.
        withoutDatabase = paradox::ParadoxStartupOffer::Run(database.folder(), FileVersionStr()) ==
                              paradox::ParadoxStartupOffer::Outcome::Postponed &&
                          !database.holdsDatabase();
    });
    globalDmod_ = std::make_unique<TKDglobalDmod>();
    if (withoutDatabase)
        runGuarded([] { ChooseSettingsRoot(); });
    else
        runGuarded([this] { globalDmod_->KDglobalDmodCreate(); });
    cselectDlg_ = new TCSelectDlg(mainForm_.get());
    previewForm_ = std::make_unique<TFormPreview>();
    TPreviewHost::SetInstance(previewForm_.get());

    cultivarDmod_ = std::make_unique<TDMod>(TDMod::GlobalContext());
    // The windows bind to the module before it opens its tables, so they hear its first
    // records and its period units.
    mainForm_->ConnectDataModule(*cultivarDmod_);
    cselectDlg_->ConnectDataModule(*cultivarDmod_);
    if (withoutDatabase)
        runGuarded([this] {
            // The windows still show the period units; the cultivar tables stay closed.
            THMRegistry &settings = SettingsStore();
            cultivarDmod_->SetPeriodUnits(settings.ReadInteger(QStringLiteral("TussenTunit"), 7),
                                          settings.ReadInteger(QStringLiteral("Kperiodunit"), 7));
        });
    else
        runGuarded([this] { cultivarDmod_->DataModuleCreate(); });
    cdataForm_ = std::make_unique<TCdataForm>(*cultivarDmod_);

    settingsDlg_ = new TKDInstAlgForm(mainForm_.get());
    // Shown only from the cultivar data window, over it; that window owns it.
    broeiDataOptDlg_ = new TBroeiDataOptDlg(*cultivarDmod_, cdataForm_.get());

    programmeForm_ = std::make_unique<TProgrammeForm>(*cultivarDmod_);
    programmeForm_->SetCultivarSelectDialog(cselectDlg_);
    mainForm_->SetProgrammeForm(programmeForm_.get());
    cdataForm_->SetProgrammeOpener([this] { programmeForm_->ShowProgramme(); });

    mainForm_->SetCultivarSelectDialog(cselectDlg_);
    mainForm_->SetCdataForm(cdataForm_.get());
    cdataForm_->SetGeneralSettingsDialog(settingsDlg_);
    broeiDataOptDlg_->Register(Ui::instance());
    mainForm_->SetSettingsDialog(settingsDlg_);
    TNewCultivarForm::Register(Ui::instance(), mainForm_.get());
    TSizeSelDlg::Register(Ui::instance(), mainForm_.get());
    RegisterPrintDialogs(Ui::instance(), mainForm_.get());
}

} // namespace kv
