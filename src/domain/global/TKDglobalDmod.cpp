#include "domain/global/TKDglobalDmod.h"

#include "domain/cultivardb/CultivarSchema.h"
#include "domain/global/KDglobal.h"
#include "engine/database/DatabaseLocation.h"
#include "engine/database/TDatabaseIni.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/session/TSession.h"
#include "platform/core/Exceptions.h"
#include "platform/messages/ResourceStrings.h"
#include "platform/settings/THMRegistry.h"
#include "platform/ui/Ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv {

TKDglobalDmod *KDglobalDmod = nullptr;

namespace {
const QString KelvaAlias = QStringLiteral("KELVA");
const QString DBaseSection = QStringLiteral("DBase");
const QString VersionKey = QStringLiteral("Version");

// A database without a single cultivar table is new (the first start on an installed,
// empty folder): it gets the cultivar tables, empty, and opens like any other.
void CreateCultivarTablesWhenNew(TDatabase &database)
{
    TTableCatalog catalog(database);
    for (const TTableDef &def : CultivarSchema::CultivarTables())
        if (catalog.tableExists(def.tableName))
            return;
    CultivarSchema::CreateCultivarDatabase(KelvaAlias);
}

// In a database folder its group may write in (shared by the growers of one firm), the
// database the program makes is the group's too; its journal files take its mode.
void ShareWithFolderGroup(const QString &file)
{
    const QFileDevice::Permissions folder = QFileInfo(QFileInfo(file).path()).permissions();
    if (folder & QFileDevice::WriteGroup)
        QFile::setPermissions(file,
                              QFile::permissions(file) | QFileDevice::ReadGroup | QFileDevice::WriteGroup);
}

// Hides the progress box on every way out of an upgrade phase.
class HideOnExit {
public:
    explicit HideOnExit(TProgressBox &box) : box_(box) {}
    ~HideOnExit() { box_.Hide(); }
    HideOnExit(const HideOnExit &) = delete;
    HideOnExit &operator=(const HideOnExit &) = delete;

private:
    TProgressBox &box_;
};
} // namespace

TKDglobalDmod::TKDglobalDmod() : DBaseTableSteps(DatabaseTableUpgradeSteps())
{
    KDglobalDmod = this;
}

TKDglobalDmod::~TKDglobalDmod()
{
    ProgressBox.reset();
    DBaseIni.reset();
    if (KDglobalDmod == this)
        KDglobalDmod = nullptr;
}

void TKDglobalDmod::KDglobalDmodCreate()
{
    THMRegistry &settings = SettingsStore();
    try {
        // 1. The next steps read the machine-wide values.
        settings.setAppRootKey(rhLocalMachine);
        // 2.
        DBaseUpdated = false;
        // 3. The upgrade cannot be cancelled.
        ProgressBox = std::make_unique<TProgressBox>();
        ProgressBox->setCancelVisible(false);
        // 4. The engine's private folder of this program.
        TSession &session = TSession::Session();
        session.setPrivateDir(PrivDir());
        if (!QFileInfo(session.privateDir()).isDir())
            QDir().mkpath(session.privateDir());
        // 5.
        DBaseAlias = KelvaAlias;
        // 6. The ini file need not exist: missing keys read as their defaults.
        DBaseIni = TDatabaseIni::open(KelvaAlias);
        // 7. Every dataset of the database "KELVA" shares this connection.
        KDDatabase.close();
        KDDatabase.setDatabaseName(KelvaAlias);
        KDDatabase.setAliasName(KelvaAlias);
        // The program's own database: its first start makes it (a linked database never).
        KDDatabase.setCreateIfMissing(true);
        const DatabaseLocation database = DatabaseLocation::fromName(KelvaAlias);
        const bool newFile = !database.onServer() && !database.holdsDatabase();
        KDDatabase.open();
        if (newFile)
            ShareWithFolderGroup(QDir(database.folder()).filePath(TDatabase::FileName));
        if (!KDDatabase.readOnly())
            CreateCultivarTablesWhenNew(KDDatabase);
        if (KDDatabase.readOnly()) {
            // One message says it all; the upgrade cannot run and nothing is written.
            Ui::instance().messageDlg(
                QStringLiteral("De database in %1 kan alleen gelezen worden: bladeren en schema's berekenen "
                               "kan, wijzigingen kunnen niet worden opgeslagen.")
                    .arg(QDir::toNativeSeparators(KDDatabase.directory())),
                MsgDlgType::Information, MsgDlgBtn::OK);
        }
        // 8. Workstations sharing the database folder share its lock control there.
        SetNetDirToAlias(KelvaAlias);
        // 9. The upgrade's own table objects use the database by its alias (DBaseAlias).
        // 10. and 11. The upgrade, each phase only while still needed.
        if (!KDDatabase.readOnly() && NeedsDBaseUpdate())
            UpdateLocalTables();
        if (!KDDatabase.readOnly() && NeedsDBaseUpdate())
            UpdateDBaseTables();
    } catch (...) {
        // 12. The root for the rest of the run is chosen also after an error.
        settings.ApplyUserSetsLoc();
        throw;
    }
    // 12.
    settings.ApplyUserSetsLoc();
}

bool TKDglobalDmod::NeedsDBaseUpdate()
{
    if (SettingsStore().ValueExists(QStringLiteral("UpdateDBase")))
        return true;
    const QString stored = DBaseIni ? DBaseIni->ReadString(DBaseSection, VersionKey, QString()) : QString();
    return stored != FileVersionStr();
}

void TKDglobalDmod::ReportDBaseOpenError(const QString &errorText, const QString &databaseTitle)
{
    const QString text =
        ResFmt(QStringLiteral("Error DB 1"), {databaseTitle, SettingsStore().ApplicName(), errorText});
    Ui::instance().messageDlg(text, MsgDlgType::Error, MsgDlgBtn::OK | MsgDlgBtn::Cancel);
    // The user has been told already; a folder that cannot take the mark (gone, read-only)
    // gets no second message.
    if (!DBaseIni)
        return;
    try {
        DBaseIni->WriteString(DBaseSection, VersionKey, QString());
    } catch (const Exception &) {
    }
}

void TKDglobalDmod::UpdateLocalTables()
{
    {
        const auto cursor = Ui::instance().busyCursor();
        ProgressBox->setCaption(FixedText::UpdatingLocalTables);
        ProgressBox->setPosition(0);
        ProgressBox->Show();
        ProgressBox->Hide();
    }
    // The local tables need no change in this version.
}

void TKDglobalDmod::UpdateDBaseTables()
{
    const auto cursor = Ui::instance().busyCursor();
    ProgressBox->setCaption(FixedText::UpdatingDatabaseTables);
    ProgressBox->setPosition(0);
    ProgressBox->Show();
    const HideOnExit hide(*ProgressBox);

    ProgressBox->SetProgress(10);
    ProgressBox->SetProgress(70);
    ProgressBox->SetProgress(80);
    DBaseUpdated = true;
    ProgressBox->SetProgress(90);

    // The table changes; an error ends the upgrade here, before the version mark.
    for (const TableUpgradeStep &step : DBaseTableSteps)
        step(*this);

    DBaseIni->WriteString(DBaseSection, VersionKey, FileVersionStr());
    THMRegistry &settings = SettingsStore();
    settings.DeleteValue(QStringLiteral("DBaseVersion"));
    settings.DeleteValue(QStringLiteral("UpdateDBase"));
}

} // namespace kv
