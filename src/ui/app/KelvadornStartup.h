#pragma once

#include <memory>

namespace kv {

class TBroeiDataOptDlg;
class TCdataForm;
class TCSelectDlg;
class TDMod;
class TFormPreview;
class TGMmainform;
class TKDglobalDmod;
class TKDInstAlgForm;

// The windows and data modules of the program, created once in their fixed order and
// owned for the whole run:
//   1. the schedule window TGMmainform (the main window; it reads settings and data only
//      when shown),
//   2. the settings store,
//   3. the global data module TKDglobalDmod (opens the database and upgrades it before any
//      cultivar table is opened),
//   4. the cultivar selection dialog TCSelectDlg and the print preview window TFormPreview,
//   5. the cultivar data module TDMod (chooses and opens the cultivar tables),
//   6. the cultivar data window TCdataForm (hidden; registered with the data module at
//      once, so the module's window-dependent rules hold from the start),
//   7. the general settings dialog TKDInstAlgForm,
//   8. the cultivar data settings dialog TBroeiDataOptDlg,
//   then the windows are wired to the data module and the dialogs the rules ask for by
//   name ("NewCultivar", "SizeSelect", "PrintDialog", "PrinterSetup", "BroeiDataOpt") are
//   registered with the Ui seam.
// An error while a module is created is shown in the standard error box and start-up
// goes on with the next one.
class KelvadornStartup {
public:
    KelvadornStartup();
    ~KelvadornStartup();
    KelvadornStartup(const KelvadornStartup &) = delete;
    KelvadornStartup &operator=(const KelvadornStartup &) = delete;

    void CreateForms();

    TGMmainform *mainForm() const { return mainForm_.get(); }
    TKDglobalDmod *globalDmod() const { return globalDmod_.get(); }
    TCSelectDlg *cultivarSelectDialog() const { return cselectDlg_.get(); }
    TFormPreview *previewForm() const { return previewForm_.get(); }
    TDMod *cultivarDmod() const { return cultivarDmod_.get(); }
    TKDInstAlgForm *settingsDialog() const { return settingsDlg_.get(); }
    TCdataForm *cdataForm() const { return cdataForm_.get(); }
    TBroeiDataOptDlg *cultivarSettingsDialog() const { return broeiDataOptDlg_.get(); }

private:
    // Destroyed in reverse order: the modules outlive the windows that use them.
    std::unique_ptr<TKDglobalDmod> globalDmod_;
    std::unique_ptr<TDMod> cultivarDmod_;
    std::unique_ptr<TGMmainform> mainForm_;
    std::unique_ptr<TCSelectDlg> cselectDlg_;
    std::unique_ptr<TFormPreview> previewForm_;
    std::unique_ptr<TKDInstAlgForm> settingsDlg_;
    std::unique_ptr<TCdataForm> cdataForm_;
    std::unique_ptr<TBroeiDataOptDlg> broeiDataOptDlg_;
};

} // namespace kv
