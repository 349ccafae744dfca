#pragma once

#include "domain/cultivardb/StockFigures.h"
#include "domain/records/TRecordRules.h"
#include "engine/dataset/TDataSource.h"
#include "engine/dataset/TTable.h"

#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace kv {

class TProgressBox;

// What the cultivar data module needs from the global data module: the name of the
// program's own database, whether the schema upgrade ran during this start, the report
// of a database that cannot be opened, and the engine's network control folder.
struct TDModContext {
    QString DBaseAlias = QStringLiteral("KELVA");
    bool DBaseUpdated = false;
    // Shows "Error DB 1" for the database title and marks the database for a new upgrade.
    std::function<void(const QString &message, const QString &databaseTitle)> ReportDBaseOpenError;
    // Points the session's network control folder at the folder of a database name;
    // without it the module does so itself.
    std::function<void(const QString &databaseName)> SetNetDirToAlias;
    // Replaces the module's own import of the previous version's cultivar data, run at
    // creation after an upgrade (tests).
    std::function<void()> ImportPreviousCultivarData;
    // The shared progress box of long operations; the module makes its own without it.
    TProgressBox *ProgressBox = nullptr;
    // The application title, named in the question before the import of older data.
    QString ApplicationTitle = QStringLiteral("Kelvadorn");
};

// The schedule window's side of the module: its two period-unit labels, and the
// re-application of the forcing method after every change of the current cultivar or size.
struct TScheduleWindowLink {
    std::function<void(const QString &tussenLabel, const QString &koudeLabel)> SetPeriodLabels;
    std::function<void()> ApplyMethod;
};

// The cultivar data window's side: it exists once registered; it shows the count text
// ("Totaal %d Cultivars") and refreshes its period labels after the settings changed.
struct TCdataWindowLink {
    std::function<void(const QString &countText)> SetCountText;
    std::function<void()> PeriodLabelsChanged;
    // Whether the window is on screen now; a duplicate size is only reported there.
    std::function<bool()> IsVisible;
};

// The cultivar data settings dialog's side: the module reads two of its controls directly,
// so what the grower left in them counts at once, also after Cancel.
struct TCultivarSettingsLink {
    // The check box "Sta verwijderen/aanpassen standaard cultivars toe".
    std::function<bool()> PermitStandardEdit;
    // The chosen item of the default harvest-expectation basis (0 or 1).
    std::function<int()> DefaultStdOogstType;
};

// The cultivar data module: sole owner of the cultivar tables. Windows bind their controls
// to its data sources and fields; every field rule, stock figure and record rule lives in
// the events of its datasets, so it applies in every window.
//
//   TDModContext context;                // from the global data module
//   TDMod dmod(context);                 // datasets, fields and events; nothing opened
//   dmod.DataModuleCreate();             // settings, database choice, open tables
//
// The module registers itself as the program's instance (DMod()) while it lives.
class TDMod {
    // The record rules run inside the datasets' event handlers, so they are declared
    // before the datasets: built first, destroyed after every handler that calls them.
    TRecordRules recordRules_;

public:
    // The table password registered with the engine session before any table opens: a
    // deployment setting, the machine-wide text value "TablePassword" (none when absent).
    static QString TablePassword();
    static inline const QString UserCDataLoc = QStringLiteral("UserCDataLoc");
    static inline const QString KelvaProAlias = QStringLiteral("KELVAPRO");

    explicit TDMod(TDModContext context = {});
    // The context the program's global data module gives (KDglobalDmod): its alias, its
    // upgrade flag and its database error report. Defaults when it does not exist.
    static TDModContext GlobalContext();
    ~TDMod();
    TDMod(const TDMod &) = delete;
    TDMod &operator=(const TDMod &) = delete;

    // --- datasets (index order; master-detail) ---
    TTable tbCdata;         // Cdata.DB, Cultivar;Source; the filtered cultivar list
    TTable tbCsizes;        // Csizes.DB, detail of tbCdata on Cultivar;Source
    TTable tbCstdOogst;     // Cstdoogst.DB, detail of tbCsizes on Cultivar;Source;Size
    TTable tbAllCsizes;     // Csizes.DB, all sizes of all cultivars
    TTable tbSizes;         // Sizes.DB, the size designations
    TTable tbLocaties;      // Locaties.db, storage locations; opened by its users
    TTable tbCdatacopy;     // Cdata.DB, second cursor: source of copies
    TTable tbCsizescopy;    // Csizes.DB, detail of tbCdatacopy
    TTable tbCstdOogstCopy; // Cstdoogst.DB, detail of tbCsizescopy
    TTable tbCstdOogstAll;  // Cstdoogst.DB, all standard harvest records (size-in-use test)
    TTable OldCdata;        // Kbroei14.DB in the program's own database

    // --- data sources ---
    TDataSource dsCdata;
    TDataSource dsCsizes;
    TDataSource dsCstdOogst;
    TDataSource dsAllCsizes;
    TDataSource dsSizes;
    TDataSource dsLocaties;
    TDataSource dsCdataCopy;
    TDataSource dsSizesCopy;
    TDataSource dsCstdOogstAll;

    // --- creation and the database choice ---
    // Creation steps: flags, period units, OldCdata's database, OpenCultivarDatabase, the
    // import after an upgrade; a database error ends in the global error report; the
    // period units are applied again in every case.
    void DataModuleCreate();
    // Chooses the database (own, KELVAPRO or the folder of KelvadornDBasePath), opens the
    // tables; on failure reports it, switches the linked database off and retries once
    // with the program's own database. Throws when that fails too.
    void OpenCultivarDatabase();
    void OpenCultivarTables();
    void CloseCultivarTables();
    QString CdataDatabaseName() const { return cdataDatabaseName_; }

    // --- the previous version's cultivar data ---
    // Offers once to take the records of the previous version's table (Kbroei14.DB) over
    // into the cultivar and size tables: asks the grower, then imports by the answer.
    // Silent: a missing table asks nothing, an error ends the import and keeps the old table.
    void ImportPreviousCultivarData();
    // The import itself with the grower's answer already given: TakeOver copies the old
    // records, Discard changes no data; both then delete the old table.
    enum class PreviousDataChoice { TakeOver, Discard };
    void ImportPreviousCultivarData(PreviousDataChoice choice);
    // What ended the last import early ("" when it ran to its end or was not offered).
    QString PreviousImportError() const { return previousImportError_; }

    // --- filters on the cultivar list ---
    void SetHoofdgroepFilter(int hoofdgroep);
    void ApplyCultivarFilter();
    void ResetCultivarFilter();
    void ClearCultivarFilters();
    static QString QuoteFilterValue(const QString &text);
    bool StockOnlyFilter = false;
    bool CopyInProgress = false;
    bool InternalUpdate = false;

    // --- copy operations (the cultivar data window's copy buttons) ---
    // The current cultivar with its sizes (without stock) and their standard harvest
    // records, under an origin made unique; the new cultivar dialog then lets the user
    // change origin and main group. After the dialog's OK the sizes and harvest records
    // are written in one transaction: a failure there removes the copy again.
    void CopyCultivar();
    // The current size record, stock included, to a size of the same cultivar chosen in
    // the size selection dialog. Nothing happens when the cultivar has no size record.
    void CopySizeRecord();
    // Soil forcing data of the current size record into its water and ice fields.
    void CopySoilToWaterIce();
    // The same for every size of every cultivar in the (filtered) list, with a progress
    // box; the list returns to the cultivar that was current. An error or Cancel ends the
    // walk; what was copied until then stays.
    void CopySoilToWaterIceAll();
    // How often at most the progress box of the copy for all cultivars is brought up to
    // date (and asked for Cancel); zero: after every cultivar.
    std::chrono::milliseconds CopyAllProgressInterval{250};
    // How the copy for all cultivars writes. SetBased: the locks of all records asked at
    // once, each size's values checked by the fields' own rules and written straight to
    // the table, the stock flags worked out once per cultivar; a record with anything out
    // of the ordinary (a lock entry, an empty size, a value or a required field its rules
    // refuse) goes through its own edit and post, which reports it as a single copy does.
    // RecordByRecord: every size through its own edit and post.
    enum class CopyAllWay { SetBased, RecordByRecord };
    CopyAllWay CopySoilToWaterIceAllWay = CopyAllWay::SetBased;
    // Copies the source's current record into a new record of the destination: blobs
    // whole, other fields unless excluded (names ignore case), the key field made unique
    // within the source. With a key field the source is first put on the destination's
    // current record (both are cursors on one table). True when a record was posted.
    static bool CopyCurrentRecord(TDataSet &destination, TDataSet &source, const QString &keyField,
                                  const QStringList &excludedFields, const QString &suffix);
    // The value, incremented at least once, until no record of the dataset has it in the field.
    static QString UniqueFieldValue(const QString &fieldName, const QString &value, const QString &suffix,
                                    TDataSet &dataSet);
    // "Holland" -> "Holland1", "Holland1" -> "Holland2", "x09" -> "x10", "" -> "1"; the
    // text never grows beyond maxLength (the suffix goes before a first number).
    static void IncrementTrailingNumber(QString &text, const QString &suffix, int maxLength);

    // --- period units and labels ---
    // Stores the units (1 days, any other value weeks), rewrites the label texts and the
    // schedule window's labels, and sets the characters the period fields accept.
    void SetPeriodUnits(int tussen, int koel);
    void SetPeriodInputChars();
    // Stores new unit values without applying them (the settings dialog's OK; the
    // settings call that follows applies them).
    void SetPeriodUnitValues(int tussen, int koel);
    int TussenTunit() const { return tussenTunit_; }
    int Kperiodunit() const { return kperiodunit_; }
    QString TussenLabelText() const { return tussenLabelText_; }
    QString KoudeLabelText() const { return koudeLabelText_; }
    // Runs the cultivar data settings dialog ("BroeiDataOpt" through the Ui seam) and
    // applies what it changed.
    void EditCultivarDataSettings();

    // --- field rules and stock ---
    // QtyUnit of a size designation in Sizes.DB; 0 when unknown or empty.
    int SizeQtyUnit(const QString &size);
    // Recomputes PGvoorraad and Broeivoorraad of the current cultivar from its sizes.
    void UpdateStockFlags();
    // The flags (PGvoorraad, Broeivoorraad) the sizes of the current cultivar give; the
    // size list stays on its record.
    CultivarStockFlags StockFlagsOfSizes();

    // --- windows ---
    // While a window with an ApplyMethod is registered, dsCdata's and dsCsizes'
    // OnDataChange run it; registering an empty link takes them off again.
    void RegisterScheduleWindow(TScheduleWindowLink link);
    void RegisterCdataWindow(TCdataWindowLink link);
    void UnregisterCdataWindow() { cdataWindow_.reset(); }
    void RegisterCultivarSettingsDialog(TCultivarSettingsLink link) { settingsDialog_ = std::move(link); }
    void UnregisterCultivarSettingsDialog() { settingsDialog_ = {}; }
    const TCultivarSettingsLink &CultivarSettingsDialog() const { return settingsDialog_; }
    bool CdataWindowExists() const { return cdataWindow_.has_value(); }
    bool CdataWindowVisible() const
    {
        return cdataWindow_ && cdataWindow_->IsVisible && cdataWindow_->IsVisible();
    }
    // Shows "Totaal %d Cultivars" for the filtered list in the cultivar data window.
    void RefreshCultivarCount();

    const TDModContext &Context() const { return context_; }

private:
    void CreateDatasets();
    void DeclareFields();
    void BindEvents();
    void BindFieldRules();
    // The record lifecycle rules (defaults, status, guards, deletes, error reports).
    void BindRecordRules();
    QString ChooseDatabaseName(bool useLinkedDatabase, int attempt);
    void SetNetDirToAlias(const QString &databaseName);
    void ApplyPeriodRule(TField *field, const int *unit);
    QList<TTable *> CultivarDatasets();
    void ImportOldRecords(TProgressBox &progress);

    void tbCdataCalcFields(TDataSet *dataSet);
    void tbCsizesCalcFields(TDataSet *dataSet);
    void tbAllCsizesCalcFields(TDataSet *dataSet);
    void tbCdataFilterRecord(TDataSet *dataSet, bool &accept);
    void tbCsizesAfterPost(TDataSet *dataSet);
    // Stock flags of the current cultivar once, not after every size (a walk that changes
    // none of the figures they come from); cleared for each cultivar.
    bool stockFlagsOncePerCultivar_ = false;
    bool stockFlagsCurrent_ = false;
    void dsCdataDataChange(TDataSource *sender, TField *field);
    void dsCsizesDataChange(TDataSource *sender, TField *field);

    TDModContext context_;
    QString cdataDatabaseName_;
    QString previousImportError_;
    int tussenTunit_ = 7;
    int kperiodunit_ = 7;
    QString tussenLabelText_;
    QString koudeLabelText_;
    TScheduleWindowLink scheduleWindow_;
    std::optional<TCdataWindowLink> cdataWindow_;
    TCultivarSettingsLink settingsDialog_;
};

// The program's cultivar data module, or nullptr before it was created.
TDMod *DMod();

} // namespace kv
