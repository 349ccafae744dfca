/*
 * Sets up and runs the cultivar data module. The constructor builds the tables, their fields,
 * master-detail links and events, and then registers the instance that DMod() returns.
 * DataModuleCreate must follow it to read the settings, choose the database and open the tables.
 * The filter methods, the stock-only flag and tbCdataFilterRecord work together on the cultivar
 * list, and the registered window links receive the count text and each change of the current
 * record.
 */
#include "domain/cultivardb/TDMod.h"

#include "domain/cultivardb/CultivarFields.h"
#include "domain/cultivardb/CultivarFilter.h"
#include "domain/cultivardb/CultivarSchema.h"
#include "domain/cultivardb/PeriodRules.h"
#include "domain/global/TKDglobalDmod.h"
#include "engine/database/TDatabase.h"
#include "engine/session/TSession.h"
#include "platform/messages/ResourceStrings.h"
#include "platform/settings/THMRegistry.h"
#include "platform/ui/Ui.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

namespace {
// Set as the last step of each constructor and cleared by the destructor only while it still
// points at that instance, so the most recently constructed module stays current.
TDMod *currentInstance = nullptr;

// Serves both as index order and as master fields, so a detail table's index matches the fields it
// is linked on.
const QString linkFields = QStringLiteral("Cultivar;Source");
const QString sizeLinkFields = QStringLiteral("Cultivar;Source;Size");

// Restores the current record and control updates of a dataset on every exit.
class KeepPosition {
public:
    // The bookmark is taken before controls are disabled, and the destructor gives them back in
    // reverse. Nested holders, as SetHoofdgroepFilter with ApplyCultivarFilter, restore inner
    // first.
    explicit KeepPosition(TDataSet &dataSet) : dataSet_(dataSet), bookmark_(dataSet.GetBookmark())
    {
        dataSet_.DisableControls();
    }
    ~KeepPosition()
    {
        // Only the move back is guarded, so FreeBookmark and EnableControls run even when
        // GotoBookmark throws, and controls are never left disabled.
        try {
            if (dataSet_.Active() && dataSet_.BookmarkValid(bookmark_))
                dataSet_.GotoBookmark(bookmark_);
        } catch (const Exception &) {
            // The record left the list meanwhile: the list stays where it is.
        }
        dataSet_.FreeBookmark(bookmark_);
        dataSet_.EnableControls();
    }
    KeepPosition(const KeepPosition &) = delete;
    KeepPosition &operator=(const KeepPosition &) = delete;

private:
    TDataSet &dataSet_;
    TBookmark bookmark_;
};
} // namespace

TDMod *DMod()
{
    return currentInstance;
}

TDModContext TDMod::GlobalContext()
{
    TDModContext context;
    TKDglobalDmod *global = KDglobalDmod;
    if (!global)
        return context;
    if (!global->DBaseAlias.isEmpty())
        context.DBaseAlias = global->DBaseAlias;
    context.DBaseUpdated = global->DBaseUpdated;
    context.ProgressBox = global->ProgressBox.get();
    context.ReportDBaseOpenError = [global](const QString &message, const QString &databaseTitle) {
        global->ReportDBaseOpenError(message, databaseTitle);
    };
    return context;
}

// The instance is registered only after every setup step returned, so a step that throws leaves
// DMod() unchanged.
TDMod::TDMod(TDModContext context) : context_(std::move(context))
{
    CreateDatasets();
    DeclareFields();
    BindEvents();
    BindFieldRules();
    BindRecordRules();
    currentInstance = this;
}

TDMod::~TDMod()
{
    if (currentInstance == this)
        currentInstance = nullptr;
    // Closing moves records; the windows hear nothing more of this module.
    scheduleWindow_ = {};
    cdataWindow_.reset();
    settingsDialog_ = {};
    // Details come before their masters, and each Close has its own try, so one table that fails
    // does not keep the rest open.
    const QList<TTable *> tables = {&tbCstdOogstCopy, &tbCsizescopy,   &tbCdatacopy, &tbCstdOogst,
                                    &tbCsizes,        &tbCdata,        &tbAllCsizes, &tbSizes,
                                    &tbLocaties,      &tbCstdOogstAll, &OldCdata};
    for (TTable *table : tables) {
        try {
            table->Close();
        } catch (const Exception &) {
            // Nothing is written at destruction; a table that cannot close is left as is.
        }
    }
}

void TDMod::CreateDatasets()
{
    struct Setup {
        TTable *table;
        const char *name;
        QString tableName;
        QString order;
    };
    // An empty order sets no index fields. tbCstdOogstAll is ordered down to OogstSize, one level
    // deeper than the other harvest cursors.
    const Setup setups[] = {
        {&tbCdata, "tbCdata", CultivarSchema::CdataTable, linkFields},
        {&tbCsizes, "tbCsizes", CultivarSchema::CsizesTable, linkFields},
        {&tbCstdOogst, "tbCstdOogst", CultivarSchema::CstdoogstTable, sizeLinkFields},
        {&tbAllCsizes, "tbAllCsizes", CultivarSchema::CsizesTable, linkFields},
        {&tbSizes, "tbSizes", CultivarSchema::SizesTable, QString()},
        {&tbLocaties, "tbLocaties", CultivarSchema::LocatiesTable, QString()},
        {&tbCdatacopy, "tbCdatacopy", CultivarSchema::CdataTable, QString()},
        {&tbCsizescopy, "tbCsizescopy", CultivarSchema::CsizesTable, linkFields},
        {&tbCstdOogstCopy, "tbCstdOogstCopy", CultivarSchema::CstdoogstTable, sizeLinkFields},
        {&tbCstdOogstAll, "tbCstdOogstAll", CultivarSchema::CstdoogstTable,
         QStringLiteral("Cultivar;Source;Size;OogstSize")},
        {&OldCdata, "OldCdata", CultivarSchema::Kbroei14Table, QString()},
    };
    for (const Setup &setup : setups) {
        setup.table->SetName(QString::fromLatin1(setup.name));
        setup.table->SetTableName(setup.tableName);
        setup.table->SetIndexFieldNames(setup.order);
    }

    dsCdata.SetDataSet(&tbCdata);
    dsCsizes.SetDataSet(&tbCsizes);
    dsCstdOogst.SetDataSet(&tbCstdOogst);
    dsAllCsizes.SetDataSet(&tbAllCsizes);
    dsSizes.SetDataSet(&tbSizes);
    dsLocaties.SetDataSet(&tbLocaties);
    dsCdataCopy.SetDataSet(&tbCdatacopy);
    dsSizesCopy.SetDataSet(&tbCsizescopy);
    dsCstdOogstAll.SetDataSet(&tbCstdOogstAll);

    // Two parallel chains: tbCdata feeds tbCsizes, which feeds tbCstdOogst, and the copy cursors
    // form the same chain. tbAllCsizes and tbCstdOogstAll have no master and see every record.
    tbCsizes.SetMasterSource(&dsCdata);
    tbCsizes.SetMasterFields(linkFields);
    tbCstdOogst.SetMasterSource(&dsCsizes);
    tbCstdOogst.SetMasterFields(sizeLinkFields);
    tbCsizescopy.SetMasterSource(&dsCdataCopy);
    tbCsizescopy.SetMasterFields(linkFields);
    tbCstdOogstCopy.SetMasterSource(&dsSizesCopy);
    tbCstdOogstCopy.SetMasterFields(sizeLinkFields);

    // OldCdata is not among CultivarDatasets, so a later switch to a linked database leaves it on
    // the program's own database.
    cdataDatabaseName_ = context_.DBaseAlias;
    for (TTable *table : CultivarDatasets())
        table->SetDatabaseName(cdataDatabaseName_);
    OldCdata.SetDatabaseName(context_.DBaseAlias);
}

void TDMod::DeclareFields()
{
    tbCdata.AddFields(CultivarSchema::Cdata().fieldNames());
    // HoofdGroepAfk is computed, three characters long, filled by tbCdataCalcFields.
    tbCdata.AddCalculatedField(QStringLiteral("HoofdGroepAfk"), TFieldType::ftString, 3);

    tbCsizes.AddFields(CultivarSchema::Csizes().fieldNames());
    for (const char *name : {"Resterend", "Nboxes", "Ntrays", "Ntrays_w", "Ntrays_ice"})
        tbCsizes.AddCalculatedField(QString::fromLatin1(name), TFieldType::ftInteger);
    tbCsizes.AddCalculatedField(QStringLiteral("PG_fusten"), TFieldType::ftFloat);
    tbCsizes.AddCalculatedField(QStringLiteral("PG_Resterend"), TFieldType::ftFloat);
    tbCsizes.AddCalculatedField(QStringLiteral("PG_restfustqty"), TFieldType::ftFloat);
    tbCsizes.AddCalculatedField(QStringLiteral("PG_fustenused"), TFieldType::ftInteger);
    tbCsizes.AddLookupField(QStringLiteral("SizeLU"), TFieldType::ftString, 10, &tbSizes, CultivarField::Size,
                            CultivarField::Size, CultivarField::Size);

    // tbAllCsizes leaves out the two location fields but keeps every other size field.
    QStringList allSizesFields = CultivarSchema::Csizes().fieldNames();
    allSizesFields.removeAll(CultivarField::Locatie_broei);
    allSizesFields.removeAll(CultivarField::Locatie_pltgd);
    tbAllCsizes.AddFields(allSizesFields);
    tbAllCsizes.AddCalculatedField(QStringLiteral("PG_fusten"), TFieldType::ftFloat);
    tbAllCsizes.AddCalculatedField(QStringLiteral("PG_resterend"), TFieldType::ftFloat);

    for (TTable *harvest : {&tbCstdOogst, &tbCstdOogstCopy}) {
        harvest->AddFields(CultivarSchema::Cstdoogst().fieldNames());
        harvest->AddLookupField(QStringLiteral("OogstSizeLU"), TFieldType::ftString, 10, &tbSizes,
                                CultivarField::OogstSize, CultivarField::Size, CultivarField::Size);
    }
    tbCstdOogstAll.AddFields(
        {CultivarField::Cultivar, CultivarField::Source, CultivarField::Size, CultivarField::OogstSize});
    tbSizes.AddFields(CultivarSchema::Sizes().fieldNames());
    tbLocaties.AddFields(CultivarSchema::Locaties().fieldNames());
    // tbCdatacopy, tbCsizescopy and OldCdata take the fields of their tables as found.
}

void TDMod::BindEvents()
{
    tbCdata.OnCalcFields = [this](TDataSet *dataSet) { tbCdataCalcFields(dataSet); };
    tbCdata.OnFilterRecord = [this](TDataSet *dataSet, bool &accept) {
        tbCdataFilterRecord(dataSet, accept);
    };
    // The stock-only rule reads one flag of the cultivar.
    tbCdata.SetFilterRecordFields(CultivarField::Broeivoorraad);
    tbCsizes.OnCalcFields = [this](TDataSet *dataSet) { tbCsizesCalcFields(dataSet); };
    tbAllCsizes.OnCalcFields = [this](TDataSet *dataSet) { tbAllCsizesCalcFields(dataSet); };
    tbCsizes.AfterPost = [this](TDataSet *dataSet) { tbCsizesAfterPost(dataSet); };
}

// The ten tables whose database name follows the chosen cultivar database; OldCdata is left out on
// purpose.
QList<TTable *> TDMod::CultivarDatasets()
{
    return {&tbCdata,     &tbCdatacopy,     &tbCsizescopy,   &tbCsizes, &tbAllCsizes,
            &tbCstdOogst, &tbCstdOogstCopy, &tbCstdOogstAll, &tbSizes,  &tbLocaties};
}

// ---------------------------------------------------------------------------------------
// Creation and the database choice

QString TDMod::TablePassword()
{
    // Reads under the machine-wide root and then puts the chosen root back, so later settings
    // reads still go to it.
    THMRegistry &settings = SettingsStore();
    const TRegistryHive chosenRoot = settings.AppRootKey();
    settings.setAppRootKey(rhLocalMachine);
    const QString password = settings.ReadString(QStringLiteral("TablePassword"), QString());
    settings.setAppRootKey(chosenRoot);
    return password;
}

void TDMod::DataModuleCreate()
{
    // Registered before any table opens; an empty value registers nothing.
    if (const QString password = TablePassword(); !password.isEmpty())
        TSession::Session().addPassword(password);
    StockOnlyFilter = false;
    CopyInProgress = false;
    THMRegistry &settings = SettingsStore();
    try {
        // Applied before the database opens and again at the end. Both reads default to 7, which
        // means weeks.
        SetPeriodUnits(settings.ReadInteger(QStringLiteral("TussenTunit"), 7),
                       settings.ReadInteger(QStringLiteral("Kperiodunit"), 7));
        OldCdata.SetDatabaseName(context_.DBaseAlias);
        OpenCultivarDatabase();
        // The import runs only when the schema upgrade ran during this start; a context hook
        // replaces the module's own import.
        if (context_.DBaseUpdated) {
            if (context_.ImportPreviousCultivarData)
                context_.ImportPreviousCultivarData();
            else
                ImportPreviousCultivarData();
        }
    } catch (const EDatabaseError &error) {
        // Only EDatabaseError is caught here; any other exception passes out of DataModuleCreate
        // before the second SetPeriodUnits.
        if (context_.ReportDBaseOpenError)
            context_.ReportDBaseOpenError(error.message(), QStringLiteral("Cultivargegevens"));
        else
            Ui::instance().showError(error.message());
    }
    SetPeriodUnits(settings.ReadInteger(QStringLiteral("TussenTunit"), 7),
                   settings.ReadInteger(QStringLiteral("Kperiodunit"), 7));
}

QString TDMod::ChooseDatabaseName(bool useLinkedDatabase, int attempt)
{
    // The second attempt always returns the program's own alias. The setting's value 1 means
    // KELVAPRO, 2 means a folder, and any other value means the program's own database.
    if (!useLinkedDatabase || attempt > 1)
        return context_.DBaseAlias;
    THMRegistry &settings = SettingsStore();
    switch (settings.ReadInteger(QStringLiteral("KelvadornTypeCdata"), 0)) {
    case 1:
        return KelvaProAlias;
    case 2: {
        const QString folder = settings.ReadString(QStringLiteral("KelvadornDBasePath"), QString());
        // An empty or missing folder falls back to the program's own database without a message.
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            return context_.DBaseAlias;
        // A definition stored by an earlier run for another folder must not survive.
        TSession &session = TSession::Session();
        if (session.isAlias(UserCDataLoc))
            session.deleteAlias(UserCDataLoc);
        session.saveConfigFile();
        // The alias points at the absolute, cleaned path, so a relative folder setting resolves
        // against the current directory at this moment.
        session.addStandardAlias(UserCDataLoc, QDir::cleanPath(QFileInfo(folder).absoluteFilePath()),
                                 QStringLiteral("PARADOX"));
        return UserCDataLoc;
    }
    default:
        return context_.DBaseAlias;
    }
}

void TDMod::SetNetDirToAlias(const QString &databaseName)
{
    if (context_.SetNetDirToAlias)
        context_.SetNetDirToAlias(databaseName);
    else
        TSession::Session().setNetFileDir(TDatabase::resolveFolder(databaseName));
}

void TDMod::OpenCultivarDatabase()
{
    THMRegistry &settings = SettingsStore();
    const bool useLinkedDatabase = settings.ReadBool(QStringLiteral("UseKelvadornCdata"), false);
    // Without the linked database, the first failure reports and rethrows. With it, a first
    // failure reports, switches the setting off and tries once more with the program's own alias.
    // The setting is written false after any failure.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        try {
            cdataDatabaseName_ = ChooseDatabaseName(useLinkedDatabase, attempt);
            CloseCultivarTables();
            for (TTable *table : CultivarDatasets())
                table->SetDatabaseName(cdataDatabaseName_);
            SetNetDirToAlias(cdataDatabaseName_);
            OpenCultivarTables();
            // A freshly opened database starts unfiltered, with stock-only off.
            ClearCultivarFilters();
            InternalUpdate = false;
            return;
        } catch (const Exception &) {
            QString message = ResFmt(QStringLiteral("SCultivarDbOpenFailed"), {cdataDatabaseName_});
            const bool fallBack = useLinkedDatabase && attempt == 1;
            if (fallBack)
                message += QStringLiteral("\r\n") + FixedText::ReopeningStandardDatabase;
            Ui::instance().messageDlg(message, MsgDlgType::Error, MsgDlgBtn::OK);
            settings.WriteBool(QStringLiteral("UseKelvadornCdata"), false);
            if (!fallBack)
                throw;
        }
    }
}

void TDMod::OpenCultivarTables()
{
    // Only these five open here; tbLocaties, the copy cursors and tbCstdOogstAll are left to the
    // code that uses them.
    for (TTable *table : {&tbCdata, &tbCsizes, &tbAllCsizes, &tbCstdOogst, &tbSizes})
        table->Open();
}

void TDMod::CloseCultivarTables()
{
    for (TTable *table : {&tbCdata, &tbCdatacopy, &tbCsizes, &tbCsizescopy, &tbAllCsizes, &tbCstdOogst,
                          &tbCstdOogstCopy, &tbSizes})
        table->Close();
}

// ---------------------------------------------------------------------------------------
// Filters on the cultivar list

QString TDMod::QuoteFilterValue(const QString &text)
{
    // Qualified with kv:: so the call goes to the namespace function of the same name and not back
    // into this static member.
    return kv::QuoteFilterValue(text);
}

void TDMod::SetHoofdgroepFilter(int hoofdgroep)
{
    KeepPosition keep(tbCdata);
    tbCdata.SetFilter(HoofdgroepFilterExpression(hoofdgroep));
    ApplyCultivarFilter();
}

void TDMod::ResetCultivarFilter()
{
    KeepPosition keep(tbCdata);
    tbCdata.SetFilter(QString());
    ApplyCultivarFilter();
}

void TDMod::ClearCultivarFilters()
{
    StockOnlyFilter = false;
    ResetCultivarFilter();
}

void TDMod::ApplyCultivarFilter()
{
    KeepPosition keep(tbCdata);
    // A filter text of blanks only counts as none. With no text and stock-only on, the list is
    // still filtered, and only tbCdataFilterRecord decides.
    const bool filtered = !tbCdata.Filter().trimmed().isEmpty() || StockOnlyFilter;
    // Switching off first makes the list read again when the stock-only condition
    // changed while filtering stays on.
    tbCdata.SetFiltered(false);
    tbCdata.SetFiltered(filtered);
    RefreshCultivarCount();
}

void TDMod::tbCdataFilterRecord(TDataSet *dataSet, bool &accept)
{
    // With stock-only off every record passes; otherwise only cultivars whose Broeivoorraad flag
    // is set.
    accept = !StockOnlyFilter || dataSet->FieldByName(CultivarField::Broeivoorraad)->AsBoolean();
}

void TDMod::RefreshCultivarCount()
{
    if (!cdataWindow_ || !cdataWindow_->SetCountText)
        return;
    // A closed table shows a count of 0.
    const int count = tbCdata.Active() ? tbCdata.RecordCount() : 0;
    cdataWindow_->SetCountText(ResFmt(QStringLiteral("STotalCultivars"), {count}));
}

// ---------------------------------------------------------------------------------------
// Windows

void TDMod::RegisterScheduleWindow(TScheduleWindowLink link)
{
    // A new link replaces the previous one whole, so registering an empty link also drops the old
    // ApplyMethod.
    scheduleWindow_ = std::move(link);
    // While the window is there it hears every change of the current cultivar or size;
    // without it, moving through the cultivars need not read their sizes at once.
    if (scheduleWindow_.ApplyMethod) {
        dsCdata.OnDataChange = [this](TDataSource *sender, TField *field) {
            dsCdataDataChange(sender, field);
        };
        dsCsizes.OnDataChange = [this](TDataSource *sender, TField *field) {
            dsCsizesDataChange(sender, field);
        };
    } else {
        dsCdata.OnDataChange = nullptr;
        dsCsizes.OnDataChange = nullptr;
    }
    // The labels are pushed at registration, so a window opened after a unit change shows the
    // current texts.
    if (scheduleWindow_.SetPeriodLabels)
        scheduleWindow_.SetPeriodLabels(tussenLabelText_, koudeLabelText_);
}

void TDMod::RegisterCdataWindow(TCdataWindowLink link)
{
    cdataWindow_ = std::move(link);
    RefreshCultivarCount();
}

void TDMod::dsCdataDataChange(TDataSource *, TField *)
{
    // Sender and field are ignored: any change of the current cultivar, including a move,
    // re-applies the method.
    if (scheduleWindow_.ApplyMethod)
        scheduleWindow_.ApplyMethod();
}

void TDMod::dsCsizesDataChange(TDataSource *, TField *)
{
    // Same as for dsCdata, so moving through the sizes of one cultivar also re-applies the method.
    if (scheduleWindow_.ApplyMethod)
        scheduleWindow_.ApplyMethod();
}

} // namespace kv
