#pragma once

#include <memory>

namespace kv {

class TGMmainform;
class TKDglobalDmod;

// The windows and data modules of the program, created once in their fixed order and
// owned for the whole run:
//   1. the schedule window TGMmainform (the main window; it reads settings and data only
//      when shown),
//   2. the settings store,
//   3. the global data module TKDglobalDmod (opens the database and upgrades it before any
//      cultivar table is opened),
//   then the windows and modules that build on it.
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

private:
    // Destroyed in reverse order: the modules outlive the windows that use them.
    std::unique_ptr<TKDglobalDmod> globalDmod_;
    std::unique_ptr<TGMmainform> mainForm_;
};

} // namespace kv
