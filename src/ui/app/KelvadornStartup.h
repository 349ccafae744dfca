#pragma once

#include <QPointer>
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
class TProgrammeForm;

// The windows and data modules of the program, created once in their fixed order and
// owned for the whole run:
//   1. the schedule window TGMmainform (the main window; it reads settings and data only
//      when shown),
//   2. the settings store (then, once, the offer to take over the Paradox tables of an
//      earlier installation found in the database folder; when the grower wants it
//      offered again, or it failed, and the folder holds no database, the next two
//      modules leave the folder alone: this run has no cultivar database),
//   3. the global data module TKDglobalDmod (opens the database and upgrades it before any
//      cultivar table is opened),
//   4. the cultivar selection dialog TCSelectDlg and the print preview window TFormPreview,
//   5. the cultivar data module TDMod (chooses and opens the cultivar tables),
//   6. the cultivar data window TCdataForm (hidden; registered with the data module at
//      once, so the module's window-dependent rules hold from the start),
//   7. the general settings dialog TKDInstAlgForm,
//   8. the cultivar data settings dialog TBroeiDataOptDlg,
//   9. the programme window TProgrammeForm (hidden; it reads its programmes when shown),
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
    TCSelectDlg *cultivarSelectDialog() const;
    TFormPreview *previewForm() const { return previewForm_.get(); }
    TDMod *cultivarDmod() const { return cultivarDmod_.get(); }
    TKDInstAlgForm *settingsDialog() const;
    TCdataForm *cdataForm() const { return cdataForm_.get(); }
    TBroeiDataOptDlg *cultivarSettingsDialog() const;
    TProgrammeForm *programmeForm() const { return programmeForm_.get(); }

private:
    // Members are destroyed in reverse order: the main window goes first and takes its
    // dialogs (its Qt children) along; the modules outlive every window that uses them.
    std::unique_ptr<TKDglobalDmod> globalDmod_;
    std::unique_ptr<TDMod> cultivarDmod_;
    std::unique_ptr<TGMmainform> mainForm_;
    // The preview is a window of its own, closed before the main window.
    std::unique_ptr<TFormPreview> previewForm_;
    // Owned by the main window; these only watch them.
    QPointer<TCSelectDlg> cselectDlg_;
    QPointer<TKDInstAlgForm> settingsDlg_;
    // A window of its own, closed before the main window; it owns its settings dialog.
    std::unique_ptr<TCdataForm> cdataForm_;
    // The programme window ("Broeiprogramma"), opened from both windows above.
    std::unique_ptr<TProgrammeForm> programmeForm_;
    QPointer<TBroeiDataOptDlg> broeiDataOptDlg_;
};

} // namespace kv
